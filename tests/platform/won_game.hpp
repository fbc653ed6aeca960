// A recording of a short all-computer game to its winner, for the terminal
// tests to replay. Made on the scripted platform (in a file of its own: the
// scripted games' set-up and the terminal tests' share a name).
#pragma once

#include <string>

namespace testing_support {

// Two computer countries, seed 78: a winner in year 12. True when the
// recording was made.
bool RecordAWonGame(const std::string& path);

}  // namespace testing_support
