// The terminal edition's game for a key script, as the browser tests compare
// with: the same program loop and rules on the scripted platform, printing
// through the terminal edition's file printer. Run in OUT_DIR, it leaves there
// what the game saved (IHGAME.DAT), what it printed (REPORT.TXT) and the screen
// of its last wait for a key: screen.txt, its 25 rows as UTF-8 (as the page's
// screen text), and colours.txt, a row of 80 "FFB" a line (foreground and
// background in hexadecimal).
//
//   reference_game SEED KEYS_FILE OUT_DIR [--trace]
//   reference_game --replay RECORDING KEYS_FILE OUT_DIR
//
// KEYS_FILE holds the keys as the bytes the game takes (13 Enter, 8
// Backspace, 24 Ctrl+X); byte 3 is Ctrl+C. --trace prints every screen the
// game waits at, for writing a script. With --replay the recording is played
// back as fast as possible and the keys are the player's once it has run
// out; the screen is the last one shown, and message.txt says why the replay
// stopped or why the recording was refused.
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "app/run.hpp"
#include "app/session.hpp"
#include "terminal/printer.hpp"
#include "platform/scripted.hpp"
#include "terminal/terminal_charset.hpp"

namespace {

std::string ScreenText(const platform::Frame& frame) {
  std::string text;
  for (int row = 1; row <= platform::kRows; ++row) {
    for (int column = 1; column <= platform::kColumns; ++column) {
      platform::AppendCp437AsUtf8(text, frame.at(row, column).ch);
    }
    if (row < platform::kRows) text += '\n';
  }
  return text;
}

std::string ScreenColours(const platform::Frame& frame) {
  std::string text;
  char cell[4];
  for (int row = 1; row <= platform::kRows; ++row) {
    for (int column = 1; column <= platform::kColumns; ++column) {
      std::snprintf(cell, sizeof cell, "%02X%X", frame.at(row, column).fg & 0xff,
                    frame.at(row, column).bg & 0xf);
      text += cell;
    }
    text += '\n';
  }
  return text;
}

// The scripted platform with the terminal edition's printer. Like a player who
// types at each prompt, it hands over the next key only when the game waits
// for one, so a key is never taken by a poll meant for another (the printed
// report's check for A).
class ReferencePlatform final : public platform::ScriptedPlatform {
 public:
  ReferencePlatform(platform::Printer& printer, std::string keys, bool trace)
      : printer_(printer), keys_(std::move(keys)), trace_(trace) {}
  platform::Printer& printer() override { return printer_; }
  // The screen of the latest wait for a key (the game's frame does not
  // outlive the game).
  std::string screen;
  std::string colours;
  // A copy of the latest screen, which stands when the game has ended.
  platform::Frame last;
  void Present(const platform::Frame& frame) override {
    last = frame;
    ScriptedPlatform::Present(frame);
  }
  bool WaitForKey(std::optional<platform::Millis> limit) override {
    if (!limit) {
      screen = ScreenText(presented());
      colours = ScreenColours(presented());
    }
    if (!limit && pendingKeys() == 0 && next_ < keys_.size()) {
      if (trace_) std::cout << "--- waiting\n" << screen << "\n";
      const auto key = static_cast<uint8_t>(keys_[next_++]);
      if (key == 3) {
        Interrupt();
      } else {
        Press(platform::Key{key, 0});
      }
    }
    return ScriptedPlatform::WaitForKey(limit);
  }

 private:
  platform::Printer& printer_;
  std::string keys_;
  std::size_t next_ = 0;
  bool trace_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: reference_game SEED KEYS_FILE OUT_DIR [--trace]\n");
    return 2;
  }
  const bool replay = std::string(argv[1]) == "--replay";
  if (replay && argc < 5) {
    std::fprintf(stderr, "usage: reference_game --replay RECORDING KEYS_FILE OUT_DIR\n");
    return 2;
  }
  const app::ParsedOptions parsed = replay
                                        ? app::ParseOptions({"--replay", argv[2], "--speed", "0"})
                                        : app::ParseOptions({"--seed", argv[1]});
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "reference_game: %s\n", parsed.error.c_str());
    return 2;
  }
  if (replay) argv += 1;
  std::ifstream keysFile(argv[2], std::ios::binary);
  const std::string keys{std::istreambuf_iterator<char>(keysFile),
                         std::istreambuf_iterator<char>()};
  if (!keysFile) {
    std::fprintf(stderr, "reference_game: cannot read %s\n", argv[2]);
    return 1;
  }
  if (::chdir(argv[3]) != 0) {
    std::perror(argv[3]);
    return 1;
  }
  app::Session session;
  if (const std::string error = app::OpenSession(parsed.options, session); !error.empty()) {
    std::ofstream("message.txt", std::ios::binary) << error;
    return 0;
  }
  const std::unique_ptr<platform::Printer> printer = platform::MakePrinter("REPORT.TXT");
  ReferencePlatform reference(*printer, keys,
                              !replay && argc > 4 && std::string(argv[4]) == "--trace");
  try {
    app::RunGame(reference, parsed.options, session);
    // A replayed game that ends waits for no key: its last screen stands.
    if (replay) {
      reference.screen = ScreenText(reference.last);
      reference.colours = ScreenColours(reference.last);
    }
  } catch (const platform::InputClosed&) {
    // The keys have run out: the game stands at its next prompt.
  }
  std::ofstream("screen.txt", std::ios::binary) << reference.screen;
  std::ofstream("colours.txt", std::ios::binary) << reference.colours;
  std::ofstream("message.txt", std::ios::binary) << session.message;
  return 0;
}
