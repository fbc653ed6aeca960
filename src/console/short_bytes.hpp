// Copies, fills and comparisons of short byte ranges (a field, a literal run,
// a part of a row), done inline in whole words: for a few bytes a call into
// the C library costs more than the work. Private to the console's files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// Sixteen bytes at a time where the processor has SSE2 (every x86-64 one);
// elsewhere (the wasm build) eight.
#if defined(__SSE2__)
#include <emmintrin.h>
#define IH_SIXTEEN_BYTES 1
#endif

namespace console::detail {

#ifdef IH_SIXTEEN_BYTES
inline __m128i Load16(const unsigned char* from) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
}
inline void Store16(unsigned char* to, __m128i bytes) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
}
inline bool Same16(const unsigned char* x, const unsigned char* y) {
  return _mm_movemask_epi8(_mm_cmpeq_epi8(Load16(x), Load16(y))) == 0xFFFF;
}
#endif

inline std::uint64_t Load8(const void* from) {
  std::uint64_t word;
  std::memcpy(&word, from, 8);
  return word;
}
inline std::uint32_t Load4(const void* from) {
  std::uint32_t word;
  std::memcpy(&word, from, 4);
  return word;
}
inline void Store8(void* to, std::uint64_t word) {
  std::memcpy(to, &word, 8);
}
inline void Store4(void* to, std::uint32_t word) {
  std::memcpy(to, &word, 4);
}

// n bytes between ranges that do not overlap; the last word may overlap the
// one before it.
inline void CopyBytes(void* to, const void* from, std::size_t n) {
  auto* t = static_cast<unsigned char*>(to);
  const auto* f = static_cast<const unsigned char*>(from);
#ifdef IH_SIXTEEN_BYTES
  if (n >= 16) {
    for (std::size_t i = 0; i + 16 < n; i += 16) Store16(t + i, Load16(f + i));
    Store16(t + n - 16, Load16(f + n - 16));
    return;
  }
#endif
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) Store8(t + i, Load8(f + i));
    Store8(t + n - 8, Load8(f + n - 8));
  } else if (n >= 4) {
    Store4(t, Load4(f));
    Store4(t + n - 4, Load4(f + n - 4));
  } else if (n > 0) {
    // One to three bytes: the first, the middle and the last (some the same).
    t[0] = f[0];
    t[n / 2] = f[n / 2];
    t[n - 1] = f[n - 1];
  }
}

inline void FillBytes(void* to, unsigned char byte, std::size_t n) {
  auto* t = static_cast<unsigned char*>(to);
  const std::uint64_t word = 0x0101010101010101ull * byte;
#ifdef IH_SIXTEEN_BYTES
  if (n >= 16) {
    const __m128i bytes = _mm_set1_epi8(static_cast<char>(byte));
    for (std::size_t i = 0; i + 16 < n; i += 16) Store16(t + i, bytes);
    Store16(t + n - 16, bytes);
    return;
  }
#endif
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8) Store8(t + i, word);
    Store8(t + n - 8, word);
  } else if (n >= 4) {
    Store4(t, static_cast<std::uint32_t>(word));
    Store4(t + n - 4, static_cast<std::uint32_t>(word));
  } else if (n > 0) {
    t[0] = byte;
    t[n / 2] = byte;
    t[n - 1] = byte;
  }
}

inline bool SameBytes(const void* a, const void* b, std::size_t n) {
  const auto* x = static_cast<const unsigned char*>(a);
  const auto* y = static_cast<const unsigned char*>(b);
#ifdef IH_SIXTEEN_BYTES
  if (n >= 16) {
    for (std::size_t i = 0; i + 16 < n; i += 16)
      if (!Same16(x + i, y + i)) return false;
    return Same16(x + n - 16, y + n - 16);
  }
#endif
  if (n >= 8) {
    for (std::size_t i = 0; i + 8 < n; i += 8)
      if (Load8(x + i) != Load8(y + i)) return false;
    return Load8(x + n - 8) == Load8(y + n - 8);
  }
  if (n >= 4) return Load4(x) == Load4(y) && Load4(x + n - 4) == Load4(y + n - 4);
  for (std::size_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return false;
  return true;
}

}  // namespace console::detail
