// Deformers: addDeformer's wiring, a child mesh following a parent mesh through the graph,
// and what the child shows once the parent is disconnected.
#include "scene/BuiltInTypes.h"
#include "scene/Deformers.h"
#include "scene/MeshAccess.h"
#include "scene/NodeTypes.h"
#include "scene/Scene.h"

#include "mesh/Mesh.h"
#include "mesh/Primitives.h"

#include <maya/MDataBlock.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnIntArrayData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MItGeometry.h>
#include <maya/MPointArray.h>
#include <maya/MPxDeformerNode.h>

#include <gtest/gtest.h>

namespace {

// Puts every child vertex on the parent vertex with the same id; fails (the child keeps its
// input) when the parent is not connected or has fewer vertices.
class FollowDeformer : public MPxDeformerNode {
 public:
  static void* creator() { return new FollowDeformer; }
  // The attribute has to be added before attributeAffects can refer to it. That dependency makes a
  // change of the parent mesh mark the output dirty, so the child is recomputed on its next read.
  static MStatus initialize() {
    MFnTypedAttribute ta;
    parent = ta.create("parentGeometryIn", "pgi", MFnData::kMesh);
    addAttribute(parent);
    attributeAffects(parent, outputGeom);
    return MS::kSuccess;
  }
  // Works on copies of the positions and writes them back only in the last statement, so an early
  // failure leaves the incoming points untouched.
  MStatus deform(MDataBlock& block, MItGeometry& iter, const MMatrix&, unsigned int) override {
    // Counted ahead of the checks, so calls that end in failure are included.
    ++deforms;
    if (!MPlug(thisMObject(), parent).isConnected()) return MS::kFailure;
    MDataHandle parentHandle = block.inputValue(parent);
    MItGeometry parentIter(parentHandle, true);
    MPointArray child, source;
    iter.allPositions(child);
    parentIter.allPositions(source);
    // Keeps source[i] in range below. A parent with more vertices is accepted and its extra points
    // are ignored.
    if (source.length() < child.length()) return MS::kFailure;
    for (unsigned int i = 0; i < child.length(); ++i) child[i] = source[i];
    return iter.setAllPositions(child);
  }
  int deforms = 0;
  // Shared by all instances and filled by initialize() when the type is registered; the fixture
  // uses it to build the plug of a given node.
  static MObject parent;
};
MObject FollowDeformer::parent;

const MTypeId kFollowId(0x7f101);

// Follows the parent through a table of parent vertex ids per geometry, read the way the
// plug-in's own deformer reads it: the table element is found by its physical position among
// the connected elements, and must be fed by a connection.
class IdFollowDeformer : public MPxDeformerNode {
 public:
  static void* creator() { return new IdFollowDeformer; }
  static MStatus initialize() {
    MFnTypedAttribute ta;
    ids = ta.create("matchedVtxIdsIn", "mvi", MFnData::kIntArray);
    // Makes the attribute an array with one table for each deformed geometry; it is set before the
    // attribute is added to the type.
    ta.setArray(true);
    addAttribute(ids);
    parent = ta.create("parentGeometryIn", "pgi", MFnData::kMesh);
    addAttribute(parent);
    attributeAffects(parent, outputGeom);
    attributeAffects(ids, outputGeom);
    return MS::kSuccess;
  }
  // Needs both the parent mesh and a table to arrive through connections; otherwise it fails and
  // the child keeps its input. Entry i of the table names the parent vertex whose position child
  // vertex i takes.
  MStatus deform(MDataBlock& block, MItGeometry& iter, const MMatrix&,
                 unsigned int multiIndex) override {
    MPlug parentPlug(thisMObject(), parent);
    // The index counts connected elements only, not logical indices. If only element 1 were
    // connected, index 0 would return element 1, so tables and geometries must be connected in the
    // same order and without gaps.
    MPlug idPlug = MPlug(thisMObject(), ids).connectionByPhysicalIndex(multiIndex);
    if (!parentPlug.isConnected() || !idPlug.isConnected()) return MS::kFailure;
    MDataHandle parentHandle = block.inputValue(parent);
    MIntArray table = MFnIntArrayData(block.inputValue(idPlug).data()).array();
    MItGeometry parentIter(parentHandle, true);
    MPointArray child, source;
    iter.allPositions(child);
    parentIter.allPositions(source);
    // The table needs exactly one entry for each child vertex, as the loop below reads one per
    // vertex.
    if (table.length() != child.length()) return MS::kFailure;
    for (unsigned int i = 0; i < child.length(); ++i)
      child[i] = source[static_cast<unsigned int>(table[i])];
    return iter.setAllPositions(child);
  }
  static MObject ids, parent;
};
MObject IdFollowDeformer::ids, IdFollowDeformer::parent;

const MTypeId kIdFollowId(0x7f102);

// Provides a scene with two equal planes, parentShape and childShape, each below its own
// transform. Tests put a deformer on the child, edit the parent and read the child back, which
// makes the graph evaluate.
class SceneDeformer : public ::testing::Test {
 protected:
  // The type registry is shared by the whole process, so the two deformer types are registered
  // once before the first test and removed after the last one.
  static void SetUpTestSuite() {
    ASSERT_TRUE(
        host::nodeTypes().registerPluginType("testFollow", kFollowId, FollowDeformer::creator,
                                             FollowDeformer::initialize, MPxNode::kDeformerNode));
    ASSERT_TRUE(
        host::nodeTypes().registerPluginType("testIdFollow", kIdFollowId, IdFollowDeformer::creator,
                                             IdFollowDeformer::initialize, MPxNode::kDeformerNode));
  }
  static void TearDownTestSuite() {
    host::nodeTypes().deregisterType(kFollowId);
    host::nodeTypes().deregisterType(kIdFollowId);
  }
  void SetUp() override {
    host::setCurrentScene(&scene);
    // The planes can be made only after the scene has become current. They account for the four
    // nodes, two transforms and two meshes, that the node counts in the tests start from.
    parentShape = makePlane("parent");
    childShape = makePlane("child");
  }
  void TearDown() override { host::setCurrentScene(nullptr); }

