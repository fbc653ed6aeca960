#include "console/cell_stores.hpp"

namespace console::detail {

#ifdef IH_SHUFFLED_CELLS
namespace {

bool ProcessorShuffles() {
  __builtin_cpu_init();
  return __builtin_cpu_supports("ssse3") != 0;
}

}  // namespace

const bool kProcessorShuffles = ProcessorShuffles();

// count (8 or more) characters into cells, 16 at a time: each 16 become 48
// bytes, the characters shuffled to every third byte and the colours laid in
// between. The last 16 may overlap those before, writing the same cells again;
// fewer than 16 go as two eights.
__attribute__((target("ssse3"))) void ShuffleText(unsigned char* at, const uint8_t* text,
                                                  std::size_t count, uint8_t fg, uint8_t bg) {
  constexpr char z = -1;  // a shuffle index that gives a zero byte
  const __m128i chars0 = _mm_setr_epi8(0, z, z, 1, z, z, 2, z, z, 3, z, z, 4, z, z, 5);
  const __m128i chars1 = _mm_setr_epi8(z, z, 6, z, z, 7, z, z, 8, z, z, 9, z, z, 10, z);
  const __m128i chars2 = _mm_setr_epi8(z, 11, z, z, 12, z, z, 13, z, z, 14, z, z, 15, z, z);
  // Byte 0 a zero, 1 the foreground, 2 the background, spread over each third.
  const __m128i colours =
      _mm_cvtsi32_si128(static_cast<int>(std::uint32_t{fg} << 8 | std::uint32_t{bg} << 16));
  const __m128i colours0 =
      _mm_shuffle_epi8(colours, _mm_setr_epi8(0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0));
  const __m128i colours1 =
      _mm_shuffle_epi8(colours, _mm_setr_epi8(1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1));
  const __m128i colours2 =
      _mm_shuffle_epi8(colours, _mm_setr_epi8(2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2, 0, 1, 2));
  if (count < 16) {
    // Eight and eight more, which may overlap: 24 bytes each.
    for (const std::size_t i : {std::size_t{0}, count - 8}) {
      const __m128i t = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + i));
      auto* out = reinterpret_cast<__m128i*>(at + 3 * i);
      _mm_storeu_si128(out, _mm_or_si128(_mm_shuffle_epi8(t, chars0), colours0));
      _mm_storel_epi64(out + 1, _mm_or_si128(_mm_shuffle_epi8(t, chars1), colours1));
    }
    return;
  }
  const __m128i* from = reinterpret_cast<const __m128i*>(text);
  auto* out = reinterpret_cast<__m128i*>(at);
  std::size_t i = 0;
  for (;;) {
    const __m128i t = _mm_loadu_si128(from);
    _mm_storeu_si128(out, _mm_or_si128(_mm_shuffle_epi8(t, chars0), colours0));
    _mm_storeu_si128(out + 1, _mm_or_si128(_mm_shuffle_epi8(t, chars1), colours1));
    _mm_storeu_si128(out + 2, _mm_or_si128(_mm_shuffle_epi8(t, chars2), colours2));
    i += 16;
    if (i == count) return;
    // The next 16, or the last 16 when fewer are left.
    const std::size_t next = i + 16 <= count ? i : count - 16;
    from = reinterpret_cast<const __m128i*>(text + next);
    out = reinterpret_cast<__m128i*>(at + 3 * next);
    i = next;
  }
}
#endif

}  // namespace console::detail
