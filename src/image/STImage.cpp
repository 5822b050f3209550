// STImage: picture buffer operations (crop, flip, windows) and the PNM, TIFF and host-format
// readers and writers.
#include "image/STImage.h"

#include "image/STImageRowSink.h"
#include "image/STPictureWriter.h"
#include "image/STPnmWriter.h"
#include "image/STSampleBlock.h"
#include "image/STTiff.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace {

// Heights of colours: the grey weights in single precision.
constexpr float kRed = 0.3f;
constexpr float kGreen = 0.59f;
constexpr float kBlue = 0.11f;

std::string lowerLastFour(const MString& name) {
  const std::string& s = name.asStdString();
  if (s.size() < 4) return {};
  std::string tail = s.substr(s.size() - 4);
  for (char& c : tail) c = char(std::tolower(static_cast<unsigned char>(c)));
  return tail;
}

bool isPnmSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Buffered reading of a regular file with the look-ahead the PNM header and text samples need.
// Once a number cannot be read, every later number fails too, as formatted stream input does.
class PnmSource {
 public:
  explicit PnmSource(const char* path) {
    // Without blocking, so a FIFO is refused below instead of waiting for a writer; on a regular
    // file the flag changes nothing.
    fd_ = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
      ::close(fd_);
      fd_ = -1;
    }
    size_ = fd_ >= 0 ? uint64_t(st.st_size) : 0;
  }
  ~PnmSource() {
    if (fd_ >= 0) ::close(fd_);
  }
  PnmSource(const PnmSource&) = delete;
  PnmSource& operator=(const PnmSource&) = delete;

  bool isOpen() const { return fd_ >= 0; }
  // Bytes of the file not read yet, as its size says.
  uint64_t remaining() const {
    const uint64_t used = offset_ + pos_;
    return used < size_ ? size_ - used : 0;
  }

  // Size of the whole file in bytes.
  uint64_t size() const { return size_; }

  // File position of the next byte get or read returns.
  uint64_t position() const { return offset_ + pos_; }

  // Up to n bytes from offset into dest, without moving the reading position; returns how
  // many the file held.
  std::size_t readAt(uint64_t offset, unsigned char* dest, std::size_t n) {
    std::size_t done = 0;
    while (fd_ >= 0 && done < n) {
      const ssize_t got = ::pread(fd_, dest + done, n - done, off_t(offset + done));
      if (got > 0)
        done += std::size_t(got);
      else if (got < 0 && errno == EINTR)
        continue;
      else
        break;
    }
    return done;
  }

  // The next byte, or -1 at the end.
  int get() {
    if (pos_ == end_ && !refill()) return -1;
    return buf_[pos_++];
  }

  // Formatted input of an unsigned number: whitespace, an optional '+', decimal digits.
  bool readUnsigned(uint32_t& value) {
    uint64_t v = 0;
    if (!readDigits(v, UINT32_MAX)) return false;
    value = uint32_t(v);
    return true;
  }

  // Formatted input of a signed number.
  bool readSigned(int32_t& value) {
    if (failed_ || !skipSpace()) return fail();
    bool negative = false;
    if (buf_[pos_] == '-' || buf_[pos_] == '+') {
      negative = buf_[pos_] == '-';
      ++pos_;
    }
    uint64_t v = 0;
    if (!digits(v, uint64_t(INT32_MAX) + (negative ? 1 : 0))) return false;
    value = negative ? int32_t(-int64_t(v)) : int32_t(v);
    return true;
  }

  // One text sample: a number, the end of the data, or what is wrong with the text there.
  enum class TextSample { kNumber, kEnd, kNotANumber, kTooLarge };
  TextSample readTextSample(uint32_t& value) {
    if (!skipSpace()) return TextSample::kEnd;
    if (buf_[pos_] == '+') ++pos_;
    uint64_t v = 0;
    int count = 0;
    for (;;) {
      if (pos_ == end_ && !refill()) break;
      const unsigned c = unsigned(buf_[pos_]) - '0';
      if (c > 9) break;
      v = v * 10 + c;
      if (v > UINT32_MAX) return TextSample::kTooLarge;
      ++pos_;
      ++count;
    }
    if (count == 0) return TextSample::kNotANumber;
    value = uint32_t(v);
    return TextSample::kNumber;
  }

  // Up to n bytes into dest; returns how many there were.
  std::size_t read(unsigned char* dest, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
      if (pos_ == end_ && !refill()) break;
      const std::size_t take = std::min(n - done, end_ - pos_);
      std::copy(buf_.get() + pos_, buf_.get() + pos_ + take, dest + done);
      pos_ += take;
      done += take;
    }
    return done;
  }

 private:
  static constexpr std::size_t kBufferSize = 1 << 20;

  bool refill() {
    if (fd_ < 0 || eof_) return false;
    if (!buf_) buf_.reset(new unsigned char[kBufferSize]);
    offset_ += end_;
    pos_ = end_ = 0;
    for (;;) {
      const ssize_t n = ::read(fd_, buf_.get(), kBufferSize);
      if (n > 0) {
        end_ = std::size_t(n);
        return true;
      }
      if (n < 0 && errno == EINTR) continue;
      eof_ = true;
      return false;
    }
  }

  bool fail() {
    failed_ = true;
    return false;
  }

  bool skipSpace() {
    for (;;) {
      if (pos_ == end_ && !refill()) return false;
      if (!isPnmSpace(buf_[pos_])) return true;
      ++pos_;
    }
  }

  bool readDigits(uint64_t& v, uint64_t limit) {
    if (failed_ || !skipSpace()) return fail();
    if (buf_[pos_] == '+') ++pos_;
    return digits(v, limit);
  }

  bool digits(uint64_t& v, uint64_t limit) {
    int count = 0;
    for (;;) {
      if (pos_ == end_ && !refill()) break;
      const unsigned c = unsigned(buf_[pos_]) - '0';
      if (c > 9) break;
      v = v * 10 + c;
      if (v > limit) return fail();
      ++pos_;
      ++count;
    }
    return count > 0 ? true : fail();
  }

  int fd_ = -1;
  uint64_t size_ = 0;
  std::unique_ptr<unsigned char[]> buf_;
  std::size_t pos_ = 0, end_ = 0;
  uint64_t offset_ = 0;  // file position of buf_[0]
  bool eof_ = false;
  bool failed_ = false;
};

