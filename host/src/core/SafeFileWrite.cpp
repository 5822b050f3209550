// Safe whole-file writes: exclusive temporary file in the target's folder, flush, rename.
#include "core/SafeFileWrite.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

namespace host {

namespace {

MStatus failure(const std::filesystem::path& path, const std::string& reason) {
  return MStatus(MS::kFailure, MString("Cannot write " + path.string() + ": " + reason));
}

std::string systemReason(int error) { return std::strerror(error); }

// Bytes written between two requests to start write-back.
constexpr std::size_t kWriteBackBytes = std::size_t(1) << 20;

// Writes all of bytes, in pieces of at most kWriteBackBytes. After every kWriteBackBytes
// (counted in unsent), the kernel is asked to start putting the file on the disk, so that the
// flush before the rename has only the tail left to wait for. That request is only advice:
// the flush writes and checks everything all the same.
bool writeAll(int fd, std::string_view bytes, std::size_t& unsent, int& error) {
  const char* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    const ssize_t n = ::write(fd, p, std::min(left, kWriteBackBytes));
    if (n < 0) {
      if (errno == EINTR) continue;
      error = errno;
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
    unsent += static_cast<std::size_t>(n);
    if (unsent >= kWriteBackBytes) {
      unsent = 0;
      ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    }
  }
  return true;
}

// The mode the finished file gets: the replaced file's, or what the umask allows a new one.
mode_t modeFor(const std::filesystem::path& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// Removes ".NAME.tmp-PID-XXXXXX" files in folder whose process no longer runs: what a killed
// write left. Files of live processes, and anything that is not our regular file, stay.
void removeStaleTemporaries(const std::filesystem::path& folder, const std::string& name) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const std::string prefix = "." + name + ".tmp-";
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view entryName = entry->d_name;
    if (!entryName.starts_with(prefix)) continue;
    const char* digits = entry->d_name + prefix.size();
    char* end = nullptr;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || pid <= 0) continue;
    if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    ::unlinkat(::dirfd(dir), entry->d_name, 0);
  }
  ::closedir(dir);
}

// Makes the rename itself durable; a folder that cannot be synced is not an error.
void syncFolder(const std::filesystem::path& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

MStatus writeFileSafely(const std::filesystem::path& path,
                        std::span<const std::string_view> pieces) {
  return writeFileSafely(path, [pieces](const ContentWriter& write) {
    for (std::string_view piece : pieces)
      if (!write(piece)) return false;
    return true;
  });
}

MStatus writeFileSafely(const std::filesystem::path& path, const ContentProducer& produce) {
  if (path.filename().empty()) return failure(path, "not a file name");
  // A folder, FIFO or device by that name is refused, never replaced by a regular file.
  struct stat target {};
  if (::stat(path.c_str(), &target) == 0 && !S_ISREG(target.st_mode))
    return failure(path, "not a regular file");
  const std::filesystem::path folder =
      path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) return failure(path, "the folder does not exist");
  removeStaleTemporaries(folder, path.filename().string());
  // mkstemp opens with O_EXCL, so an existing file (or a link planted there) is never reused.
  // The process id in the name tells a killed run's leftovers from a running write's file.
  std::string temp =
      (folder / ("." + path.filename().string() + ".tmp-" + std::to_string(::getpid()) + "-XXXXXX"))
          .string();
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return failure(path, systemReason(errno));
  int error = 0;
  bool ok = true;
  bool made = false;
  std::size_t unsent = 0;
  try {
    made = produce([&](std::string_view piece) {
      if (ok) ok = writeAll(fd, piece, unsent, error);
      return ok;
    });
  } catch (...) {
    ::close(fd);
    ::unlink(temp.c_str());
    throw;
  }
  if (!made && ok) {
    ::close(fd);
    ::unlink(temp.c_str());
    return failure(path, "the write was abandoned");
  }
  if (ok && ::fchmod(fd, modeFor(path)) != 0) ok = false, error = errno;
  if (ok && ::fsync(fd) != 0) ok = false, error = errno;
  if (::close(fd) != 0 && ok) ok = false, error = errno;
  if (ok && ::rename(temp.c_str(), path.c_str()) != 0) ok = false, error = errno;
  if (!ok) {
    ::unlink(temp.c_str());
    return failure(path, systemReason(error));
  }
  syncFolder(folder);
  return MS::kSuccess;
}

}  // namespace host
