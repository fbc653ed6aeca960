/*
 * Plays a scripted game through a session that records to the given path; an error from opening or
 * a nonzero status gives false.
 */
#include "platform/won_game.hpp"

#include "app/run.hpp"
#include "app/session.hpp"
#include "support/scripted_games.hpp"

namespace testing_support {

bool RecordAWonGame(const std::string& path) {
  ScriptedGame played({.computers = 2, .seed = 78});
  app::Options options;
  options.record = path;
  app::Session session;
  if (!app::OpenSession(options, session).empty()) return false;
  return played.PlayProgram(options, session).status == 0;
}

}  // namespace testing_support
