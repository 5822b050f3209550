// PNM row encoding and buffered PNM output.
#include "image/STPnmWriter.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <climits>
#include <cstring>

namespace {

// Conversion of a computed sample to an integer by truncation, kept inside the int range; not a
// number gives 0. Written as selects the compiler can turn into vector code.
inline int toSample(double value) {
  double v = value > double(INT_MIN) ? value : (value == value ? double(INT_MIN) : 0.0);
  v = v < double(INT_MAX) ? v : double(INT_MAX);
  return int(v);
}

// The two low bytes of a sample, most significant first, as they lie in memory.
inline uint16_t bigEndianSample(int v) {
  const auto sample = static_cast<uint16_t>(v);
  if constexpr (std::endian::native == std::endian::little)
    return static_cast<uint16_t>(sample >> 8 | sample << 8);
  return sample;
}

}  // namespace

STPnmEncoder::STPnmEncoder(uint32_t width, uint32_t height, uint32_t channels, uint32_t bitDepth,
                           bool ascii)
    : width_(width),
      height_(height),
      rgb_(channels == 3),
      wide_(bitDepth == 16),
      ascii_(ascii),
      samplesPerRow_(std::size_t(width) * (channels == 3 ? 3 : 1)) {}

std::string STPnmEncoder::header() const {
  const char type = rgb_ ? (ascii_ ? '3' : '6') : (ascii_ ? '2' : '5');
  return std::string("P") + type + "\n" + std::to_string(width_) + "\n" + std::to_string(height_) +
         "\n" + (wide_ ? "65535" : "255") + "\n";
}

// Calls use(sample) for the row's samples in file order.
template <class Use>
void STPnmEncoder::forEachSample(const MColor* colours, const double* heights, Use use) const {
  if (rgb_) {
    // The colour products are taken in single precision.
    const float scale = wide_ ? 65535.0f : 255.0f;
    for (uint32_t x = 0; x < width_; ++x) {
      const MColor& c = colours[x];
      use(toSample(c.r * scale + 0.5));
      use(toSample(c.g * scale + 0.5));
      use(toSample(c.b * scale + 0.5));
    }
  } else {
    const double scale = wide_ ? 65535.0 : 255.0;
    // Binary 8-bit grey samples are truncated without rounding.
    const double round = (!ascii_ && !wide_) ? 0.0 : 0.5;
    for (uint32_t x = 0; x < width_; ++x) use(toSample(heights[x] * scale + round));
  }
}

void STPnmEncoder::encodeBinaryRow(const MColor* colours, const double* heights,
                                   unsigned char* dest) const {
  if (wide_ && !rgb_) {
    // The common height-map row, through a small buffer of 16-bit samples: byte stores into
    // dest could alias the heights as far as the compiler knows, and would not vectorise.
    uint16_t chunk[256];
    for (uint32_t x0 = 0; x0 < width_; x0 += 256) {
      const uint32_t n = std::min<uint32_t>(256, width_ - x0);
      const double* h = heights + x0;
      for (uint32_t i = 0; i < n; ++i) chunk[i] = bigEndianSample(toSample(h[i] * 65535.0 + 0.5));
      std::memcpy(dest + 2 * std::size_t(x0), chunk, 2 * std::size_t(n));
    }
  } else if (wide_) {
    forEachSample(colours, heights, [&dest](int v) {
      *dest++ = static_cast<unsigned char>((v >> 8) & 0xFF);
      *dest++ = static_cast<unsigned char>(v & 0xFF);
    });
  } else {
    forEachSample(colours, heights,
                  [&dest](int v) { *dest++ = static_cast<unsigned char>(v & 0xFF); });
  }
}

void STPnmEncoder::appendTextRow(const MColor* colours, const double* heights,
                                 std::string& out) const {
  forEachSample(colours, heights, [&out](int v) {
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, v).ptr;
    out.append(digits, end);
    out += ' ';
  });
  out += '\n';
}

// --- output file -------------------------------------------------------------------------------

namespace {
constexpr std::size_t kFlushSize = 1 << 20;
}

STPnmFile::STPnmFile(const char* path) : file_(path) { ok_ = file_.open(); }

void STPnmFile::append(const char* data, std::size_t n) {
  if (buf_.size() + n > kFlushSize) flush();
  if (n >= kFlushSize)
    write(data, n);
  else
    buf_.append(data, n);
}

bool STPnmFile::finish() {
  if (finished_) return ok_;
  finished_ = true;
  flush();
  if (ok_) ok_ = file_.commit();
  file_.discard();
  return ok_;
}

void STPnmFile::write(const char* data, std::size_t n) {
  // After the first failure nothing more is written: the file is discarded at finish.
  if (ok_ && n) ok_ = file_.write(data, n);
}

void STPnmFile::flush() {
  write(buf_.data(), buf_.size());
  buf_.clear();
}
