// Reading TIFF strips into STImage rows, and TIFF files whose library messages are collected.
#include "image/STTiff.h"

#include "image/STImage.h"
#include "image/STImageRowSink.h"
#include "util/VTInputFile.h"

#include <maya/MGlobal.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <new>
#include <string>

namespace {

// Runs inside libtiff calls, with userData being the picture given to STTiffFile. Text beyond 511
// characters is cut off by the buffer size.
int collectError(TIFF*, void* userData, const char* module, const char* fmt, va_list ap) {
  char text[512];
  std::vsnprintf(text, sizeof text, fmt, ap);
  auto* image = static_cast<STImage*>(userData);
  MString message("TIFF error: ");
  if (module && *module) {
    message += module;
    message += ": ";
  }
  message += text;
  image->messages.append(message);
  return 1;  // handled: nothing is printed
}

// libtiff's warnings (the file is read all the same) reach the host's message sink, never the
// terminal.
int forwardWarning(TIFF*, void* userData, const char* module, const char* fmt, va_list ap) {
  char text[512];
  std::vsnprintf(text, sizeof text, fmt, ap);
  const auto* image = static_cast<const STImage*>(userData);
  MString message("libtiff warning in ");
  message += image->fileName;
  message += ": ";
  if (module && *module) {
    message += module;
    message += ": ";
  }
  message += text;
  MGlobal::displayWarning(message);
  return 1;  // handled: nothing is printed
}

// Returns the failure itself, so a check can report and leave in one statement.
MStatus refuse(STImage& image, const std::string& text) {
  image.messages.append(MString("Problem reading Tiff file: " + text));
  return MS::kFailure;
}

// Heights of colour samples: the grey weights in single precision, the sum in double.
constexpr double kRed = 0.3f;
constexpr double kGreen = 0.59f;
constexpr double kBlue = 0.11f;

// Fills colours and heights with one row of samples, channels per pixel, scaled by scale.
template <class T>
void decodeRow(const T* samples, uint32_t width, uint32_t channels, float scale, bool wantColours,
               MColorArray& colours, MDoubleArray& heights) {
  // Heights are computed in double, colours in float: a 32-bit integer sample can lose low digits
  // in its colour but not in its height.
  const double s = scale;
  // One or two channels count as grey: only the first sample of each pixel is used, and channels
  // serves as the stride over the second.
  if (channels < 3) {
    if (wantColours)
      colours.assignGenerated(width, [=](unsigned i) {
        const float v = float(samples[std::size_t(i) * channels]) * scale;
        return MColor(v, v, v, 1.0f);
      });
    heights.assignGenerated(
        width, [=](unsigned i) { return double(samples[std::size_t(i) * channels]) * s; });
  } else {
    if (wantColours)
      colours.assignGenerated(width, [=](unsigned i) {
        const T* p = samples + std::size_t(i) * channels;
        float alpha = 1.0f;
        // An alpha sample of zero or less is read as fully opaque, not as transparent.
        if (channels == 4) alpha = p[3] > 0 ? float(p[3]) * scale : 1.0f;
        return MColor(float(p[0]) * scale, float(p[1]) * scale, float(p[2]) * scale, alpha);
      });
    heights.assignGenerated(width, [=](unsigned i) {
      const T* p = samples + std::size_t(i) * channels;
      // For 16-bit samples scale is 1/65536, so a pixel (32768, 0, 0) gets the height 0.3 × 32768
      // / 65536, about 0.15.
      return (kRed * double(p[0]) + kGreen * double(p[1]) + kBlue * double(p[2])) * s;
    });
  }
}

}  // namespace

STTiffFile::STTiffFile(const MString& name, const char* mode, STImage& image) {
  // Opening a FIFO would block; a folder or device is no picture either.
  if (mode[0] == 'r' && !VTIsReadableInput(name.asChar())) return;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return;
  TIFFOpenOptionsSetErrorHandlerExtR(options, collectError, &image);
  TIFFOpenOptionsSetWarningHandlerExtR(options, forwardWarning, &image);
  tif_ = TIFFOpenExt(name.asChar(), mode, options);
  TIFFOpenOptionsFree(options);
}

