// The checks every file named on the command line goes through before the
// game starts, so that a file that cannot be used is refused with one line
// at once, never found at S or P, after the last game, or by a hang: FIFOs
// and devices are opened without waiting and refused, folders must exist,
// and no two options may name the same file.
#pragma once

#include <string>
#include <vector>

namespace app {

// A file an option names: the option (as it is written, "--history") and the path.
struct NamedFile {
  std::string option;
  std::string path;
};

// Why two of the files are the same file (after following links, whether
// they exist yet or not); empty when they are all different.
std::string SameFileProblem(const std::vector<NamedFile>& files);

// A file the game replaces whole (the saved game): it may be missing, but
// its folder must exist, and what is there must be a regular file.
std::string CheckReplacedFile(const NamedFile& file);

// A --printer destination that is a file, not the spooler or a device.
bool IsPrinterFile(const std::string& destination);
// A --printer file's folder must exist, and what is there must be a regular
// file. Empty for the spooler and devices.
std::string CheckPrinterFile(const std::string& destination);

// A descriptor for reading a regular file, opened without waiting; -1 and an
// error text for anything else.
int OpenRegularForReading(const std::string& path, std::string& error);
// A new file, created here or not at all (nothing is ever replaced or
// written through a link); -1 and errno when it cannot be.
int CreateNewFile(const std::string& path);
// A regular file to add to the end of (created when missing), opened without
// waiting; -1 and an error text for anything else.
int OpenRegularForAdding(const std::string& path, std::string& error);

}  // namespace app