const char* const kDimensionsText =
    "PBM Error: Problem reading image dimensions. (height, width & maxVal is < 1)";

// Even a well-compressed picture holds no more than 4096 decoded bytes per stored byte; a
// header announcing more than that (and more than 1 MiB) is lying about its data.
bool plausibleForFileSize(uint64_t decodedBytes, uint64_t fileSize) {
  using namespace kelpra::limits;
  return decodedBytes <= std::max(kPictureAlwaysPlausibleBytes, fileSize * kPictureDecodeRatio);
}

// Reads the type digit after the P: sets channels and asciiPnm, false for other digits.
bool readPnmType(PnmSource& in, STImage& image) {
  switch (in.get()) {
    case '2':
      image.channels = 1;
      image.asciiPnm = true;
      return true;
    case '3':
      image.channels = 3;
      image.asciiPnm = true;
      return true;
    case '5':
      image.channels = 1;
      image.asciiPnm = false;
      return true;
    case '6':
      image.channels = 3;
      image.asciiPnm = false;
      return true;
    default: return false;
  }
}

struct PnmHeader {
  uint32_t width = 0;
  uint32_t height = 0;
  int32_t maxval = 0;
};

bool readPnmSize(PnmSource& in, PnmHeader& header) {
  const bool read = in.readUnsigned(header.width) && in.readUnsigned(header.height) &&
                    in.readSigned(header.maxval);
  return read && header.width > 0 && header.height > 0 && header.maxval > 0;
}

