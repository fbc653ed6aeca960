/*
 * Ranks the countries of a recorded history and prints the result as a table under a closing line.
 * Standings finds for each country its last figures and the first year it was out, then sorts;
 * FinalStandings formats that list in order. ClosingLine relies on the same order, as it looks for
 * a winner only in the first place.
 */
#include "history/standings.hpp"

#include <algorithm>
#include <limits>
#include <utility>

#include "console/numbers.hpp"
#include "console/picture.hpp"

namespace history {

namespace {

// The columns: the place, the name (as long as a country name may be), the
// figures in the year summary's and the army table's pictures.
constexpr std::size_t kPlaceWidth = 4;
constexpr std::size_t kNameWidth = 12;
constexpr std::size_t kLandWidth = 8;
constexpr std::size_t kPopulationWidth = 13;
constexpr std::size_t kArmyWidth = 12;

// Pads on the left; text already as wide as the column comes back whole and pushes the rest of its
// line to the right. Widths count bytes, which are characters in code page 437.
std::string Right(std::string text, std::size_t width) {
  return text.size() < width ? std::string(width - text.size(), ' ') + text : text;
}

std::string Left(std::string text, std::size_t width) {
  return text.size() < width ? text + std::string(width - text.size(), ' ') : text;
}

std::string Shown(const CountryYear& country, Figure figure, const char* picture) {
  return console::FormatPicture(picture, {FigureOf(country, figure)});
}

std::string LeftTheGame(const Standing& s) {
  if (s.leftIn == 0) return "-";
  return (s.outAtTheStart ? "before year" : "in year") + console::NumberToText(s.leftIn);
}

// Needs at least one recorded year, because it reads the last one; FinalStandings returns before
// calling it when there is none.
std::string ClosingLine(const History& history, const std::vector<Standing>& standings) {
  const int year = history.years().back().year;
  std::string line = "The game ended in year" + console::NumberToText(year) + ": ";
  // Countries still in the game sort first, so if the front one is out, all of them are.
  if (!standings.empty() && standings.front().leftIn == 0)
    return line + history.name(standings.front().country) + " is the winner.\n";
  return line + "all countries were destroyed, and the World Market took over.\n";
}

}  // namespace

std::vector<Standing> Standings(const History& history) {
  std::vector<Standing> standings;
  if (history.years().empty()) return standings;
  const std::vector<YearFigures>& years = history.years();
  for (int row = 1; row <= history.countryCount(); ++row) {
    Standing s;
    s.country = row;
    // Taken from the last recorded year even for a country that left long before.
    s.last = years.back().countries[static_cast<size_t>(row)];
    for (const YearFigures& year : years) {
      if (year.countries[static_cast<size_t>(row)].inGame) continue;
      s.leftIn = year.year;
      // Comparing addresses works because the loop variable is a reference into the vector; a copy
      // would never match. A history that begins in year 5 with the country already out gives
      // leftIn 5 and true here, shown as "before year".
      s.outAtTheStart = &year == &years.front();
      break;
    }
    standings.push_back(s);
  }
  auto rank = [](const Standing& s) {
    // In the game counts as leaving after every year; out at the start as
    // leaving before the year the history begins with.
    const int left = s.leftIn == 0     ? std::numeric_limits<int>::max()
                     : s.outAtTheStart ? s.leftIn - 1
                                       : s.leftIn;
    // Pairs compare by their first part, so land decides only between countries with an equal
    // leaving year.
    return std::pair(left, FigureOf(s.last, Figure::kLand));
  };
  // The comparison is strict and the sort stable, so full ties stay in the row order they were
  // added in.
  std::stable_sort(standings.begin(), standings.end(),
                   [&](const Standing& a, const Standing& b) { return rank(a) > rank(b); });
  return standings;
}

std::string FinalStandings(const History& history) {
  const std::vector<Standing> standings = Standings(history);
  if (standings.empty()) return {};
  std::string text = ClosingLine(history, standings) + "\n";
  text += Left("", kPlaceWidth) + Left("Country", kNameWidth) + Right("Land", kLandWidth) +
          Right("Population", kPopulationWidth) + Right("Army units", kArmyWidth) +
          "  Left the game\n";
  int place = 0;
  for (const Standing& s : standings) {
    // "1. " is padded to four characters and "10. " fills them, so the names line up up to place
    // 99.
    text += Right(std::to_string(++place) + ". ", kPlaceWidth) +
            Left(history.name(s.country), kNameWidth) +
            Right(Shown(s.last, Figure::kLand, "###,###"), kLandWidth) +
            Right(Shown(s.last, Figure::kPopulation, "###,###,###"), kPopulationWidth) +
            Right(Shown(s.last, Figure::kArmyUnits, "##,###"), kArmyWidth) + "  " + LeftTheGame(s) +
            "\n";
  }
  return text;
}

}  // namespace history
