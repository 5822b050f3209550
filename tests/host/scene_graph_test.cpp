// Dependency graph: plug-in node types, pull evaluation, dirty propagation and connections.
#include "scene/Graph.h"
#include "scene/NodeTypes.h"
#include "scene/Scene.h"

#include <maya/MDataBlock.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MPlugArray.h>
#include <maya/MPxNode.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// sum = a + b; counts its computes so tests can see when evaluation happens.
class SumNode : public MPxNode {
 public:
  static void* creator() { return new SumNode; }
  // The three static handles are filled here and shared by all instances; the values themselves
  // belong to each node's data block.
  static MStatus initialize() {
    MFnNumericAttribute na;
    a = na.create("inputA", "a", MFnNumericData::kDouble);
    b = na.create("inputB", "b", MFnNumericData::kDouble);
    sum = na.create("sum", "s", MFnNumericData::kDouble);
    // Acts on sum, the attribute na made last. The "not writable" case further down relies on it,
    // since a connection into sum must be refused.
    na.setWritable(false);
    // Stops at the first attribute that cannot be added and hands its status back, so no affects
    // link is set up for an incomplete type.
    for (MObject* attr : {&a, &b, &sum})
      if (MStatus s = addAttribute(*attr); !s) return s;
    // These links make a change of either input mark sum dirty. Without them a read after b goes
    // from 3 to 10 would still give the old 5.
    attributeAffects(a, sum);
    attributeAffects(b, sum);
    return MS::kSuccess;
  }
  // Handles sum alone and computes it from both inputs, whichever of them changed.
  MStatus compute(const MPlug& plug, MDataBlock& block) override {
    // Returned before the counter goes up, so a request for another plug does not count as a
    // compute.
    if (plug != sum) return MS::kUnknownParameter;
    ++computes;
    // Reading an input brings a connected source up to date first, which is how one read at the
    // end of a chain computes the nodes above it.
    double total = block.inputValue(a).asDouble() + block.inputValue(b).asDouble();
    MDataHandle out = block.outputValue(sum);
    out.set(total);
    // Marks sum as up to date, so the next read takes the stored value and does not call compute
    // again.
    out.setClean();
    return MS::kSuccess;
  }
  // A node has no valid MObject yet inside its C++ constructor; the flag records that one is there
  // by the time this runs.
  void postConstructor() override { constructed = !thisMObject().isNull(); }

  int computes = 0;
  bool constructed = false;
  static MObject a, b, sum;
};
MObject SumNode::a, SumNode::b, SumNode::sum;

// Also the id that the clash test tries to register again under another name.
const MTypeId kSumId(0x7f001);

class SceneGraph : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(host::nodeTypes().registerPluginType("testSum", kSumId, SumNode::creator,
                                                     SumNode::initialize, MPxNode::kDependNode));
  }
  static void TearDownTestSuite() { host::nodeTypes().deregisterType(kSumId); }
  void SetUp() override { host::setCurrentScene(&scene); }
  void TearDown() override { host::setCurrentScene(nullptr); }

  // Creates the node in the current scene, so SetUp must have run. The node belongs to the graph;
  // callers only borrow the returned pointer to read its counters, and object receives the handle.
  SumNode* makeSum(const char* name, MObject& object) {
    MFnDependencyNode fn;
    object = fn.create("testSum", name);
    return static_cast<SumNode*>(fn.userNode());
  }
  // Takes long or short attribute names, so "a" finds inputA.
  static MPlug plugOf(const MObject& node, const char* name) {
    return MFnDependencyNode(node).findPlug(name, true);
  }

  host::Scene scene;
};

TEST_F(SceneGraph, PluginNodesAreMadeThroughTheRegistry) {
  MObject obj;
  SumNode* sum = makeSum("", obj);
  ASSERT_NE(sum, nullptr);
  EXPECT_TRUE(sum->constructed);
  // The empty name passed to makeSum makes the scene build one from the type name and a number.
  EXPECT_EQ(sum->name(), "testSum1");
  EXPECT_EQ(sum->typeId(), kSumId);
  EXPECT_EQ(sum->thisMObject(), obj);
  EXPECT_EQ(obj.apiType(), MFn::kPluginDependNode);
  EXPECT_TRUE(obj.hasFn(MFn::kDependencyNode));
  EXPECT_FALSE(obj.hasFn(MFn::kDagNode));
}

