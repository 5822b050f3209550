// Fuzzes the TIFF reader and header reader with arbitrary file contents (8-bit files go on to the
// host reader), then writes what was read as a 16-bit TIFF, so accepted pictures reach the writer;
// the streaming conversion of the file must write what the whole picture writes.
#include "FuzzConvertCheck.h"
#include "FuzzScratch.h"
#include "image/STImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string input = fuzz::scratchPath("tiff", ".tif");
  static const std::string output = fuzz::scratchPath("tiff", "-out.tif");
  if (!fuzz::writeScratch(input, data, size)) return 0;

  STImage info;
  info.readFileInfo(input.c_str());

  STImage image;
  if (image.readFile(input.c_str()) && uint64_t(image.width) * image.height <= (1u << 20)) {
    fuzz::checkConversion("tiff", input, image, ".pgm");
    fuzz::checkConversion("tiff", input, image, ".tif");
    image.bitDepth = 16;
    image.saveFile(output.c_str());
  }
  return 0;
}
