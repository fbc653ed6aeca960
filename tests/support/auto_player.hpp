// Plays every prompt the simple way: Enter takes the default; where Enter is
// refused, "0" is typed; where that is refused too, "n" (a Yes/No question).
#pragma once

#include <optional>

#include "platform/scripted.hpp"

namespace testing_support {

class AutoPlayer {
 public:
  std::optional<platform::Key> operator()(const platform::Frame& frame);
  long long keys = 0;

 private:
  platform::Frame last_{};
  bool haveLast_ = false;
  int level_ = 0;
};

// Sets up a scripted platform to answer a whole new game from the title
// screen: no saved game, no customizing, the given numbers of countries,
// default names and strategies; then the auto player takes over.
void ScriptNewGame(platform::ScriptedPlatform& platform, int humans, int computers);

}  // namespace testing_support