// Sample rows of a PNM file, read in bulk: binary rows at once, text samples from the buffer.
// Binary rows can also be read bottom row first, in blocks from the end of the file.
class PnmRowReader {
 public:
  // dataStart: the file position of the first sample.
  PnmRowReader(PnmSource& in, const STImage& image, int32_t maxval, bool bottomFirst,
               uint64_t dataStart)
      : in_(in),
        ascii_(image.asciiPnm),
        wide_(image.bytesPerSample == 2),
        bottomFirst_(bottomFirst && !ascii_),
        count_(std::size_t(image.width) * image.channels),
        maxval_(maxval),
        rowBytes_(ascii_ ? 0 : count_ * (wide_ ? 2 : 1)),
        bytes_(ascii_ || bottomFirst_ ? 0 : rowBytes_),
        text_(ascii_ ? count_ : 0),
        dataStart_(dataStart),
        row_(image.height),
        blockFirst_(image.height) {
    // Binary 8-bit samples of larger pictures take their value from a table of every sample
    // divided by maxval. 16-bit samples are divided as they come: a table of 65536 values
    // does not stay in the cache, and random lookups in it cost more than the division.
    const std::size_t tableSize = 256;
    if (!ascii_ && !wide_ && count_ * image.height >= tableSize) {
      normalised_.resize(tableSize);
      for (std::size_t v = 0; v < tableSize; ++v) normalised_[v] = double(v) / double(maxval_);
    }
    if (bottomFirst_) {
      const std::size_t blockBytes = std::size_t(1) << 20;
      blockRows_ = uint32_t(
          std::max<std::size_t>(1, std::min<std::size_t>(image.height, blockBytes / rowBytes_)));
      block_.resize(std::size_t(blockRows_) * rowBytes_);
    }
  }

  // Reads the next binary row's samples as they are, 0 for samples the file does not hold.
  void nextSamples(uint16_t* out) {
    const unsigned char* b = nextRowBytes();
    if (wide_)
      for (std::size_t i = 0; i < count_; ++i)
        out[i] = uint16_t(unsigned(b[2 * i]) << 8 | b[2 * i + 1]);
    else
      for (std::size_t i = 0; i < count_; ++i) out[i] = b[i];
  }

  // Reads the next row into values: its samples divided by maxval, 0 for samples the file does
  // not hold. Binary samples are divided as values are built, in one pass. A text sample that is
  // not a number (or too large for one) stops the reading: see error().
  void next(MDoubleArray& values) {
    ++rowsRead_;
    if (ascii_) {
      std::size_t got = 0;
      uint32_t v = 0;
      using Text = PnmSource::TextSample;
      Text read = Text::kNumber;
      while (got < count_ && error_.empty()) {
        read = in_.readTextSample(v);
        if (read != Text::kNumber) break;
        text_[got++] = v / double(maxval_);
      }
      if (read == Text::kNotANumber || read == Text::kTooLarge)
        error_ = "PBM Error: sample " + std::to_string(got + 1) + " of row " +
                 std::to_string(rowsRead_) +
                 (read == Text::kNotANumber ? " is not a number." : " is too large.");
      std::fill(text_.begin() + std::ptrdiff_t(got), text_.end(), 0.0);
      const double* t = text_.data();
      values.assignGenerated(unsigned(count_), [t](unsigned i) { return t[i]; });
      return;
    }
    const unsigned char* b = nextRowBytes();
    if (wide_) {
      const double maxval = maxval_;
      values.assignGenerated(unsigned(count_), [b, maxval](unsigned i) {
        return double(unsigned(b[2 * std::size_t(i)]) << 8 | b[2 * std::size_t(i) + 1]) / maxval;
      });
    } else {
      if (normalised_.empty()) {
        const double maxval = maxval_;
        values.assignGenerated(unsigned(count_), [b, maxval](unsigned i) { return b[i] / maxval; });
      } else {
        const double* table = normalised_.data();
        values.assignGenerated(unsigned(count_), [b, table](unsigned i) { return table[b[i]]; });
      }
    }
  }

  // Set once a text sample could not be read.
  const std::string& error() const { return error_; }

