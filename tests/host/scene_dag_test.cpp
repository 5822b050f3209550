// DAG names and paths, hierarchy edits, matrices, and node validity after deletion.
#include "scene/DagNode.h"
#include "scene/Graph.h"
#include "scene/Scene.h"

#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnTransform.h>
#include <maya/MItDependencyNodes.h>
#include <maya/MObjectHandle.h>
#include <maya/MPoint.h>
#include <maya/MSelectionList.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Gives each test its own scene and makes it the current one, so that API objects which take no
// scene argument, such as MSelectionList and MItDependencyNodes, work on the nodes the test made
// through scene.
class SceneDag : public ::testing::Test {
 protected:
  void SetUp() override { host::setCurrentScene(&scene); }
  // Runs before the member scene is destroyed, so the current-scene pointer does not outlive the
  // scene it points to.
  void TearDown() override { host::setCurrentScene(nullptr); }

  // Returns null on failure after recording it: gtest's ASSERT macros cannot be used in a function
  // that returns a value. The cast to DagNode is unchecked, so type must name a DAG type; tests
  // that need a "network" node call scene.createNode directly.
  std::shared_ptr<host::DagNode> make(const char* type, const char* name = "",
                                      const std::shared_ptr<host::DagNode>& parent = nullptr) {
    MStatus s;
    auto n = scene.createNode(type, name, parent, &s);
    EXPECT_TRUE(s) << s.errorString();
    return std::static_pointer_cast<host::DagNode>(n);
  }

  // Builds a new path on each call, so it reflects the hierarchy and names of that moment. The
  // status is dropped; tests that care ask the path with isValid().
  static MDagPath pathOf(const std::shared_ptr<host::DagNode>& n) {
    MDagPath p;
    MDagPath::getAPathTo(MObject(n), p);
    return p;
  }

  host::Scene scene;
};

// A trailing # becomes the lowest free number. A free name is kept as it is; a taken one loses its
// trailing digits and gets the lowest free number. So the second "pPlane1" becomes pPlane4, as 1
// to 3 are in use, and the second "foo9" becomes foo2 rather than foo10, as only foo1 is taken.
TEST_F(SceneDag, NamesAreMadeUniqueAsRequested) {
  struct Case {
    const char* requested;
    const char* expected;
  };
  // Each row is created after the rows above it.
  const Case cases[] = {
      {"pPlane#", "pPlane1"}, {"pPlane#", "pPlane2"}, {"pPlane", "pPlane"}, {"pPlane", "pPlane3"},
      {"pPlane1", "pPlane4"}, {"", "transform1"},     {"", "transform2"},   {"foo", "foo"},
      {"foo", "foo1"},        {"foo9", "foo9"},       {"foo9", "foo2"},     {"#", "_1"},
  };
  for (const Case& c : cases) {
    // The local pointer is dropped after each row. Later rows still find the name taken because
    // the scene itself holds on to the node.
    auto n = make("transform", c.requested);
    EXPECT_EQ(n->name(), c.expected) << "requested " << c.requested;
  }
}

TEST_F(SceneDag, NumberedNamesFreedByDeletionRenameOrClearAreTakenAgain) {
  for (int i = 0; i < 5; ++i) make("transform", "pPlane#");  // pPlane1 ... pPlane5
  // Returns a null pointer when no node has the name; the calls below dereference the result, so
  // they may ask only for names that exist at that point.
  auto byName = [&](const char* name) {
    for (auto& n : scene.nodes())
      if (n->name() == name) return n;
    return std::shared_ptr<host::Node>();
  };
  host::DeletionRecord record;
  ASSERT_TRUE(scene.deleteNodes({byName("pPlane2")}, &record));
  EXPECT_EQ(make("transform", "pPlane#")->name(), "pPlane2");
  // The gap at 2 has just been filled and 1 to 5 are in use again, so the count goes on at 6.
  EXPECT_EQ(make("transform", "pPlane#")->name(), "pPlane6");
  // The deleted node comes back under a new number, as its name was taken meanwhile.
  scene.restore(record);
  EXPECT_EQ(record.entries.front().node->name(), "pPlane7");
  ASSERT_TRUE(scene.rename(*byName("pPlane4"), "other"));
  EXPECT_EQ(make("transform", "pPlane#")->name(), "pPlane4");
  // A node renamed to the pattern may keep its own number; others skip it.
  auto three = byName("pPlane3");
  ASSERT_TRUE(scene.rename(*three, "pPlane#"));
  EXPECT_EQ(three->name(), "pPlane3");
  // The rename above gave up no number: 4 was refilled, 7 went to the restored node and 3 stayed
  // where it was. With 1 to 7 in use, the next is 8.
  EXPECT_EQ(make("transform", "pPlane#")->name(), "pPlane8");
  scene.clear();
  EXPECT_EQ(make("transform", "pPlane#")->name(), "pPlane1");
}

