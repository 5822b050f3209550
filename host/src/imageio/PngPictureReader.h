// PNG files read with libpng itself: the picture library reads them too, but drops every libpng
// warning (a damaged ancillary chunk, a colour profile that does not fit), and the user should
// see those.
#pragma once

#include "image/PictureCodec.h"

#include <cstdint>
#include <string>

namespace host::imageio {

// Whether the file starts with the PNG signature.
bool isPngFile(const char* path);

// Reads a PNG file as the picture library would: palettes and low bit depths expanded,
// transparency as an alpha channel, 8-bit files as bytes and 16-bit ones as floats in 0 … 1
// (bytes when `wanted` is 1, floats when it is 2), rows bottom first. libpng's warnings are added
// to out.warnings. `acceptSize` is asked before anything is decoded, with the file's size and the
// bytes the header announces (a file size of 0: unknown); it fills `error` when it refuses.
using SizeCheck = bool (*)(std::uint64_t width, std::uint64_t height, std::uint64_t decodedBytes,
                           std::uint64_t fileSize, std::string& error);
bool readPng(const char* path, int wanted, SizeCheck acceptSize, detail::DecodedPicture& out,
             std::string& error);

}  // namespace host::imageio
