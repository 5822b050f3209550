// Writing a file so that a failure never damages what was there: the bytes go to a new
// temporary file in the same folder, are flushed to disk, and the temporary file is then
// renamed over the target in one step.
#pragma once

#include <maya/MStatus.h>

#include <filesystem>
#include <span>
#include <string_view>

namespace host {

// Writes the pieces, in order, as the whole content of `path`. On failure the previous file (if
// any) is untouched, no temporary file is left behind, and the status says what failed with the
// path and the system's reason ("Cannot write /a/b.mel: No space left on device").
// A new file gets the permissions the process's umask allows; a replaced file keeps its own.
MStatus writeFileSafely(const std::filesystem::path& path,
                        std::span<const std::string_view> pieces);

}  // namespace host
