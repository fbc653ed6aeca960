// What the pseudo-terminal tests share: a folder of a test's own, tests
// that need pseudo-terminals, and the checks of the terminal a game leaves.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "platform/game_in_terminal.hpp"

namespace testing_support {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A folder of the test's own, for the saved game, spooler stand-ins and the
// like.
class Scratch {
 public:
  Scratch() {
    std::string pattern = (fs::temp_directory_path() / "ih-terminal-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data());
  }
  ~Scratch() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }
  // The game set up to run here.
  GameSetup Setup() const {
    GameSetup setup;
    setup.directory = path_;
    return setup;
  }

 private:
  fs::path path_;
};

// Tests that need pseudo-terminals, which a system may not offer.
template <class Base>
class InTerminal : public Base {
 protected:
  void SetUp() override {
    if (!testing_support::HavePseudoTerminals()) GTEST_SKIP() << "no pseudo-terminals here";
  }
};

// The parameters of every SGR sequence sent ("1;5" for "ESC [ 1 ; 5 m").
inline std::vector<std::string> SgrParameters(const std::string& output) {
  static const std::regex kSgr("\x1b\\[([0-9;]*)m");
  std::vector<std::string> found;
  for (auto it = std::sregex_iterator(output.begin(), output.end(), kSgr);
       it != std::sregex_iterator(); ++it)
    found.push_back((*it)[1]);
  return found;
}

// Line mode, echo and signals back as they were, the alternate screen left,
// and the last attributes sent a reset.
inline void ExpectTerminalGivenBack(const GameInTerminal& game) {
  const termios now = game.modesNow();
  const termios& before = game.modesBefore();
  constexpr tcflag_t kLocal = ICANON | ECHO | ISIG | IEXTEN;
  EXPECT_EQ(now.c_lflag & kLocal, before.c_lflag & kLocal);
  EXPECT_EQ(now.c_iflag & (ICRNL | IXON), before.c_iflag & (ICRNL | IXON));
  EXPECT_EQ(now.c_oflag & OPOST, before.c_oflag & OPOST);
  const std::string& output = game.output();
  const auto entered = output.rfind("\x1b[?1049h");
  ASSERT_NE(entered, std::string::npos) << "the game never took the screen";
  EXPECT_NE(output.find("\x1b[?1049l", entered), std::string::npos) << "alternate screen kept";
  const std::vector<std::string> sgr = SgrParameters(output);
  ASSERT_FALSE(sgr.empty());
  // Empty, 0 and the default colours 39 and 49 reset; anything else is left on.
  EXPECT_TRUE(std::regex_match(sgr.back(), std::regex("((0|39|49);?)*")))
      << "attributes left: " << sgr.back();
}

inline void ExpectEndedBySignal(const std::optional<int>& status, int signal) {
  ASSERT_TRUE(status.has_value()) << "the game did not end";
  ASSERT_TRUE(WIFSIGNALED(*status)) << "exit status " << WEXITSTATUS(*status);
  EXPECT_EQ(WTERMSIG(*status), signal) << strsignal(WTERMSIG(*status));
}

}  // namespace testing_support