// "Shape" goes in before the trailing number, so pPlane1 gives pPlaneShape1 and not pPlane1Shape.
// A mesh made without a parent gets a new transform of its own, because a shape cannot sit
// directly below the world.
TEST_F(SceneDag, ShapeTakesItsNameFromItsTransform) {
  auto t = make("transform", "pPlane#");
  auto shape = make("mesh", "", t);
  EXPECT_EQ(shape->name(), "pPlaneShape1");
  auto lonely = make("mesh");
  EXPECT_EQ(lonely->parent()->name(), "polySurface1");
  EXPECT_EQ(lonely->name(), "polySurfaceShape1");
}

TEST_F(SceneDag, InvalidNamesAndParentsAreRejected) {
  MStatus s;
  for (const char* bad : {"1abc", "a b", "a|b", "a.b", "x;delete"}) {
    EXPECT_EQ(scene.createNode("transform", bad, nullptr, &s), nullptr) << bad;
    EXPECT_FALSE(s);
  }
  EXPECT_EQ(scene.createNode("noSuchType", "", nullptr, &s), nullptr);
  EXPECT_EQ(s.statusCode(), MS::kNotFound);
  auto t = make("transform", "t");
  auto shape = make("mesh", "", t);
  EXPECT_EQ(scene.createNode("transform", "", shape, &s), nullptr);  // shapes have no children
  // Only t and its shape exist: the refused calls must not leave a half-made node behind.
  EXPECT_EQ(scene.nodes().size(), 2u);
}

TEST_F(SceneDag, RenameBumpsTakenNamesAndPathsFollow) {
  auto a = make("transform", "a");
  auto shape = make("mesh", "aShape", a);
  make("transform", "b");
  std::string old;
  ASSERT_TRUE(scene.rename(*a, "b", &old));
  EXPECT_EQ(old, "a");
  EXPECT_EQ(a->name(), "b1");
  // The shape was not touched, yet its path shows the new name of the transform above it.
  EXPECT_EQ(pathOf(shape).fullPathName(), "|b1|aShape");
  EXPECT_FALSE(scene.rename(*a, "bad name"));
  EXPECT_EQ(a->name(), "b1");
  // The lock refuses a rename even though "c" is valid and free.
  a->locked = true;
  EXPECT_FALSE(scene.rename(*a, "c"));
}

TEST_F(SceneDag, ReparentChangesPathsAndUndoes) {
  auto a = make("transform", "a");
  auto b = make("transform", "b");
  auto shape = make("mesh", "s", a);
  host::ReparentRecord record;
  ASSERT_TRUE(scene.reparent(*a, b, &record));
  EXPECT_EQ(pathOf(shape).fullPathName(), "|b|a|s");
  EXPECT_EQ(pathOf(shape).partialPathName(), "s");
  // A cycle, a shape at the world and a shape as parent are refused.
  EXPECT_FALSE(scene.reparent(*b, a));
  EXPECT_FALSE(scene.reparent(*shape, nullptr));
  EXPECT_FALSE(scene.reparent(*b, shape));
  scene.undoReparent(record);
  EXPECT_EQ(pathOf(shape).fullPathName(), "|a|s");
  // Undo restores the position among the siblings as well as the parent: a is ahead of b again,
  // not appended after it.
  EXPECT_EQ(scene.world()->children().front(), a);
}

TEST_F(SceneDag, PartialPathsGrowUntilUnique) {
  auto a = make("transform", "a");
  auto b = make("transform", "b");
  auto sa = make("mesh", "shape", a);
  auto sb = make("mesh", "shapeB", b);
  // Moving keeps the name; renaming below another parent makes duplicates the way a
  // duplicated group does.
  sb->setName("shape");
  // "shape" alone matches two nodes, so the parent's name is put in front. The transform a has a
  // unique name and needs no prefix.
  EXPECT_EQ(pathOf(sa).partialPathName(), "a|shape");
  EXPECT_EQ(pathOf(sb).partialPathName(), "b|shape");
  EXPECT_EQ(pathOf(a).partialPathName(), "a");

  MStatus s;
  // An ambiguous name yields no node and an error status, rather than the first match.
  EXPECT_EQ(scene.find("shape", &s), nullptr);
  EXPECT_EQ(s.statusCode(), MS::kInvalidParameter);
  EXPECT_EQ(scene.find("b|shape"), sb);
  EXPECT_EQ(scene.find("|a|shape"), sa);
  // A leading bar anchors the path at the world, and no node called shape sits directly below it.
  EXPECT_EQ(scene.find("|shape"), nullptr);

  // Moved next to a node of the same name, it gets a new one.
  host::ReparentRecord record;
  ASSERT_TRUE(scene.reparent(*sb, a, &record));
  EXPECT_EQ(pathOf(sb).fullPathName(), "|a|shape1");
  scene.undoReparent(record);
  // The record also holds the old name, so undo takes back the renaming to shape1 together with
  // the move.
  EXPECT_EQ(pathOf(sb).fullPathName(), "|b|shape");

  MSelectionList list;
  ASSERT_TRUE(list.add("a|shape"));
  MDagPath p;
  ASSERT_TRUE(list.getDagPath(0, p));
  EXPECT_EQ(p.fullPathName(), "|a|shape");
}

