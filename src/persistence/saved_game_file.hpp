// The POSIX file handling behind SaveGame and LoadGame: reading the saved
// game whole, with a size bound, and replacing it only once the new one is
// complete on disk.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace persistence {

// No saved game the game writes comes near this; anything larger is refused.
inline constexpr std::size_t kMaxSavedGameBytes = std::size_t{1} << 20;

enum class FileRead { kRead, kMissing, kFailed };

// Reads a regular file of at most limit bytes. kMissing when there is no file
// of that name; kFailed for every other problem (not a regular file, too
// large, a read error).
FileRead ReadWholeFile(const char* path, std::size_t limit, std::string& text);

// The random numbers behind the temporary names; tests give their own.
using RandomBits = std::function<std::uint64_t()>;
std::uint64_t SystemRandomBits();

// Writes text under a temporary name of its own beside path, flushes it to
// disk and renames it over path. A name that is already taken (a file left
// by a save that was killed, another game saving) is never written through:
// another random name is tried. On any failure path stays as it was, the
// temporary file is removed and the result is false.
//
// When path is a symbolic link (a player who keeps the saved game in a
// synced folder), the file it leads to is the one replaced, beside it, and
// the link stays; a link whose target's folder is missing fails the save.
// Temporary files of this name left by saves that were killed (older than
// kStaleTemporaryAge) are removed from the target's folder first.
bool ReplaceFile(const char* path, std::string_view text,
                 const RandomBits& random = SystemRandomBits);

// The temporary name beside path that the random number stands for.
std::string TemporaryNameFor(const char* path, std::uint64_t bits);

// The file that writing to path reaches: path itself, or where its chain of
// symbolic links ends (the end may not exist yet).
std::string LinkTarget(const std::string& path);

// A temporary file younger than this may belong to a save in progress.
inline constexpr long kStaleTemporaryAge = 60;  // seconds

// Removes the temporary files of path's pattern that are regular files not
// changed for kStaleTemporaryAge seconds before now; how many went.
int RemoveStaleTemporaries(const char* path, long long now);

}  // namespace persistence
