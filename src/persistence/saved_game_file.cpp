#include "persistence/saved_game_file.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace persistence {

namespace {

bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t written = ::write(fd, data.data(), data.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// Reads up to limit + 1 bytes, so that a file over the limit shows as such.
bool ReadAll(int fd, std::size_t limit, std::string& text) {
  char buffer[16384];
  for (;;) {
    const ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return false;
    if (count == 0) return true;
    text.append(buffer, static_cast<std::size_t>(count));
    if (text.size() > limit) return false;
  }
}

constexpr char kTemporaryLetters[] = "abcdefghijklmnopqrstuvwxyz012345";
constexpr std::size_t kTemporaryLetterCount = 10;
constexpr const char* kTemporaryMark = ".tmp-";

std::string DirectoryOf(const std::string& whole) {
  const std::size_t slash = whole.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return whole.substr(0, slash);
}

std::string BaseNameOf(const std::string& whole) {
  const std::size_t slash = whole.rfind('/');
  return slash == std::string::npos ? whole : whole.substr(slash + 1);
}

// A name the temporary files of base have: base, the mark and ten letters
// drawn from the alphabet TemporaryNameFor uses.
bool IsTemporaryNameOf(std::string_view name, std::string_view base) {
  const std::string_view mark = kTemporaryMark;
  if (name.size() != base.size() + mark.size() + kTemporaryLetterCount) return false;
  if (name.substr(0, base.size()) != base || name.substr(base.size(), mark.size()) != mark)
    return false;
  const std::string_view letters = kTemporaryLetters;
  for (char c : name.substr(base.size() + mark.size()))
    if (letters.find(c) == std::string_view::npos) return false;
  return true;
}

// Makes the rename itself durable; a failure here cannot be undone, so it is
// not reported.
void SyncDirectoryOf(const std::string& path) {
  const int fd = ::open(DirectoryOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// Creates a temporary file that no other file had the name of: ten random
// characters, and another draw while the name is taken. -1 when none could
// be created.
int CreateTemporary(const char* path, const RandomBits& random, std::string& name) {
  constexpr int kAttempts = 100;
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    name = TemporaryNameFor(path, random());
    const int fd = ::open(name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Writes, flushes and closes the new file; every step is checked, since a
// full disk often shows only at the flush or the close.
bool WriteAndClose(int fd, std::string_view text) {
  const bool written = WriteAll(fd, text) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  return written && closed;
}

}  // namespace

FileRead ReadWholeFile(const char* path, std::size_t limit, std::string& text) {
  text.clear();
  // Non-blocking, so that a FIFO of that name cannot hang the game.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return errno == ENOENT ? FileRead::kMissing : FileRead::kFailed;
  struct stat status {};
  const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
  const bool read = regular && ReadAll(fd, limit, text);
  ::close(fd);
  return read ? FileRead::kRead : FileRead::kFailed;
}

std::uint64_t SystemRandomBits() {
  std::uint64_t bits = 0;
  // getentropy, not getrandom: the web build's C library has only the former.
  if (::getentropy(&bits, sizeof bits) == 0) return bits;
  // Without the kernel's source the clock and the process still tell saves
  // apart; a name that is taken all the same is drawn again.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  bits = static_cast<std::uint64_t>(now.tv_nsec) ^ (static_cast<std::uint64_t>(now.tv_sec) << 30) ^
         (static_cast<std::uint64_t>(::getpid()) << 40);
  return bits * 0x9E3779B97F4A7C15u;
}

std::string TemporaryNameFor(const char* path, std::uint64_t bits) {
  std::string name = std::string(path) + kTemporaryMark;
  for (std::size_t i = 0; i < kTemporaryLetterCount; ++i, bits >>= 5)
    name += kTemporaryLetters[bits & 31];
  return name;
}

std::string LinkTarget(const std::string& path) {
  // As many links as the kernel follows; a longer chain fails where it is used.
  constexpr int kMostLinks = 40;
  std::string target = path;
  for (int link = 0; link < kMostLinks; ++link) {
    struct stat status {};
    if (::lstat(target.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return target;
    char text[4096];
    const ssize_t length = ::readlink(target.c_str(), text, sizeof text);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof text) return target;
    const std::string next(text, static_cast<std::size_t>(length));
    // A relative link is read from the folder the link is in.
    target = next[0] == '/' || target.find('/') == std::string::npos
                 ? next
                 : DirectoryOf(target) + "/" + next;
  }
  return target;
}

int RemoveStaleTemporaries(const char* path, long long now) {
  const std::string base = BaseNameOf(path);
  const std::string folder = DirectoryOf(path);
  DIR* entries = ::opendir(folder.c_str());
  if (entries == nullptr) return 0;
  int removed = 0;
  while (const dirent* entry = ::readdir(entries)) {
    if (!IsTemporaryNameOf(entry->d_name, base)) continue;
    // Never through a link, never a folder: only what a save leaves behind.
    const std::string name = folder + "/" + entry->d_name;
    struct stat status {};
    if (::lstat(name.c_str(), &status) != 0 || !S_ISREG(status.st_mode) ||
        static_cast<long long>(status.st_mtime) > now - kStaleTemporaryAge)
      continue;
    if (::unlink(name.c_str()) == 0) ++removed;
  }
  ::closedir(entries);
  return removed;
}

bool ReplaceFile(const char* path, std::string_view text, const RandomBits& random) {
  const std::string target = LinkTarget(path);
  // Before the new file is written, so that their space is free for it.
  RemoveStaleTemporaries(target.c_str(), static_cast<long long>(std::time(nullptr)));
  std::string temporary;
  const int fd = CreateTemporary(target.c_str(), random, temporary);
  if (fd < 0) return false;
  if (!WriteAndClose(fd, text) || ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  SyncDirectoryOf(target.c_str());
  return true;
}

}  // namespace persistence
