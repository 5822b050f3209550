// Whole-file writes through an exclusive temporary file in the target's folder and a rename.
#include "util/VTSafeFile.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace {

std::string folderOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Removes ".BASE.tmp-PID-XXXXXX" files in folder whose process no longer runs: what a killed
// write left. Files of live processes, and anything that is not our regular file, stay.
void removeStaleTemporaries(const std::string& folder, const std::string& base) {
  DIR* dir = ::opendir(folder.c_str());
  if (!dir) return;
  const std::string prefix = "." + base + ".tmp-";
  while (const dirent* entry = ::readdir(dir)) {
    const std::string name = entry->d_name;
    if (name.compare(0, prefix.size(), prefix) != 0) continue;
    const char* digits = name.c_str() + prefix.size();
    char* end = nullptr;
    const long pid = std::strtol(digits, &end, 10);
    if (end == digits || *end != '-' || pid <= 0) continue;
    if (::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
    struct stat st {};
    if (::fstatat(::dirfd(dir), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    ::unlinkat(::dirfd(dir), name.c_str(), 0);
  }
  ::closedir(dir);
}

// The mode the finished file gets: the replaced file's, or what the umask allows a new one.
mode_t modeFor(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) == 0) return st.st_mode & 07777;
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

}  // namespace

VTSafeFile::VTSafeFile(std::string target) : target_(std::move(target)) {}

VTSafeFile::~VTSafeFile() { discard(); }

bool VTSafeFile::fail(const std::string& reason) {
  error_ = "Cannot write " + target_ + ": " + reason;
  return false;
}

bool VTSafeFile::open() {
  discard();
  error_.clear();
  const std::string base = baseOf(target_);
  if (base.empty() || base == "." || base == "..") return fail("not a file name");
  // A folder, FIFO or device by that name is refused, never replaced by a regular file.
  struct stat st {};
  if (::stat(target_.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return fail("not a regular file");
  const std::string folder = folderOf(target_);
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return fail("the folder does not exist");
  removeStaleTemporaries(folder, base);
  // mkstemp creates with O_EXCL: an existing name, a planted link among them, is never opened.
  std::string temp = folder + "/." + base + ".tmp-" + std::to_string(::getpid()) + "-XXXXXX";
  const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0) return fail(std::strerror(errno));
  fd_ = fd;
  temp_ = std::move(temp);
  unsentBytes_ = 0;
  return true;
}

bool VTSafeFile::write(const void* data, std::size_t n) {
  if (fd_ < 0) return fail("the file is not open");
  const char* p = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t done = ::write(fd_, p, std::min(n, kWriteBackBytes));
    if (done < 0) {
      if (errno == EINTR) continue;
      return fail(std::strerror(errno));
    }
    p += done;
    n -= std::size_t(done);
    unsentBytes_ += std::size_t(done);
    if (unsentBytes_ >= kWriteBackBytes) startWriteBack();
  }
  return true;
}

// Asks the kernel to start writing the file's dirty pages to the disk now, without waiting for
// them, so that most of the file is there by the time commit() waits for it. Only advice: where
// the file system cannot do it, commit() writes everything all the same, and it reports any
// write-back error.
void VTSafeFile::startWriteBack() {
  unsentBytes_ = 0;
  ::sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool VTSafeFile::commit() {
  if (fd_ < 0) return fail("the file is not open");
  int error = 0;
  if (::fchmod(fd_, modeFor(target_)) != 0) error = errno;
  if (!error && ::fsync(fd_) != 0) error = errno;
  if (::close(fd_) != 0 && !error) error = errno;
  fd_ = -1;
  if (!error && ::rename(temp_.c_str(), target_.c_str()) != 0) error = errno;
  if (error) {
    discard();
    return fail(std::strerror(error));
  }
  temp_.clear();
  // Makes the rename itself durable; a folder that cannot be synced is not an error.
  const int dir = ::open(folderOf(target_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    ::fsync(dir);
    ::close(dir);
  }
  return true;
}

void VTSafeFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temp_.empty()) ::unlink(temp_.c_str());
  temp_.clear();
}
