// Grey pictures keep no colour rows until a row is asked for: the colours built then are the ones
// the readers built before, (h, h, h, 1) of the heights, and copies, crops and flips keep them so.
#include "image/STImage.h"

#include "image_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class GreyColours : public imagetest::PictureTest {
 protected:
  template <class T>
  void writeTiffFile(const std::string& name, const imagetest::TiffSpec& spec,
                     const std::vector<T>& samples) {
    imagetest::writeTiff(path(name), spec, samples);
  }
};

TEST_F(GreyColours, ReadersLeaveGreyColoursUnbuiltAndBuildThemAsBefore) {
  imagetest::TiffSpec wide;
  wide.width = 3;
  wide.bits = 32;
  writeTiffFile("u32.tif", wide, std::vector<uint32_t>{0xFFFFFFFFu, 123456789u, 7u});
  wide.format = SAMPLEFORMAT_IEEEFP;
  writeTiffFile("f32.tif", wide, std::vector<float>{0.1f, -2.5f, 1e-3f});
  imagetest::TiffSpec sixteen;
  sixteen.width = 2;
  writeTiffFile("u16.tif", sixteen, std::vector<uint16_t>{65535, 3});
  struct Case {
    std::string file;
    bool grey;
    // The colour of the first pixel of the bottom row as the readers built it.
    MColor first;
  };
  const Case cases[] = {
      {write("a.pgm", "P5 2 1 65535\n" + std::string("\x12\x34\xff\xff", 4)), true,
       MColor(float(0x1234 / 65535.0), float(0x1234 / 65535.0), float(0x1234 / 65535.0), 1)},
      {write("b.pgm", "P2 2 1 1000\n999 3\n"), true, MColor(0.999f, 0.999f, 0.999f, 1)},
      {path("u16.tif"), true,
       MColor(65535.0f / 65536.0f, 65535.0f / 65536.0f, 65535.0f / 65536.0f, 1)},
      // The readers took single-precision products of the sample and the scale.
      {path("u32.tif"), true,
       MColor(float(0xFFFFFFFFu) * float(1.0 / 4294967296.0),
              float(0xFFFFFFFFu) * float(1.0 / 4294967296.0),
              float(0xFFFFFFFFu) * float(1.0 / 4294967296.0), 1)},
      {path("f32.tif"), true, MColor(0.1f, 0.1f, 0.1f, 1)},
      {write("c.ppm", "P3 1 1 255\n255 0 51\n"), false, MColor(1.0f, 0.0f, 0.2f, 1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    STImage image;
    ASSERT_TRUE(image.readFile(c.file.c_str()));
    EXPECT_EQ(image.pixels.derived(), c.grey);
    EXPECT_EQ(image.pixels.size(), image.heights.size());
    EXPECT_EQ(image.pixels[0][0], c.first);
    for (std::size_t r = 0; c.grey && r < image.heights.size(); ++r)
      for (unsigned x = 0; x < image.heights[r].length(); ++x) {
        const float g = float(image.heights[r][x]);
        EXPECT_EQ(image.pixels[r][x], MColor(g, g, g, 1.0f)) << r << " " << x;
      }
  }
}

TEST_F(GreyColours, CopiesCropsAndFlipsKeepThemRight) {
  const std::string file = write("g.pgm", "P2 3 2 10\n1 2 3\n4 5 6\n");
  STImage original;
  ASSERT_TRUE(original.readFile(file.c_str()));
  STImage copy = original;
  EXPECT_TRUE(copy.pixels.derived());
  ASSERT_TRUE(copy.crop(2, 2, 1, 0));
  ASSERT_TRUE(copy.flipVertical());
  EXPECT_TRUE(copy.pixels.derived());
  // Rows bottom first: 4 5 6 / 1 2 3, cropped to columns 1 and 2, then flipped.
  EXPECT_EQ(imagetest::heightsOf(copy), (std::vector<std::vector<double>>{{0.2, 0.3}, {0.5, 0.6}}));
  EXPECT_EQ(copy.pixels[1][0], MColor(0.5f, 0.5f, 0.5f, 1.0f));
  copy.pixels[0][0].r = 9;  // built now, and the copy's own
  EXPECT_TRUE(original.pixels.derived());
  EXPECT_EQ(original.pixels[0][1], MColor(0.5f, 0.5f, 0.5f, 1.0f));

  // Assigning the colours alone gives built rows that do not depend on the source's heights.
  STImage source;
  ASSERT_TRUE(source.readFile(file.c_str()));
  STImage other;
  other.pixels = source.pixels;
  source.heights.clear();
  ASSERT_EQ(other.pixels.size(), 2u);
  EXPECT_EQ(other.pixels[1][2], MColor(0.3f, 0.3f, 0.3f, 1.0f));
}

}  // namespace