 private:
  // The next binary row's bytes. Bytes the file does not hold read as 0, and so does a sample
  // cut in half.
  const unsigned char* nextRowBytes() {
    const std::size_t rowBytes = rowBytes_;
    if (!bottomFirst_) {
      zeroFrom(bytes_.data(), in_.read(bytes_.data(), rowBytes), rowBytes);
      return bytes_.data();
    }
    if (row_ == blockFirst_) {
      // The block of rows below the ones served, read at once.
      const uint32_t rows = std::min(row_, blockRows_);
      blockFirst_ = row_ - rows;
      const std::size_t n = std::size_t(rows) * rowBytes;
      zeroFrom(block_.data(),
               in_.readAt(dataStart_ + uint64_t(blockFirst_) * rowBytes, block_.data(), n), n);
    }
    --row_;
    return block_.data() + std::size_t(row_ - blockFirst_) * rowBytes;
  }

  // Zeroes bytes got .. n - 1 of p, from the start of a cut 16-bit sample.
  void zeroFrom(unsigned char* p, std::size_t got, std::size_t n) const {
    std::fill(p + (wide_ ? got & ~std::size_t(1) : got), p + n, 0);
  }

  PnmSource& in_;
  bool ascii_;
  bool wide_;
  bool bottomFirst_;
  std::size_t count_;
  int32_t maxval_;
  std::size_t rowBytes_;              // bytes of one binary row
  std::vector<unsigned char> bytes_;  // one binary row, read in file order
  std::vector<double> text_;          // one row of text samples
  std::vector<double> normalised_;
  uint64_t dataStart_;
  uint32_t row_;         // bottom first: the rows below this one are still to come
  uint32_t blockFirst_;  // bottom first: the first row held in block_
  uint32_t blockRows_ = 0;
  std::vector<unsigned char> block_;
  uint32_t rowsRead_ = 0;  // rows given out so far, counted from the file's first
  std::string error_;
};

}  // namespace

STImage::STImage(const char* name) : pixels(&heights), fileName(name) {}

STImage::STImage(const STImage& other) : pixels(&heights) { *this = other; }

STImage::STImage(STImage&& other) noexcept : pixels(&heights) { *this = std::move(other); }

template <class Other>
void STImage::assignFields(Other&& other) {
  fileName = std::forward<Other>(other).fileName;
  hostImage = std::forward<Other>(other).hostImage;
  width = other.width;
  height = other.height;
  bitDepth = other.bitDepth;
  bytesPerSample = other.bytesPerSample;
  channels = other.channels;
  messages = std::forward<Other>(other).messages;
  sampleFormat = other.sampleFormat;
  planarConfig = other.planarConfig;
  isTiff = other.isTiff;
  tiffDirect = other.tiffDirect;
  isPnm = other.isPnm;
  asciiPnm = other.asciiPnm;
}

STImage& STImage::operator=(const STImage& other) {
  if (&other == this) return *this;
  assignFields(other);
  heights = other.heights;
  if (other.pixels.derived())
    pixels.deriveFromHeights();
  else
    pixels = other.pixels;
  return *this;
}

STImage& STImage::operator=(STImage&& other) noexcept {
  if (&other == this) return *this;
  assignFields(std::move(other));
  takeRows(other);
  return *this;
}

void STImage::takeRows(STImage& other) {
  if (&other == this) return;
  heights = std::move(other.heights);
  other.heights.clear();
  pixels.takeAlongWithHeights(other.pixels);
}

// --- keeping rows ------------------------------------------------------------------------------

void STImageRowKeeper::begin(STImage& picture, bool topFirst) {
  picture_ = &picture;
  topFirst_ = topFirst;
  picture.pixels.clear();
  picture.heights.clear();
  picture.heights.reserve(picture.height);
  // A grey picture's colours are its heights: they are built only if they are asked for.
  if (picture.channels < 3)
    picture.pixels.deriveFromHeights();
  else
    picture.pixels.reserve(picture.height);
}

bool STImageRowKeeper::wantsColours() const { return !picture_->pixels.derived(); }

void STImageRowKeeper::row(MColorArray& colours, MDoubleArray& heights) {
  if (!picture_->pixels.derived()) picture_->pixels.push_back(std::move(colours));
  picture_->heights.push_back(std::move(heights));
}

void STImageRowKeeper::end() {
  if (reverse_ && topFirst_ && !picture_->heights.empty()) picture_->flipVertical();
}

// --- buffer operations -------------------------------------------------------------------------

