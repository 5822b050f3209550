// A differential check for the picture fuzz targets: converting a file with the streaming
// converter must write exactly what saving the whole picture read from it writes.
#pragma once

#include "FuzzScratch.h"
#include "image/STImage.h"
#include "image/STImageConverter.h"

#include <fstream>
#include <iterator>
#include <string>

namespace fuzz {

inline std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// picture: input already read whole. Traps when the two conversions to an output of this
// suffix (".pgm", ".tif" …) differ in status or bytes.
inline void checkConversion(const char* target, const std::string& input, const STImage& picture,
                            const char* suffix) {
  if (picture.heights.empty()) return;
  const std::string wholePath = scratchPath(target, (std::string("-whole") + suffix).c_str());
  const std::string streamedPath = scratchPath(target, (std::string("-streamed") + suffix).c_str());
  std::remove(wholePath.c_str());
  std::remove(streamedPath.c_str());

  STImage whole(wholePath.c_str());
  whole.pixels = picture.pixels;
  whole.heights = picture.heights;
  whole.width = picture.width;
  whole.height = picture.height;
  whole.bitDepth = picture.bitDepth;
  whole.bytesPerSample = picture.bytesPerSample;
  whole.channels = picture.channels;
  whole.sampleFormat = picture.sampleFormat;
  whole.planarConfig = picture.planarConfig;
  const bool wholeSaved = bool(whole.saveFile());

  STImage in(input.c_str());
  STImage out(streamedPath.c_str());
  STImageConverter converter(in, out);
  if (!converter.read() || !converter.hasRows())
    __builtin_trap();  // the same file was read whole a moment ago
  const bool streamedSaved = bool(converter.save());
  if (streamedSaved != wholeSaved || fileBytes(wholePath) != fileBytes(streamedPath))
    __builtin_trap();
}

}  // namespace fuzz
