// A file written so that a failure never damages what was there: the bytes go to a new
// temporary file in the target's folder, created exclusively (a name planted there, a symbolic
// link among them, is never opened), and only a complete, flushed file is renamed over the target.
#pragma once

#include <cstddef>
#include <string>

class VTSafeFile {
 public:
  // target is the file to write; nothing is touched until open().
  explicit VTSafeFile(std::string target);
  // Discards the temporary file unless commit() succeeded.
  ~VTSafeFile();
  VTSafeFile(const VTSafeFile&) = delete;
  VTSafeFile& operator=(const VTSafeFile&) = delete;

  // Creates the temporary file beside the target. Fails (with error()) when the target names a
  // folder, FIFO or device, or its folder does not exist or refuses the file. Temporary files of
  // this target left by runs that were killed are removed first.
  bool open();
  // The temporary file's descriptor, for writing; -1 when not open.
  int fd() const { return fd_; }
  // Writes all n bytes to the temporary file, going on after interrupted writes; false (with
  // error()) on a write error, a full disk or a file-size limit among them. Every
  // kWriteBackBytes written, the kernel is asked to start putting them on the disk, so that
  // commit() has little left to wait for.
  bool write(const void* data, std::size_t n);
  static constexpr std::size_t kWriteBackBytes = std::size_t(1) << 20;
  // Gives the file the target's permissions (or the umask's for a new file), flushes it to
  // disk, closes it and renames it over the target. False, with error(), when any step failed,
  // and the target is then left as it was.
  bool commit();
  // Closes and removes the temporary file; the target is left as it was.
  void discard();

  // "Cannot write NAME: reason" for the last failure, or empty.
  const std::string& error() const { return error_; }

 private:
  bool fail(const std::string& reason);
  void startWriteBack();

  std::string target_;
  std::string temp_;
  int fd_ = -1;
  std::size_t unsentBytes_ = 0;  // written since the last write-back was started
  std::string error_;
};