MStatus STImage::flipVertical() {
  if (heights.empty()) {
    messages.append("Error: flipVertical called with no image in memory.");
    return MS::kFailure;
  }
  std::reverse(heights.begin(), heights.end());
  // Every row keeps the columns of the new first row's source, the old first row.
  const unsigned int columns = heights.back().length();
  for (auto& row : heights)
    if (row.length() > columns) row.setLength(columns);
  if (pixels.derived()) return MS::kSuccess;
  std::reverse(pixels.begin(), pixels.end());
  for (auto& row : pixels)
    if (row.length() > columns) row.setLength(columns);
  return MS::kSuccess;
}

MStatus STImage::crop(uint32_t w, uint32_t h, uint32_t x, uint32_t y) {
  if (heights.empty()) return MS::kFailure;
  if (uint64_t(y) + h > height) h = height - y;
  if (uint64_t(x) + w > width) w = width - x;
  const bool derived = pixels.derived();
  std::vector<MDoubleArray> newHeights;
  std::vector<MColorArray> newPixels;
  const uint64_t lastRow = std::min<uint64_t>(uint64_t(y) + h, heights.size());
  for (uint64_t r = y; r < lastRow; ++r) {
    MDoubleArray hr;
    MColorArray pr;
    const MDoubleArray& sh = heights[r];
    uint64_t lastColumn = std::min<uint64_t>(uint64_t(x) + w, sh.length());
    if (!derived) lastColumn = std::min<uint64_t>(lastColumn, pixels[r].length());
    for (uint64_t c = x; c < lastColumn; ++c) {
      hr.append(sh[unsigned(c)]);
      if (!derived) pr.append(pixels[r][unsigned(c)]);
    }
    newHeights.push_back(std::move(hr));
    if (!derived) newPixels.push_back(std::move(pr));
  }
  heights = std::move(newHeights);
  if (!derived) {
    pixels.clear();
    for (auto& row : newPixels) pixels.push_back(std::move(row));
  }
  height = uint32_t(heights.size());
  width = heights.empty() ? 0 : heights[0].length();
  return MS::kSuccess;
}

std::vector<MDoubleArray> STImage::getLocalValues(uint32_t x, uint32_t y, int r) const {
  std::vector<MDoubleArray> window;
  // Only the picture's rows are walked, however far the radius reaches beyond them.
  const int64_t lastRow = std::min<int64_t>(int64_t(y) + r, int64_t(heights.size()) - 1);
  for (int64_t i = std::max<int64_t>(int64_t(y) - r, 0); i <= lastRow; ++i) {
    const MDoubleArray& row = heights[std::size_t(i)];
    MDoubleArray collected;
    for (int64_t j = std::max<int64_t>(int64_t(x) - r, 0);
         j <= int64_t(x) + r && j < int64_t(row.length()); ++j)
      collected.append(row[unsigned(j)]);
    window.push_back(std::move(collected));
  }
  return window;
}

double STImage::getPeakVal(const std::vector<MDoubleArray>& values) {
  double peak = 0.0;
  for (const auto& row : values)
    for (double v : row)
      if (v > peak) peak = v;
  return peak;
}

double STImage::getAverageVal(const std::vector<MDoubleArray>& values) {
  double sum = 0.0;
  std::size_t count = 0;
  for (const auto& row : values) {
    for (double v : row) sum += v;
    count += row.length();
  }
  return sum / float(count);
}

// --- file selection ----------------------------------------------------------------------------

bool STImage::takeName(const char* name) {
  if (name) fileName = name;
  return !fileName.isEmpty();
}

void STImage::setSelectionFlags(bool saving) {
  const std::string ext = lowerLastFour(fileName);
  isTiff = ext == ".tif";
  tiffDirect = isTiff && (!saving || bitDepth == 16);
  isPnm = ext == ".ppm" || ext == ".pbm" || ext == ".pgm";
}

bool STImage::rowsMatchSize() const {
  if (heights.size() != height || pixels.size() != height) return false;
  for (uint32_t r = 0; r < height; ++r)
    if (heights[r].length() != width) return false;
  if (pixels.derived()) return true;  // unbuilt colours have the heights' shape
  for (uint32_t r = 0; r < height; ++r)
    if (pixels[r].length() != width) return false;
  return true;
}

