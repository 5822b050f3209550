// Scratch files for fuzz targets whose readers take a file name: the input bytes are written to a
// per-process file (in /dev/shm when it is writable, so the fuzzer does not wear the disk).
#pragma once

#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace fuzz {

// "DIR/kelpra-TARGET-fuzz-PID" + suffix.
inline std::string scratchPath(const char* target, const char* suffix) {
  const char* dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
  return std::string(dir) + "/kelpra-" + target + "-fuzz-" + std::to_string(getpid()) + suffix;
}

// Replaces the file at path with the bytes; false when it cannot be written.
inline bool writeScratch(const std::string& path, const uint8_t* data, size_t size) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  std::fwrite(data, 1, size, f);
  std::fclose(f);
  return true;
}

}  // namespace fuzz