// Each refused call clashes in one respect only: a taken name with a free id, a free name with a
// taken id, then the name of a built-in type with a free id.
TEST_F(SceneGraph, RegistryRefusesClashingNamesAndIds) {
  MStatus byName = host::nodeTypes().registerPluginType(
      "testSum", MTypeId(0x7f0ff), SumNode::creator, SumNode::initialize, MPxNode::kDependNode);
  EXPECT_FALSE(byName);
  EXPECT_NE(byName.errorString().asStdString().find("testSum"), std::string::npos);
  EXPECT_FALSE(host::nodeTypes().registerPluginType("otherSum", kSumId, SumNode::creator,
                                                    SumNode::initialize, MPxNode::kDependNode));
  EXPECT_FALSE(host::nodeTypes().registerPluginType("transform", MTypeId(0x7f0fe), SumNode::creator,
                                                    SumNode::initialize, MPxNode::kDependNode));
  // The refused registration must not leave an entry under its new name.
  EXPECT_EQ(host::nodeTypes().find("otherSum"), nullptr);
  EXPECT_EQ(host::nodeTypes().deregisterType(MTypeId(0x7f0fd)).statusCode(), MS::kNotFound);
  EXPECT_EQ(host::nodeTypes().deregisterType("transform").statusCode(), MS::kNotFound);  // built-in
  // Attributes can only be declared while a type is initialized.
  MFnNumericAttribute na;
  // The attribute itself can be created at this point; adding it to a type is what fails, as no
  // type is being initialized.
  EXPECT_FALSE(MPxNode::addAttribute(na.create("late", "late", MFnNumericData::kDouble)));
}

// Setting inputs only marks sum dirty. The first read gives 2 + 3 = 5 in one compute, the second
// takes the stored value, and after b = 10 the next read computes 2 + 10 = 12.
TEST_F(SceneGraph, OutputsAreComputedOnReadAndOnlyWhenDirty) {
  MObject obj;
  SumNode* sum = makeSum("s", obj);
  plugOf(obj, "a").setValue(2.0);
  plugOf(obj, "b").setValue(3.0);
  EXPECT_EQ(sum->computes, 0);  // nothing is computed until read
  EXPECT_EQ(plugOf(obj, "sum").asDouble(), 5.0);
  EXPECT_EQ(plugOf(obj, "sum").asDouble(), 5.0);
  EXPECT_EQ(sum->computes, 1);
  plugOf(obj, "b").setValue(10.0);
  EXPECT_EQ(plugOf(obj, "sum").asDouble(), 12.0);
  EXPECT_EQ(sum->computes, 2);
}

// Inputs that were not set count as 0, so first.sum starts as 1 + 0 = 1 and second.sum as 1 + 100
// = 101.
TEST_F(SceneGraph, DirtinessTravelsDownAChainOfConnections) {
  MObject first, second;
  SumNode* s1 = makeSum("first", first);
  SumNode* s2 = makeSum("second", second);
  plugOf(first, "a").setValue(1.0);
  plugOf(second, "b").setValue(100.0);
  ASSERT_TRUE(host::connectPlugs(plugOf(first, "sum"), plugOf(second, "a")));
  EXPECT_EQ(plugOf(second, "sum").asDouble(), 101.0);
  EXPECT_EQ(s1->computes, 1);
  EXPECT_EQ(s2->computes, 1);

  plugOf(first, "b").setValue(5.0);  // first.sum → second.a → second.sum all dirty
  // first.sum is now 1 + 5 = 6, which gives 6 + 100 = 106 with one more compute on each node.
  EXPECT_EQ(plugOf(second, "sum").asDouble(), 106.0);
  EXPECT_EQ(s1->computes, 2);
  EXPECT_EQ(s2->computes, 2);

  plugOf(second, "b").setValue(0.0);  // upstream stays clean
  // Only the second node is dirty: it adds the stored 6 and the new 0, and the first node's count
  // stays at 2.
  EXPECT_EQ(plugOf(second, "sum").asDouble(), 6.0);
  EXPECT_EQ(s1->computes, 2);
  EXPECT_EQ(s2->computes, 3);

  // After a disconnection the destination keeps the last value it received.
  ASSERT_TRUE(host::disconnectPlugs(plugOf(first, "sum"), plugOf(second, "a")));
  // first.sum becomes 1 + 50 = 51, but second.a no longer hears of it and stays at 6.
  plugOf(first, "b").setValue(50.0);
  EXPECT_EQ(plugOf(second, "a").asDouble(), 6.0);
  EXPECT_EQ(plugOf(second, "sum").asDouble(), 6.0);
  EXPECT_EQ(plugOf(first, "sum").asDouble(), 51.0);
}

TEST_F(SceneGraph, ConnectionsReportBothEnds) {
  MObject first, second;
  makeSum("first", first);
  makeSum("second", second);
  ASSERT_TRUE(host::connectPlugs(plugOf(first, "sum"), plugOf(second, "a")));
  ASSERT_TRUE(host::connectPlugs(plugOf(first, "sum"), plugOf(second, "b")));
  MPlug a = plugOf(second, "a");
  EXPECT_TRUE(a.isDestination());
  EXPECT_FALSE(a.isSource());
  EXPECT_EQ(a.source(), plugOf(first, "sum"));
  MPlugArray dsts;
  // The last two arguments ask for the plug's sources and its destinations. Here only destinations
  // are wanted, and one output may feed several inputs.
  EXPECT_TRUE(plugOf(first, "sum").connectedTo(dsts, false, true));
  EXPECT_EQ(dsts.length(), 2u);
  MPlugArray none;
  // Now only sources are asked for; sum has none, so the call returns false.
  EXPECT_FALSE(plugOf(first, "sum").connectedTo(none, true, false));
}

