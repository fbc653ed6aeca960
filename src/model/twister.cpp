#include "model/twister.hpp"

#include <cstring>

namespace game {
namespace {

constexpr std::size_t kShift = 397;  // the twister's middle word
constexpr uint32_t kUpper = 0x80000000u;
constexpr uint32_t kLower = 0x7fffffffu;
constexpr uint32_t kMatrix = 0x9908b0dfu;

// Four words at once. The compilers' vector types become SSE2 on x86-64 and
// plain word operations where there is no vector unit (the wasm build).
using Four = uint32_t __attribute__((vector_size(16)));

Four Load(const uint32_t* at) {
  Four v;
  std::memcpy(&v, at, sizeof v);
  return v;
}
void Store(uint32_t* at, Four v) {
  std::memcpy(at, &v, sizeof v);
}

// A word renewed from its own top bit, the next word's lower bits and the
// word kShift further on (all taken before any of the four is written).
template <class T>
T Twist(T here, T next, T far) {
  const T y = (here & kUpper) | (next & kLower);
  return far ^ (y >> 1) ^ (-(y & 1u) & kMatrix);
}

template <class T>
T Temper(T y) {
  y ^= y >> 11;
  y ^= (y << 7) & 0x9d2c5680u;
  y ^= (y << 15) & 0xefc60000u;
  return y ^ (y >> 18);
}

}  // namespace

// In the order of the reference algorithm: words 0 to 226 take the old word
// 397 places on; words 227 to 622 the word 227 places back, already renewed
// (more than four back, so a group of four never reads one of its own);
// word 623 wraps to word 0.
void Twister::Renew() {
  uint32_t* x = words_.data();
  if (!seeded_) {
    x[0] = seed_;
    for (std::size_t i = 1; i < kWords; ++i)
      x[i] = 1812433253u * (x[i - 1] ^ (x[i - 1] >> 30)) + static_cast<uint32_t>(i);
    seeded_ = true;
  }
  constexpr std::size_t kFirst = kWords - kShift;  // 227
  std::size_t k = 0;
  for (; k + 4 <= kFirst; k += 4)
    Store(x + k, Twist(Load(x + k), Load(x + k + 1), Load(x + k + kShift)));
  for (; k < kFirst; ++k) x[k] = Twist(x[k], x[k + 1], x[k + kShift]);
  static_assert((kWords - 1 - kFirst) % 4 == 0, "words 227 to 622 go in fours");
  for (; k + 4 <= kWords - 1; k += 4)
    Store(x + k, Twist(Load(x + k), Load(x + k + 1), Load(x + k - kFirst)));
  x[kWords - 1] = Twist(x[kWords - 1], x[0], x[kShift - 1]);
  static_assert(kWords % 4 == 0);
  for (std::size_t i = 0; i < kWords; i += 4) Store(tempered_.data() + i, Temper(Load(x + i)));
  next_ = 0;
}

}  // namespace game
