// The KPRorAred deformer from the loaded library, set up through MEL as a scene script would:
// deformer -type KPRorAred on the child, the parent's mesh and an id table connected to it. The
// child sits on the parent's vertices, follows them when the parent changes, and keeps its own
// input positions when an input is missing or the table does not fit.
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

class RorAredTest : public kelpra_test::ShellFixture {
 protected:
  MDagPath parent, child;

  void SetUp() override {
    makeInstallDir("kelpra", true);
    ASSERT_TRUE(app.plugins().load(kLibrary));
    parent = named(makeGrid(2, 1), "parent");      // 6 vertices, x 0..2, z 0..1
    child = named(makeGrid(1, 1, 0.25), "child");  // 4 vertices, a quarter above
    run("move -r 0 0 7 child");                    // transforms play no part
    run("createNode transform -n idTable; addAttr -ln ids -dt Int32Array idTable");
    run("deformer -type KPRorAred -n follow child");
  }
  void TearDown() override {
    parent = child = MDagPath();
    app.plugins().unload("KelpraPlugin", true);
    ShellFixture::TearDown();
  }

  MDagPath named(const MDagPath& shape, const std::string& name) {
    MDagPath transform = shape;
    transform.pop();
    run("rename " + std::string(transform.partialPathName().asChar()) + " " + name);
    return shape;
  }

  void setIds(const std::vector<int>& ids) {
    std::string text = "setAttr -type Int32Array idTable.ids " + std::to_string(ids.size());
    for (int id : ids) text += " " + std::to_string(id);
    run(text);
  }

  void connectInputs() {
    run("connectAttr parentShape.outMesh follow.parentGeometryIn; connectAttr idTable.ids "
        "follow.mvi[0]");
  }

  static std::vector<MPoint> points(const MDagPath& shape) {
    MPointArray p;
    EXPECT_TRUE(MFnMesh(shape).getPoints(p, MSpace::kObject));
    return std::vector<MPoint>(&p[0], &p[0] + p.length());
  }

  // The child's points are the parent's at `ids`.
  void expectOnParent(const std::vector<int>& ids) {
    const std::vector<MPoint> c = points(child), p = points(parent);
    ASSERT_EQ(c.size(), ids.size());
    for (size_t i = 0; i < ids.size(); ++i)
      EXPECT_EQ(c[i], p[size_t(ids[i])]) << "child vertex " << i;
  }

  std::vector<MPoint> childInput() { return points(named(makeGrid(1, 1, 0.25), "reference")); }
};

TEST_F(RorAredTest, TheChildFollowsTheParentThroughTheMatchedIds) {
  // The table the matching command gives for the child against the parent.
  const std::vector<int> ids = run("KPPolyCompare -mv child parent").asIntArray();
  ASSERT_EQ(ids, (std::vector<int>{0, 1, 3, 4}));
  setIds(ids);
  connectInputs();
  expectOnParent(ids);

  // Sculpting the parent moves the child live; a parent transform does not.
  run("move -r 0 0.5 0 parent.vtx[4]; move -r 3 0 0 parent");
  expectOnParent(ids);
  EXPECT_DOUBLE_EQ(points(child)[3].y, 0.5);

  // A table of another shape: two child vertices on one parent vertex.
  setIds({5, 0, 0, 3});
  expectOnParent({5, 0, 0, 3});
  EXPECT_EQ(points(child)[1], points(child)[2]);

  // Without the parent connected the child is back at its own input, without a message.
  ScopedMessageCapture capture;
  run("disconnectAttr parentShape.outMesh follow.parentGeometryIn");
  EXPECT_EQ(points(child), childInput());
  EXPECT_TRUE(capture.texts(MessageKind::Error).empty());
}

TEST_F(RorAredTest, ATableThatIsNotConnectedDoesNotDriveTheChild) {
  run("connectAttr parentShape.outMesh follow.parentGeometryIn");
  run("setAttr -type Int32Array follow.mvi[0] 4 0 1 3 4");
  ScopedMessageCapture capture;
  EXPECT_EQ(points(child), childInput());
  EXPECT_TRUE(capture.texts(MessageKind::Error).empty());
}

TEST_F(RorAredTest, ATableThatDoesNotFitIsReportedAndTheChildKeepsItsInput) {
  struct Case {
    const char* what;
    std::vector<int> ids;
    const char* message;
  };
  const Case cases[] = {
      {"one entry short",
       {0, 1, 3},
       "KPRorAred Error: Matching Parent Ids must be of same length as Child Vertices."},
      {"one entry too many",
       {0, 1, 3, 4, 5},
       "KPRorAred Error: Matching Parent Ids must be of same length as Child Vertices."},
      {"an id past the parent",
       {0, 1, 3, 6},
       "KPRorAred Error: Matching Parent Ids must name vertices of the parent."},
      {"a negative id",
       {0, -1, 3, 4},
       "KPRorAred Error: Matching Parent Ids must name vertices of the parent."},
  };
  connectInputs();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    setIds(c.ids);
    ScopedMessageCapture capture;
    EXPECT_EQ(points(child), childInput());
    EXPECT_TRUE(capture.contains(MessageKind::Error, c.message));
  }
}

TEST_F(RorAredTest, AParentWithFewerPointsThanTheChildIsReported) {
  const MDagPath small = named(makeGrid(1, 0), "small");  // 2 vertices
  setIds({0, 0, 1, 1});
  run("connectAttr smallShape.outMesh follow.parentGeometryIn; connectAttr idTable.ids "
      "follow.mvi[0]");
  ScopedMessageCapture capture;
  EXPECT_EQ(points(child), childInput());
  EXPECT_TRUE(capture.contains(
      MessageKind::Error,
      "KPRorAred Error: Parent Geometry not connected or has less points than child."));
}

}  // namespace
