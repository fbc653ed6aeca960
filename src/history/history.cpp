/*
 * Takes one snapshot of the country table per noted year and turns snapshots into CSV text. Begin
 * has to come before Add: it empties the list and fixes the seed, country count and names, which
 * CsvRows later reads for every year. Without it the count stays 0 and CsvRows gives no rows.
 */
#include "history/history.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace history {

namespace {

using enum game::CountryField;

// Rows count from 1, so element 0 of the array keeps its defaults and is never a country.
YearFigures FiguresOf(const game::Game& game) {
  YearFigures year;
  year.year = game.state.Year;
  for (int row = 1; row <= game::CountryCountOf(game); ++row) {
    const game::CountryTable& t = game.table;
    CountryYear& c = year.countries[static_cast<size_t>(row)];
    // The order must match both the Figure enum, whose values index this array, and the columns of
    // CsvHeader.
    c.figures = {t(row, Land),         t(row, Population) + t(row, Soldiers),
                 t(row, GnpPerCapita), t(row, Treasury),
                 t(row, ArmyUnits),    t(row, Soldiers),
                 t(row, CreditRating)};
    c.inGame = t(row, Eliminated) == 0;
  }
  return year;
}

// The shortest plain decimal that reads back as the same double.
std::string Decimal(double value) {
  // Infinity and NaN have no plain decimal form, so they leave the CSV field empty.
  if (!std::isfinite(value)) return "";
#if defined(__cpp_lib_to_chars)
  // Fixed notation can be long: the largest doubles have 309 digits before the point, the smallest
  // over 320 places after it.
  char text[400];
  const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed);
  return ec == std::errc() ? std::string(text, end) : std::string();
#else
  // libc++ 14 (the web build) has no std::to_chars for doubles: the fewest
  // significant digits that read back, correctly rounded by the C library,
  // then written out without an exponent.
  char text[32];
  // Precision counts the digits after the first, so this tries 1 to 17 significant digits; 17 are
  // enough for any double.
  for (int precision = 0; precision < 17; ++precision) {
    std::snprintf(text, sizeof text, "%.*e", precision, value);
    if (std::strtod(text, nullptr) == value) break;
  }
  const std::string scientific = text;
  const std::size_t e = scientific.find('e');
  const bool negative = scientific[0] == '-';
  std::string digits;
  for (std::size_t i = negative ? 1 : 0; i < e; ++i)
    if (scientific[i] != '.') digits += scientific[i];
  const int exponent = std::atoi(scientific.c_str() + e + 1);
  std::string plain = negative ? "-" : "";
  const int length = static_cast<int>(digits.size());
  // 1500 is "1.5e+03": digits "15", exponent 3, so two zeros follow.
  if (exponent >= length - 1) {
    plain += digits + std::string(static_cast<std::size_t>(exponent - length + 1), '0');
  } else if (exponent >= 0) {
    // 12.5 is "1.25e+01": the point goes after the first two of the digits "125".
    plain += digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
             digits.substr(static_cast<std::size_t>(exponent + 1));
  } else {
    // 0.05 is "5e-02": one zero goes between the point and the digit.
    plain += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
  }
  return plain;
#endif
}

// A field in double quotes, its own quotes doubled.
std::string Quoted(const std::string& text) {
  std::string quoted = "\"";
  for (char c : text) quoted += c == '"' ? std::string("\"\"") : std::string(1, c);
  return quoted + "\"";
}

}  // namespace

void History::Begin(const game::Game& game, GameSeed seed) {
  years_.clear();
  seed_ = seed;
  countryCount_ = game::CountryCountOf(game);
  names_ = game.CountryNames;
  Add(game);
}

void History::Add(const game::Game& game) {
  years_.push_back(FiguresOf(game));
}

double FigureOf(const CountryYear& country, Figure figure) {
  return country.figures[static_cast<size_t>(figure)];
}

std::string CsvHeader() {
  return "seed,seed_drawn,year,country,name,in_game,land,population,gnp_per_capita,treasury,"
         "army_units,soldiers,credit_rating\n";
}

std::string CsvRows(const History& history, const YearFigures& year) {
  std::string rows;
  // Countries out of the game keep their rows, marked 0 in in_game, so each year has the same
  // number of rows.
  for (int row = 1; row <= history.countryCount(); ++row) {
    const CountryYear& c = year.countries[static_cast<size_t>(row)];
    rows += std::to_string(history.seed().seed) + "," + (history.seed().drawn ? "1" : "0") + "," +
            std::to_string(year.year) + "," + std::to_string(row) + "," +
            Quoted(history.name(row)) + "," + (c.inGame ? "1" : "0");
    for (double figure : c.figures) rows += "," + Decimal(figure);
    rows += "\n";
  }
  return rows;
}

}  // namespace history
