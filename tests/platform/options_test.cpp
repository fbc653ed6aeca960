/*
 * Feeds argument lists to app::ParseOptions and checks the parsed options, or that the error text
 * names the offending argument.
 */
#include <gtest/gtest.h>

#include "app/run.hpp"

namespace {

TEST(Options, AcceptsSeedPrinterHelpAndVersion) {
  const app::ParsedOptions parsed =
      app::ParseOptions({"--seed", "42", "--printer", "report.txt", "--help", "--version"});
  ASSERT_EQ(parsed.error, "");
  EXPECT_EQ(parsed.options.seed, 42u);
  EXPECT_EQ(parsed.options.printer, "report.txt");
  EXPECT_TRUE(parsed.options.help);
  EXPECT_TRUE(parsed.options.version);
}

TEST(Options, RefusesWhatItCannotUseAndNamesIt) {
  struct Case {
    std::vector<std::string> args;
    const char* mentions;
  };
  // The seeds cover a sign, trailing letters and a number beyond 32 bits. A missing or empty value
  // is reported by its option's name instead.
  for (const Case& c :
       {Case{{"--sed", "1"}, "--sed"}, Case{{"--seed"}, "--seed"}, Case{{"--seed", "-1"}, "-1"},
        Case{{"--seed", "12x"}, "12x"}, Case{{"--seed", "99999999999"}, "99999999999"},
        Case{{"--printer", ""}, "--printer"}, Case{{"extra"}, "extra"}}) {
    const app::ParsedOptions parsed = app::ParseOptions(c.args);
    EXPECT_NE(parsed.error.find(c.mentions), std::string::npos) << parsed.error;
  }
}

}  // namespace