  MObject makePlane(const char* name) {
    auto t = scene.createNode("transform", name);
    MStatus s;
    // One subdivision each way gives four vertices, with ids 0 to 3. The host:: prefix is needed
    // because this method hides the free function of the same name.
    MObject shape = host::createMeshShape(std::make_shared<host::Mesh>(host::makePlane(2, 2, 1, 1)),
                                          MObject(t), &s);
    EXPECT_TRUE(s) << s.errorString();
    return shape;
  }
  static MDagPath pathOf(const MObject& o) {
    MDagPath p;
    MDagPath::getAPathTo(o, p);
    return p;
  }
  // Reading through meshOf brings the shape up to date first, so this call is the "next read" that
  // runs the deformers.
  static float firstX(const MObject& shape) { return host::meshOf(shape)->position(0).x; }
  void moveParentVertex0(float x) {
    host::Mesh* m = host::editMeshOf(parentShape);
    host::Vec3f p = m->position(0);
    p.x = x;
    m->setPosition(0, p);
    // The position was written straight into the mesh, past the plugs, so the edit has to be
    // reported for shapes that depend on the parent to be recomputed.
    host::meshEdited(parentShape);
  }
  MPlug parentInput(const MObject& deformer) { return MPlug(deformer, FollowDeformer::parent); }
  MPlug parentWorldMesh() {
    // worldMesh is an array with one element for each path to the shape; the plane has a single
    // path, so element 0 is the one.
    return MPlug(parentShape, MObject(host::meshAttributes().worldMesh)).elementByLogicalIndex(0);
  }