TEST_F(SceneGraph, BadConnectionsAreRefusedAndChangeNothing) {
  MObject first, second;
  makeSum("first", first);
  makeSum("second", second);
  MFnTypedAttribute ta;
  MFnDependencyNode fs(second);
  fs.addAttribute(ta.create("label", "lb", MFnData::kString));
  // This connection must outlive all the refused calls below; two of the cases also clash with it
  // directly.
  ASSERT_TRUE(host::connectPlugs(plugOf(first, "sum"), plugOf(second, "a")));

  struct Case {
    const char* what;
    MPlug src, dst;
  };
  // Each row breaks a rule of its own. The third offers second.a a different source without the
  // replace flag, unlike the second, which repeats the existing connection.
  const Case cases[] = {
      {"types differ", plugOf(first, "sum"), plugOf(second, "label")},
      {"already connected", plugOf(first, "sum"), plugOf(second, "a")},
      {"has a source already", plugOf(second, "sum"), plugOf(second, "a")},
      {"itself", plugOf(first, "a"), plugOf(first, "a")},
      {"not writable", plugOf(first, "a"), plugOf(second, "sum")},
      {"null", MPlug(), plugOf(second, "b")},
  };
  for (const Case& c : cases) {
    MStatus s = host::connectPlugs(c.src, c.dst);
    EXPECT_FALSE(s) << c.what;
    // A refusal must also carry a message, not just a failing status.
    EXPECT_FALSE(s.errorString().isEmpty()) << c.what;
  }
  EXPECT_EQ(plugOf(second, "a").source(), plugOf(first, "sum"));

  // second.b has no source and its type fits, so the lock is the one reason left for a refusal.
  plugOf(second, "b").setLocked(true);
  EXPECT_FALSE(host::connectPlugs(plugOf(first, "sum"), plugOf(second, "b")));

  host::Connection replaced;
  ASSERT_TRUE(host::connectPlugs(plugOf(second, "sum"), plugOf(first, "b")));
  // The third argument lets the new source take the place of the old one, which is handed back in
  // replaced.
  ASSERT_TRUE(host::connectPlugs(plugOf(first, "a"), plugOf(first, "b"), true, &replaced));
  // The record holds its node weakly, so it is locked before the comparison with second.
  EXPECT_EQ(replaced.source.node.lock().get(), host::objectAs<host::Node>(second));
  EXPECT_EQ(plugOf(first, "b").source(), plugOf(first, "a"));
  // The replaced connection is really gone, so taking it apart again finds nothing.
  EXPECT_EQ(host::disconnectPlugs(plugOf(second, "sum"), plugOf(first, "b")).statusCode(),
            MS::kNotFound);
}

TEST_F(SceneGraph, DeletionRemovesConnectionsAndRestoreBringsThemBack) {
  MObject first, second;
  makeSum("first", first);
  makeSum("second", second);
  plugOf(first, "a").setValue(4.0);
  ASSERT_TRUE(host::connectPlugs(plugOf(first, "sum"), plugOf(second, "a")));
  host::DeletionRecord record;
  // Deleting first also cuts its link into second.a; the record keeps what restore needs to bring
  // back both the node and the link.
  ASSERT_TRUE(scene.deleteNodes({host::sharedObjectAs<host::Node>(first)}, &record));
  EXPECT_FALSE(plugOf(second, "a").isConnected());
  scene.restore(record);
  EXPECT_EQ(plugOf(second, "a").source(), plugOf(first, "sum"));
  // 4 + 0 = 4 shows that the value set on first.a before the deletion came back as well.
  EXPECT_EQ(plugOf(second, "sum").asDouble(), 4.0);
}

// first.sum needs second.sum, which needs first.sum again, and b adds 1 on the way round, so no
// value satisfies both nodes. The test therefore only asks that the read returns a finite number.
TEST_F(SceneGraph, ACycleEvaluatesWithoutRecursingForever) {
  MObject first, second;
  makeSum("first", first);
  makeSum("second", second);
  plugOf(first, "b").setValue(1.0);
  ASSERT_TRUE(host::connectPlugs(plugOf(first, "sum"), plugOf(second, "a")));
  ASSERT_TRUE(host::connectPlugs(plugOf(second, "sum"), plugOf(first, "a")));
  double v = plugOf(first, "sum").asDouble();
  EXPECT_TRUE(std::isfinite(v));
}

}  // namespace