// --- reading -----------------------------------------------------------------------------------

MStatus STImage::readFile(const char* name) {
  STImageRowKeeper keep(true);
  return readFile(name, keep);
}

MStatus STImage::readFile(const char* name, STImageRowSink& sink) {
  if (!takeName(name)) return MS::kFailure;
  setSelectionFlags(false);
  if (isTiff && tiffDirect) {
    bool useHostReader = false;
    const MStatus status = readTiff(sink, useHostReader);
    if (!useHostReader) return status;
  }
  if (isPnm) return readPnm(sink);
  return readHostImage(sink);
}

MStatus STImage::readTiff(STImageRowSink& sink, bool& useHostReader) {
  // Read, not mapped: a mapped file's pages would stay resident beside the rows decoded from it.
  STTiffFile file(fileName, "rm", *this);
  TIFF* tif = file.handle();
  if (!tif) {
    messages.append("Problem opening Tiff file: " + fileName);
    return MS::kFailure;
  }
  uint16_t bits = 1, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  if (TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &planar) != 1) return MS::kFailure;
  if (TIFFIsTiled(tif)) {
    messages.append("Problem reading Tiff file: tiled TIFF files are not supported.");
    return MS::kFailure;
  }
  TIFFNumberOfDirectories(tif);

  if (bits == 8) {
    tiffDirect = false;
    useHostReader = true;
    return MS::kSuccess;
  }
  if (bits != 16 && bits != 32) {
    messages.append(MString("Problem reading Tiff file: ") + MString(std::to_string(bits)) +
                    " bits per sample are not supported (8, 16 or 32 only).");
    return MS::kFailure;
  }
  sampleFormat = format;
  planarConfig = planar;
  // The rows are reversed by the sink as they end, so row 0 is the bottom row.
  if (bits == 16) return STTiff<unsigned short>::loadHMap(tif, *this, sink);
  if (format == SAMPLEFORMAT_INT) return STTiff<int>::loadHMap(tif, *this, sink);
  if (format == SAMPLEFORMAT_IEEEFP) return STTiff<float>::loadHMap(tif, *this, sink);
  return STTiff<unsigned int>::loadHMap(tif, *this, sink);
}

namespace {

// Gives the sink every row of a PNM body, after begin: grey binary samples as they are when the
// sink takes them, otherwise heights, with colours when the sink wants them.
void deliverPnmRows(PnmRowReader& rows, const STImage& image, int32_t maxval,
                    STImageRowSink& sink) {
  const uint32_t width = image.width, height = image.height;
  if (image.channels == 1 && !image.asciiPnm && sink.takesSamples(double(maxval))) {
    std::vector<uint16_t> samples(width);
    for (uint32_t y = 0; y < height; ++y) {
      rows.nextSamples(samples.data());
      sink.samples(samples.data());
    }
    return;
  }
  const bool wantColours = sink.wantsColours();
  MColorArray colours;
  MDoubleArray greys;
  MDoubleArray rgb;
  for (uint32_t y = 0; y < height && rows.error().empty(); ++y) {
    if (image.channels == 1) {
      rows.next(greys);
      const double* v = greys.data();
      if (wantColours)
        colours.assignGenerated(width, [v](unsigned x) {
          const float g = float(v[x]);
          return MColor(g, g, g, 1.0f);
        });
    } else {
      rows.next(rgb);
      const double* v = rgb.data();
      if (wantColours)
        colours.assignGenerated(width, [v](unsigned x) {
          const double* p = v + std::size_t(x) * 3;
          return MColor(float(p[0]), float(p[1]), float(p[2]), 1.0f);
        });
      greys.assignGenerated(width, [v](unsigned x) {
        const double* p = v + std::size_t(x) * 3;
        return double(kRed) * p[0] + double(kGreen) * p[1] + double(kBlue) * p[2];
      });
    }
    sink.row(colours, greys);
  }
}

}  // namespace

