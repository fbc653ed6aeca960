// The saved game as text: line 1 the signature, line 2 the fifteen settings,
// then for every country its name and the 31 cells of its row, one a line,
// every number in its plain form, CR LF line ends.
#include <charconv>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>

#include "console/double_from_chars.hpp"
#include "persistence/persistence.hpp"
#include "persistence/saved_game_file.hpp"

namespace persistence {

using enum game::CountryField;

namespace {

constexpr float kSignature = 123456.0f;
constexpr std::string_view kLineEnd = "\r\n";
constexpr std::size_t kMaxNameLength = 80;
// The longest plain form is about 24 characters.
constexpr std::size_t kMaxNumberLength = 64;

// A value that is not finite could not be read back; the game never stores
// one, and the file holds 0 in its place should it ever happen.
double Finite(double value) {
  return std::isfinite(value) ? value : 0.0;
}

// The turn strategy is a 16-bit whole number in the file.
int StrategyForFile(double strategy) {
  const double rounded = std::nearbyint(Finite(strategy));
  if (rounded < std::numeric_limits<int16_t>::min()) return std::numeric_limits<int16_t>::min();
  if (rounded > std::numeric_limits<int16_t>::max()) return std::numeric_limits<int16_t>::max();
  return static_cast<int>(rounded);
}

int CountriesInFile(const game::Game& game) {
  const int count = game::CountryCountOf(game);
  return count < 0 ? 0 : (count > game::kMaxCountries ? game::kMaxCountries : count);
}

std::string SettingsLine(const game::Game& game) {
  const game::GameState& s = game.state;
  const game::Continuity& c = game.continuity;
  std::string line;
  for (int value : std::initializer_list<int>{s.Year, s.WeatherQuality, s.BaseInterestRate})
    line += console::PlainNumber(value);
  for (double value : {s.HumanCount, s.ComputerCount, s.CountryCount})
    line += console::PlainNumber(Finite(value));
  for (int value : std::initializer_list<int>{
           s.SubsidiesOption, s.WorldFoodPrice, StrategyForFile(c.LastTurnStrategy),
           s.SinglePageBattleOption, c.Reserved[0], s.WeatherQuality, c.Reserved[1], c.Reserved[2],
           c.Reserved[3]})
    line += console::PlainNumber(value);
  return line;
}

bool IsSeparator(char c) {
  return c == ' ' || c == '\r' || c == '\n';
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// A number as the plain form writes it: sign, digits, point, digits, and an
// exponent with E or D. Anything else, or a value beyond the double range,
// is no number.
bool ParseNumber(std::string_view token, double& value) {
  if (token.empty() || token.size() > kMaxNumberLength) return false;
  std::size_t i = 0;
  const bool negative = token[0] == '-';
  if (token[0] == '-' || token[0] == '+') ++i;
  std::string clean;
  std::size_t digits = 0;
  for (; i < token.size() && IsDigit(token[i]); ++i, ++digits) clean += token[i];
  if (i < token.size() && token[i] == '.') {
    clean += token[i++];
    for (; i < token.size() && IsDigit(token[i]); ++i, ++digits) clean += token[i];
  }
  if (digits == 0) return false;
  if (i < token.size() &&
      (token[i] == 'E' || token[i] == 'e' || token[i] == 'D' || token[i] == 'd')) {
    clean += 'e';
    ++i;
    if (i < token.size() && (token[i] == '-' || token[i] == '+')) clean += token[i++];
    std::size_t exponentDigits = 0;
    for (; i < token.size() && IsDigit(token[i]); ++i, ++exponentDigits) clean += token[i];
    if (exponentDigits == 0) return false;
  }
  if (i != token.size()) return false;
  double magnitude = 0;
  const char* end = clean.data() + clean.size();
  const auto [stop, error] = console::DoubleFromChars(clean.data(), end, magnitude);
  if (error != std::errc() || stop != end || !std::isfinite(magnitude)) return false;
  value = negative ? -magnitude : magnitude;
  return true;
}

// Reads the items of the file in order: numbers separated by blanks and line
// ends (CR LF or LF), and names that are whole lines.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool Number(double& value) {
    while (pos_ < text_.size() && IsSeparator(text_[pos_])) ++pos_;
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !IsSeparator(text_[pos_])) ++pos_;
    return ParseNumber(text_.substr(start, pos_ - start), value);
  }

  bool Whole16(int16_t& value) {
    double number = 0;
    if (!Number(number) || number != std::floor(number)) return false;
    if (number < std::numeric_limits<int16_t>::min() ||
        number > std::numeric_limits<int16_t>::max())
      return false;
    value = static_cast<int16_t>(number);
    return true;
  }