namespace {

// libtiff's file operations on a VTSafeFile: writes go through it (so that its errors and its
// early write-back apply); the file is closed by its owner, not by libtiff.
tmsize_t safeFileRead(thandle_t handle, void* data, tmsize_t n) {
  const ssize_t got = ::read(static_cast<VTSafeFile*>(handle)->fd(), data, std::size_t(n));
  return got < 0 ? tmsize_t(-1) : tmsize_t(got);
}

tmsize_t safeFileWrite(thandle_t handle, void* data, tmsize_t n) {
  if (n < 0) return -1;
  return static_cast<VTSafeFile*>(handle)->write(data, std::size_t(n)) ? n : tmsize_t(-1);
}

toff_t safeFileSeek(thandle_t handle, toff_t offset, int whence) {
  if (offset > toff_t(INT64_MAX)) return toff_t(-1);
  const off_t at = ::lseek(static_cast<VTSafeFile*>(handle)->fd(), off_t(offset), whence);
  return at < 0 ? toff_t(-1) : toff_t(at);
}

int safeFileClose(thandle_t) { return 0; }

toff_t safeFileSize(thandle_t handle) {
  struct stat st {};
  if (::fstat(static_cast<VTSafeFile*>(handle)->fd(), &st) != 0) return 0;
  return toff_t(st.st_size);
}

int noMap(thandle_t, void**, toff_t*) { return 0; }
void noUnmap(thandle_t, void*, toff_t) {}

}  // namespace

STTiffFile::STTiffFile(VTSafeFile& file, const MString& name, STImage& image) {
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options) return;
  TIFFOpenOptionsSetErrorHandlerExtR(options, collectError, &image);
  TIFFOpenOptionsSetWarningHandlerExtR(options, forwardWarning, &image);
  tif_ = TIFFClientOpenExt(name.asChar(), "w", &file, safeFileRead, safeFileWrite, safeFileSeek,
                           safeFileClose, safeFileSize, noMap, noUnmap, options);
  TIFFOpenOptionsFree(options);
}

STTiffFile::~STTiffFile() { close(); }

void STTiffFile::close() {
  if (tif_) TIFFClose(tif_);
  // Cleared so that the destructor does nothing after an explicit close.
  tif_ = nullptr;
}

template <class T>
MStatus STTiff<T>::loadHMap(TIFF* tif, STImage& image) {
  // Supplies a sink of its own, so both overloads share the same checks and decoding.
  STImageRowKeeper keep(false);
  return loadHMap(tif, image, keep);
}

template <class T>
MStatus STTiff<T>::loadHMap(TIFF* tif, STImage& image, STImageRowSink& sink) {
  if (!tif) return MS::kFailure;

  uint32_t width = 0, height = 0, rowsPerStrip = 0;
  uint16_t channels = 1, bits = 1;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &channels);
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);

  // Everything the strips are read with is checked before the picture is touched.
  if (width == 0 || height == 0) return refuse(image, "the picture has no pixels.");
  if (width > STImage::kMaxSide || height > STImage::kMaxSide ||
      uint64_t(width) * height > STImage::kMaxPixels)
    return refuse(image, "a picture of " + std::to_string(width) + " x " + std::to_string(height) +
                             " pixels is larger than the limit (" +
                             std::to_string(STImage::kMaxSide) + " pixels a side, " +
                             std::to_string(STImage::kMaxPixels) + " pixels in all).");
  if (bits != 8 * sizeof(T))
    return refuse(image, std::to_string(bits) + " bits per sample do not match the loader.");
  if (channels < 1 || channels > 4)
    return refuse(image,
                  std::to_string(channels) + " samples per pixel are not supported (1 to 4).");
  if (channels > 1 && image.planarConfig == PLANARCONFIG_SEPARATE)
    return refuse(image, "separate colour planes are not supported.");
  if (rowsPerStrip == 0 || rowsPerStrip > height) rowsPerStrip = height;
  const uint64_t rowSamples = uint64_t(width) * channels;
  const tmsize_t stripSize = TIFFStripSize(tif);
  if (stripSize <= 0 || uint64_t(stripSize) < rowSamples * rowsPerStrip * sizeof(T))
    return refuse(image, "the strip layout does not match the picture size.");

  image.width = width;
  image.height = height;
  image.channels = channels;
  image.bitDepth = bits;
  image.bytesPerSample = bits / 8;
  const float scale =
      image.sampleFormat == SAMPLEFORMAT_IEEEFP ? 1.0f : float(1.0 / std::ldexp(1.0, bits));

  // The decode buffer is ours. libtiff keeps its own buffer for the raw (compressed) strip data:
  // handing it this one would decode strips onto their own compressed bytes, and some codecs
  // (old-style JPEG) do not allow a raw buffer to be set at all.
  const std::size_t count = (std::size_t(stripSize) + sizeof(T) - 1) / sizeof(T);
  std::unique_ptr<T[]> buffer(new (std::nothrow) T[count]);
  if (!buffer) return refuse(image, "not enough memory for a strip.");

  // Strips can be read in any order, so a sink that likes the bottom row first gets it, as long
  // as the file has a strip for every row (otherwise the rows it has come top row first).
  const uint32_t stripsNeeded = uint32_t((uint64_t(height) + rowsPerStrip - 1) / rowsPerStrip);
  const bool bottomFirst = sink.prefersBottomFirst() && TIFFNumberOfStrips(tif) >= stripsNeeded;
  sink.begin(image, !bottomFirst);
  const MStatus status =
      readStrips(tif, image, buffer.get(), rowsPerStrip, bottomFirst, scale, sink);
  sink.end();
  return status;
}

