// PNG reading through libpng, with its warnings kept for the host's message sink.
#include "imageio/PngPictureReader.h"

#include <maya/MImage.h>

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

namespace host::imageio {

namespace {

using detail::DecodedPicture;
using detail::SampleType;

constexpr unsigned kMaxChannels = 4;

// What libpng's callbacks reach: the jump back on an error and the texts it reports.
struct ReadState {
  std::jmp_buf jump;
  std::string error;
  std::vector<std::string>* warnings = nullptr;
};

[[noreturn]] void onError(png_structp png, png_const_charp text) {
  auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
  state->error = text ? text : "unknown error";
  std::longjmp(state->jump, 1);
}

void onWarning(png_structp png, png_const_charp text) {
  auto* state = static_cast<ReadState*>(png_get_error_ptr(png));
  state->warnings->push_back(std::string("libpng warning: ") + (text ? text : ""));
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};

// The libpng structures, destroyed however reading ends.
struct PngHandles {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~PngHandles() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

// Swaps rows top .. bottom in place, so that row 0 is the picture's bottom row.
template <class T>
void flipRows(std::vector<T>& samples, std::size_t rowValues, std::size_t rows) {
  if (rows < 2) return;
  for (std::size_t top = 0, bottom = rows - 1; top < bottom; ++top, --bottom)
    std::swap_ranges(samples.begin() + std::ptrdiff_t(top * rowValues),
                     samples.begin() + std::ptrdiff_t((top + 1) * rowValues),
                     samples.begin() + std::ptrdiff_t(bottom * rowValues));
}

// Everything after the handles exist. Holds no object with a destructor between setjmp and the
// end, so the jump back from an error leaves nothing undone: the buffers live in the caller.
bool decode(PngHandles& h, ReadState& state, std::FILE* file, int wanted, SizeCheck acceptSize,
            std::uint64_t fileSize, DecodedPicture& out, std::vector<unsigned char>& rows,
            std::string& error) {
  if (setjmp(state.jump)) {
    error = "PNG read error: " + state.error;
    return false;
  }
  png_init_io(h.png, file);
  // Headers announcing more than the host keeps are refused by libpng itself, before allocating.
  png_set_user_limits(h.png, MImage::kMaxSide, MImage::kMaxSide);
  png_read_info(h.png, h.info);

  png_uint_32 width = 0, height = 0;
  int depth = 0, colour = 0, interlace = 0;
  png_get_IHDR(h.png, h.info, &width, &height, &depth, &colour, &interlace, nullptr, nullptr);
  if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(h.png);
  if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(h.png);
  if (png_get_valid(h.png, h.info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(h.png);
  const bool wide = depth == 16;
  const bool bytes = wanted == 1 || (wanted == 0 && !wide);
  if (wide && bytes) png_set_scale_16(h.png);
  if (wide && !bytes) png_set_swap(h.png);  // host order for the 16-bit samples
  const int passes = png_set_interlace_handling(h.png);
  png_read_update_info(h.png, h.info);

  const unsigned channels = png_get_channels(h.png, h.info);
  const std::size_t rowBytes = png_get_rowbytes(h.png, h.info);
  if (channels < 1 || channels > kMaxChannels || width < 1 || height < 1) {
    error = "PNG read error: the picture has no pixels";
    return false;
  }
  if (!acceptSize(width, height, std::uint64_t(rowBytes) * height, fileSize, error)) return false;

  // Interlaced files need every row at once; others grow row by row, so a file that holds less
  // than its header announces fails at its first missing row, not after the whole allocation.
  const bool allAtOnce = passes > 1;
  if (allAtOnce) rows.resize(rowBytes * height);
  for (int pass = 0; pass < passes; ++pass)
    for (png_uint_32 y = 0; y < height; ++y) {
      if (!allAtOnce) rows.resize(rowBytes * (std::size_t(y) + 1));
      png_read_row(h.png, rows.data() + rowBytes * y, nullptr);
    }
  png_read_end(h.png, nullptr);

  out.width = width;
  out.height = height;
  out.channels = channels;
  out.type = bytes ? SampleType::Byte : SampleType::Float;
  return true;
}

}  // namespace

bool isPngFile(const char* path) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
  unsigned char signature[8] = {};
  return file && std::fread(signature, 1, sizeof signature, file.get()) == sizeof signature &&
         png_sig_cmp(signature, 0, sizeof signature) == 0;
}

bool readPng(const char* path, int wanted, SizeCheck acceptSize, DecodedPicture& out,
             std::string& error) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path, "rb"));
  if (!file) {
    error = std::string("Could not open file \"") + path + "\"";
    return false;
  }
  std::error_code sizeError;
  std::uint64_t fileSize = std::filesystem::file_size(path, sizeError);
  if (sizeError) fileSize = 0;  // unknown

  ReadState state;
  state.warnings = &out.warnings;
  PngHandles h;
  h.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, onError, onWarning);
  if (h.png) h.info = png_create_info_struct(h.png);
  if (!h.png || !h.info) {
    error = "PNG read error: out of memory";
    return false;
  }
  std::vector<unsigned char> rows;
  if (!decode(h, state, file.get(), wanted, acceptSize, fileSize, out, rows, error)) return false;

  const std::size_t rowValues = std::size_t(out.width) * out.channels;
  if (out.type == SampleType::Byte) {
    out.bytes = std::move(rows);
    flipRows(out.bytes, rowValues, out.height);
    return true;
  }
  // 16-bit samples in host order, as floats in 0 … 1.
  const std::size_t count = rowValues * out.height;
  out.floats.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    std::uint16_t v;
    std::memcpy(&v, rows.data() + 2 * i, 2);
    out.floats[i] = float(v) / 65535.0f;
  }
  flipRows(out.floats, rowValues, out.height);
  return true;
}

}  // namespace host::imageio
