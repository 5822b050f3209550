// Fuzzes the PGM/PPM reader and header reader with arbitrary file contents, then writes what was
// read back out, so every picture the reader accepts also goes through the writer;
// the streaming conversion of the file must write what the whole picture writes.
#include "FuzzConvertCheck.h"
#include "FuzzScratch.h"
#include "image/STImage.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string input = fuzz::scratchPath("pnm", ".pgm");
  static const std::string output = fuzz::scratchPath("pnm", "-out.pgm");
  if (!fuzz::writeScratch(input, data, size)) return 0;

  STImage info;
  info.readFileInfo(input.c_str());

  STImage image;
  if (image.readFile(input.c_str()) && uint64_t(image.width) * image.height <= (1u << 20)) {
    fuzz::checkConversion("pnm", input, image, ".pgm");
    fuzz::checkConversion("pnm", input, image, ".tif");
    image.saveFile(output.c_str());
  }
  return 0;
}
