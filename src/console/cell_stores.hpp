// Stores of characters into the screen's cells, a row's part at a time, and
// the look for control characters in a text. Private to the console's files
// (screen.cpp writes through them).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "console/short_bytes.hpp"
#include "platform/platform.hpp"

// On x86-64 sixteen characters go into their cells with three byte shuffles
// (SSSE3, which nearly every x86-64 processor has; the program asks the
// processor once and otherwise stays with the word stores below), and the
// looks and fills take sixteen bytes at a time (SSE2, which every x86-64
// processor has).
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define IH_SHUFFLED_CELLS 1
#endif

namespace console::detail {

#ifdef IH_SHUFFLED_CELLS
// Whether the processor has SSSE3, asked before main (a screen written to
// before then takes the word stores).
extern const bool kProcessorShuffles;
// count (8 or more) characters into cells (cell_stores.cpp); call it only
// when kProcessorShuffles holds.
__attribute__((target("ssse3"))) void ShuffleText(unsigned char* at, const uint8_t* text,
                                                  std::size_t count, uint8_t fg, uint8_t bg);
#endif

static_assert(sizeof(platform::Cell) == 3, "a cell is three bytes: character, colours");

// The characters that act instead of being shown: 7, 10, 13 and 28 to 31.
constexpr bool IsControl(uint8_t ch) {
  return ch < 32 && ((0xF0002480u >> ch) & 1u) != 0;
}

// Whether a word holds a byte below 32 (a possible control character).
inline bool HasLowByte(std::uint64_t word) {
  return ((word - 0x2020202020202020ull) & ~word & 0x8080808080808080ull) != 0;
}

// The same for four bytes.
inline bool HasLowByte(std::uint32_t word) {
  return ((word - 0x20202020u) & ~word & 0x80808080u) != 0;
}

// How many characters from the start are shown ones. Eight at a time first
// (the last eight may overlap those before), then one by one from the first
// word that holds a byte below 32.
inline std::size_t ShownRun(const uint8_t* text, std::size_t count) {
  std::size_t i = 0;
#ifdef IH_SHUFFLED_CELLS
  // Sixteen at a time (SSE2, which every x86-64 processor has): a byte is 32
  // or more when it is the larger of itself and 32.
  if (count >= 16) {
    const __m128i space = _mm_set1_epi8(' ');
    const auto shown = [space](const uint8_t* at) {
      const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_max_epu8(t, space), t)));
    };
    std::size_t low = count;  // the first byte below 32
    for (; i + 16 <= count; i += 16) {
      const unsigned mask = shown(text + i);
      if (mask != 0xFFFFu) {
        low = i + static_cast<std::size_t>(std::countr_zero(~mask));
        break;
      }
    }
    if (low == count && i < count) {
      // The last 16 overlap those before, which are all shown.
      const unsigned mask = shown(text + count - 16);
      if (mask != 0xFFFFu) low = count - 16 + static_cast<std::size_t>(std::countr_zero(~mask));
    }
    i = low;
    while (i < count && !IsControl(text[i])) ++i;
    return i;
  }
#endif
  if (count >= 8) {
    for (; i + 8 <= count; i += 8)
      if (HasLowByte(detail::Load8(text + i))) break;
    if (i + 8 > count && !HasLowByte(detail::Load8(text + count - 8))) return count;
  } else if (count >= 4) {
    // Four to seven: the first four and the last four, which may overlap.
    if (!HasLowByte(detail::Load4(text)) && !HasLowByte(detail::Load4(text + count - 4)))
      return count;
  }
  while (i < count && !IsControl(text[i])) ++i;
  return i;
}

// Eight cells of one character and colours as three little-endian words (24
// bytes: character, foreground, background, eight times).
// A word's bytes 0, 3 and 6, its bytes 1, 4 and 7, and its bytes 2 and 5.
inline std::array<std::uint64_t, 3> EightCells(std::uint64_t ch, std::uint64_t fg,
                                               std::uint64_t bg) {
  constexpr std::uint64_t k036 = 0x0001000001000001ull;
  constexpr std::uint64_t k147 = 0x0100000100000100ull;
  constexpr std::uint64_t k25 = 0x0000010000010000ull;
  return {ch * k036 | fg * k147 | bg * k25, bg * k036 | ch * k147 | fg * k25,
          fg * k036 | bg * k147 | ch * k25};
}

// count copies of a cell from `at` on, eight cells to three stores.
inline void FillCells(unsigned char* at, std::size_t count, platform::Cell cell) {
#ifdef IH_SHUFFLED_CELLS
  // Sixteen cells to three 16-byte stores.
  unsigned char sixteen[48];
  const auto words = EightCells(cell.ch, cell.fg, cell.bg);
  for (std::size_t w = 0; w < 6; ++w) detail::Store8(sixteen + 8 * w, words[w % 3]);
  std::size_t i = 0;
  if (count >= 16) {
    const auto* from = reinterpret_cast<const __m128i*>(sixteen);
    const __m128i a = _mm_loadu_si128(from);
    const __m128i b = _mm_loadu_si128(from + 1);
    const __m128i c = _mm_loadu_si128(from + 2);
    for (; i + 16 <= count; i += 16) {
      auto* out = reinterpret_cast<__m128i*>(at + 3 * i);
      _mm_storeu_si128(out, a);
      _mm_storeu_si128(out + 1, b);
      _mm_storeu_si128(out + 2, c);
    }
  }
  detail::CopyBytes(at + 3 * i, sixteen, 3 * (count - i));
#else
  unsigned char eight[24];
  const auto words = EightCells(cell.ch, cell.fg, cell.bg);
  for (std::size_t w = 0; w < 3; ++w) detail::Store8(eight + 8 * w, words[w]);
  std::size_t i = 0;
  for (; i + 8 <= count; i += 8) detail::CopyBytes(at + 3 * i, eight, 24);
  detail::CopyBytes(at + 3 * i, eight, 3 * (count - i));
#endif
}

// Characters into cells in the given colours. On a little-endian machine each
// cell is one 4-byte store whose last byte lands on the next cell's
// character, which the next store then writes.
[[gnu::always_inline]] inline void CopyText(unsigned char* at, const uint8_t* text,
                                            std::size_t count, uint8_t fg, uint8_t bg) {
#ifdef IH_SHUFFLED_CELLS
  if (count >= 8 && kProcessorShuffles) {
    ShuffleText(at, text, count, fg, bg);
    return;
  }
#endif
  std::size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint32_t colours = std::uint32_t{fg} << 8 | std::uint32_t{bg} << 16;
    for (; i + 4 < count; i += 4) {
      detail::Store4(at + 3 * i, text[i] | colours);
      detail::Store4(at + 3 * i + 3, text[i + 1] | colours);
      detail::Store4(at + 3 * i + 6, text[i + 2] | colours);
      detail::Store4(at + 3 * i + 9, text[i + 3] | colours);
    }
    for (; i + 1 < count; ++i) detail::Store4(at + 3 * i, text[i] | colours);
  }
  for (; i < count; ++i) {
    const platform::Cell cell{text[i], fg, bg};
    std::memcpy(at + 3 * i, &cell, 3);
  }
}

}  // namespace console::detail
