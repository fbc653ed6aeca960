/*
 * Draws one figure of the countries over the recorded years as a line chart in text characters,
 * and lets keys switch between figures. ShowChart repaints the screen through DrawChart for each
 * chosen figure and puts the caller's screen back at the end. Within a drawing the value range
 * comes first, then the value axis, whose label width decides which columns are left for the
 * years, and then the lines, letters and legend. A country that is out of the game, or has no
 * finite value, in some year is left out of the range, the lines and the text table for that year.
 */
#include "history/chart.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "console/picture.hpp"

namespace history {

namespace {

using console::Console;
using platform::Key;

// The two ends lie 15 rows apart. DrawValueAxis labels every fifth row from the top, so the
// distance must stay a multiple of 5 for the lowest value to get a label.
constexpr int kTopRow = 5;      // the highest value
constexpr int kBottomRow = 20;  // the lowest value
constexpr int kAxisRow = 21;
constexpr int kYearRow = 22;
constexpr int kLegendRow = 23;  // and the row under it
constexpr int kKeysRow = 25;
// Leaves room for a letter, a blank and a name of 10 characters, with a gap before the next entry.
constexpr int kLegendWidth = 16;
constexpr int kYearSpacing = 6;  // columns from one year label to the next, at least

constexpr uint8_t kVerticalLine = 179;
constexpr uint8_t kLeftTee = 180;
constexpr uint8_t kCorner = 192;
constexpr uint8_t kUpTee = 194;
constexpr uint8_t kHorizontalLine = 196;
constexpr uint8_t kEscape = 27;
constexpr char kCoinciding = '*';  // two or more countries at one place of the chart
// Scan codes, compared only for keys that arrive with a character code of 0.
constexpr uint8_t kLeftArrow = 75;
constexpr uint8_t kRightArrow = 77;
constexpr int kTitleColor = console::kLightRed;
constexpr int kChosenColor = console::kYellow;

struct FigureLook {
  const char* name;
  const char* picture;  // as the year summary, the army table or the treasury shows it
  const char* keyWord;  // the bottom row's word, its first letter the key
};

// LookOf uses the Figure value as the index, so the entries must stand in the order of that
// enumeration. The first letters of the key words must be capitals, differ from one another and
// not be H, which leaves the chart.
constexpr std::array<FigureLook, kFigureCount> kLooks = {{
    {"Land", "##,###", "Land"},
    {"Population", "###,###,###", "Population"},
    {"GNP per Capita", "##,###", "GNP/c"},
    {"Treasury", "$##,###,###,###", "Treasury"},
    {"Army Units", "##,###", "Army"},
    {"Soldiers", "###,###,###", "Soldiers"},
    {"Credit Rating", "####.#", "Credit"},
}};

// One colour for each country, every one readable on the blue background.
// Row 0, the World Market, has no line of its own.
constexpr std::array<int, game::kRows> kCountryColors = {
    console::kNormalFg, console::kYellow,       console::kLightGreen, console::kLightCyan,
    console::kLightRed, console::kLightMagenta, console::kNormalFg,   console::kBrown,
    console::kCyan,     console::kLightGray};

const FigureLook& LookOf(Figure figure) {
  return kLooks[static_cast<size_t>(figure)];
}

// Row 1 is A and row 9 is I; row 0 has no letter.
char LetterOf(int row) {
  return static_cast<char>('A' + row - 1);
}

// Text at a place, cut at the end of the row so nothing wraps or scrolls.
void Put(Console& con, int row, int column, std::string_view text, int color) {
  // A text that would start outside the row is dropped whole, not cut at the left. The row number
  // is not checked, so callers must pass a valid one.
  if (column < 1 || column > platform::kColumns) return;
  console::SetColor(con, color, console::kBlue);
  console::MoveCursor(con, row, column);
  con.screen.WriteRaw(text.substr(0, static_cast<size_t>(platform::kColumns - column + 1)));
}

void PutChar(Console& con, int row, int column, uint8_t ch, int color) {
  Put(con, row, column, std::string_view(reinterpret_cast<const char*>(&ch), 1), color);
}

// Turns values into screen rows and back. High must be greater than low, or RowOf divides by zero;
// ScaleOf sees to that.
struct Scale {
  double low = 0;
  double high = 1;
  int RowOf(double value) const {
    // With a range of 0 to 300, the value 100 is a third of the way up: 5 of 15 rows, so row 15.
    // Values between low and high stay on rows 5 to 20.
    const double share = (value - low) / (high - low);
    return kBottomRow - static_cast<int>(std::nearbyint(share * (kBottomRow - kTopRow)));
  }
  double ValueAt(int row) const {
    // The reverse of RowOf for the axis labels: row 15 of a range of 0 to 300 gives 300 * 5 / 15 =
    // 100. The product is a double before it is divided, so no fraction is lost.
    return low + (high - low) * (kBottomRow - row) / (kBottomRow - kTopRow);
  }
};

Scale ScaleOf(const History& history, Figure figure) {
  // One range for all countries and years, so the lines can be compared with each other. It stays
  // empty until the first usable value is found.
  std::optional<std::pair<double, double>> range;
  for (const YearFigures& year : history.years()) {
    for (int row = 1; row <= history.countryCount(); ++row) {
      const CountryYear& c = year.countries[static_cast<size_t>(row)];
      const double v = FigureOf(c, figure);
      if (!c.inGame || !std::isfinite(v)) continue;
      range = range ? std::pair(std::min(range->first, v), std::max(range->second, v))
                    : std::pair(v, v);
    }
  }
  // With no usable value the default range of 0 to 1 still allows an axis to be drawn.
  if (!range) return {};
  // When all values are equal the top is raised by 1, which avoids a division by zero: a steady 50
  // gives a range of 50 to 51 and a line on the bottom row.
  return {range->first, range->second > range->first ? range->second : range->first + 1};
}

// The column of the k-th of n years, the first at the left, the last at the right.
int ColumnOf(size_t k, size_t n, int first, int last) {
  // A single year stands at the left; the formula below would divide by zero for it.
  if (n < 2) return first;
  // For 5 years over columns 11 to 80, the second year (k = 1) is 69 / 4 = 17.25 columns along,
  // rounded to 17, and stands in column 28.
  return first + static_cast<int>(std::nearbyint(static_cast<double>(k) * (last - first) /
                                                 static_cast<double>(n - 1)));
}

// Where each year drawn stands: its column and its place in the history.
// With more years than columns, every column shows the year nearest to it.
std::vector<std::pair<int, size_t>> Columns(size_t years, int first, int last) {
  std::vector<std::pair<int, size_t>> columns;
  const auto width = static_cast<size_t>(last - first + 1);
  // While the years fit, each gets a column of its own, spread over the full width.
  if (years <= width) {
    for (size_t k = 0; k < years; ++k) columns.emplace_back(ColumnOf(k, years, first, last), k);
    return columns;
  }
  // Goes by columns instead of years: 139 years in 70 columns show every second year, as 138 / 69
  // = 2. The first and last years are always among them.
  for (size_t c = 0; c < width; ++c)
    columns.emplace_back(first + static_cast<int>(c),
                         static_cast<size_t>(std::nearbyint(static_cast<double>(c * (years - 1)) /
                                                            static_cast<double>(width - 1))));
  return columns;
}

void DrawTitle(Console& con, const History& history, Figure figure) {
  const std::string rule(platform::kColumns, static_cast<char>(console::kDoubleRule));
  Put(con, 1, 1, rule, console::kNormalFg);
  Put(con, 3, 1, rule, console::kNormalFg);
  const std::vector<YearFigures>& years = history.years();
  std::string title = std::string("History:  ") + LookOf(figure).name;
  // An empty history has no first or last year to name, so the title then ends with the figure.
  if (!years.empty())
    title += "   from Year" + console::NumberToText(years.front().year) + " to Year" +
             console::NumberToText(years.back().year);
  Put(con, 2, 41 - static_cast<int>(title.size()) / 2, title, kTitleColor);
}

// The value axis; returns its column.
int DrawValueAxis(Console& con, const Scale& scale, Figure figure) {
  // The labels are made before anything is drawn, because the widest one decides where the axis
  // stands.
  std::vector<std::pair<int, std::string>> labels;
  size_t width = 0;
  for (int row = kTopRow; row <= kBottomRow; row += 5) {
    labels.emplace_back(row, console::FormatPicture(LookOf(figure).picture, {scale.ValueAt(row)}));
    width = std::max(width, labels.back().second.size());
  }
  // Labels of 6 characters put the axis in column 8: they fill columns 1 to 6, with one blank
  // before the line.
  const int axis = static_cast<int>(width) + 2;
  for (int row = kTopRow; row <= kBottomRow; ++row)
    PutChar(con, row, axis, kVerticalLine, console::kNormalFg);
  // Runs after the plain line is drawn, so the tees replace its characters at the labelled rows.
  // Shorter labels are moved right to end in the same column.
  for (const auto& [row, label] : labels) {
    Put(con, row, axis - 1 - static_cast<int>(label.size()), label, console::kNormalFg);
    PutChar(con, row, axis, kLeftTee, console::kNormalFg);
  }
  return axis;
}

// The smallest round step between labelled years that leaves room for the labels.
int YearStep(double columnsPerYear) {
  for (int step : {1, 2, 5, 10, 20, 25, 50, 100, 200, 250, 500, 1000, 2000, 5000, 10000})
    if (step * columnsPerYear >= kYearSpacing) return step;
  return 20000;
}

void DrawYearAxis(Console& con, const History& history, int axis) {
  PutChar(con, kAxisRow, axis, kCorner, console::kNormalFg);
  Put(con, kAxisRow, axis + 1,
      std::string(static_cast<size_t>(platform::kColumns - axis),
                  static_cast<char>(kHorizontalLine)),
      console::kNormalFg);
  const std::vector<YearFigures>& years = history.years();
  const size_t n = years.size();
  // Needs at least one year; DrawChart returns before this call when the history is empty.
  const double yearsShown = static_cast<double>(years.back().year - years.front().year);
  const double columns = platform::kColumns - axis - 1;
  // With a single year the span is 0, so the spacing itself is passed in place of a division by
  // zero, and the step becomes 1.
  const int step = YearStep(yearsShown > 0 ? columns / yearsShown : kYearSpacing);
  int freeFrom = axis;  // the first column a label may take
  for (size_t k = 0; k < n; ++k) {
    const int year = years[k].year;
    // The first year is labelled even when it is not a multiple of the step; later ones only when
    // they are.
    if (k != 0 && year % step != 0) continue;
    const int column = ColumnOf(k, n, axis + 1, platform::kColumns);
    const std::string label = std::to_string(year);
    // Centres the label under its year, but moves it left where it would pass the edge: with 80
    // columns, a label of 3 characters for column 80 starts at 78.
    const int start = std::min(column - static_cast<int>(label.size()) / 2,
                               platform::kColumns + 1 - static_cast<int>(label.size()));
    // A label that would touch the one before it is left out together with its tick. This can
    // happen just after the first year, which need not lie on the step.
    if (start < freeFrom) continue;
    PutChar(con, kAxisRow, column, kUpTee, console::kNormalFg);
    Put(con, kYearRow, start, label, console::kNormalFg);
    freeFrom = start + static_cast<int>(label.size()) + 1;
  }
}

// Draws every country's line and letters; true when two or more countries
// stand at one place of some year (the same value, or values too close to
// part at the chart's height), which is marked there in place of a letter.
bool DrawSeries(Console& con, const History& history, Figure figure, const Scale& scale,
                const std::vector<std::pair<int, size_t>>& columns) {
  const std::vector<YearFigures>& years = history.years();
  // Gives the screen row of a country in a year, or nothing when it has no usable figure there.
  // The tests match those in ScaleOf, so each value placed lies inside the scale.
  auto at = [&](size_t k, int row) -> std::optional<int> {
    const CountryYear& c = years[k].countries[static_cast<size_t>(row)];
    const double v = FigureOf(c, figure);
    if (!c.inGame || !std::isfinite(v)) return std::nullopt;
    return scale.RowOf(v);
  };
  // The lines first, so that no line covers a year's letter.
  for (int row = 1; row <= history.countryCount(); ++row) {
    for (size_t i = 0; i + 1 < columns.size(); ++i) {
      const std::optional<int> from = at(columns[i].second, row);
      // A stretch needs a figure at both ends, so the line of an eliminated country stops at its
      // last year in the game.
      if (!from || !at(columns[i + 1].second, row)) continue;
      // The stretch fills the columns between two years, at the height of the earlier one: years
      // in columns 10 and 20 are joined by 9 characters in columns 11 to 19. Neighbouring columns
      // leave no room, and only the letters show.
      const int length = columns[i + 1].first - columns[i].first - 1;
      if (length > 0)
        Put(con, *from, columns[i].first + 1,
            std::string(static_cast<size_t>(length), static_cast<char>(kHorizontalLine)),
            kCountryColors[static_cast<size_t>(row)]);
    }
  }
  bool coinciding = false;
  for (const auto& [column, k] : columns) {
    // Counts are kept by screen row, so its size relies on RowOf never going below kBottomRow.
    std::array<int, kBottomRow + 1> standing{};  // by screen row: the countries there
    // The count must be complete before the first letter of this year is written, as a letter has
    // to give way to a country with a higher number too.
    for (int row = 1; row <= history.countryCount(); ++row)
      if (const std::optional<int> y = at(k, row)) ++standing[static_cast<size_t>(*y)];
    for (int row = 1; row <= history.countryCount(); ++row) {
      const std::optional<int> y = at(k, row);
      if (!y) continue;
      const bool shared = standing[static_cast<size_t>(*y)] > 1;
      coinciding = coinciding || shared;
      Put(con, *y, column, std::string(1, shared ? kCoinciding : LetterOf(row)),
          shared ? console::kNormalFg : kCountryColors[static_cast<size_t>(row)]);
    }
  }
  return coinciding;
}

// Where the legend's place-th entry goes: five to a row.
void PutInLegend(Console& con, int place, std::string_view text, int color) {
  constexpr int kPerRow = platform::kColumns / kLegendWidth;
  // Places count from 0: place 7 is in the second row at column 33, and place 9, used for the
  // coinciding mark, at column 65.
  Put(con, kLegendRow + place / kPerRow, 1 + (place % kPerRow) * kLegendWidth, text, color);
}

void DrawLegend(Console& con, const History& history, bool coinciding) {
  for (int row = 1; row <= history.countryCount(); ++row)
    PutInLegend(con, row - 1, std::string(1, LetterOf(row)) + " " + history.name(row),
                kCountryColors[static_cast<size_t>(row)]);
  // After the last place a country can take.
  if (coinciding)
    PutInLegend(con, game::kRows - 1, std::string(1, kCoinciding) + " coinciding",
                console::kNormalFg);
}

void DrawKeys(Console& con, Figure chosen) {
  // The keys and the way back take 78 columns together, so a longer word or a further figure would
  // need a new layout of this row. The text is written on from the cursor without Put, and so is
  // not cut at the edge.
  console::MoveCursor(con, kKeysRow, 1);
  for (int f = 0; f < kFigureCount; ++f) {
    const std::string_view word = kLooks[static_cast<size_t>(f)].keyWord;
    const int color = static_cast<Figure>(f) == chosen ? kChosenColor : console::kNormalFg;
    console::SetColor(con, console::kNormalFg, console::kBlue);
    con.screen.WriteRaw("<");
    console::SetColor(con, console::kBlinkingWhite, console::kBlue);
    con.screen.WriteRaw(word.substr(0, 1));
    console::SetColor(con, color, console::kBlue);
    con.screen.WriteRaw(">" + std::string(word.substr(1)) + " ");
  }
  console::SetColor(con, console::kNormalFg, console::kBlue);
  con.screen.WriteRaw("<");
  console::SetColor(con, console::kBlinkingYellow, console::kBlue);
  con.screen.WriteRaw("Enter");
  console::SetColor(con, console::kNormalFg, console::kBlue);
  con.screen.WriteRaw("> Back");
}

std::optional<Figure> FigureForKey(const Key& key, Figure now) {
  if (key.code == 0 && (key.scan == kLeftArrow || key.scan == kRightArrow)) {
    // Going left adds one less than the number of figures, which after the remainder is one step
    // back without a negative number: from 0, (0 + 6) % 7 = 6, the last figure.
    const int step = key.scan == kRightArrow ? 1 : kFigureCount - 1;
    return static_cast<Figure>((static_cast<int>(now) + step) % kFigureCount);
  }
  for (int f = 0; f < kFigureCount; ++f)
    if ((key.code & ~0x20) == kLooks[static_cast<size_t>(f)].keyWord[0])
      return static_cast<Figure>(f);
  return std::nullopt;
}

bool Leaves(const Key& key) {
  return key.code == platform::kEnter || key.code == kEscape || (key.code & ~0x20) == 'H';
}

// Pictures pad numbers with blanks on the left, which suits a column but not a sentence. A text of
// blanks alone is returned as it is.
std::string Shown(const std::string& picture, double value) {
  const std::string text = console::FormatPicture(picture, {value});
  const auto first = text.find_first_not_of(' ');
  return first == std::string::npos ? text : text.substr(first);
}

}  // namespace

std::vector<std::string> ChartTable(const History& history, Figure figure) {
  const std::string picture = LookOf(figure).picture;
  std::vector<std::string> lines = {"Country: first year; last year; highest; lowest"};
  for (int row = 1; row <= history.countryCount(); ++row) {
    // Holds only the usable years, so "first" and "last" are the country's own: one eliminated
    // early ends with its last year in the game, not with the end of the history.
    std::vector<double> values;
    for (const YearFigures& year : history.years()) {
      const CountryYear& c = year.countries[static_cast<size_t>(row)];
      const double v = FigureOf(c, figure);
      if (c.inGame && std::isfinite(v)) values.push_back(v);
    }
    std::string line = std::string(1, LetterOf(row)) + " " + history.name(row) + ": ";
    // Must come before front, back and the iterators below, which need at least one value.
    if (values.empty()) {
      lines.push_back(line + "no figures");
      continue;
    }
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    // For the values 10, 40 and 25 the line reads 10; 25; 40; 10, in the order of the heading.
    lines.push_back(line + Shown(picture, values.front()) + "; " + Shown(picture, values.back()) +
                    "; " + Shown(picture, *high) + "; " + Shown(picture, *low));
  }
  return lines;
}

void DrawChart(Console& con, const History& history, Figure figure) {
  console::SetColor(con, console::kNormalFg, console::kBlue);
  console::ClearScreen(con);
  // The bottom row is blanked separately, as clearing the screen does not reach it and an old text
  // there would show between the keys.
  Put(con, kKeysRow, 1, std::string(platform::kColumns, ' '), console::kNormalFg);
  DrawTitle(con, history, figure);
  // Without any year only the title and the keys are drawn; the year axis reads the first and last
  // year and cannot do without them.
  if (history.years().empty()) return DrawKeys(con, figure);
  const Scale scale = ScaleOf(history, figure);
  const int axis = DrawValueAxis(con, scale, figure);
  // The years get the columns to the right of the axis. DrawYearAxis works with the same limits,
  // so labels and letters line up.
  const std::vector<std::pair<int, size_t>> columns =
      Columns(history.years().size(), axis + 1, platform::kColumns);
  DrawYearAxis(con, history, axis);
  const bool coinciding = DrawSeries(con, history, figure, scale, columns);
  DrawLegend(con, history, coinciding);
  DrawKeys(con, figure);
}

void ShowChart(Console& con, const History& history, Figure figure) {
  // Full copies, taken before the first drawing, because the chart overwrites the whole screen,
  // the bottom row included.
  const console::Screen saved = con.screen;
  const console::PromptState prompt = con.prompt;
  for (;;) {
    DrawChart(con, history, figure);
    // Read out, the drawing is its table.
    con.platform->DescribeDrawing(4, kLegendRow + 1, ChartTable(history, figure));
    // Keys that neither leave nor choose a figure are read and ignored, without a new drawing.
    Key key = console::WaitKey(con);
    while (!Leaves(key) && !FigureForKey(key, figure)) key = console::WaitKey(con);
    if (Leaves(key)) break;
    // Safe to read without a test: the loop above ends only on a key that leaves, handled just
    // before, or on one that names a figure.
    figure = *FigureForKey(key, figure);
  }
  // Withdraws the chart's description, since the screen put back below is no longer a drawing.
  con.platform->DescribeDrawing(0, 0, {});
  con.screen = saved;
  con.prompt = prompt;
}

}  // namespace history
