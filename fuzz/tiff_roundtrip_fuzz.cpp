// Fuzzes TIFF write-then-read round trips: a picture of any small size and any heights (NaN,
// infinities, out of 0..1 among them), written as a 16-bit grey TIFF and read back, must come
// back with its size and each height as the writer encoded it (the writer puts row 0 first in
// the file, the reader makes the file's last row row 0; samples are written as h * 65535 and
// read as s / 65536); writing what was read again moves no sample by more than one level.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <maya/MDoubleArray.h>

#include "FuzzScratch.h"
#include "image/STImage.h"
#include "image/STTiff.h"

namespace {

std::string fileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string first = fuzz::scratchPath("tiff-roundtrip", ".tif");
  static const std::string second = fuzz::scratchPath("tiff-roundtrip", "-again.tif");
  // Bytes: width, height, a flag choosing 2-byte samples (scaled) or raw doubles, the samples.
  if (size < 3) return 0;
  const uint32_t width = 1 + data[0] % 64, height = 1 + data[1] % 64;
  const bool wide = data[2] & 1;
  data += 3;
  size -= 3;

  STImage picture;
  picture.width = width;
  picture.height = height;
  picture.channels = 1;
  picture.bitDepth = 16;
  picture.bytesPerSample = 2;
  for (uint32_t y = 0; y < height; ++y) {
    MDoubleArray row;
    for (uint32_t x = 0; x < width; ++x) {
      double h = 0.0;
      if (wide && size >= 8) {
        std::memcpy(&h, data, 8);
        data += 8;
        size -= 8;
      } else if (size >= 2) {
        h = (data[0] | (data[1] << 8)) / 65535.0;
        data += 2;
        size -= 2;
      }
      row.append(h);
    }
    picture.heights.push_back(row);
  }
  picture.pixels.deriveFromHeights();  // a grey picture: colours are its heights
  std::remove(first.c_str());
  if (!picture.saveFile(first.c_str())) std::abort();  // a sound picture must save

  STImage read;
  if (!read.readFile(first.c_str()) || read.width != width || read.height != height ||
      read.heights.size() != height)
    std::abort();
  std::vector<uint16_t> encoded(width);
  for (uint32_t y = 0; y < height; ++y) {
    if (read.heights[height - 1 - y].length() != width) std::abort();
    STTiffWriter::encodeRow(&picture.heights[y][0], width, encoded.data());
    for (uint32_t x = 0; x < width; ++x)
      if (read.heights[height - 1 - y][x] != encoded[x] / 65536.0) std::abort();
  }

  std::remove(second.c_str());
  read.bitDepth = 16;
  if (!read.saveFile(second.c_str())) std::abort();
  const std::string a = fileBytes(first), b = fileBytes(second);
  if (a.size() != b.size()) std::abort();
  // One strip of samples after the 8-byte header, as the writer lays the file out; the second
  // file holds the rows in the other order.
  auto sample = [&](const std::string& f, uint32_t x, uint32_t y) {
    const std::size_t i = 8 + (std::size_t(y) * width + x) * 2;
    return uint8_t(f[i]) | uint8_t(f[i + 1]) << 8;
  };
  for (uint32_t y = 0; y < height; ++y)
    for (uint32_t x = 0; x < width; ++x) {
      const int before = sample(a, x, y), after = sample(b, x, height - 1 - y);
      if (after > before || after < before - 1) std::abort();
    }
  return 0;
}
