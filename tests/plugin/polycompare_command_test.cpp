// KPPolyCompare from the loaded library, through MEL on real meshes: nearest-vertex matches in
// each mesh's object space, the lowest id on ties, the single-vertex form, and its errors.
#include <gtest/gtest.h>

#include <maya/MDagPath.h>
#include <maya/MFnMesh.h>
#include <maya/MPointArray.h>

#include <string>
#include <vector>

#include "shell_fixture.h"

namespace {

using host::MessageKind;
using host::ScopedMessageCapture;

const std::string kLibrary = std::string(KELPRA_BUILD_DIR) + "/plugins/KelpraPlugin.so";

class PolyCompareTest : public kelpra_test::ShellFixture {
 protected:
  void SetUp() override {
    makeInstallDir("kelpra", true);
    ASSERT_TRUE(app.plugins().load(kLibrary));
  }
  void TearDown() override {
    app.plugins().unload("KelpraPlugin", true);
    ShellFixture::TearDown();
  }

  // A cols x rows grid whose object-space points are moved by `offset`, named `name` (its
  // transform); returns the shape's path.
  MDagPath grid(const std::string& name, int cols, int rows, MVector offset = MVector()) {
    MDagPath shape = makeGrid(cols, rows);
    MFnMesh fn(shape);
    MPointArray points;
    fn.getPoints(points);
    for (unsigned i = 0; i < points.length(); ++i) points[i] += offset;
    EXPECT_TRUE(fn.setPoints(points));
    MDagPath transform = shape;
    transform.pop();
    run("rename " + std::string(transform.partialPathName().asChar()) + " " + name);
    return shape;
  }

  host::mel::ExecuteResult tryRun(const std::string& text) {
    host::mel::ExecuteOptions o;
    o.reportErrors = false;
    return app.execute(text, o);
  }
};

TEST_F(PolyCompareTest, MatchesEveryVertexToTheNearestOne) {
  grid("plane", 2, 1);  // 6 vertices, x 0..2, z 0..1
  grid("same", 2, 1);
  grid("halfway", 1, 1, MVector(0.5, 0.0, 0.0));  // each vertex between two of plane's
  grid("lifted", 2, 1, MVector(0.1, 5.0, -0.1));  // far above, nearest still by column
  grid("wide", 4, 2, MVector(-1.0, 0.0, 0.0));    // 15 vertices, x -1..3, z 0..2
  run("move -r 10 0 0 same");                     // the transform does not count

  struct Case {
    const char* command;
    std::vector<int> expected;
  };
  const Case cases[] = {
      {"KPPolyCompare -mv same plane", {0, 1, 2, 3, 4, 5}},
      {"KPPolyCompare -matchingVertices plane same", {0, 1, 2, 3, 4, 5}},
      {"KPPolyCompare -mv halfway plane", {0, 1, 3, 4}},  // ties go to the lower id
      {"KPPolyCompare -mv lifted plane", {0, 1, 2, 3, 4, 5}},
      {"KPPolyCompare -mv plane wide", {1, 2, 3, 6, 7, 8}},
      {"KPPolyCompare -mv wide plane", {0, 0, 1, 2, 2, 3, 3, 4, 5, 5, 3, 3, 4, 5, 5}},
      {"KPPolyCompare -mv planeShape wide", {1, 2, 3, 6, 7, 8}},  // a shape named directly
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    host::mel::Value v = run(c.command);
    ASSERT_TRUE(v.isArray());
    EXPECT_EQ(v.asIntArray(), c.expected);
  }
}

TEST_F(PolyCompareTest, OneVertexGivesOneId) {
  grid("plane", 2, 1);
  grid("copy", 2, 1);
  grid("halfway", 1, 1, MVector(0.5, 0.0, 0.0));
  run("move -r 3 2 1 copy");
  struct Case {
    const char* command;
    int expected;
  };
  const Case cases[] = {
      {"KPPolyCompare -mvi 3 copy plane", 3},
      {"KPPolyCompare -matchingVertexIndex 5 plane copy", 5},
      {"KPPolyCompare -mvi 2 halfway plane", 3},
      {"KPPolyCompare -mv -mvi 1 halfway plane", 1},  // the single form wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    host::mel::Value v = run(c.command);
    ASSERT_FALSE(v.isArray());
    EXPECT_EQ(v.asInt(), c.expected);
  }
  EXPECT_TRUE(run("KPPolyCompare plane copy").isNone()) << "no flag, no result";
}

TEST_F(PolyCompareTest, BadArgumentsFailWithTheHostsStatusAndNoResult) {
  grid("plane", 2, 1);
  grid("other", 1, 1);
  run("createNode transform -n group1");
  struct Case {
    const char* command;
    const char* hostText;  // in the host's error, or null when none is expected
  };
  const Case cases[] = {
      {"KPPolyCompare -mv plane", nullptr},
      {"KPPolyCompare -mv plane other plane", nullptr},
      {"KPPolyCompare -mvi plane other", nullptr},
      {"KPPolyCompare -mv plane nothere", "nothere"},
      {"KPPolyCompare -mv group1 plane", "group1"},
      {"KPPolyCompare -mvi 0 plane group1", "group1"},
      {"KPPolyCompare -mvi 6 plane other", nullptr},
      {"KPPolyCompare -mvi 4 other plane", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    ScopedMessageCapture capture;
    host::mel::ExecuteResult r = tryRun(std::string("$r = `") + c.command + "`");
    EXPECT_FALSE(r.ok);
    if (c.hostText) {
      EXPECT_TRUE(capture.contains(MessageKind::Error, c.hostText) ||
                  r.error.find(c.hostText) != std::string::npos)
          << r.error;
    }
    // The command has no failure texts of its own.
    EXPECT_FALSE(capture.contains(MessageKind::Error, "KPPolyCompare:")) << r.error;
  }
}

}  // namespace
