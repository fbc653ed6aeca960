#include "model/twister.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

// The game's draws must stay those of the reference generator: every word of
// the first blocks (the renewal's three parts and its wrap), from seeds at the
// edges of the range and the game's own, and the same after a reseed.
TEST(Twister, GivesTheReferenceGeneratorsNumbers) {
  for (const uint32_t seed : {0u, 1u, 64u, 5489u, 0x7fffffffu, 0x80000000u, 0xffffffffu}) {
    game::Twister twister(seed);
    std::mt19937 reference(seed);
    for (int i = 0; i < 5 * 624 + 7; ++i) {
      ASSERT_EQ(twister(), reference()) << "seed " << seed << ", word " << i;
    }
    twister.Seed(seed + 1);
    reference.seed(seed + 1);
    for (int i = 0; i < 624 + 1; ++i) {
      ASSERT_EQ(twister(), reference()) << "reseeded to " << seed + 1 << ", word " << i;
    }
  }
}

TEST(Twister, AgreesOverALongRunAndWhenCopiedMidBlock) {
  game::Twister twister(2026);
  std::mt19937 reference(2026);
  for (int i = 0; i < 1'000'000; ++i) ASSERT_EQ(twister(), reference()) << "word " << i;
  for (int i = 0; i < 100; ++i) twister();
  // A copy (a game copied for a play-out) goes on with the same numbers.
  game::Twister copy = twister;
  for (int i = 0; i < 2 * 624; ++i) ASSERT_EQ(copy(), twister()) << "word " << i;
}

}  // namespace
