// Pictures large enough for the readers' bulk row building and heap room on huge pages
// (2048 x 2048, about 100 MB of rows): every sample lands in its place, bottom row first, a second
// read over the first gives the same picture, and the writers give back the file's bytes.
#include "image/STImage.h"

#include "image_fixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using imagetest::TiffSpec;
using imagetest::writeTiff;

constexpr uint32_t kSide = 2048;

class LargePictures : public imagetest::PictureTest {};

// A sample for every position that differs between neighbours in both directions.
uint16_t sampleAt(uint32_t x, uint32_t y) {
  return uint16_t((x * 7919u) ^ (y * 104729u) ^ (x * y));
}

// The file's samples, top row first, as a binary 16-bit PGM.
std::string pgmBytes() {
  std::string bytes = "P5\n" + std::to_string(kSide) + "\n" + std::to_string(kSide) + "\n65535\n";
  for (uint32_t y = 0; y < kSide; ++y)
    for (uint32_t x = 0; x < kSide; ++x) {
      const uint16_t v = sampleAt(x, y);
      bytes += char(v >> 8);
      bytes += char(v & 0xFF);
    }
  return bytes;
}

// Row r of the picture is file row kSide - 1 - r; values are samples over the given scale.
void expectSamples(const STImage& image, double scale) {
  ASSERT_EQ(image.width, kSide);
  ASSERT_EQ(image.height, kSide);
  ASSERT_EQ(image.heights.size(), kSide);
  ASSERT_EQ(image.pixels.size(), kSide);
  for (uint32_t r = 0; r < kSide; ++r) {
    ASSERT_EQ(image.heights[r].length(), kSide);
    ASSERT_EQ(image.pixels[r].length(), kSide);
    for (uint32_t x = 0; x < kSide; ++x) {
      const double v = sampleAt(x, kSide - 1 - r) / scale;
      const MColor& c = image.pixels[r][x];
      if (image.heights[r][x] != v || c.r != float(v) || c.g != float(v) || c.b != float(v) ||
          c.a != 1.0f)
        FAIL() << "row " << r << " column " << x << ": height " << image.heights[r][x]
               << ", colour " << c.r << " " << c.g << " " << c.b << " " << c.a << ", want " << v;
    }
  }
}

TEST_F(LargePictures, BinaryPgmReadsWholeAndWritesBackItsBytes) {
  const std::string bytes = pgmBytes();
  const std::string file = write("in.pgm", bytes);
  STImage image;
  ASSERT_TRUE(image.readFile(file.c_str()));
  expectSamples(image, 65535.0);
  ASSERT_TRUE(image.readFile(file.c_str()));  // over the rows of the first read
  expectSamples(image, 65535.0);

  const std::string out = path("out.pgm");
  ASSERT_TRUE(image.saveFile(out.c_str()));
  // Rows are written as held, bottom row first: written again after reading that file, the
  // picture is the way up it started, byte for byte.
  EXPECT_FALSE(contents(out) == bytes);
  STImage again;
  ASSERT_TRUE(again.readFile(out.c_str()));
  const std::string back = path("back.pgm");
  ASSERT_TRUE(again.saveFile(back.c_str()));
  EXPECT_TRUE(contents(back) == bytes);
}

TEST_F(LargePictures, SixteenBitTiffReadsWholeAndWritesBackItsSamples) {
  std::vector<uint16_t> samples(std::size_t(kSide) * kSide);
  for (uint32_t y = 0; y < kSide; ++y)
    for (uint32_t x = 0; x < kSide; ++x) samples[std::size_t(y) * kSide + x] = sampleAt(x, y);
  TiffSpec spec;
  spec.width = spec.height = kSide;
  spec.rowsPerStrip = 64;
  const std::string file = path("in.tif");
  writeTiff(file, spec, samples);

  STImage image;
  ASSERT_TRUE(image.readFile(file.c_str()));
  expectSamples(image, 65536.0);

  // The writer scales by 65535 and rounds, writing rows as held (bottom row first), so row r
  // read back holds file row r, each sample s as round(s / 65536 * 65535).
  const std::string out = path("out.tif");
  ASSERT_TRUE(image.saveFile(out.c_str()));
  STImage again;
  ASSERT_TRUE(again.readFile(out.c_str()));
  for (uint32_t r = 0; r < kSide; ++r)
    for (uint32_t x = 0; x < kSide; ++x) {
      const double s = sampleAt(x, r);
      const double want = uint16_t(s / 65536.0 * 65535.0 + 0.5) / 65536.0;
      if (again.heights[r][x] != want)
        FAIL() << "row " << r << " column " << x << ": " << again.heights[r][x] << ", want "
               << want;
    }
}

}  // namespace