template <class T>
MStatus STTiff<T>::readStrips(TIFF* tif, STImage& image, T* buffer, uint32_t rowsPerStrip,
                              bool bottomFirst, float scale, STImageRowSink& sink) {
  const uint32_t width = image.width, height = image.height, channels = image.channels;
  const uint64_t rowSamples = uint64_t(width) * channels;
  const uint32_t strips = TIFFNumberOfStrips(tif);
  // Bottom first, the strips that hold rows are read from the last one back.
  const uint32_t lastStrip = uint32_t((uint64_t(height) + rowsPerStrip - 1) / rowsPerStrip) - 1;
  const bool wantColours = sink.wantsColours();
  // 16-bit grey samples can go to the sink as they are: v × 2^-16 (or v × 1) is v / 2^16 (or v).
  bool rawSamples = false;
  if constexpr (sizeof(T) == 2) rawSamples = channels < 3 && sink.takesSamples(1.0 / double(scale));
  std::vector<uint16_t> samples(rawSamples ? width : 0);
  MColorArray colours;
  MDoubleArray heights;
  uint32_t rowsDone = 0;
  for (uint32_t k = 0; k < strips && rowsDone < height; ++k) {
    const uint32_t strip = bottomFirst ? lastStrip - k : k;
    const tmsize_t got = TIFFReadEncodedStrip(tif, strip, buffer, tmsize_t(-1));
    if (got == -1) return MS::kFailure;
    const uint32_t first = uint32_t(std::min<uint64_t>(uint64_t(strip) * rowsPerStrip, height));
    const uint32_t rows = std::min(rowsPerStrip, height - first);
    if (uint64_t(got) < rowSamples * rows * sizeof(T))
      return refuse(image,
                    "strip " + std::to_string(strip) + " holds less data than its rows need.");
    for (uint32_t j = 0; j < rows; ++j) {
      const T* row = buffer + rowSamples * (bottomFirst ? rows - 1 - j : j);
      if (rawSamples) {
        for (uint32_t i = 0; i < width; ++i) samples[i] = uint16_t(row[std::size_t(i) * channels]);
        sink.samples(samples.data());
        continue;
      }
      decodeRow(row, width, channels, scale, wantColours, colours, heights);
      sink.row(colours, heights);
    }
    rowsDone += rows;
  }
  if (rowsDone < height)
    return refuse(image, "the file holds fewer rows than its header announces.");
  return MS::kSuccess;
}

// --- writing -----------------------------------------------------------------------------------

void STTiffWriter::encodeRow(const double* heights, uint32_t width, uint16_t* out) {
  // Rounds to the nearest of 0 to 65535: 0.5 gives 32768, while 1.0 gives 65535.5 and is capped at
  // 65535. Negative heights and NaN fail the v > 0.0 test and become 0, so no out-of-range value
  // reaches the conversion.
  for (uint32_t x = 0; x < width; ++x) {
    const double v = heights[x] * 65535.0 + 0.5;
    out[x] = v > 0.0 ? uint16_t(std::min(v, 65535.0)) : uint16_t(0);
  }
}

