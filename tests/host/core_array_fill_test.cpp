// Arrays filled whole from a source: assignGenerated builds exactly make(0) … make(n - 1), once
// each and in order, in place of what the array held.
#include <maya/MColorArray.h>
#include <maya/MIntArray.h>

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(ArrayFill, ReplacesTheElementsWithTheGeneratedValues) {
  struct Case {
    unsigned int before;
    unsigned int count;
  };
  for (const Case c : {Case{0, 0}, Case{0, 5}, Case{3, 0}, Case{2, 7}, Case{9, 4}}) {
    MIntArray values(c.before, -1);
    std::vector<unsigned int> calls;
    ASSERT_TRUE(values.assignGenerated(c.count, [&](unsigned int i) {
      calls.push_back(i);
      return int(i * i) + 1;
    }));
    ASSERT_EQ(values.length(), c.count) << c.before << " then " << c.count;
    ASSERT_EQ(calls.size(), c.count);
    for (unsigned int i = 0; i < c.count; ++i) {
      EXPECT_EQ(values[i], int(i * i) + 1);
      EXPECT_EQ(calls[i], i);  // each value made once, in order
    }
  }

  MColorArray colours;
  ASSERT_TRUE(colours.assignGenerated(
      3, [](unsigned int i) { return MColor(float(i), 0.5f, 0.25f, 0.0f); }));
  EXPECT_EQ(colours[2], MColor(2.0f, 0.5f, 0.25f, 0.0f));
}

}  // namespace
