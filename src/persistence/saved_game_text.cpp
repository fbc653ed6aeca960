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
#include "persistence/saved_game_ranges.hpp"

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

// Line 2, in file order.
bool ReadSettings(Reader& in, SavedSettings& s) {
  return in.Whole16(s.year) && in.Whole16(s.weather) && in.Whole16(s.baseInterestRate) &&
         in.Number(s.humanCount) && in.Number(s.computerCount) && in.Number(s.countryCount) &&
         in.Whole16(s.subsidiesOption) && in.Whole16(s.worldFoodPrice) &&
         in.Whole16(s.turnStrategy) && in.Whole16(s.singlePageBattleOption) &&
         in.Whole16(s.reserved[0]) && in.Whole16(s.weatherAgain) && in.Whole16(s.reserved[1]) &&
         in.Whole16(s.reserved[2]) && in.Whole16(s.reserved[3]);
}

bool ReadCountry(Reader& in, int row, std::string& name, game::CountryTable& table) {
  if (!in.Name(name)) return false;
  for (double& cell : table.cells[static_cast<std::size_t>(row)])
    if (!in.Number(cell)) return false;
  return true;
}

// What a saved game restores, read apart from the game so that a file that
// fails halfway changes nothing.
struct Restored {
  SavedSettings settings;
  std::array<std::string, game::kRows> names;
  game::CountryTable table;
};

bool Parse(std::string_view text, Restored& restored) {
  Reader in(text);
  if (!ReadSignature(in) || !ReadSettings(in, restored.settings) ||
      !SettingsInRange(restored.settings))
    return false;
  const int count = static_cast<int>(restored.settings.countryCount);
  for (int row = 1; row <= count; ++row)
    if (!ReadCountry(in, row, restored.names[static_cast<std::size_t>(row)], restored.table))
      return false;
  return in.OnlySeparatorsLeft() && CountriesInRange(restored.table, restored.settings);
}

void CommitSettings(const SavedSettings& saved, game::GameState& s, game::Continuity& c) {
  s.Year = saved.year;
  s.WeatherQuality = saved.weatherAgain;
  s.BaseInterestRate = saved.baseInterestRate;
  s.HumanCount = saved.humanCount;
  s.ComputerCount = saved.computerCount;
  s.CountryCount = saved.countryCount;
  s.SubsidiesOption = saved.subsidiesOption;
  s.WorldFoodPrice = saved.worldFoodPrice;
  s.SinglePageBattleOption = saved.singlePageBattleOption;
  s.DoubleCheckOption = 0;
  c.LastTurnStrategy = saved.turnStrategy;
  c.Reserved = saved.reserved;
}

// Rows beyond the restored countries stay empty; the World Market's row 0 is
// not in the file and is left as it is.
void Commit(Restored& restored, game::Game& game) {
  const auto count = static_cast<std::size_t>(restored.settings.countryCount);
  CommitSettings(restored.settings, game.state, game.continuity);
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
  Restored restored;
  if (!Parse(text, restored)) return false;
  Commit(restored, game);
  return true;
}

}  // namespace persistence