// Must run before the first row, because libtiff lays out the strip from these tags and does not
// let the size change once writing has begun.
void STTiffWriter::setTags(TIFF* tif, const STImage& picture) {
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(picture.bitDepth));
  TIFFSetField(tif, TIFFTAG_SAMPLEFORMAT, uint16_t(SAMPLEFORMAT_UINT));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, picture.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, picture.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(16));
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(1));
  // All rows form a single strip, so they lie in the file one after another, top row first.
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, picture.height);
  TIFFSetField(tif, TIFFTAG_XRESOLUTION, 72.0f);
  TIFFSetField(tif, TIFFTAG_YRESOLUTION, 72.0f);
  TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
  TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(COMPRESSION_NONE));
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_MINISBLACK));
  TIFFSetField(tif, TIFFTAG_FILLORDER, uint16_t(FILLORDER_MSB2LSB));
  TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
  TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
}

// --- writing row by row ------------------------------------------------------------------------

STTiffRowWriter::STTiffRowWriter(const STImage& picture, STImage& log)
    : picture_(picture), log_(log) {}

bool STTiffRowWriter::open() {
  file_.reset();
  ok_ = true;
  gatheredRows_ = 0;
  target_.emplace(picture_.fileName.asChar());
  if (!target_->open()) {
    log_.messages.append(MString(target_->error()));
    target_.reset();
    return false;
  }
  file_.emplace(*target_, picture_.fileName, log_);
  if (!*file_) {
    file_.reset();
    target_.reset();
    return false;
  }
  STTiffWriter::setTags(file_->handle(), picture_);
  // Single rows are written a write-back unit at a time.
  const std::size_t rowSamples = std::max<std::size_t>(1, picture_.width);
  gatherLimit_ = std::max<std::size_t>(1, VTSafeFile::kWriteBackBytes / (2 * rowSamples));
  gathered_.clear();
  return true;
}

// The strip is appended to by each raw write, so it grows row by row with no copy in libtiff.
void STTiffRowWriter::appendToStrip(const uint16_t* rows, std::size_t count) {
  if (!ok_ || !file_ || count == 0) return;
  const tmsize_t bytes = tmsize_t(count * picture_.width * sizeof(uint16_t));
  // libtiff takes the data as writable but does not change raw data.
  if (TIFFWriteRawStrip(file_->handle(), 0, const_cast<uint16_t*>(rows), bytes) != bytes)
    ok_ = false;
}

void STTiffRowWriter::flushGathered() {
  appendToStrip(gathered_.data(), gatheredRows_);
  gatheredRows_ = 0;
}

void STTiffRowWriter::writeSamples(const uint16_t* samples) {
  if (!ok_ || !file_) return;
  const std::size_t width = picture_.width;
  if (gathered_.empty()) gathered_.resize(gatherLimit_ * width);
  std::copy(samples, samples + width, gathered_.data() + gatheredRows_ * width);
  if (++gatheredRows_ == gatherLimit_) flushGathered();
}

void STTiffRowWriter::writeRows(const uint16_t* rows, std::size_t count) {
  flushGathered();
  appendToStrip(rows, count);
}

MStatus STTiffRowWriter::finish() {
  if (!file_ || !target_) return MS::kFailure;
  flushGathered();
  bool saved = ok_ && TIFFWriteDirectory(file_->handle());
  if (saved && !TIFFFlush(file_->handle())) saved = false;
  file_->close();
  file_.reset();
  if (saved && !target_->commit()) saved = false;
  if (!saved) {
    log_.messages.append("Problem saving tiff file.");
    if (!target_->error().empty()) log_.messages.append(MString(target_->error()));
    target_.reset();  // an unfinished file is discarded here, leaving the previous one
    return MS::kFailure;
  }
  target_.reset();
  return MS::kSuccess;
}

// The template bodies live here, so other sources can use only the sample types listed: one of 16
// bits and three of 32.
template class STTiff<unsigned short>;
template class STTiff<unsigned int>;
template class STTiff<int>;
template class STTiff<float>;
