// The printed year report, through the capture printer and through a file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "flow/year_tables.hpp"
#include "support/temporary_directory.hpp"
#include "support/test_game.hpp"
#include "terminal/printer.hpp"

namespace {

using enum game::CountryField;
using testing_support::TestGame;
using Lines = std::vector<std::string>;

// The four lines that open each report: the year, a blank line, the column titles and a rule. The
// year here is 1; TheFirstLineCarriesTheYear covers another.
const Lines kHeader = {
    "--- END OF YEAR  1 ", " ",
    "  Country     Land   Population  GNP/c  Ind. Conditions  (%)  Cr Rate   Serv.",
    std::string(79, '-')};
const std::string kAlpha =
    "1 Alpha     10,000   1,800,000   7,500  D: 100 A: 100 O: 100  100.0 %  100.0 %";
// The population column includes the soldiers: 1,234,567 + 1,000 = 1,235,567.
const std::string kBravo =
    "2 Bravo      9,876   1,235,567  12,345  D:  87 A: 121 O: 100   55.5 %   98.0 %";
const std::string kCharlie =
    "3 Charlie   10,000   1,800,000   7,500  D: 100 A: 100 O: 100    0.0 %  100.0 %";
const std::string kDelta =
    "4 Delta     10,000   1,800,000   7,500  D: 100 A: 100 O: 100  100.0 %  100.0 %";

// The first list is taken by value, so appending to it leaves the shared kHeader unchanged.
Lines Concatenated(Lines lines, const Lines& more) {
  lines.insert(lines.end(), more.begin(), more.end());
  return lines;
}

class YearReportTest : public ::testing::Test {
 protected:
  // Country 2 differs in nearly every printed column, so a figure taken from the wrong field or
  // row shows. Country 3 has a credit rating of 0 to check the narrowest percentage.
  YearReportTest() : t(2, 2) {
    for (int c = 1; c <= 4; ++c) t.Cell(c, Soldiers) = 50000;
    t.Cell(2, Land) = 9876;
    t.Cell(2, Population) = 1234567;
    t.Cell(2, Soldiers) = 1000;
    t.Cell(2, GnpPerCapita) = 12345;
    t.Cell(2, DefenseIndustry) = 87;
    t.Cell(2, AgricultureIndustry) = 121;
    t.Cell(2, CreditRating) = 55.5;
    t.Cell(2, ServicesQuality) = 98;
    t.Cell(3, CreditRating) = 0;
  }
  const Lines& Printed() { return t.platform.printerCapture.lines; }
  TestGame t;
};

TEST_F(YearReportTest, PrintsTheHeaderAndEveryCountry) {
  t.game.con.screen.MoveCursor(15, 1);
  console::PrintText(t.game.con, "Press <Enter> to Continue,  OR  <S>ave, <P>rint, or <E>nd.");
  game::PrintYearReport(t.game);
  EXPECT_EQ(Printed(), Concatenated(kHeader, {kAlpha, kBravo, kCharlie, kDelta}));
  // Only the first 16 columns of the menu line survive. The rest of it is longer than the message,
  // so the tail must be blanked as well.
  EXPECT_EQ(t.platform.printerCapture.finished, 1);
  // The message goes over the menu line from column 17 on.
  EXPECT_EQ(t.Trimmed(15), "Press <Enter> to Press <A> to Abort.");
  // The A sits in column 25 and is the only highlighted letter checked; the bracket after it is
  // back in colour 15.
  EXPECT_EQ(t.CellAt(15, 25).ch, 'A');
  EXPECT_EQ(t.CellAt(15, 25).fg, 20);
  EXPECT_EQ(t.CellAt(15, 26).fg, 15);
}

TEST_F(YearReportTest, TheFirstLineCarriesTheYear) {
  t.game.state.Year = 12;
  game::PrintYearReport(t.game);
  ASSERT_FALSE(Printed().empty());
  EXPECT_EQ(Printed()[0], "--- END OF YEAR  12 ");
}

TEST_F(YearReportTest, OnlyCountriesStillInTheGameArePrinted) {
  t.Cell(2, Eliminated) = game::kOutOfTheGame;
  // Unlike the army statistics, the report already leaves out a surrendering country.
  t.Cell(3, Eliminated) = game::kSurrendering;  // surrendering: out at the end of this year
  game::PrintYearReport(t.game);
  EXPECT_EQ(Printed(), Concatenated(kHeader, {kAlpha, kDelta}));
}

TEST_F(YearReportTest, AbortStopsAfterTheCurrentCountry) {
  // One key is read per country: x during country 1, a during country 2. Country 2 is still
  // printed in full, and the report is closed properly with finished at 1.
  t.platform.Type("xa");  // x is read and ignored while country 1 is printed
  game::PrintYearReport(t.game);
  EXPECT_EQ(Printed(), Concatenated(kHeader, {kAlpha, kBravo}));
  EXPECT_EQ(t.platform.pendingKeys(), 0u);
  EXPECT_EQ(t.platform.printerCapture.finished, 1);
}

TEST_F(YearReportTest, AbortAtAnEliminatedCountryPrintsNoMoreCountries) {
  t.Cell(1, Eliminated) = game::kOutOfTheGame;
  // The key is read at country 1 even though that country is skipped, so the abort takes effect
  // before country 2 and only the header is printed.
  t.platform.Type("A");
  game::PrintYearReport(t.game);
  EXPECT_EQ(Printed(), kHeader);
}

TEST_F(YearReportTest, APrinterThatIsNotReadyGetsNothing) {
  t.platform.printerCapture.ready = false;
  t.platform.keepTranscript = true;
  game::PrintYearReport(t.game);
  EXPECT_TRUE(Printed().empty());
  EXPECT_EQ(t.platform.printerCapture.finished, 0);
  // Nobody presses a key, so the message stands for its full three seconds.
  EXPECT_EQ(t.platform.now, platform::Millis(3000));
  ASSERT_FALSE(t.platform.transcript.empty());
  // The last presented screen still shows the message, while the screen in memory already has row
  // 15 cleared. The clearing becomes visible with the next Present.
  EXPECT_EQ(t.platform.transcript.back().substr(14 * 81, 23), "   >PRINTER NOT READY< ");
  EXPECT_EQ(t.Trimmed(15), "");
  EXPECT_EQ(t.game.con.screen.Foreground(), 15);
}

TEST_F(YearReportTest, AKeyCutsTheNotReadyMessageShortAndStaysQueued) {
  t.platform.printerCapture.ready = false;
  // The key comes 1.2 seconds into the three-second wait and ends it without being read, so it
  // stays available to whatever reads keys next.
  t.platform.PressAt(platform::Millis(1200), platform::Key{'x', 0});
  game::PrintYearReport(t.game);
  EXPECT_EQ(t.platform.now, platform::Millis(1200));
  EXPECT_EQ(t.platform.pendingKeys(), 1u);
}

// The scripted backend with a real printer destination in place of the capture.
class PlatformWithPrinter : public platform::ScriptedPlatform {
 public:
  // Takes ownership of the printer, which lives as long as this backend.
  explicit PlatformWithPrinter(std::unique_ptr<platform::Printer> printer)
      : printer_(std::move(printer)) {}
  platform::Printer& printer() override { return *printer_; }

 private:
  std::unique_ptr<platform::Printer> printer_;
};

TEST_F(YearReportTest, AFileDestinationGetsEveryReportAppendedWithPrinterLineEnds) {
  persistence_testing::TemporaryDirectory directory;
  PlatformWithPrinter backend(platform::MakePrinter("report.txt"));
  // The game reaches its printer through the console's platform pointer, so swapping that pointer
  // redirects the report.
  t.game.con.platform = &backend;
  t.Cell(3, Eliminated) = game::kOutOfTheGame;
  game::PrintYearReport(t.game);
  game::PrintYearReport(t.game);
  std::string report;
  for (const std::string& line : Concatenated(kHeader, {kAlpha, kBravo, kDelta}))
    report += line + "\r\n";
  // Two runs must leave two complete reports with nothing between them, so the second neither
  // overwrites the first nor adds a separator.
  EXPECT_EQ(persistence_testing::ReadFile("report.txt"), report + report);
}

}  // namespace
