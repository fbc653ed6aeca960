/*
 * Reduces the state of a game to one 64-bit number and passes it, with the year and the count of
 * random draws, to a replay and a recorder. GameChecksum feeds the fields to an FNV-1a hash one
 * after another, so their order and widths are part of the result: changing either makes new
 * checksums differ from recorded ones.
 */
#include "app/check_points.hpp"

#include <string_view>

#include "console/bit_pattern.hpp"

namespace app {

namespace {

class Fnv1a {
 public:
  void Bytes(std::string_view bytes) {
    for (char c : bytes) {
      // Without the cast, bytes from 0x80 up would be sign-extended where char is signed, and the
      // hash would differ between platforms.
      hash_ ^= static_cast<unsigned char>(c);
      hash_ *= 1099511628211ull;
    }
  }
  // Whole numbers and the bit patterns of floating values, least significant byte first.
  void Bits(uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      // Shifting, rather than reading memory, keeps the result the same on machines of either byte
      // order.
      const char byte = static_cast<char>(value >> (8 * i));
      Bytes(std::string_view(&byte, 1));
    }
  }
  // Hashing the bits makes the comparison exact: 0.0 and -0.0 give different sums.
  void Add(double v) { Bits(console::BitPattern<uint64_t>(v), 8); }
  void Add(float v) { Bits(console::BitPattern<uint32_t>(v), 4); }
  void Add(int16_t v) { Bits(static_cast<uint16_t>(v), 2); }
  void Add(bool v) { Bits(v ? 1 : 0, 1); }
  void Add(const std::string& text) {
    // The length goes first so that neighbouring texts cannot run together: "ab", "c" and "a",
    // "bc" hash differently.
    Bits(text.size(), 4);
    Bytes(text);
  }
  template <typename T, size_t N>
  void Add(const std::array<T, N>& values) {
    for (const T& v : values) Add(v);
  }
  uint64_t hash() const { return hash_; }

 private:
  uint64_t hash_ = 14695981039346656037ull;
};

}  // namespace

uint64_t GameChecksum(const game::Game& g) {
  Fnv1a h;
  h.Add(g.table.cells);
  const game::TurnValues& t = g.turn;
  for (float v : {t.Population, t.Treasury, t.GnpPerCapita, t.Soldiers, t.ArmyEfficiency,
                  t.ArmyUnits, t.ServicesQuality, t.FoodRatio})
    h.Add(v);
  const game::GameState& s = g.state;
  // The loop variable's type picks the Add overload, so these counts go in as eight bytes each.
  for (double v : {s.CountryCount, s.HumanCount, s.ComputerCount}) h.Add(v);
  h.Add(s.FieldCount);
  for (int16_t v :
       {s.Year, s.WeatherQuality, s.BaseInterestRate, s.WorldFoodPrice, s.SubsidiesOption,
        s.SinglePageBattleOption, s.DoubleCheckOption, s.CurrentCountry, s.TurnPosition})
    h.Add(v);
  for (const std::string* text : {&s.CountPicture, &s.MoneyPicture, &s.WideMoneyPicture,
                                  &s.HowMuchPrefix, &s.RecommendedPrefix})
    h.Add(*text);
  const game::Continuity& c = g.continuity;
  h.Add(c.LastTurnStrategy);
  h.Add(c.Reserved);
  for (int16_t v : {c.EliminationPassEnd, c.MidYearRemoval, c.BattleCount}) h.Add(v);
  h.Add(c.RestoringSavedGame);
  h.Add(g.TurnOrder);
  h.Add(g.ArmyThisYear);
  h.Add(g.AttackMatrix);
  h.Add(g.CountryNames);
  h.Add(g.StartStrategy);
  // The prompt's state counts too, so a difference in input handling shows even when the countries
  // agree.
  const console::PromptState& p = g.con.prompt;
  h.Add(p.TextBuffer);
  for (int16_t v : {p.FieldMode, p.FieldWidth, p.DefaultAllowed, p.DoubleCheckArmed}) h.Add(v);
  h.Add(p.FieldPicture);
  h.Add(p.DoubleCheckTreasury);
  return h.hash();
}

platform::CheckPoint CheckPointOf(const game::Game& game) {
  return {game.state.Year, game.random.draws, GameChecksum(game)};
}

void CheckLines::Pass(platform::RecordKind kind, const game::Game& game) {
  const platform::CheckPoint point = CheckPointOf(game);
  // Either pointer may be null and is then skipped; with both set, they get the same point.
  if (replay_ != nullptr) replay_->Check(kind, point);
  if (recorder_ != nullptr) recorder_->Check(kind, point);
}

}  // namespace app
