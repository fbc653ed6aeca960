// Fuzz target for restored games: any bytes the saved-game reader accepts are
// played for one more year on the scripted platform, every prompt answered as
// the tests' auto player answers it (Enter first). No NaN or infinity may
// reach the country table, the turn values, a presented screen or the next
// saved game.
//
// A year may stop at a prompt that no typed amount satisfies: the amount
// fields hold 8 or 11 characters, and a human country whose least food or
// services amount is larger than that cannot go on (in the game as well).
// The year then ends there, and what it has done so far is checked.
//
// Build and run (clang): ./scripts/setup.sh fuzz, then
//   build-fuzz/fuzz_restored_game -max_total_time=60 -max_len=8192 fuzz/corpus
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_map>

#include "flow/cycle.hpp"
#include "model/state.hpp"
#include "persistence/persistence.hpp"
#include "platform/scripted.hpp"
#include "support/auto_player.hpp"

namespace {

// Far more keys than a year of nine human countries asks for.
constexpr long long kKeyLimit = 5000;
// The auto player goes through the same few answers at a prompt that takes
// none of them; the screens it is asked at then come round again and again.
constexpr int kTimesOneScreen = 20;

void Check(bool holds) {
  if (!holds) std::abort();
}

bool HasNoWordForANonNumber(std::string_view text) {
  return text.find("NaN") == std::string_view::npos && text.find("Inf") == std::string_view::npos;
}

// Where the first value that is not finite is, for the report of a fault.
std::string NonFinite(const game::Game& game) {
  for (std::size_t row = 0; row < game.table.cells.size(); ++row)
    for (std::size_t col = 0; col < game.table.cells[row].size(); ++col)
      if (!std::isfinite(game.table.cells[row][col]))
        return "country " + std::to_string(row) + ", column " + std::to_string(col);
  const game::TurnValues& v = game.turn;
  int position = 0;
  for (float value : {v.Population, v.Treasury, v.GnpPerCapita, v.Soldiers, v.ArmyEfficiency,
                      v.ArmyUnits, v.ServicesQuality, v.FoodRatio}) {
    if (!std::isfinite(value)) return "turn value " + std::to_string(position);
    ++position;
  }
  return "";
}

bool IsFinite(const game::Game& game) {
  return NonFinite(game).empty();
}

bool StartsWord(const std::array<platform::Cell, platform::kColumns>& row, int column,
                std::string_view word) {
  for (std::size_t i = 0; i < word.size(); ++i)
    if (row[static_cast<std::size_t>(column) + i].ch != static_cast<uint8_t>(word[i])) return false;
  return true;
}

// The cells are read as they are: the screen is presented at every prompt,
// and building its rows as text would cost more than the year itself.
bool ShowsNoWordForANonNumber(const platform::Frame& frame) {
  for (const auto& row : frame.cells)
    for (int column = 0; column + 3 <= platform::kColumns; ++column)
      if (StartsWord(row, column, "NaN") || StartsWord(row, column, "Inf")) return false;
  return true;
}

// Looks at every screen the game presents, and at the game when it does.
class CheckingPlatform : public platform::ScriptedPlatform {
 public:
  void Present(const platform::Frame& frame) override {
    if (!ShowsNoWordForANonNumber(frame) || (game != nullptr && !IsFinite(*game))) {
      // The screen the fault was found at, for whoever reproduces it.
      for (int row = 1; row <= platform::kRows; ++row)
        std::fprintf(stderr, "%s\n", platform::FrameRow(frame, row).c_str());
      if (game != nullptr) std::fprintf(stderr, "not finite: %s\n", NonFinite(*game).c_str());
      std::abort();
    }
    ScriptedPlatform::Present(frame);
  }
  const game::Game* game = nullptr;
};

uint32_t Hash(uint32_t hash, uint8_t byte) {
  return (hash ^ byte) * 16777619u;
}

uint32_t SeedFrom(std::string_view bytes) {
  uint32_t hash = 2166136261u;
  for (char c : bytes) hash = Hash(hash, static_cast<uint8_t>(c));
  return hash;
}

uint32_t ScreenHash(const platform::Frame& frame) {
  uint32_t hash = 2166136261u;
  for (const auto& row : frame.cells)
    for (const platform::Cell& cell : row) hash = Hash(Hash(hash, cell.ch), cell.fg);
  hash = Hash(hash, static_cast<uint8_t>(frame.cursorRow));
  return Hash(hash, static_cast<uint8_t>(frame.cursorColumn));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckingPlatform platform;
  game::Game game(platform);
  // As the start-up leaves the game before LoadGame.
  game.state.CountryCount = 9;
  game.continuity.RestoringSavedGame = true;
  game::CreateTables(game);
  game.con.screen.SetColor(15, 1);
  game.con.screen.Clear();
  if (!persistence::ReadSavedGame(text, game)) return 0;
  game.continuity.RestoringSavedGame = false;
  // A name is shown as it is; one that spells the words would be taken for them.
  for (const std::string& name : game.CountryNames)
    if (!HasNoWordForANonNumber(name)) return 0;

  game.random.Seed(SeedFrom(text));
  game.con.interruptHandler = game::RebootTrapMessage;
  testing_support::AutoPlayer player;
  std::unordered_map<uint32_t, int> screensSeen;
  platform.autoResponder = [&](const platform::Frame& f) -> std::optional<platform::Key> {
    if (player.keys >= kKeyLimit || ++screensSeen[ScreenHash(f)] > kTimesOneScreen)
      return std::nullopt;
    return player(f);
  };
  platform.game = &game;
  try {
    game::OpenYear(game);
    game::PlayTurns(game);
    game::CloseYear(game);
  } catch (const game::ProgramEnd&) {
    // A winner, or no country left: the year ended the game.
  } catch (const platform::InputClosed&) {
    // The keys ran out at a prompt that takes none of them.
  }
  // What the next save would write (it writes 0 for a value that is not finite).
  Check(IsFinite(game));
  return 0;
}