  host::Scene scene;
  MObject parentShape, childShape;
};

TEST_F(SceneDeformer, AddDeformerWiresAnOrigShapeThroughTheDeformer) {
  host::DeformerRecord record;
  MStatus s;
  MObject deformer = host::addDeformer("testFollow", pathOf(childShape), &record, &s);
  ASSERT_TRUE(s) << s.errorString();
  EXPECT_EQ(MFnDependencyNode(deformer).name(), "testFollow1");
  ASSERT_TRUE(record.orig);
  EXPECT_EQ(record.orig->name(), "childShapeOrig");
  // Being intermediate keeps the Orig shape from counting as a second visible shape below the
  // transform, which would make extendToShape fail.
  EXPECT_TRUE(MFnDagNode(MObject(record.orig)).isIntermediateObject());
  EXPECT_EQ(pathOf(MObject(record.orig)).fullPathName(), "|child|childShapeOrig");

  MFnDependencyNode fd(deformer);
  // The whole chain is childShapeOrig.outMesh to input[0].inputGeometry, then outputGeometry[0] to
  // the inMesh of childShape.
  EXPECT_EQ(fd.findPlug("input[0].inputGeometry", true).source().name(), "childShapeOrig.outMesh");
  EXPECT_EQ(MFnDependencyNode(childShape).findPlug("inMesh", true).source().name(),
            "testFollow1.outputGeometry[0]");
  EXPECT_EQ(fd.findPlug("envelope", true).asFloat(), 1.0f);

  // The transform still resolves to the visible shape.
  MDagPath transform = pathOf(childShape);
  transform.pop();
  ASSERT_TRUE(transform.extendToShape());
  EXPECT_EQ(transform.node(), childShape);
}

TEST_F(SceneDeformer, ChildFollowsTheParentOnTheNextRead) {
  MObject deformer = host::addDeformer("testFollow", pathOf(childShape));
  // The cast holds because nodes of type testFollow are made by FollowDeformer::creator.
  auto* follow = static_cast<FollowDeformer*>(MFnDependencyNode(deformer).userNode());
  ASSERT_TRUE(host::connectPlugs(parentWorldMesh(), parentInput(deformer)));
  // Taken before any edit. Both planes are built alike, so this is also the child's own starting
  // value, which the Orig shape is compared with at the end.
  const float start = firstX(parentShape);

  moveParentVertex0(-5.0f);
  EXPECT_EQ(firstX(childShape), -5.0f);
  int deforms = follow->deforms;
  EXPECT_EQ(firstX(childShape), -5.0f);
  EXPECT_EQ(follow->deforms, deforms);  // clean: no second evaluation

  moveParentVertex0(7.0f);
  EXPECT_EQ(firstX(childShape), 7.0f);
  // The parent itself was edited, not re-evaluated.
  EXPECT_EQ(firstX(parentShape), 7.0f);
  // The original shape keeps the child's own mesh.
  auto orig = host::sharedObjectAs<host::Node>(
      MFnDependencyNode(deformer).findPlug("input[0].inputGeometry", true).source().node());
  EXPECT_EQ(firstX(MObject(orig)), start);
}

TEST_F(SceneDeformer, DisconnectedChildShowsItsInputAgain) {
  MObject deformer = host::addDeformer("testFollow", pathOf(childShape));
  ASSERT_TRUE(host::connectPlugs(parentWorldMesh(), parentInput(deformer)));
  // Read from the Orig shape, because childShape itself already shows the output of the deformer.
  const float own =
      host::meshOf(
          MObject(host::sharedObjectAs<host::Node>(MFnDependencyNode(deformer)
                                                       .findPlug("input[0].inputGeometry", true)
                                                       .source()
                                                       .node())))
          ->position(0)
          .x;
  moveParentVertex0(-5.0f);
  ASSERT_EQ(firstX(childShape), -5.0f);
  ASSERT_TRUE(host::disconnectPlugs(parentWorldMesh(), parentInput(deformer)));
  // Without the connection deform() returns failure, and the output falls back to the geometry
  // that came in from the Orig shape.
  EXPECT_EQ(firstX(childShape), own);
  moveParentVertex0(3.0f);
  EXPECT_EQ(firstX(childShape), own);
}

TEST_F(SceneDeformer, RemoveDeformerGivesTheShapeItsMeshBack) {
  host::DeformerRecord record;
  MObject deformer = host::addDeformer("testFollow", pathOf(childShape), &record);
  ASSERT_TRUE(host::connectPlugs(parentWorldMesh(), parentInput(deformer)));
  const float own = firstX(MObject(record.orig));
  moveParentVertex0(-5.0f);
  ASSERT_EQ(firstX(childShape), -5.0f);
  host::removeDeformer(record);
  EXPECT_EQ(firstX(childShape), own);
  EXPECT_FALSE(MFnDependencyNode(childShape).findPlug("inMesh", true).isConnected());
  // The record still holds the Orig node, so it can be queried although it has left the scene.
  EXPECT_FALSE(MFnDagNode(MObject(record.orig)).inModel());
  EXPECT_EQ(scene.countNodesOfType("testFollow"), 0u);
  // Back to the two transforms and two meshes made in SetUp.
  EXPECT_EQ(scene.nodes().size(), 4u);
}

TEST_F(SceneDeformer, ASecondDeformerStacksOnTheFirst) {
  MObject first = host::addDeformer("testFollow", pathOf(childShape));
  host::DeformerRecord record;
  MObject second = host::addDeformer("testFollow", pathOf(childShape), &record);
  // The shape is already fed by the first deformer, so no further Orig shape is made; the new
  // deformer takes over that output as its input.
  EXPECT_FALSE(record.orig);
  EXPECT_EQ(MFnDependencyNode(second).findPlug("input[0].inputGeometry", true).source().name(),
            "testFollow1.outputGeometry[0]");
  ASSERT_TRUE(host::connectPlugs(parentWorldMesh(), parentInput(second)));
  // The first deformer has no parent connected, so it passes its input on unchanged and the 9
  // comes from the second one alone.
  moveParentVertex0(9.0f);
  EXPECT_EQ(firstX(childShape), 9.0f);
  host::removeDeformer(record);
  // Removing the upper deformer joins the lower one to the shape again instead of cutting the
  // chain.
  EXPECT_EQ(MFnDependencyNode(childShape).findPlug("inMesh", true).source().name(),
            "testFollow1.outputGeometry[0]");
  (void)first;
}

TEST_F(SceneDeformer, IdTableArrivesThroughAConnection) {
  MObject deformer = host::addDeformer("testIdFollow", pathOf(childShape));
  ASSERT_FALSE(deformer.isNull());
  ASSERT_TRUE(host::connectPlugs(parentWorldMesh(), MPlug(deformer, IdFollowDeformer::parent)));
  // The table lives on a plain node and reaches the deformer through a connection.
  auto table = scene.createNode("network", "table");
  MFnTypedAttribute ta;
  MObject out = ta.create("ids", "ids", MFnData::kIntArray);
  MFnDependencyNode(MObject(table)).addAttribute(out);
  // Child vertex 0 takes parent vertex 3, 1 takes 2, and so on.
  MIntArray reversed({3, 2, 1, 0});
  MPlug tablePlug(MObject(table), out);
  ASSERT_TRUE(tablePlug.setValue(MFnIntArrayData().create(reversed)));
  MPlug idArray(deformer, IdFollowDeformer::ids);

  // A plain value does not drive the deformer: the child keeps its own mesh.
  const float own = firstX(childShape);
  // Element 0 now holds a usable table, but deform() looks among connected elements only and does
  // not find it.
  idArray.elementByLogicalIndex(0).setValue(MFnIntArrayData().create(reversed));
  moveParentVertex0(-4.0f);
  EXPECT_EQ(firstX(childShape), own);

  ASSERT_TRUE(host::connectPlugs(tablePlug, idArray.elementByLogicalIndex(0), true));
  const host::Mesh* parent = host::meshOf(parentShape);
  const host::Mesh* child = host::meshOf(childShape);
  // Vertex 0 of the parent was moved to x = -4, so the moved point has to turn up at child vertex
  // 3.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(child->position(i), parent->position(3 - i)) << i;

  // A new table is picked up on the next read.
  ASSERT_TRUE(tablePlug.setValue(MFnIntArrayData().create(MIntArray({0, 0, 0, 0}))));
  // This is the check that proves the new table: vertex 0 followed parent vertex 3 before and
  // follows 0 now. Vertex 3 was already at -4 under the reversed table.
  EXPECT_EQ(firstX(childShape), -4.0f);
  EXPECT_EQ(host::meshOf(childShape)->position(3).x, -4.0f);
}

// Refuses a transform without a shape, a type that is not a deformer, and an empty path.
TEST_F(SceneDeformer, BadTargetsAreRefused) {
  MStatus s;
  auto t = scene.createNode("transform", "empty");
  EXPECT_TRUE(host::addDeformer("testFollow", pathOf(MObject(t)), nullptr, &s).isNull());
  EXPECT_FALSE(s);
  EXPECT_TRUE(host::addDeformer("transform", pathOf(childShape), nullptr, &s).isNull());
  EXPECT_FALSE(s);
  EXPECT_TRUE(host::addDeformer("testFollow", MDagPath(), nullptr, &s).isNull());
  // The four nodes from SetUp plus the empty transform: a refused call leaves neither a deformer
  // nor an Orig shape behind.
  EXPECT_EQ(scene.nodes().size(), 5u);
}

}  // namespace

