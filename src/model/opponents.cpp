/*
 * Turns the levels of the computer countries between text, enum values and the reserved settings
 * of a saved game, and keeps tuned policy constants within their limits. ParseLevels turns text
 * into a list, AssignLevels spreads that list over the rows, and WriteLevels and ReadLevels pack
 * the rows into one number and unpack them again. These conversions rest on the numeric values of
 * OpponentLevel, so a new or reordered level touches the names, the base 3 code and the saved form
 * alike. Affordable works apart from them: it walks ParameterTable and then applies the limits
 * that tie two or more constants together.
 */
#include "model/opponents.hpp"

#include <algorithm>
#include <cmath>

namespace game {

namespace {

// Position k is the name of the level with value k; LevelName and LevelNamed cast between the two,
// so the order has to match the enum.
constexpr std::array<std::string_view, 3> kLevelNames = {"classic", "tuned", "planner"};

using P = PolicyParameters;

// The reserved positions that hold the levels, the budget and the mark.
constexpr size_t kLevelsCode = 0;
// WriteLevels fills these positions and ReadLevels checks them, so moving one makes games saved
// earlier unreadable as levels.
constexpr size_t kThink = 1;
constexpr size_t kMark = 2;
constexpr int16_t kLevelsMark = 3;

}  // namespace

// The value is used as an index unchecked, so it must be 0 to 2; the remainder by 3 in ReadLevels
// keeps to that.
std::string_view LevelName(OpponentLevel level) {
  return kLevelNames[static_cast<size_t>(level)];
}

// The match is exact, case included; an unknown or empty name gives no level.
std::optional<OpponentLevel> LevelNamed(std::string_view name) {
  for (size_t k = 0; k < kLevelNames.size(); ++k)
    if (kLevelNames[k] == name) return static_cast<OpponentLevel>(k);
  return std::nullopt;
}

// The ranges keep a tuned country to what the rules can pay: no share of the
// treasury above the whole of it, no threshold that never or always holds.
const std::vector<ParameterInfo>& ParameterTable() {
  // Built on the first call and kept, so the returned reference stays valid. Some classic defaults
  // lie outside these ranges: defensiveKeep is 0.8 against a top of 0.75, so clamping the classic
  // table would change its play.
  static const std::vector<ParameterInfo> table = {
      {"reservePerHead", &P::reservePerHead, 200, 3000},
      {"largeSurplusPerHead", &P::largeSurplusPerHead, 0, 2000},
      {"taxCutAbove", &P::taxCutAbove, 5, 40},
      {"taxCut", &P::taxCut, 0, 10, true},
      {"minorTaxCut", &P::minorTaxCut, 0, 5, true},
      {"salesTaxFloor", &P::salesTaxFloor, 0, 30, true},
      {"taxRiseBase", &P::taxRiseBase, 0, 6, true},
      {"taxCeiling", &P::taxCeiling, 20, 40, true},
      {"worldBuyPrice", &P::worldBuyPrice, 50, 400},
      {"buyBuffer", &P::buyBuffer, 0, 500000},
      {"offerAbove", &P::offerAbove, 1.2, 8},
      {"offerDivisor", &P::offerDivisor, 2, 20},
      {"offerKeep", &P::offerKeep, 0.5, 1},
      {"offerPriceBase", &P::offerPriceBase, 50, 600},
      {"cheapBuyPrice", &P::cheapBuyPrice, 0, 300},
      {"distributeShare", &P::distributeShare, 1, 3},
      {"armyRichShare", &P::armyRichShare, 0.02, 0.5},
      {"armyAboveMinimumBase", &P::armyAboveMinimumBase, 0.3, 0.9},
      {"armyServicesShare", &P::armyServicesShare, 0, 2},
      {"armyLowShare", &P::armyLowShare, 0.2, 1},
      {"armyHighShare", &P::armyHighShare, 0.02, 0.5},
      {"defensiveArmyCut", &P::defensiveArmyCut, 0.5, 1},
      {"servicesLowShare", &P::servicesLowShare, 0.2, 0.9},
      {"servicesMidShare", &P::servicesMidShare, 0.1, 0.7},
      {"servicesMidSpend", &P::servicesMidSpend, 0.1, 0.9},
      {"servicesTarget", &P::servicesTarget, 0.5, 1.4},
      {"fundPerStrategyDivisor", &P::fundPerStrategyDivisor, 3, 30},
      {"fundBase", &P::fundBase, 0.1, 0.66},
      {"defensiveDefenseDivisor", &P::defensiveDefenseDivisor, 4, 40},
      {"defensiveKeep", &P::defensiveKeep, 0.3, 0.75},
      {"regularDefenseDivisor", &P::regularDefenseDivisor, 4, 40},
      {"regularResearchDivisor", &P::regularResearchDivisor, 1, 10},
      {"regularKeep", &P::regularKeep, 0.3, 0.7},
      {"aggressiveDefenseShare", &P::aggressiveDefenseShare, 0.01, 0.15},
      {"aggressiveResearchFactor", &P::aggressiveResearchFactor, 0, 2},
      {"aggressiveKeep", &P::aggressiveKeep, 0.3, 0.55},
      {"otherIndustryBase", &P::otherIndustryBase, 0, 90},
      {"defenseIndustryShare", &P::defenseIndustryShare, 0, 1},
      {"warWeather", &P::warWeather, 0, 100},
      {"bigArmy", &P::bigArmy, 0, 2000},
      {"smallArmy", &P::smallArmy, 0, 1000},
      {"firstYearBase", &P::firstYearBase, 0, 40},
      {"firstYearAggressive", &P::firstYearAggressive, 0, 40},
      {"strongestChanceBase", &P::strongestChanceBase, 0, 11},
      {"strongestShareBase", &P::strongestShareBase, 0, 0.8},
      {"strongestSharePerStrategy", &P::strongestSharePerStrategy, 0, 0.2},
      {"randomShare", &P::randomShare, 0, 1},
      {"secondChanceBase", &P::secondChanceBase, 0, 6},
      {"secondShareBase", &P::secondShareBase, 0, 0.8},
      {"secondSharePerStrategy", &P::secondSharePerStrategy, 0, 0.2},
  };
  return table;
}

PolicyParameters Affordable(PolicyParameters p) {
  for (const ParameterInfo& info : ParameterTable()) {
    double& value = p.*info.field;
    // Rounded first, then clamped: the entries marked whole have whole limits, so the result stays
    // whole. A taxCut of 12.4 becomes 12, then 10.
    value = std::clamp(info.whole ? std::nearbyint(value) : value, info.low, info.high);
  }
  // A rate above the threshold falls to 1 at the lowest.
  p.taxCut = std::min(p.taxCut, std::floor(p.taxCutAbove));
  // The spending limits come after the loop because they are worked out from divisors and shares
  // already in range; no divisor can be 0 by then.
  const auto keepAtMost = [](double& keep, double spent) { keep = std::min(keep, 1 - spent); };
  // The food offered and the food kept are never more than the food there is.
  keepAtMost(p.offerKeep, 1 / p.offerDivisor);
  // With a divisor of 4 a quarter goes to defence, so at most 0.75 is kept.
  keepAtMost(p.defensiveKeep, 1 / p.defensiveDefenseDivisor);
  // Research is a fraction of the defence money: divisors 4 and 1 spend 0.25 + 0.25, which leaves
  // at most 0.5 to keep.
  keepAtMost(p.regularKeep,
             1 / p.regularDefenseDivisor + 1 / p.regularDefenseDivisor / p.regularResearchDivisor);
  // The factor scales the defence share again for research: 0.15 x (1 + 2) spends 0.45 and leaves
  // at most 0.55.
  keepAtMost(p.aggressiveKeep, p.aggressiveDefenseShare * (1 + p.aggressiveResearchFactor));
  // Up to 1.8 times the minimum, which is below armyRichShare of the treasury.
  p.armyAboveMinimumBase = std::min(p.armyAboveMinimumBase, 1 / p.armyRichShare - 0.9);
  // Holds servicesMidShare times servicesTarget to 1 or less.
  p.servicesTarget = std::min(p.servicesTarget, 1 / p.servicesMidShare);
  return p;
}

// Row 0 is looked at too, so it has to stay classic for the whole game to count as classic.
bool Opponents::AllClassic() const {
  return std::all_of(level.begin(), level.end(),
                     [](OpponentLevel l) { return l == OpponentLevel::kClassic; });
}

// An empty result means success. After a refusal the list still holds the names accepted before
// the bad one, so a caller should use it only on success.
std::string ParseLevels(std::string_view text, std::vector<OpponentLevel>& levels) {
  levels.clear();
  for (size_t start = 0;;) {
    const size_t comma = text.find(',', start);
    const std::string_view name = text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    // An empty text or a trailing comma yields an empty name, which is refused here like an
    // unknown one.
    const std::optional<OpponentLevel> level = LevelNamed(name);
    if (!level) return "a level is classic, tuned or planner";
    // Checked before the push, so nine names pass and a valid tenth is refused; row 0 takes no
    // level.
    if (levels.size() == kOpponentRows - 1) return "at most 9 levels, one per computer country";
    levels.push_back(*level);
    if (comma == std::string_view::npos) return {};
    start = comma + 1;
  }
}

std::string LevelsText(const std::vector<OpponentLevel>& levels) {
  std::string text;
  for (const OpponentLevel level : levels) {
    if (!text.empty()) text += ',';
    text += LevelName(level);
  }
  // An empty list becomes a name that ParseLevels accepts, since it refuses an empty text.
  return text.empty() ? std::string(LevelName(OpponentLevel::kClassic)) : text;
}

void WriteLevels(const Opponents& opponents, ReservedSettings& reserved) {
  const bool ours = reserved[kMark] == kLevelsMark;
  if (opponents.AllClassic()) {
    // A classic game leaves the settings as it found them, unless they held levels.
    if (ours) reserved = {};
    return;
  }
  // Row 9 goes in first, so row 1 ends as the lowest digit. Row 1 tuned and row 2 planner with the
  // rest classic give 1 + 2 x 3 = 7. The largest code is 3^9 - 1 = 19682, which fits int16_t.
  int code = 0;
  for (int row = kOpponentRows - 1; row >= 1; --row)
    code = code * 3 + static_cast<int>(opponents.level[static_cast<size_t>(row)]);
  // Clears the last position as well, which ReadLevels requires to be 0.
  reserved = {};
  reserved[kLevelsCode] = static_cast<int16_t>(code);
  reserved[kThink] = static_cast<int16_t>(std::clamp(opponents.thinkMs, 0, kMaxThinkMs));
  reserved[kMark] = kLevelsMark;
}

bool ReadLevels(const ReservedSettings& reserved, Opponents& opponents) {
  int code = reserved[kLevelsCode];
  // Code 0 would mean all classic, which WriteLevels never stores under the mark, and 19683 is
  // 3^9, one past the largest code. A refusal comes before any store, so the opponents stay as
  // they were.
  if (reserved[kMark] != kLevelsMark || code <= 0 || code >= 19683 || reserved[kThink] < 0 ||
      reserved[3] != 0)
    return false;
  // Takes the digits off from row 1 upward, the reverse of WriteLevels: 7 gives 1 for row 1, then
  // 2 for row 2, then zeros.
  for (int row = 1; row < kOpponentRows; ++row, code /= 3)
    opponents.level[static_cast<size_t>(row)] = static_cast<OpponentLevel>(code % 3);
  opponents.thinkMs = reserved[kThink];
  return true;
}

std::string LevelsLabel(const std::vector<OpponentLevel>& levels) {
  // True for an empty list too, so no label is shown when no levels were requested.
  if (std::all_of(levels.begin(), levels.end(),
                  [](OpponentLevel l) { return l == OpponentLevel::kClassic; }))
    return {};
  std::string text = LevelsText(levels);
  // Nine long names do not fit beside the rule: their initials do.
  if (text.size() > 40) {
    // The three names start with different letters, so initials still tell them apart. Seven times
    // "tuned" with commas is 41 characters and becomes "t,t,t,t,t,t,t".
    std::string initials;
    for (const OpponentLevel level : levels) {
      if (!initials.empty()) initials += ',';
      initials += LevelName(level)[0];
    }
    text = initials;
  }
  return " Opponents: " + text + " ";
}

void AssignLevels(Opponents& opponents, const std::vector<OpponentLevel>& levels, int firstRow,
                  int lastRow) {
  // Rows outside the span keep their level, and firstRow must not be negative as it becomes an
  // index. With tuned and planner for rows 3 to 5, row 3 is tuned, row 4 planner and row 5
  // classic.
  for (int row = firstRow; row <= lastRow && row < kOpponentRows; ++row) {
    const auto k = static_cast<size_t>(row - firstRow);
    OpponentLevel level = OpponentLevel::kClassic;
    if (levels.size() == 1)
      level = levels[0];
    else if (k < levels.size())
      level = levels[k];
    opponents.level[static_cast<size_t>(row)] = level;
  }
}

}  // namespace game
