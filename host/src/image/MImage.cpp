// MImage: pictures in memory and their files. Files are read and written by the picture
// module (image/PictureCodec.h), loaded on first use; the picture keeps rows bottom first.
#include <maya/MImage.h>

#include "core/InputFile.h"
#include "core/Messages.h"
#include "image/PictureCodec.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

namespace {

MStatus imageFailure(const std::string& text) { return MStatus(MS::kFailure, MString(text)); }

constexpr unsigned int kMaxChannels = 4;

// Refuses sizes the picture cannot hold before anything is allocated.
bool sizeAcceptable(long long width, long long height, std::string& why) {
  // The parameters are long long so that any unsigned int from a caller arrives unchanged instead
  // of turning negative.
  if (width < 1 || height < 1) {
    why = "picture has no pixels";
    return false;
  }
  // The side limits are tested first, so the product is only computed for sides already within
  // kMaxSide.
  if (width > MImage::kMaxSide || height > MImage::kMaxSide ||
      std::size_t(width) * std::size_t(height) > MImage::kMaxPixels) {
    why = "picture of " + std::to_string(width) + " x " + std::to_string(height) +
          " pixels is larger than the limit of " + std::to_string(MImage::kMaxSide) +
          " pixels a side and " + std::to_string(MImage::kMaxPixels) + " pixels in all";
    return false;
  }
  return true;
}

// Maps 0..1 to 0..255 with rounding: 0.5 at scale 1 and offset 0 gives 127.5, then 128.
unsigned char floatToByte(float value, double scale, double offset) {
  double v = (double(value) * scale + offset) * 255.0;
  // Written as a negation so that NaN also ends here as 0; casting NaN or an out-of-range value to
  // unsigned char would be undefined.
  if (!(v > 0.0)) return 0;
  if (v >= 255.0) return 255;
  return static_cast<unsigned char>(v + 0.5);
}

}  // namespace

MImage::MImage() = default;
MImage::~MImage() = default;
MImage::MImage(const MImage&) = default;
MImage& MImage::operator=(const MImage&) = default;
MImage::MImage(MImage&&) noexcept = default;
MImage& MImage::operator=(MImage&&) noexcept = default;

// Makes a zero-filled picture. The arguments are checked before release, so a refused call leaves
// the old picture as it was.
MStatus MImage::create(unsigned int width, unsigned int height, unsigned int channels,
                       MPixelType type) {
  std::string why;
  if (!sizeAcceptable(width, height, why)) return imageFailure("MImage::create: " + why);
  if (channels < 1 || channels > kMaxChannels)
    return imageFailure("MImage::create: channel count must be 1 to 4");
  if (type != kByte && type != kFloat)
    return imageFailure("MImage::create: pixel type must be byte or float");
  release();
  // Widening the first factor makes the whole product size_t arithmetic, so it can't wrap at 32
  // bits.
  const std::size_t count = std::size_t(width) * height * channels;
  if (type == kByte)
    fBytes.assign(count, 0);
  else
    fFloats.assign(count, 0.0f);
  fWidth = width;
  fHeight = height;
  fChannels = channels;
  fType = type;
  fRGBA = true;
  return MS::kSuccess;
}

// Unlike create, this releases the old picture first, so after any failure the picture is empty.
// kUnknown is an allowed request; the resulting type is taken from what the codec returns.
MStatus MImage::readFromFile(MString pathname, MPixelType type) {
  release();
  const std::string name = pathname.asChar();
  if (type != kUnknown && type != kByte && type != kFloat)
    return imageFailure("cannot read picture \"" + name + "\": unknown pixel type requested");
  if (std::string problem = host::notARegularFile(name); !problem.empty())
    return imageFailure("cannot read picture: " + problem);
  std::string error;
  const host::detail::PictureCodec* codec = host::detail::pictureCodec(error);
  host::detail::DecodedPicture picture;
  // A null codec skips the read and leaves the loading error in place for the message below.
  const bool read = codec && codec->read(name.c_str(), int(type), picture, error);
  // The decoding library's own warnings reach the message sink, never the terminal directly.
  for (const std::string& warning : picture.warnings)
    host::emitMessage(host::MessageKind::Warning, name + ": " + warning);
  if (!read) return imageFailure("cannot read picture \"" + name + "\": " + error);

  fBytes = std::move(picture.bytes);
  fFloats = std::move(picture.floats);
  fWidth = picture.width;
  fHeight = picture.height;
  fChannels = picture.channels;
  fType = picture.type == host::detail::SampleType::Byte ? kByte : kFloat;
  fRGBA = true;
  return MS::kSuccess;
}

// The picture itself isn't changed, whatever its channel order; the format name goes to the codec
// unexamined.
MStatus MImage::writeToFile(MString pathname, MString outputFormat) const {
  const std::string name = pathname.asChar();
  if (fType == kUnknown || fWidth == 0 || fHeight == 0)
    return imageFailure("cannot write picture \"" + name + "\": the picture is empty");
  // Files want RGBA order; a BGRA picture is written from a reordered copy.
  MImage rgba;
  const MImage* source = this;
  // With one or two channels there is no red and blue to exchange, so no copy is needed.
  if (!fRGBA && fChannels >= 3) {
    rgba = *this;
    rgba.setRGBA(true);
    source = &rgba;
  }
  // The view only borrows the samples. They may lie in rgba, which therefore has to live until the
  // write has finished.
  host::detail::PictureView view;
  view.width = fWidth;
  view.height = fHeight;
  view.channels = fChannels;
  view.type = fType == kByte ? host::detail::SampleType::Byte : host::detail::SampleType::Float;
  view.samples = fType == kByte ? static_cast<const void*>(source->fBytes.data())
                                : static_cast<const void*>(source->fFloats.data());
  std::string error;
  const host::detail::PictureCodec* codec = host::detail::pictureCodec(error);
  if (!codec || !codec->write(name.c_str(), outputFormat.asChar(), view, error))
    return imageFailure("cannot write picture \"" + name + "\": " + error);
  return MS::kSuccess;
}

