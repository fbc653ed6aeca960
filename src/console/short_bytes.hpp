// Copies, fills and comparisons of short byte ranges (a field, a literal run,
// a part of a row), done inline in whole words: for a few bytes a call into
// the C library costs more than the work. Private to the console's files.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace console::detail {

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
