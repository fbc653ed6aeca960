// Names for the cases of parameterised suites, so that ctest lists, and a
// failing test reports, which case it was.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <string_view>

namespace testing_support {

// A test name from a description: its words joined, each starting with a
// capital, and everything but letters and digits left out ("left at col 1"
// gives "LeftAtCol1"). A name that is already one word stays as it is.
inline std::string TestNameOf(std::string_view description) {
  std::string name;
  bool wordStart = true;
  for (const char ch : description) {
    const auto c = static_cast<unsigned char>(ch);
    if (!std::isalnum(c)) {
      wordStart = true;
      continue;
    }
    name += wordStart ? static_cast<char>(std::toupper(c)) : ch;
    wordStart = false;
  }
  return name;
}

// The name generator of a suite whose cases carry a `name`.
struct ByName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return TestNameOf(info.param.name);
  }
};

}  // namespace testing_support
