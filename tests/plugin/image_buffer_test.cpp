// STImage buffer operations: crop, flipVertical, windows and their peak and mean.
#include "image/STImage.h"

#include "image_fixture.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using imagetest::heightsOf;
using imagetest::messagesOf;
using imagetest::pictureOf;
using Rows = std::vector<std::vector<double>>;

// An n x n picture whose height at row r, column c is 10 r + c.
STImage numbered(int n) {
  // Tens give the row and units the column, so 65 in a result can only have come from row 6,
  // column 5. That reading holds for n up to 10.
  Rows rows(n, std::vector<double>(n));
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) rows[r][c] = 10 * r + c;
  return pictureOf(rows);
}

TEST(ImageBuffer, CropClipsAtTheEdges) {
  struct Case {
    // Requested size first, then the first column and row to keep. On the 8 x 8 picture, 10 x 10
    // from (5, 5) leaves columns and rows 5 to 7, so 3 x 3.
    uint32_t w, h, x, y;
    Rows expected;
    // Checked apart from the rows, because a start column past the edge keeps four empty rows (0 x
    // 4), while a start row past the edge leaves no rows at all.
    uint32_t width, height;
  };
  const Case cases[] = {
      {10, 10, 5, 5, {{55, 56, 57}, {65, 66, 67}, {75, 76, 77}}, 3, 3},
      {4, 4, 9, 0, {{}, {}, {}, {}}, 0, 4},
      {2, 1, 1, 2, {{21, 22}}, 2, 1},
      {3, 3, 0, 8, {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "crop " << c.w << " " << c.h << " " << c.x << " " << c.y);
    // Crop works in place, so each case needs a fresh picture.
    STImage image = numbered(8);
    ASSERT_TRUE(image.crop(c.w, c.h, c.x, c.y));
    EXPECT_EQ(heightsOf(image), c.expected);
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
    ASSERT_EQ(image.pixels.size(), c.expected.size());
    // With no row or no column left there is no first pixel to index.
    if (!c.expected.empty() && !c.expected[0].empty()) {
      EXPECT_FLOAT_EQ(image.pixels[0][0].r, float(c.expected[0][0]));
    }
  }

  STImage empty;
  EXPECT_FALSE(empty.crop(1, 1, 0, 0));
  // Cropping an empty picture fails silently, whereas flipping one adds a message.
  EXPECT_TRUE(empty.messages.length() == 0);
}

TEST(ImageBuffer, FlipReversesRowsOfBothLists) {
  STImage image = numbered(3);
  ASSERT_TRUE(image.flipVertical());
  EXPECT_EQ(heightsOf(image), (Rows{{20, 21, 22}, {10, 11, 12}, {0, 1, 2}}));
  EXPECT_FLOAT_EQ(image.pixels[0][2].r, 22.0f);
  EXPECT_FLOAT_EQ(image.pixels[2][0].r, 0.0f);
  EXPECT_EQ(image.width, 3u);
  EXPECT_EQ(image.height, 3u);

  STImage one = pictureOf({{1, 2}});
  ASSERT_TRUE(one.flipVertical());
  EXPECT_EQ(heightsOf(one), (Rows{{1, 2}}));

  STImage empty;
  EXPECT_FALSE(empty.flipVertical());
  EXPECT_EQ(messagesOf(empty),
            std::vector<std::string>{"Error: flipVertical called with no image in memory."});
}

TEST(ImageBuffer, WindowIsClippedToThePicture) {
  const STImage image = numbered(3);
  struct Case {
    uint32_t x, y;
    // The window spans 2r + 1 columns and rows centred on (x, y) before clipping: r = 1 at (0, 0)
    // covers -1 to 1 and keeps 0 and 1. A negative r gives no rows.
    int r;
    Rows expected;
  };
  const Case cases[] = {
      {0, 0, 1, {{0, 1}, {10, 11}}},
      {1, 1, 1, {{0, 1, 2}, {10, 11, 12}, {20, 21, 22}}},
      {2, 2, 0, {{22}}},
      {5, 1, 1, {{}, {}, {}}},  // columns beyond the edge: rows kept, empty
      {1, 1, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "window " << c.x << " " << c.y << " " << c.r);
    STImage copy = image;
    const auto window = copy.getLocalValues(c.x, c.y, c.r);
    Rows got;
    for (const auto& row : window) got.emplace_back(row.begin(), row.end());
    EXPECT_EQ(got, c.expected);
  }
}

TEST(ImageBuffer, PeakNeverBelowZeroAndMeanOfNothingIsNotANumber) {
  auto arrays = [](const Rows& rows) {
    std::vector<MDoubleArray> out;
    for (const auto& row : rows) {
      MDoubleArray a;
      for (double v : row) a.append(v);
      out.push_back(a);
    }
    return out;
  };
  EXPECT_EQ(STImage::getPeakVal(arrays({{-3, -1}, {-2}})), 0.0);
  EXPECT_EQ(STImage::getPeakVal(arrays({{0.25, 0.75}, {0.5}})), 0.75);
  EXPECT_EQ(STImage::getPeakVal({}), 0.0);
  // The mean weighs values, not rows: (1 + 2 + 6) / 3 = 3, where averaging the row means would
  // give 3.75.
  EXPECT_DOUBLE_EQ(STImage::getAverageVal(arrays({{1, 2}, {}, {6}})), 3.0);
  EXPECT_TRUE(std::isnan(STImage::getAverageVal({})));
  EXPECT_TRUE(std::isnan(STImage::getAverageVal(arrays({{}, {}}))));
}

TEST(ImageBuffer, CopiesAreDeep) {
  STImage a = numbered(2);
  STImage b = a;
  // Both lists are changed in the copy, since either one could be shared without the other.
  b.heights[0][0] = 99;
  b.pixels[0][0].r = 99;
  EXPECT_EQ(a.heights[0][0], 0.0);
  EXPECT_EQ(a.pixels[0][0].r, 0.0f);
}

}  // namespace