TEST_F(SceneDag, InclusiveMatrixMultipliesLocalThenParents) {
  auto outer = make("transform", "outer");
  auto inner = make("transform", "inner", outer);
  auto shape = make("mesh", "", inner);
  MFnTransform fo{MObject(outer)};
  MFnTransform fi{MObject(inner)};
  // outer: rotate 90° about Z, then move by (10, 0, 0); inner: scale 2 and move by (1, 0, 0).
  fo.setRotation(MEulerRotation(0, 0, M_PI / 2));
  fo.setTranslation(MVector(10, 0, 0), MSpace::kTransform);
  const double two[3] = {2, 2, 2};
  fi.setScale(two);
  fi.setTranslation(MVector(1, 0, 0), MSpace::kTransform);

  MDagPath path = pathOf(shape);
  // Points are row vectors multiplied from the left, so the innermost transform applies first.
  MPoint p = MPoint(1, 0, 0) * path.inclusiveMatrix();
  // (1,0,0) → inner: (3,0,0) → rotate: (0,3,0) → move: (10,3,0).
  EXPECT_NEAR(p.x, 10.0, 1e-9);
  EXPECT_NEAR(p.y, 3.0, 1e-9);
  EXPECT_NEAR(p.z, 0.0, 1e-9);
  MPoint back = p * path.inclusiveMatrixInverse();
  EXPECT_NEAR(back.x, 1.0, 1e-9);
  EXPECT_NEAR(back.y, 0.0, 1e-9);
  // The exclusive matrix leaves out inner's own scale and move, so only outer acts: (1,0,0) is
  // rotated to (0,1,0) and moved to (10,1,0). The world translation of inner below ends at the
  // same point, since its local translation is also (1,0,0).
  MPoint ex = MPoint(1, 0, 0) * pathOf(inner).exclusiveMatrix();
  EXPECT_NEAR(ex.x, 10.0, 1e-9);
  EXPECT_NEAR(ex.y, 1.0, 1e-9);
  EXPECT_NEAR(fi.getTranslation(MSpace::kWorld).y, 1.0, 1e-9);
}

TEST_F(SceneDag, DrivenTranslateIsCurrentInTheMatrix) {
  auto t = make("transform", "t");
  auto driver = scene.createNode("transform", "driver");
  MFnDependencyNode fd{MObject(driver)};
  MFnDependencyNode ft{MObject(t)};
  ASSERT_TRUE(host::connectPlugs(fd.findPlug("ty", true), ft.findPlug("tx", true)));
  fd.findPlug("ty", true).setValue(4.0);
  // MPoint() is the origin, so the resulting x is the translation alone. The matrix has to fetch
  // tx through the connection; the second value shows that the first result is not simply kept.
  EXPECT_NEAR((MPoint() * pathOf(t).inclusiveMatrix()).x, 4.0, 1e-12);
  fd.findPlug("ty", true).setValue(-1.0);
  EXPECT_NEAR((MPoint() * pathOf(t).inclusiveMatrix()).x, -1.0, 1e-12);
}

TEST_F(SceneDag, PivotsMoveTheRotationCentre) {
  auto t = make("transform", "t");
  MFnTransform ft{MObject(t)};
  ft.setRotatePivot(MPoint(1, 0, 0), MSpace::kTransform);
  ft.setRotation(MEulerRotation(0, 0, M_PI));
  // The origin lies 1 to the left of the pivot at x = 1; half a turn puts it 1 to the right, at x
  // = 2. Without the pivot it would stay at 0.
  MPoint p = MPoint(0, 0, 0) * pathOf(t).inclusiveMatrix();
  EXPECT_NEAR(p.x, 2.0, 1e-9);
  EXPECT_NEAR(p.y, 0.0, 1e-9);
}