MStatus STImage::readPnm(STImageRowSink& sink) {
  PnmSource in(fileName.asChar());
  if (!in.isOpen()) {
    messages.append("PBM Error: Problem opening file: " + fileName);
    return MS::kFailure;
  }
  if (in.get() != 'P') {
    messages.append("PBM Error: Invalid PGM, PBM or PPM file.");
    return MS::kFailure;
  }
  if (!readPnmType(in, *this)) {
    messages.append(MString("PBM Error: Invalid PGM, PBM or PPM format. ") +
                    "Must be Grayscale Binary(P5) / Ascii(P2) or RGB Binary(P6) / Ascii(P3).");
    return MS::kFailure;
  }
  PnmHeader header;
  if (!readPnmSize(in, header)) {
    messages.append(kDimensionsText);
    return MS::kFailure;
  }
  const uint64_t pixelCount = uint64_t(header.width) * header.height;
  if (header.width > kMaxSide || header.height > kMaxSide || pixelCount > kMaxPixels) {
    messages.append(MString("PBM Error: Image of ") + MString(std::to_string(header.width)) +
                    " x " + MString(std::to_string(header.height)) +
                    " pixels is larger than the limit (" + MString(std::to_string(kMaxSide)) +
                    " pixels a side, " + MString(std::to_string(kMaxPixels)) + " pixels in all).");
    return MS::kFailure;
  }
  const uint32_t sampleBytes = header.maxval < 256 ? 1 : 2;
  in.get();  // the one separator after maxval

  // Missing samples read as 0. Only a header announcing far more than the file could hold is
  // refused, before any row is made: the same bound the host's picture reader uses.
  if (!plausibleForFileSize(pixelCount * channels * sampleBytes, in.size())) {
    messages.append("PBM Error: Image data is much shorter than its header announces.");
    return MS::kFailure;
  }

  width = header.width;
  height = header.height;
  bitDepth = sampleBytes * 8;
  bytesPerSample = sampleBytes;
  // Binary rows have a fixed size, so they can come bottom row first when the sink likes that.
  const bool bottomFirst = !asciiPnm && sink.prefersBottomFirst();
  sink.begin(*this, !bottomFirst);
  PnmRowReader rows(in, *this, header.maxval, bottomFirst, in.position());
  deliverPnmRows(rows, *this, header.maxval, sink);
  sink.end();
  if (!rows.error().empty()) {
    messages.append(MString(rows.error().c_str()));
    return MS::kFailure;
  }
  return MS::kSuccess;
}

MStatus STImage::readHostImage(STImageRowSink& sink) {
  const MStatus read = hostImage.readFromFile(fileName, MImage::kUnknown);
  if (!read) {
    messages.append("Problems reading maya image format, unsupported bit depth.");
    messages.append(read.errorString());
  }
  if (hostImage.pixelType() == MImage::kUnknown &&
      !hostImage.convertPixelFormat(MImage::kByte, 1.0, 0.0) &&
      !hostImage.convertPixelFormat(MImage::kFloat, 1.0, 0.0))
    return MS::kFailure;

  const MImage::MPixelType type = hostImage.pixelType();
  if (type != MImage::kByte && type != MImage::kFloat) {
    messages.append("Problems loading image: Unsupported Image format.");
    return MS::kFailure;
  }
  const uint32_t depth = hostImage.depth();
  if (depth < 1 || depth > 4) {
    messages.append("MayaImage error: Num of channels out of range or not set.");
    return MS::kFailure;
  }
  channels = depth;
  if (type == MImage::kByte) {
    bytesPerSample = 1;
    bitDepth = 8;
  } else {
    bytesPerSample = 4;
    bitDepth = 32;
  }
  unsigned int w = 0, h = 0;
  hostImage.getSize(w, h);
  width = w;
  height = h;
  hostImage.setRGBA(true);
  sink.begin(*this, false);

  const unsigned char* bytes = hostImage.pixels();
  const float* floats = hostImage.floatPixels();
  MColorArray colours;
  MDoubleArray greys;
  for (uint32_t y = 0; y < height; ++y) {
    colours.setLength(width);
    greys.setLength(width);
    for (uint32_t x = 0; x < width; ++x) {
      const std::size_t at = (std::size_t(y) * width + x) * channels;
      if (type == MImage::kByte) {
        const unsigned char* p = bytes + at;
        if (channels < 3) {
          const float g = p[0] / 255.0f;
          colours[x] = MColor(g, g, g, 1.0f);
          greys[x] = g;
        } else {
          const int grey = int(kRed * p[0] + kGreen * p[1] + kBlue * p[2]);
          greys[x] = grey / 255.0f;
          colours[x] = MColor(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f,
                              channels == 4 ? p[3] / 255.0f : 1.0f);
        }
      } else {
        const float* p = floats + at;
        if (channels < 3) {
          colours[x] = MColor(p[0], p[0], p[0], 1.0f);
          greys[x] = p[0];
        } else {
          colours[x] = MColor(p[0], p[1], p[2], channels == 4 ? p[3] : 1.0f);
          greys[x] = kRed * p[0] + kGreen * p[1] + kBlue * p[2];
        }
      }
    }
    sink.row(colours, greys);
  }
  sink.end();
  hostImage.release();
  return MS::kSuccess;
}

