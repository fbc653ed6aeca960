// The checks a recording holds, taken from the game: where it stands (year,
// random draws, a checksum of its table and state) at its start, at every
// year's close and at its end, written into a recording being made and
// compared with a recording being replayed.
#pragma once

#include <cstdint>

#include "model/state.hpp"
#include "recording/recorder.hpp"
#include "recording/replay.hpp"

namespace app {

// FNV-1a (64 bits) over the exact bytes of the country table, the turn
// values, the game state, the smaller tables and the prompt state.
uint64_t GameChecksum(const game::Game& game);
platform::CheckPoint CheckPointOf(const game::Game& game);

class CheckLines : public game::YearObserver {
 public:
  // Either may be null.
  CheckLines(platform::RecordingPlatform* recorder, platform::ReplayPlatform* replay)
      : recorder_(recorder), replay_(replay) {}

  void Begin(const game::Game& game) { Pass(platform::RecordKind::kBegin, game); }
  void YearClosed(const game::Game& game, const game::YearEvents&) override {
    Pass(platform::RecordKind::kYear, game);
  }
  void End(const game::Game& game) { Pass(platform::RecordKind::kEnd, game); }

 private:
  void Pass(platform::RecordKind kind, const game::Game& game);
  platform::RecordingPlatform* recorder_;
  platform::ReplayPlatform* replay_;
};

}  // namespace app
