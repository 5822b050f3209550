// Writing a file so that a failure never damages what was there: the bytes go to a new
// temporary file in the same folder, are flushed to disk, and the temporary file is then
// renamed over the target in one step.
#pragma once

#include <maya/MStatus.h>

#include <filesystem>
#include <functional>
#include <span>
#include <string_view>

namespace host {

// Writes the pieces, in order, as the whole content of `path`. On failure the previous file (if
// any) is untouched, no temporary file is left behind, and the status says what failed with the
// path and the system's reason ("Cannot write /a/b.mel: No space left on device").
// A path naming a folder, FIFO or device is refused. A new file gets the permissions the
// process's umask allows; a replaced file keeps its own. Temporary files of the same target left
// by processes that no longer run (".NAME.tmp-PID-XXXXXX") are removed first.
MStatus writeFileSafely(const std::filesystem::path& path,
                        std::span<const std::string_view> pieces);

// Hands a file's content out as it is made: calls write(bytes) for each piece in order; write
// returns false once writing has failed. Returns false to give the write up.
using ContentWriter = std::function<bool(std::string_view)>;
using ContentProducer = std::function<bool(const ContentWriter& write)>;

// As above, for content made while it is written (so it need not be held whole). When produce
// gives up, nothing changes either and the status says the write was abandoned.
MStatus writeFileSafely(const std::filesystem::path& path, const ContentProducer& produce);

}  // namespace host
