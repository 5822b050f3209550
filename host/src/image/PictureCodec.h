// The seam between MImage and the picture library (OpenImageIO). The library lives in its own
// module, KelpraImageIO.so, loaded the first time a picture file is read or written: linking it
// into the host library would cost every program a noticeable start-up.
#pragma once

#include <string>
#include <vector>

namespace host::detail {

enum class SampleType { Byte = 1, Float = 2 };

// A picture read from a file: interleaved samples, rows bottom first.
struct DecodedPicture {
  unsigned width = 0;
  unsigned height = 0;
  unsigned channels = 0;
  SampleType type = SampleType::Byte;
  std::vector<unsigned char> bytes;
  std::vector<float> floats;
  // What the decoding library warned about (the picture was read all the same).
  std::vector<std::string> warnings;
};

// A picture to write: width * height * channels samples of the type, rows bottom first, RGBA.
struct PictureView {
  unsigned width = 0;
  unsigned height = 0;
  unsigned channels = 0;
  SampleType type = SampleType::Byte;
  const void* samples = nullptr;
};

struct PictureCodec {
  // wanted: 0 keeps 8-bit files as bytes and reads deeper files as floats, 1 bytes, 2 floats.
  // At most four channels are kept. Sizes beyond MImage's limits, and headers announcing far
  // more data than the file can hold, are refused before anything is decoded.
  bool (*read)(const char* path, int wanted, DecodedPicture& out, std::string& error);
  // format: an extension such as "png", or empty to take it from the path.
  bool (*write)(const char* path, const char* format, const PictureView& picture,
                std::string& error);
};

// The codec of the picture module, loaded on the first call; null with the reason in `error`
// when the module cannot be loaded.
const PictureCodec* pictureCodec(std::string& error);

}  // namespace host::detail

// The module's one entry point.
extern "C" const host::detail::PictureCodec* kelpraPictureCodec();
