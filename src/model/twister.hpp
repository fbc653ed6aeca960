// The Mersenne twister MT19937: for the same seed the same numbers as
// std::mt19937, in the same order. Its 624 words are renewed and tempered a
// block at a time, four lanes together, so that a draw is one load; a
// nine-country year makes about 1,100 draws.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace game {

class Twister {
 public:
  explicit Twister(uint32_t seed = 5489u) { Seed(seed); }
  // The words are made from the seed at the first draw: a generator seeded
  // again before it draws (a new game's) makes them once.
  void Seed(uint32_t seed) {
    seed_ = seed;
    seeded_ = false;
    next_ = kWords;
  }
  uint32_t operator()() {
    if (next_ == kWords) Renew();
    return tempered_[next_++];
  }

 private:
  static constexpr std::size_t kWords = 624;
  void Renew();
  std::array<uint32_t, kWords> words_{};
  std::array<uint32_t, kWords> tempered_{};
  std::size_t next_ = kWords;
  uint32_t seed_ = 0;
  bool seeded_ = false;  // words_ hold the seed's first words
};

}  // namespace game
