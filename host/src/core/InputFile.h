// The one check every host reader makes before opening an input file: only regular files are
// read, so a folder, FIFO or device is refused instead of reading as empty or without end.
#pragma once

#include <filesystem>
#include <string>

namespace host {

// Empty when the path names a regular file or nothing at all (callers report a missing file
// their own way); otherwise a text naming the file and what it is instead, such as
// "\"/tmp\" is a folder, not a file".
std::string notARegularFile(const std::filesystem::path& path);

}  // namespace host