  // The line after the current one. Control characters in it become "?", so
  // that nothing read from the file acts on the screen.
  bool Name(std::string& name) {
    while (pos_ < text_.size() && text_[pos_] == ' ') ++pos_;
    if (pos_ < text_.size() && text_[pos_] == '\r') ++pos_;
    if (pos_ >= text_.size() || text_[pos_] != '\n') return false;
    ++pos_;
    std::size_t end = text_.find('\n', pos_);
    if (end == std::string_view::npos) end = text_.size();
    std::string_view line = text_.substr(pos_, end - pos_);
    pos_ = end;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kMaxNameLength) return false;
    name.assign(line);
    for (char& c : name)
      if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
    return true;
  }

  bool OnlySeparatorsLeft() const {
    for (std::size_t i = pos_; i < text_.size(); ++i)
      if (!IsSeparator(text_[i])) return false;
    return true;
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

bool ReadSignature(Reader& in) {
  double signature = 0;
  return in.Number(signature) && static_cast<float>(signature) == kSignature;
}

// Line 2, in file order; position 12 repeats WeatherQuality and is read last.
bool ReadSettings(Reader& in, game::GameState& s, game::Continuity& c) {
  int16_t strategy = 0;
  const bool read =
      in.Whole16(s.Year) && in.Whole16(s.WeatherQuality) && in.Whole16(s.BaseInterestRate) &&
      in.Number(s.HumanCount) && in.Number(s.ComputerCount) && in.Number(s.CountryCount) &&
      in.Whole16(s.SubsidiesOption) && in.Whole16(s.WorldFoodPrice) && in.Whole16(strategy) &&
      in.Whole16(s.SinglePageBattleOption) && in.Whole16(c.Reserved[0]) &&
      in.Whole16(s.WeatherQuality) && in.Whole16(c.Reserved[1]) && in.Whole16(c.Reserved[2]) &&
      in.Whole16(c.Reserved[3]);
  c.LastTurnStrategy = strategy;
  return read;
}

bool IsWhole(double value) {
  return value == std::floor(value);
}

// Counts the tables can hold and the game can play with.
bool SettingsAreSound(const game::GameState& s) {
  const bool whole = IsWhole(s.CountryCount) && IsWhole(s.HumanCount) && IsWhole(s.ComputerCount);
  const bool counts = s.CountryCount >= 2 && s.CountryCount <= game::kMaxCountries &&
                      s.HumanCount >= 0 && s.ComputerCount >= 0 &&
                      s.HumanCount + s.ComputerCount == s.CountryCount;
  // The year cycle raises the year by one before it is used.
  const bool year = s.Year >= 0 && s.Year < std::numeric_limits<int16_t>::max();
  return whole && counts && year;
}

// Values the game never produces and that would break it. A human country
// with a negative treasury could never leave the food screen (no amount fits
// between 0 and a negative maximum); computer countries can end a year in
// debt and play on. A strategy starts between -2 and 7 and grows by one for
// every army the World Market sends, at most once a year.
bool RowIsSound(const game::CountryTable& table, const game::GameState& s, int row) {
  const double eliminated = table(row, Eliminated);
  const bool human = row <= s.HumanCount;
  const double strategy = table(row, Strategy);
  return (eliminated == 0 || eliminated == 1 || eliminated == 2) &&
         (!human || table(row, Treasury) >= 0) && table(row, FoodReserve) >= 0 &&
         table(row, TechnologyRating) < 200 && strategy >= -2 && strategy <= 40000;
}

bool ReadCountry(Reader& in, int row, const game::GameState& s, std::string& name,
                 game::CountryTable& table) {
  if (!in.Name(name)) return false;
  for (double& cell : table.cells[static_cast<std::size_t>(row)])
    if (!in.Number(cell)) return false;
  return RowIsSound(table, s, row);
}

// What a saved game restores, read apart from the game so that a file that
// fails halfway changes nothing.
struct Restored {
  game::GameState state;
  game::Continuity continuity;
  std::array<std::string, game::kRows> names;
  game::CountryTable table;
};

bool Parse(std::string_view text, Restored& restored) {
  Reader in(text);
  if (!ReadSignature(in) || !ReadSettings(in, restored.state, restored.continuity) ||
      !SettingsAreSound(restored.state))
    return false;
  const int count = static_cast<int>(restored.state.CountryCount);
  for (int row = 1; row <= count; ++row)
    if (!ReadCountry(in, row, restored.state, restored.names[static_cast<std::size_t>(row)],
                     restored.table))
      return false;
  return in.OnlySeparatorsLeft();
}

// Rows beyond the restored countries stay empty; the World Market's row 0 is
// not in the file and is left as it is.
void Commit(Restored& restored, game::Game& game) {
  const auto count = static_cast<std::size_t>(restored.state.CountryCount);
  restored.state.DoubleCheckOption = 0;
  game.state = restored.state;
  game.continuity = restored.continuity;
  for (std::size_t row = 1; row < game::kRows; ++row) {
    game.table.cells[row] = restored.table.cells[row];
    game.CountryNames[row] = row <= count ? std::move(restored.names[row]) : std::string();
  }
}

}  // namespace

std::string SavedGameText(const game::Game& game) {
  std::string text = console::PlainNumber(kSignature);
  text += kLineEnd;
  text += SettingsLine(game);
  text += kLineEnd;
  for (int row = 1; row <= CountriesInFile(game); ++row) {
    text += game.CountryNames[static_cast<std::size_t>(row)];
    text += kLineEnd;
    for (double cell : game.table.cells[static_cast<std::size_t>(row)]) {
      text += console::PlainNumber(Finite(cell));
      text += kLineEnd;
    }
  }
  return text;
}

bool ReadSavedGame(std::string_view text, game::Game& game) {
  if (text.size() > kMaxSavedGameBytes) return false;
  Restored restored{game.state, game.continuity, {}, {}};
  if (!Parse(text, restored)) return false;
  Commit(restored, game);
  return true;
}

}  // namespace persistence