// --- header only -------------------------------------------------------------------------------

MStatus STImage::readFileInfo(const char* name) {
  if (!takeName(name)) return MS::kFailure;
  setSelectionFlags(false);
  if (isTiff && tiffDirect) return readTiffInfo();
  if (isPnm) return readPnmInfo();
  return readHostImageInfo();
}

MStatus STImage::readTiffInfo() {
  STTiffFile file(fileName, "r", *this);
  TIFF* tif = file.handle();
  if (!tif) return MS::kFailure;
  uint16_t bits = 1, format = SAMPLEFORMAT_UINT, planar = PLANARCONFIG_CONTIG, spp = 1;
  uint32_t w = 0, h = 0, rowsPerStrip = 0;
  TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &format);
  if (TIFFGetField(tif, TIFFTAG_PLANARCONFIG, &planar) != 1) return MS::kFailure;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
  TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
  width = w;
  height = h;
  channels = spp;
  bitDepth = bits;
  bytesPerSample = bits / 8;
  sampleFormat = format;
  planarConfig = planar;
  return MS::kSuccess;
}

MStatus STImage::readPnmInfo() {
  PnmSource in(fileName.asChar());
  if (!in.isOpen()) {
    messages.append("PBM Error: Problem opening PGM File. (ifstream::good() returned false)");
    return MS::kFailure;
  }
  // A file that does not start with P is read from its dimensions on.
  if (in.get() == 'P' && !readPnmType(in, *this)) {
    messages.append("PBM Error: Not valid PBM format. (First line != P5 or P6)");
    return MS::kFailure;
  }
  PnmHeader header;
  if (!readPnmSize(in, header)) {
    messages.append(kDimensionsText);
    return MS::kFailure;
  }
  width = header.width;
  height = header.height;
  bitDepth = header.maxval < 256 ? 8 : 16;
  bytesPerSample = bitDepth / 8;
  return MS::kSuccess;
}

MStatus STImage::readHostImageInfo() {
  const MStatus status = hostImage.readFromFile(fileName, MImage::kByte);
  if (!status) return status;
  channels = hostImage.depth();
  bitDepth = 8;
  bytesPerSample = 1;
  unsigned int w = 0, h = 0;
  hostImage.getSize(w, h);
  width = w;
  height = h;
  hostImage.release();
  return MS::kSuccess;
}

// --- writing -----------------------------------------------------------------------------------

MStatus STImage::saveFile(const char* name) {
  if (!takeName(name)) {
    messages.append("Save file error: no filename.");
    return MS::kFailure;
  }
  // Refused before the file is opened, so an existing file is left as it was.
  if (!STPictureWriter::canWrite(*this)) return MS::kFailure;
  if (!rowsMatchSize()) {
    messages.append("Save file error: the picture's rows do not match its width and height.");
    return MS::kFailure;
  }
  STPictureWriter writer(*this, *this);
  if (!writer.open()) return MS::kFailure;
  const bool colours = writer.wantsColours();
  for (uint32_t r = 0; r < height; ++r)  // rowsMatchSize: every row holds width values
    writer.writeRow(colours ? pixels[r].data() : nullptr, heights[r].data());
  return writer.finish();
}