TEST_F(SceneDeformer, DeletingDeformersLeavesNoOrigShapesBehind) {
  const std::size_t before = scene.nodes().size();
  for (int round = 0; round < 50; ++round) {
    host::DeformerRecord record;
    MObject deformer = host::addDeformer("testFollow", pathOf(childShape), &record);
    ASSERT_FALSE(deformer.isNull());
    ASSERT_TRUE(host::connectPlugs(parentWorldMesh(), parentInput(deformer)));
    moveParentVertex0(float(round));
    ASSERT_EQ(firstX(childShape), float(round));
    // A leftover Orig shape would still hold this name, and the new one would get a number added.
    ASSERT_EQ(record.orig->name(), "childShapeOrig") << "no Orig shape of an earlier round is left";
    // Only the deformer is named. Its Orig shape goes with it because nothing else reads from it,
    // which brings the count back to where it began.
    ASSERT_TRUE(scene.deleteNodes({host::sharedObjectAs<host::Node>(deformer)}));
    ASSERT_EQ(scene.nodes().size(), before) << "round " << round;
    // Unlike removeDeformer, which gives the child its own mesh back, deleting the node leaves the
    // last deformed positions in place.
    EXPECT_EQ(firstX(childShape), float(round)) << "the child keeps the shape it has";
  }

  // Undoing the deletion puts the Orig shape back in the chain.
  MObject deformer = host::addDeformer("testFollow", pathOf(childShape));
  host::DeletionRecord record;
  ASSERT_TRUE(scene.deleteNodes({host::sharedObjectAs<host::Node>(deformer)}, &record));
  // The deformer and the Orig shape that went with it; both have to be recorded for restore() to
  // rebuild the chain.
  EXPECT_EQ(record.entries.size(), 2u);
  scene.restore(record);
  EXPECT_EQ(MFnDependencyNode(deformer).findPlug("input[0].inputGeometry", true).source().name(),
            "childShapeOrig.outMesh");

  // An intermediate shape that still feeds something else stays.
  MObject second = host::addDeformer("testFollow", pathOf(parentShape));
  auto origOfParent = host::sharedObjectAs<host::Node>(
      MFnDependencyNode(second).findPlug("input[0].inputGeometry", true).source().node());
  // Gives the parent's Orig shape a second reader, the deformer on the child, besides the deformer
  // it was made for.
  ASSERT_TRUE(
      host::connectPlugs(MPlug(MObject(origOfParent), MObject(host::meshAttributes().outMesh)),
                         parentInput(deformer)));
  ASSERT_TRUE(scene.deleteNodes({host::sharedObjectAs<host::Node>(second)}));
  // That second connection remains after the deletion, so the Orig shape is still needed and must
  // not be removed along with its deformer.
  EXPECT_TRUE(origOfParent->inScene());
}
