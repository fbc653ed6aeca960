#include "app/file_checks.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "persistence/saved_game_file.hpp"

namespace app {

namespace {

std::string Quote(const std::string& path) {
  return "'" + path + "'";
}

std::string FolderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string Identity(const struct stat& status) {
  return std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino);
}

// What stands for the file: the device and inode of the file the path leads
// to, or for a file not made yet, those of its folder and its name there.
std::optional<std::string> IdentityOf(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) return Identity(status);
  const std::string target = persistence::LinkTarget(path);
  if (::stat(FolderOf(target).c_str(), &status) != 0) return std::nullopt;
  const std::size_t slash = target.rfind('/');
  return Identity(status) + "/" + (slash == std::string::npos ? target : target.substr(slash + 1));
}

// A file that is missing is fine when its folder is there; a file that is
// there must be a regular one. what names it in the message.
std::string CheckPlace(const std::string& what, const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) == 0) {
    if (S_ISREG(status.st_mode)) return {};
    return "cannot use " + what + " " + Quote(path) +
           (S_ISDIR(status.st_mode) ? ": it is a folder" : ": it is not a regular file");
  }
  if (errno != ENOENT)
    return "cannot use " + what + " " + Quote(path) + ": " + std::strerror(errno);
  const std::string folder = FolderOf(persistence::LinkTarget(path));
  if (::stat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
    return "cannot use " + what + " " + Quote(path) + ": its folder " + Quote(folder) +
           " does not exist";
  return {};
}

// Opens without waiting (a FIFO would block the open until someone is at its
// other end) and keeps the descriptor only for a regular file.
int OpenRegular(const std::string& path, int flags, std::string& error) {
  const int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0644);
  if (fd < 0) {
    // A FIFO nobody reads from cannot even be opened for writing.
    error = errno == ENXIO ? "it is not a regular file" : std::strerror(errno);
    return -1;
  }
  struct stat status {};
  if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    error = "it is not a regular file";
    ::close(fd);
    return -1;
  }
  // Regular files never wait; the flag goes so that writes are plain.
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

std::string SameFileProblem(const std::vector<NamedFile>& files) {
  std::vector<std::optional<std::string>> identities;
  for (const NamedFile& file : files) identities.push_back(IdentityOf(file.path));
  for (std::size_t i = 0; i < files.size(); ++i)
    for (std::size_t j = i + 1; j < files.size(); ++j)
      if (identities[i] && identities[i] == identities[j])
        return files[i].option + " and " + files[j].option + " name the same file " +
               Quote(files[j].path) + "; give each its own";
  return {};
}

std::string CheckReplacedFile(const NamedFile& file) {
  return CheckPlace("the file of " + file.option, file.path);
}

bool IsPrinterFile(const std::string& destination) {
  if (destination == "lp" || destination.rfind("lp:", 0) == 0 || destination.rfind("/dev/", 0) == 0)
    return false;
  struct stat status {};
  return ::stat(destination.c_str(), &status) != 0 || !S_ISCHR(status.st_mode);
}

std::string CheckPrinterFile(const std::string& destination) {
  return IsPrinterFile(destination) ? CheckPlace("the printer file", destination) : "";
}

int OpenRegularForReading(const std::string& path, std::string& error) {
  return OpenRegular(path, O_RDONLY, error);
}

int CreateNewFile(const std::string& path) {
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
}

int OpenRegularForAdding(const std::string& path, std::string& error) {
  return OpenRegular(path, O_RDWR | O_APPEND | O_CREAT, error);
}

}  // namespace app
