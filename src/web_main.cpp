// The web edition's program: the page passes the options of its address that
// are its own as the command line (?seed=7 is --seed=7), and a recording
// chosen with the bar's Replay file as --replay (with the address's ?speed);
// the game runs on the browser backend, and the page is told when it has
// ended and why. The page also asks the program to check a file before it
// keeps it: a saved game to load, a recording to replay.
#include <emscripten.h>

#include <string>
#include <vector>

#include "app/options.hpp"
#include "app/run.hpp"
#include "app/session.hpp"
#include "browser/web.hpp"
#include "model/state.hpp"
#include "persistence/persistence.hpp"

namespace {

// The address's options, each checked with the others that are good: a bad
// value is said in the bar and left out, and the game starts without it, as
// from a shared link that someone cut short. The page's own options end at
// "--replay", which the page adds.
std::vector<std::string> GoodOptions(const std::vector<std::string>& args) {
  std::vector<std::string> good;
  std::vector<std::string> replay;
  std::vector<std::string> address;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--replay") {
      replay.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
      break;
    }
    address.push_back(args[i]);
  }
  std::string said;
  for (const std::string& option : address) {
    std::vector<std::string> tried = good;
    tried.push_back(option);
    tried.insert(tried.end(), replay.begin(), replay.end());
    const app::ParsedOptions parsed = app::ParseOptions(tried);
    if (parsed.error.empty()) {
      good.push_back(option);
      continue;
    }
    // "--seed=x" is the address's "?seed=x".
    said += (said.empty() ? "" : " ") + ("?" + option.substr(2)) + " is left out (" + parsed.error +
            ").";
  }
  if (!said.empty()) platform::ShowPageNotice(said + " The game starts without it.");
  good.insert(good.end(), replay.begin(), replay.end());
  return good;
}

}  // namespace

// Whether bytes would be recalled as a saved game: the game's own reader
// reads them into a game of its own. An empty text when they would; why not
// otherwise.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ih_check_saved_game(const char* bytes, int length) {
  static std::string why;
  const std::string_view text(bytes, length > 0 ? static_cast<std::size_t>(length) : 0);
  const auto scratch = platform::MakeWebPlatform();
  game::Game game(*scratch);
  if (text.empty()) {
    why = "it is empty";
  } else if (!persistence::ReadSavedGame(text, game)) {
    why =
        "the game's reader refuses it: it is not a saved game of Imperial Helm Plus, or it "
        "is damaged";
  } else {
    why.clear();
  }
  return why.c_str();
}

// Whether the recording at path would be replayed: the replay's own reading
// and checks. An empty text, or the reason the game would give.
extern "C" EMSCRIPTEN_KEEPALIVE const char* ih_check_recording(const char* path) {
  static std::string why;
  app::Options options;
  options.replay = path;
  app::Session session;
  why = app::OpenSession(options, session);
  return why.c_str();
}

int main(int argc, char** argv) {
  const app::ParsedOptions parsed =
      app::ParseOptions(GoodOptions(std::vector<std::string>(argv + 1, argv + argc)));
  if (!parsed.error.empty()) {
    platform::ShowPageNotice("Cannot start: " + parsed.error + ".");
    return 2;
  }
  // A recording is read whole before the game starts: a damaged one is refused
  // with the reader's own message. Nothing is recorded and no history is written.
  app::Session session;
  if (const std::string error = app::OpenSession(parsed.options, session); !error.empty()) {
    platform::ShowPageNotice("Cannot start: " + error + ".");
    return 2;
  }
  const auto web = platform::MakeWebPlatform();
  const int status = app::RunGame(*web, parsed.options, session);
  // Why a replay stopped, when it did.
  platform::ShowPageNotice(session.message.empty()
                               ? "The game has ended."
                               : "The game has ended: " + session.message + ".");
  return status;
}
