// MImage: a picture in memory, read from and written to files in the host's picture formats.
// Pixels are interleaved, rows bottom first; depth() is the number of channels per pixel.
#pragma once

#include <maya/MStatus.h>
#include <maya/MString.h>

#include <kelpra/Limits.h>

#include <cstddef>
#include <vector>

class MImage {
 public:
  enum MPixelType { kUnknown = 0, kByte = 1, kFloat = 2 };

  MImage();
  ~MImage();
  MImage(const MImage&);
  MImage& operator=(const MImage&);
  MImage(MImage&&) noexcept;
  MImage& operator=(MImage&&) noexcept;

  // Makes an empty picture of width x height pixels with 1 to 4 channels, all samples 0.
  MStatus create(unsigned int width, unsigned int height, unsigned int channels = 4,
                 MPixelType type = kByte);

  // Reads a picture file (PNG, JPEG, TGA, BMP, EXR, TIFF, PNM and the other formats of the
  // picture library). kByte gives 8-bit samples, kFloat floats (integer files scaled to 0..1),
  // kUnknown keeps 8-bit files as bytes and reads every deeper file as floats. At most four
  // channels are kept. On failure the picture is left empty and the status carries the reason.
  MStatus readFromFile(MString pathname, MPixelType type = kByte);

  // Writes the picture; the format comes from outputFormat (an extension such as "png" or
  // "exr") or, when that is empty, from the file name's extension.
  MStatus writeToFile(MString pathname, MString outputFormat = MString()) const;

  MStatus getSize(unsigned int& width, unsigned int& height) const;
  MPixelType pixelType() const;
  unsigned int depth() const;

  // Converts the samples to the other type: byte to float is b / 255 * scale + offset, float
  // to byte is the nearest of (f * scale + offset) * 255 clamped to 0..255.
  MStatus convertPixelFormat(MPixelType type, double scale = 1.0, double offset = 0.0);

  // Channel order of three- and four-channel pictures: RGBA (true, the default) or BGRA.
  bool isRGBA() const;
  void setRGBA(bool rgbaOrder);

  // The samples, width * height * depth() of them, rows bottom first; null when the picture
  // holds no samples of that type. The storage belongs to the picture.
  unsigned char* pixels() const;
  float* floatPixels() const;

  // Replace the samples by copies of the given ones (width * height * channels values).
  // setPixels keeps the current channel count (four for an empty picture).
  void setPixels(unsigned char* pixels, unsigned int width, unsigned int height);
  void setFloatPixels(float* pixels, unsigned int width, unsigned int height,
                      unsigned int channels = 4);

  // Frees the samples; the picture becomes empty.
  MStatus release();

  // Largest picture accepted: each side at most this many pixels, and this many in all.
  static constexpr unsigned int kMaxSide = kelpra::limits::kPictureSide;
  static constexpr std::size_t kMaxPixels = kelpra::limits::kPicturePixels;

 private:
  void swapRedBlue();

  mutable std::vector<unsigned char> fBytes;
  mutable std::vector<float> fFloats;
  unsigned int fWidth = 0;
  unsigned int fHeight = 0;
  unsigned int fChannels = 0;
  MPixelType fType = kUnknown;
  bool fRGBA = true;
};
