// The picture module: reading and writing picture files through OpenImageIO for MImage.
// Files store rows top first; pictures keep them bottom first.
#include "image/PictureCodec.h"
#include "imageio/PngPictureReader.h"

#include <maya/MImage.h>

#include <kelpra/Limits.h>

#include <OpenImageIO/imageio.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>

namespace OIIO = OIIO_NAMESPACE;

namespace {

using host::detail::DecodedPicture;
using host::detail::PictureCodec;
using host::detail::PictureView;
using host::detail::SampleType;

constexpr unsigned kMaxChannels = 4;

std::string pendingError(const OIIO::ImageInput* in) {
  std::string text = in ? in->geterror() : OIIO::geterror();
  return text.empty() ? std::string("unknown error") : text;
}

bool sizeAcceptable(const OIIO::ImageSpec& spec, std::string& why) {
  if (spec.width < 1 || spec.height < 1 || spec.nchannels < 1) {
    why = "the picture has no pixels";
    return false;
  }
  if (spec.depth > 1) {
    why = "volume pictures are not supported";
    return false;
  }
  if (unsigned(spec.width) > MImage::kMaxSide || unsigned(spec.height) > MImage::kMaxSide ||
      std::size_t(spec.width) * std::size_t(spec.height) > MImage::kMaxPixels) {
    why = "a picture of " + std::to_string(spec.width) + " x " + std::to_string(spec.height) +
          " pixels is larger than the limit of " + std::to_string(MImage::kMaxSide) +
          " pixels a side and " + std::to_string(MImage::kMaxPixels) + " pixels in all";
    return false;
  }
  return true;
}

// Even well-compressed files stay within this ratio of decoded to stored bytes; a header
// announcing more than that is lying, and is refused before anything is decoded.
bool plausibleForFileSize(std::uintmax_t decoded, std::uintmax_t fileSize) {
  using namespace kelpra::limits;
  return decoded <=
         std::max<std::uintmax_t>(kPictureAlwaysPlausibleBytes, fileSize * kPictureDecodeRatio);
}

bool plausibleForFileSize(const OIIO::ImageSpec& spec, std::uintmax_t fileSize) {
  return plausibleForFileSize(std::uintmax_t(spec.width) * std::uintmax_t(spec.height) *
                                  std::uintmax_t(spec.nchannels) * spec.format.size(),
                              fileSize);
}

std::string announcedTooMuch(std::uintmax_t width, std::uintmax_t height) {
  return "the file is too small for the " + std::to_string(width) + " x " + std::to_string(height) +
         " pixels its header announces";
}

// The same limits for the PNG files read through libpng.
bool pngSizeAcceptable(std::uint64_t width, std::uint64_t height, std::uint64_t decodedBytes,
                       std::uint64_t fileSize, std::string& why) {
  const OIIO::ImageSpec spec(int(std::min<std::uint64_t>(width, INT32_MAX)),
                             int(std::min<std::uint64_t>(height, INT32_MAX)), 1,
                             OIIO::TypeDesc::UINT8);
  if (!sizeAcceptable(spec, why)) return false;
  if (fileSize > 0 && !plausibleForFileSize(decodedBytes, fileSize)) {
    why = announcedTooMuch(width, height);
    return false;
  }
  return true;
}

template <class T>
constexpr OIIO::TypeDesc kSampleType = OIIO::TypeDesc::UINT8;
template <>
constexpr OIIO::TypeDesc kSampleType<float> = OIIO::TypeDesc::FLOAT;

// Reads the whole picture in chunks of rows and stores it bottom row first. The storage grows
// with the rows actually decoded, so a file that holds less than its header announces fails at
// its first missing rows instead of making the whole picture's allocation first.
template <class T>
bool readBottomFirst(OIIO::ImageInput& in, const OIIO::ImageSpec& spec, unsigned channels,
                     std::vector<T>& out) {
  const std::size_t rowValues = std::size_t(spec.width) * channels;
  const std::size_t total = rowValues * std::size_t(spec.height);
  constexpr std::size_t kTrustedValues = (std::size_t(64) << 20) / sizeof(T);
  if (total <= kTrustedValues) out.reserve(total);

  // Chunks of about 16 MiB, whole tiles high for tiled files.
  const int tileHeight = spec.tile_width > 0 ? std::max(spec.tile_height, 1) : 1;
  const std::size_t wanted =
      std::max<std::size_t>(1, (std::size_t(16) << 20) / (rowValues * sizeof(T)));
  const int chunk = int(std::max<std::size_t>(1, wanted / tileHeight) * tileHeight);
  for (int y = 0; y < spec.height; y += chunk) {
    const int rows = std::min(chunk, spec.height - y);
    const std::size_t need = out.size() + std::size_t(rows) * rowValues;
    if (need > out.capacity()) out.reserve(std::min(total, std::max(need, 2 * out.capacity())));
    out.resize(need);
    T* dest = out.data() + std::size_t(y) * rowValues;
    const bool ok =
        spec.tile_width > 0
            ? in.read_tiles(0, 0, spec.x, spec.x + spec.width, spec.y + y, spec.y + y + rows,
                            spec.z, spec.z + 1, 0, int(channels), kSampleType<T>, dest)
            : in.read_scanlines(0, 0, spec.y + y, spec.y + y + rows, spec.z, 0, int(channels),
                                kSampleType<T>, dest);
    if (!ok) return false;
  }
  for (std::size_t top = 0, bottom = spec.height - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(out.begin() + top * rowValues, out.begin() + (top + 1) * rowValues,
                     out.begin() + bottom * rowValues);
  return true;
}

bool readPicture(const char* path, int wanted, DecodedPicture& out, std::string& error) {
  // PNG files through libpng directly, whose warnings the picture library would drop.
  if (host::imageio::isPngFile(path))
    return host::imageio::readPng(path, wanted, pngSizeAcceptable, out, error);
  const std::string name = path;
  // Samples as stored: colours with straight (not premultiplied) alpha.
  OIIO::ImageSpec config;
  config.attribute("oiio:UnassociatedAlpha", 1);
  auto in = OIIO::ImageInput::open(name, &config);
  if (!in) {
    error = pendingError(nullptr);
    return false;
  }
  const OIIO::ImageSpec& spec = in->spec();
  if (!sizeAcceptable(spec, error)) return false;
  std::error_code sizeError;
  const auto fileSize = std::filesystem::file_size(name, sizeError);
  if (!sizeError && !plausibleForFileSize(spec, fileSize)) {
    error = announcedTooMuch(std::uintmax_t(spec.width), std::uintmax_t(spec.height));
    return false;
  }

  const bool bytes = wanted == 1 || (wanted == 0 && spec.format == OIIO::TypeDesc::UINT8);
  out.width = unsigned(spec.width);
  out.height = unsigned(spec.height);
  out.channels = std::min<unsigned>(unsigned(spec.nchannels), kMaxChannels);
  out.type = bytes ? SampleType::Byte : SampleType::Float;
  const bool ok = bytes ? readBottomFirst(*in, spec, out.channels, out.bytes)
                        : readBottomFirst(*in, spec, out.channels, out.floats);
  if (!ok || in->has_error()) {
    error = pendingError(in.get());
    return false;
  }
  in->close();
  return true;
}

bool writePicture(const char* path, const char* format, const PictureView& picture,
                  std::string& error) {
  const std::string name = path;
  auto out = OIIO::ImageOutput::create(format && *format ? std::string(format) : name);
  if (!out) {
    error = pendingError(nullptr);
    return false;
  }
  const OIIO::TypeDesc type =
      picture.type == SampleType::Byte ? OIIO::TypeDesc::UINT8 : OIIO::TypeDesc::FLOAT;
  OIIO::ImageSpec spec(int(picture.width), int(picture.height), int(picture.channels), type);
  spec.attribute("oiio:UnassociatedAlpha", 1);
  if (!out->open(name, spec)) {
    error = out->geterror();
    return false;
  }
  // Start at the last row and step back: the picture's top row is the file's first.
  const OIIO::stride_t rowStride = OIIO::stride_t(picture.width) * picture.channels * type.size();
  const auto* lastRow =
      static_cast<const unsigned char*>(picture.samples) + rowStride * (picture.height - 1);
  const bool ok = out->write_image(type, lastRow, OIIO::AutoStride, -rowStride, OIIO::AutoStride);
  if (!ok) {
    error = out->geterror();
    out->close();
    return false;
  }
  if (!out->close()) {
    error = out->geterror();
    return false;
  }
  return true;
}

const PictureCodec kCodec = {readPicture, writePicture};

}  // namespace

extern "C" __attribute__((visibility("default"))) const PictureCodec* kelpraPictureCodec() {
  return &kCodec;
}
