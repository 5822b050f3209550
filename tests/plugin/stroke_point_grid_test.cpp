// The point grid's in-place check: a moved position files under its old cell exactly when a
// grid built over both positions files them together, at cell edges to the last ulp, at the
// ends of the grid's range and for positions that are no number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "stroke/STPointGrid.h"

namespace {

double below(double x) { return std::nextafter(x, -INFINITY); }
double above(double x) { return std::nextafter(x, INFINITY); }

TEST(PointGrid, FilesUnderItsCellExactlyWhereABuildWouldFileIt) {
  const double side = 0.25;        // a coordinate times 4: edges fall on exact products
  const double edge = 7.0 * side;  // a cell edge
  const double huge = 1e30, inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    MPoint filed, moved;
  };
  const std::vector<Case> cases = {
      {{0.1, 0.1, 0.1}, {0.2, 0.05, 0.24}},
      {{0.1, 0.1, 0.1}, {0.26, 0.1, 0.1}},
      {{0.1, 0.1, 0.1}, {0.25, 0.1, 0.1}},
      {{0.1, 0.1, 0.1}, {below(0.25), 0.1, 0.1}},
      {{0.1, 0.1, 0.1}, {-0.01, 0.1, 0.1}},
      {{0.1, 0.1, 0.1}, {0.1, 0.1, -0.0}},
      {{edge + 0.01, 0.1, 0.1}, {edge, 0.1, 0.1}},
      {{edge + 0.01, 0.1, 0.1}, {below(edge), 0.1, 0.1}},
      {{edge - 0.01, 0.1, 0.1}, {below(edge), 0.1, 0.1}},
      {{edge - 0.01, 0.1, 0.1}, {above(edge), 0.1, 0.1}},
      {{0.1, -edge - 0.01, 0.1}, {0.1, -edge, 0.1}},
      {{0.1, -edge - 0.01, 0.1}, {0.1, below(-edge), 0.1}},
      {{0.1, 0.1, 0.1}, {0.1, nan, 0.1}},
      {{huge, 0.1, 0.1}, {2.0 * huge, 0.1, 0.1}},  // both at the clamped end
      {{huge, 0.1, 0.1}, {inf, 0.1, 0.1}},
      {{-huge, 0.1, 0.1}, {nan, 0.1, 0.1}},  // NaN files at the lowest end
      {{-huge, 0.1, 0.1}, {0.1, 0.1, 0.1}},
      {{0.1, 0.1, 0.1}, {huge, 0.1, 0.1}},
  };
  for (const Case& c : cases) {
    STPointGrid alone;
    const std::vector<MPoint> one{c.filed};
    alone.build(one, side);
    STPointGrid both;
    const std::vector<MPoint> two{c.filed, c.moved};
    both.build(two, side);
    EXPECT_EQ(alone.filesUnder(0, c.moved), both.bucketCount() == 1)
        << "filed (" << c.filed.x << ", " << c.filed.y << ", " << c.filed.z << ") moved ("
        << c.moved.x << ", " << c.moved.y << ", " << c.moved.z << ")";
  }
}

}  // namespace