TEST_F(SceneDag, ExtendToShapeNeedsExactlyOneVisibleShape) {
  auto t = make("transform", "t");
  MDagPath p = pathOf(t);
  // Starts at a value that cannot be right, so that a count of 0 proves the call wrote it.
  unsigned int count = 9;
  p.numberOfShapesDirectlyBelow(count);
  EXPECT_EQ(count, 0u);
  EXPECT_FALSE(p.extendToShape());
  auto s1 = make("mesh", "", t);
  auto s2 = make("mesh", "", t);
  p.numberOfShapesDirectlyBelow(count);
  EXPECT_EQ(count, 2u);
  EXPECT_FALSE(p.extendToShape());
  // A refused extendToShape leaves the path as it was, still ending at the transform.
  EXPECT_EQ(p.length(), 1u);
  // An intermediate shape is passed over by extendToShape, which leaves s1 as the single
  // candidate. It remains a child, so childCount below is still 2.
  MFnDagNode(MObject(s2)).setIntermediateObject(true);
  ASSERT_TRUE(p.extendToShape());
  EXPECT_EQ(p.node(), MObject(s1));
  EXPECT_EQ(p.apiType(), MFn::kMesh);
  EXPECT_EQ(p.transform(), MObject(t));
  EXPECT_TRUE(p.hasFn(MFn::kShape));
  ASSERT_TRUE(p.pop());
  EXPECT_EQ(p, pathOf(t));
  EXPECT_EQ(p.childCount(), 2u);
}

TEST_F(SceneDag, DeletedNodesStayAliveButLeaveTheScene) {
  auto t = make("transform", "t");
  auto shape = make("mesh", "", t);
  auto other = make("transform", "other");
  MObject handle(shape);
  MDagPath path = pathOf(shape);
  host::DeletionRecord record;
  // Only the transform is named, but its shape goes with it, leaving just other in the scene.
  ASSERT_TRUE(scene.deleteNodes({t}, &record));
  EXPECT_FALSE(path.isValid());
  EXPECT_FALSE(MFnDagNode(handle).inModel());
  EXPECT_EQ(MFnDagNode(handle).name(), "tShape");  // still readable
  EXPECT_EQ(scene.nodes().size(), 1u);
  EXPECT_EQ(scene.find("tShape"), nullptr);
  // Alive means the node object still exists; valid also needs it to be in the scene. The same
  // watch turns valid again once the node is restored.
  MObjectHandle watch(handle);
  EXPECT_TRUE(watch.isAlive());
  EXPECT_FALSE(watch.isValid());

  scene.restore(record);
  EXPECT_TRUE(path.isValid());
  EXPECT_TRUE(MFnDagNode(handle).inModel());
  ASSERT_EQ(scene.nodes().size(), 3u);
  EXPECT_EQ(scene.nodes()[0], t);  // creation order kept
  EXPECT_EQ(scene.nodes()[2], other);
  EXPECT_EQ(scene.world()->children().front(), t);
  EXPECT_TRUE(watch.isValid());
}

TEST_F(SceneDag, NodeIteratorFiltersByKindInCreationOrder) {
  auto a = make("transform", "a");
  auto s = make("mesh", "", a);
  scene.createNode("network", "net");
  auto b = make("transform", "b");
  std::vector<MObject> seen;
  for (MItDependencyNodes it(MFn::kTransform); !it.isDone(); it.next())
    seen.push_back(it.thisNode());
  EXPECT_EQ(seen, (std::vector<MObject>{MObject(a), MObject(b)}));
  MItDependencyNodes all;
  int count = 0;
  for (; !all.isDone(); all.next()) ++count;
  // The two transforms, the mesh and the network node; the world is not visited.
  EXPECT_EQ(count, 4);
  EXPECT_TRUE(all.thisNode().isNull());
  EXPECT_FALSE(all.next());
}

TEST_F(SceneDag, LockedNodesBlockTheWholeDeletion) {
  auto t = make("transform", "t");
  auto shape = make("mesh", "", t);
  shape->locked = true;
  // The lock sits on the child, yet deleting its parent is refused as a whole: neither node is
  // removed.
  EXPECT_FALSE(scene.deleteNodes({t}));
  EXPECT_EQ(scene.nodes().size(), 2u);
  EXPECT_TRUE(pathOf(shape).isValid());
}

TEST_F(SceneDag, PathIsInvalidAfterReparentAndClear) {
  auto a = make("transform", "a");
  auto b = make("transform", "b");
  auto s = make("mesh", "", a);
  MDagPath old = pathOf(s);
  scene.reparent(*a, b);
  // A path stands for the chain of nodes it was made from, so moving a parent invalidates it
  // although the shape still exists. A path taken afterwards is valid.
  EXPECT_FALSE(old.isValid());
  EXPECT_TRUE(pathOf(s).isValid());
  scene.clear();
  // The local pointer keeps the node object alive after clear(), so a path can still be asked for,
  // but it is no longer valid.
  EXPECT_FALSE(pathOf(s).isValid());
  EXPECT_TRUE(scene.nodes().empty());
  EXPECT_EQ(make("transform", "a")->name(), "a");
}

}  // namespace
