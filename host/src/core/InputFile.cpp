// Tells regular input files from folders, FIFOs, devices and sockets without opening them.
#include "core/InputFile.h"

#include <sys/stat.h>

namespace host {

namespace {

const char* kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a folder";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
  return "not a regular file";
}

}  // namespace

std::string notARegularFile(const std::filesystem::path& path) {
  struct stat st {};
  // stat follows symbolic links: a link to a regular file is read like the file.
  if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode)) return {};
  const char* kind = kindOf(st.st_mode);
  std::string text = "\"" + path.string() + "\" is " + kind;
  if (kind[0] == 'a') text += ", not a file";
  return text;
}

}  // namespace host