// An empty picture reports 0 by 0, still with success.
MStatus MImage::getSize(unsigned int& width, unsigned int& height) const {
  width = fWidth;
  height = fHeight;
  return MS::kSuccess;
}

MImage::MPixelType MImage::pixelType() const { return fType; }

unsigned int MImage::depth() const { return fChannels; }

// Computes value * scale + offset on values where a byte counts as 0..1. Byte 51 is 0.2; with
// scale 2 and offset 0.1 it becomes 0.5 as float, or 128 as byte. Float results aren't clamped,
// byte results are.
MStatus MImage::convertPixelFormat(MPixelType type, double scale, double offset) {
  if (type != kByte && type != kFloat)
    return imageFailure("MImage::convertPixelFormat: pixel type must be byte or float");
  if (fType == kUnknown) return imageFailure("MImage::convertPixelFormat: the picture is empty");
  // Same type alone isn't enough to return early, since a scale or offset still has to be applied.
  if (type == fType && scale == 1.0 && offset == 0.0) return MS::kSuccess;

  if (type == kFloat) {
    // The result is built in a separate vector because the source samples are read throughout the
    // loop. Its size comes from the vector that matches fType.
    std::vector<float> floats(fType == kByte ? fBytes.size() : fFloats.size());
    for (std::size_t i = 0; i < floats.size(); ++i) {
      const double v = fType == kByte ? fBytes[i] / 255.0 : double(fFloats[i]);
      floats[i] = float(v * scale + offset);
    }
    fFloats = std::move(floats);
    // Only the vector matching fType may hold samples; clear alone would keep the old memory
    // allocated.
    fBytes.clear();
    fBytes.shrink_to_fit();
  } else {
    std::vector<unsigned char> bytes(fType == kByte ? fBytes.size() : fFloats.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const float v = fType == kByte ? float(fBytes[i] / 255.0) : fFloats[i];
      bytes[i] = floatToByte(v, scale, offset);
    }
    fBytes = std::move(bytes);
    fFloats.clear();
    fFloats.shrink_to_fit();
  }
  fType = type;
  return MS::kSuccess;
}

bool MImage::isRGBA() const { return fRGBA; }

// Reorders the samples as well as the flag, and does nothing when the order already matches, so
// repeated calls don't swap back.
void MImage::setRGBA(bool rgbaOrder) {
  if (rgbaOrder == fRGBA) return;
  swapRedBlue();
  fRGBA = rgbaOrder;
}

// Runs over both vectors; the unused one is empty, so its loop does nothing. With four channels it
// swaps samples 0 and 2, then 4 and 6, and leaves green and alpha alone. The caller updates fRGBA.
void MImage::swapRedBlue() {
  if (fChannels < 3) return;
  for (std::size_t i = 0; i + 2 < fBytes.size(); i += fChannels)
    std::swap(fBytes[i], fBytes[i + 2]);
  for (std::size_t i = 0; i + 2 < fFloats.size(); i += fChannels)
    std::swap(fFloats[i], fFloats[i + 2]);
}

// Points into the picture's own storage, writable even from a const picture. It stops being valid
// once the samples are replaced or released. Float pictures give null here, and byte pictures give
// null from floatPixels.
unsigned char* MImage::pixels() const {
  return fType == kByte && !fBytes.empty() ? fBytes.data() : nullptr;
}

float* MImage::floatPixels() const {
  return fType == kFloat && !fFloats.empty() ? fFloats.data() : nullptr;
}

// Has no channel parameter: it keeps the current picture's count, or takes 4 when empty, and
// pixels must hold that much. A 2 x 2 image set on an empty picture reads 16 bytes. Bad input
// returns silently with the old picture intact.
void MImage::setPixels(unsigned char* pixels, unsigned int width, unsigned int height) {
  const unsigned int channels = fChannels ? fChannels : 4;
  std::string why;
  if (!pixels || !sizeAcceptable(width, height, why)) return;
  // The order flag is saved, like channels above, because release resets both. The new samples are
  // taken to be in the order the picture already had.
  const bool rgba = fRGBA;
  release();
  fBytes.assign(pixels, pixels + std::size_t(width) * height * channels);
  fRGBA = rgba;
  fWidth = width;
  fHeight = height;
  fChannels = channels;
  fType = kByte;
}

// Copies width * height * channels floats. Here the caller states the channel count, so the
// previous picture contributes only its channel order.
void MImage::setFloatPixels(float* pixels, unsigned int width, unsigned int height,
                            unsigned int channels) {
  std::string why;
  if (!pixels || !sizeAcceptable(width, height, why) || channels < 1 || channels > kMaxChannels)
    return;
  const bool rgba = fRGBA;
  release();
  fFloats.assign(pixels, pixels + std::size_t(width) * height * channels);
  fRGBA = rgba;
  fWidth = width;
  fHeight = height;
  fChannels = channels;
  fType = kFloat;
}

// Brings the picture to its empty state: no samples, zero sizes, type kUnknown and RGBA order. The
// methods that fill a picture call this first and then set every field again.
MStatus MImage::release() {
  fBytes.clear();
  fBytes.shrink_to_fit();
  fFloats.clear();
  fFloats.shrink_to_fit();
  fWidth = fHeight = fChannels = 0;
  fType = kUnknown;
  fRGBA = true;
  return MS::kSuccess;
}
