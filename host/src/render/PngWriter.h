// Writing a drawn frame as a PNG file.
#pragma once

#include <optional>
#include <string>

#include "render/ViewRender.h"

namespace host::render {

// Writes `frame` to `path` (8-bit RGB, top row first as PNG stores it). The file is written
// beside its final name and renamed into place, so a failure leaves an existing file as it was.
// Returns the reason on failure.
MStatus writePng(const Frame& frame, const std::string& path);

}  // namespace host::render
