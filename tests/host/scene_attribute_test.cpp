// Dynamic attributes of each kind, plug values and locks, sparse plug arrays, plug names, and
// the selection list.
#include "core/Messages.h"
#include "scene/Graph.h"
#include "scene/MeshAccess.h"
#include "scene/Scene.h"

#include <maya/MFnCompoundAttribute.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnIntArrayData.h>
#include <maya/MFnMatrixAttribute.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnStringData.h>
#include <maya/MFnTransform.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MIntArray.h>
#include <maya/MPlugArray.h>
#include <maya/MSelectionList.h>
#include <maya/MStringArray.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <cmath>
#include <functional>

namespace {

// Drives node attributes through the Maya API classes against a scene owned by the fixture. Set-up
// makes that scene current and creates one node, "store", to which the tests add dynamic
// attributes that they then write and read through plugs. Refusals are tested as closely as
// successes, often with a second check that the failed call changed nothing. Later tests add
// transforms and a mesh shape to cover locks on compounds, plug paths and selection lists.
class SceneAttributes : public ::testing::Test {
 protected:
  void SetUp() override {
    host::setCurrentScene(&scene);
    node = MObject(scene.createNode("network", "store"));
    fn.setObject(node);
  }
  // The scene is a member and dies with the fixture, so the current-scene pointer is cleared
  // before it can dangle.
  void TearDown() override { host::setCurrentScene(nullptr); }

  // Uses `name` as both the long and the short name, so two calls in one test need different
  // names. Failure is recorded with EXPECT, as a method returning a value cannot use ASSERT.
  MPlug addNumeric(const char* name, MFnNumericData::Type type, double def = 0.0) {
    MFnNumericAttribute na;
    MObject a = na.create(name, name, type, def);
    EXPECT_TRUE(fn.addAttribute(a));
    return fn.findPlug(name, true);
  }

  // Declared before `node` and `fn`, so it is destroyed after the handles that refer into it.
  host::Scene scene;
  MObject node;
  MFnDependencyNode fn;
};

TEST_F(SceneAttributes, NumericValuesRoundToTheirType) {
  struct Case {
    MFnNumericData::Type type;
    double set;
    double expected;
  };
  // Integers drop the fraction towards zero, so -3.7 gives -3 and not -4. The float case expects
  // 0.1 after a trip through single precision, which differs from the double 0.1.
  const Case cases[] = {
      {MFnNumericData::kBoolean, 5.0, 1.0},
      {MFnNumericData::kShort, 7.9, 7.0},
      {MFnNumericData::kLong, -3.7, -3.0},
      {MFnNumericData::kFloat, 0.1, static_cast<double>(0.1f)},
      {MFnNumericData::kDouble, 0.1, 0.1},
  };
  int i = 0;
  for (const Case& c : cases) {
    std::string name = "n" + std::to_string(i++);
    MPlug p = addNumeric(name.c_str(), c.type, 1.0);
    EXPECT_EQ(p.asDouble(), c.type == MFnNumericData::kFloat ? 1.0 : 1.0) << name;  // default
    ASSERT_TRUE(p.setValue(c.set)) << name;
    EXPECT_EQ(p.asDouble(), c.expected) << name;
  }
  // Names follow the order of the table: n0 is the boolean and n2 the kLong.
  MPlug b = fn.findPlug("n0", true);
  EXPECT_TRUE(b.asBool());
  EXPECT_EQ(fn.findPlug("n2", true).asInt(), -3);
}

TEST_F(SceneAttributes, NumbersBeyondTheirTypeAreClampedWithAWarning) {
  struct Case {
    MFnNumericData::Type type;
    double set;
    double kept;
  };
  // Values past either end stop at the nearest limit, so 70000 becomes 32767 in a short. NaN has
  // no nearest limit and becomes 0.
  const Case cases[] = {
      {MFnNumericData::kShort, 70000.0, 32767.0},
      {MFnNumericData::kShort, -1e300, -32768.0},
      {MFnNumericData::kChar, 300.0, 127.0},
      {MFnNumericData::kByte, -129.0, -128.0},
      {MFnNumericData::kLong, 1e10, 2147483647.0},
      {MFnNumericData::kLong, std::nan(""), 0.0},
      {MFnNumericData::kFloat, 1e300, double(FLT_MAX)},
  };
  int i = 0;
  for (const Case& c : cases) {
    const std::string name = "c" + std::to_string(i++);
    SCOPED_TRACE(name);
    MPlug p = addNumeric(name.c_str(), c.type);
    // Opened after the attribute is added, so only messages from setting the value are captured.
    host::ScopedMessageCapture capture;
    ASSERT_TRUE(p.setValue(c.set));
    EXPECT_EQ(p.asDouble(), c.kept);
    EXPECT_TRUE(capture.contains(host::MessageKind::Warning, " attribute store." + name))
        << capture.formatted();
  }
  EXPECT_EQ(fn.findPlug("c0", true).asShort(), 32767);

  // Values that fit say nothing; a wide value read through a narrower accessor stops at its end.
  MPlug wide = addNumeric("wide", MFnNumericData::kDouble);
  host::ScopedMessageCapture capture;
  ASSERT_TRUE(fn.findPlug("c0", true).setValue(-5.0));
  // 1e12 fits a double, so it is stored whole and without a warning. The limit applies only when
  // it is read as an int, a short or a char below.
  ASSERT_TRUE(wide.setValue(1e12));
  EXPECT_TRUE(capture.messages().empty()) << capture.formatted();
  EXPECT_EQ(wide.asInt(), INT_MAX);
  EXPECT_EQ(wide.asShort(), SHRT_MAX);
  EXPECT_EQ(wide.asChar(), CHAR_MAX);
  ASSERT_TRUE(wide.setValue(-1e300));
  EXPECT_EQ(wide.asFloat(), -FLT_MAX);
  EXPECT_EQ(wide.asInt(), INT_MIN);
}

TEST_F(SceneAttributes, TypedValuesKeepTheirKind) {
  MFnTypedAttribute ta;
  ASSERT_TRUE(fn.addAttribute(ta.create("KelpraSculptID", "kpId", MFnData::kString)));
  ASSERT_TRUE(fn.addAttribute(ta.create("ids", "ids", MFnData::kIntArray)));
  ASSERT_TRUE(fn.addAttribute(ta.create("geometry", "geo", MFnData::kMesh)));
  MFnMatrixAttribute ma;
  ASSERT_TRUE(fn.addAttribute(ma.create("xf", "xf")));

  EXPECT_TRUE(fn.hasAttribute("kpId"));
  MPlug id = fn.findPlug("KelpraSculptID", true);
  EXPECT_EQ(id.asString(), "");
  ASSERT_TRUE(id.setValue(MString("8b1c2f5e-0000-4000-8000-000000000001")));
  EXPECT_EQ(id.asString(), "8b1c2f5e-0000-4000-8000-000000000001");
  MFnStringData sd;
  // A string can also arrive wrapped in a data object, and it must read back the same as one set
  // directly.
  ASSERT_TRUE(id.setValue(sd.create("from data")));
  EXPECT_EQ(id.asString(), "from data");
  EXPECT_FALSE(id.setValue(2.0));  // a number is not a string
  EXPECT_EQ(id.asString(), "from data");

  MIntArray values;
  for (int v : {5, 0, 0, 3}) values.append(v);
  MFnIntArrayData ia;
  MPlug ids = fn.findPlug("ids", true);
  ASSERT_TRUE(ids.setValue(ia.create(values)));
  // The plug hands back a data object, which needs a function set around it before the array can
  // be compared.
  EXPECT_EQ(MFnIntArrayData(ids.asMObject()).array(), values);
  EXPECT_FALSE(ids.setValue(sd.create("x")));  // string data is not an int array

  MPlug geo = fn.findPlug("geo", true);
  MObject data = host::createMeshData();
  ASSERT_TRUE(geo.setValue(data));
  // Compares the object handles, so the plug must give back the very data object it was given.
  EXPECT_EQ(geo.asMObject(), data);
  EXPECT_FALSE(geo.setValue(ia.create(values)));

  MMatrix m;
  m.matrix[3][0] = 4.0;
  MPlug xf = fn.findPlug("xf", true);
  // An unset matrix reads as the identity, which is what a default MMatrix holds.
  EXPECT_EQ(xf.asMatrix(), MMatrix());
  ASSERT_TRUE(xf.setValue(m));
  EXPECT_EQ(xf.asMatrix(), m);
}

TEST_F(SceneAttributes, DynamicAttributeNamesAreChecked) {
  MFnNumericAttribute na;
  MStatus s;
  // The space makes the name invalid, so `create` itself fails, before any node is involved.
  EXPECT_TRUE(na.create("bad name", "bn", MFnNumericData::kDouble, 0.0, &s).isNull());
  EXPECT_FALSE(s);
  ASSERT_TRUE(fn.addAttribute(na.create("weight", "w", MFnNumericData::kDouble)));
  EXPECT_FALSE(
      fn.addAttribute(na.create("other", "w", MFnNumericData::kDouble)));  // short name taken
  // The reverse of the clash above: here the long name is taken and the short one is free.
  EXPECT_FALSE(fn.addAttribute(na.create("weight", "wt", MFnNumericData::kDouble)));
  // Only the first "weight" counts, so the refused attributes left nothing behind on the node.
  EXPECT_EQ(fn.attributeCount(), 1u);
}

TEST_F(SceneAttributes, RemovedAttributesTakeTheirValuesAndConnections) {
  MPlug src = addNumeric("src", MFnNumericData::kDouble);
  auto other = scene.createNode("network", "other");
  MFnDependencyNode fo{MObject(other)};
  MFnNumericAttribute na;
  fo.addAttribute(na.create("dst", "dst", MFnNumericData::kDouble));
  ASSERT_TRUE(host::connectPlugs(src, fo.findPlug("dst", true)));
  ASSERT_TRUE(fn.removeAttribute(fn.attribute("src")));
  EXPECT_FALSE(fn.hasAttribute("src"));
  // Checked from the far end: `dst` must not keep a connection to a plug that no longer exists.
  EXPECT_FALSE(fo.findPlug("dst", true).isConnected());
  MFnDependencyNode transform{MObject(scene.createNode("transform"))};
  EXPECT_FALSE(transform.removeAttribute(transform.attribute("translate")));  // static
}

TEST_F(SceneAttributes, LockedPlugsRefuseValues) {
  MPlug p = addNumeric("amount", MFnNumericData::kDouble, 2.0);
  ASSERT_TRUE(p.setLocked(true));
  EXPECT_TRUE(p.isLocked());
  MStatus s = p.setValue(5.0);
  EXPECT_FALSE(s);
  // The error has to name the node and the attribute, so that a script's user can tell which plug
  // refused.
  EXPECT_NE(s.errorString().asStdString().find("store.amount"), std::string::npos)
      << s.errorString();
  EXPECT_EQ(p.asDouble(), 2.0);
  p.setLocked(false);
  EXPECT_TRUE(p.setValue(5.0));

  // A lock on a compound covers its children.
  MFnDependencyNode t{MObject(scene.createNode("transform", "t"))};
  t.findPlug("translate", true).setLocked(true);
  EXPECT_TRUE(t.findPlug("tx", true).isLocked());
  EXPECT_FALSE(t.findPlug("tx", true).setValue(1.0));
  EXPECT_EQ(t.findPlug("translateX", true).asDouble(), 0.0);
  EXPECT_FALSE(MFnTransform(t.object()).setTranslation(MVector(1, 2, 3), MSpace::kTransform));
  // The refused `setTranslation` asked for 2 here, so a partial write would show.
  EXPECT_EQ(t.findPlug("ty", true).asDouble(), 0.0);

  // What a script may set: not locked, writable, not driven.
  EXPECT_FALSE(host::checkSettable(t.findPlug("tx", true)));
  // Refused for a different reason than its neighbours: no lock covers `matrix`, so this is the
  // rule about writable plugs.
  EXPECT_FALSE(host::checkSettable(t.findPlug("matrix", true)));
  EXPECT_FALSE(host::checkSettable(t.findPlug("translate", true)));
  EXPECT_TRUE(host::checkSettable(t.findPlug("sx", true)));
  ASSERT_TRUE(host::connectPlugs(p, t.findPlug("sx", true)));
  // The same plug was settable two lines up; the incoming connection alone now makes it refuse.
  EXPECT_FALSE(host::checkSettable(t.findPlug("sx", true)));
}

TEST_F(SceneAttributes, SparseArraysKeepLogicalAndPhysicalIndicesApart) {
  MFnNumericAttribute na;
  MObject a = na.create("weights", "wts", MFnNumericData::kFloat);
  na.setArray(true);
  ASSERT_TRUE(fn.addAttribute(a));
  MPlug array = fn.findPlug("weights", true);
  ASSERT_TRUE(array.isArray());
  EXPECT_EQ(array.numElements(), 0u);
  // Set out of order on purpose: physical positions follow ascending logical indices, not the
  // order of creation.
  for (unsigned int i : {7u, 0u, 3u})
    ASSERT_TRUE(array.elementByLogicalIndex(i).setValue(i * 10.0));
  EXPECT_EQ(array.numElements(), 3u);
  MIntArray indices;
  EXPECT_EQ(array.getExistingArrayAttributeIndices(indices), 3u);
  EXPECT_EQ(indices, MIntArray({0, 3, 7}));
  // Physical position 2 is the last of 0, 3 and 7, so it is logical index 7, holding 7 × 10 = 70.
  MPlug third = array.elementByPhysicalIndex(2);
  EXPECT_TRUE(third.isElement());
  EXPECT_EQ(third.logicalIndex(), 7u);
  EXPECT_EQ(third.asFloat(), 70.0f);
  EXPECT_EQ(third.name(), "store.weights[7]");
  EXPECT_EQ(third.partialName(), "wts[7]");
  EXPECT_EQ(third.array(), array);
  MStatus s;
  // Three elements have physical positions 0 to 2, so 3 is the first one past the end.
  EXPECT_TRUE(array.elementByPhysicalIndex(3, &s).isNull());
  EXPECT_FALSE(s);
  // Reading an element that was never set gives the default and creates nothing.
  EXPECT_EQ(array.elementByLogicalIndex(5).asFloat(), 0.0f);
  EXPECT_EQ(array.numElements(), 3u);
  // The array plug itself holds no single value.
  EXPECT_FALSE(array.setValue(1.0));
}

TEST_F(SceneAttributes, PlugPathsResolveOrFailClearly) {
  auto t = scene.createNode("transform", "pPlane1");
  MFnCompoundAttribute ca;
  MFnNumericAttribute na;
  MObject entry = ca.create("entry", "en");
  ca.setArray(true);
  // The child goes into the compound before the compound goes onto the node, so a single
  // `addAttribute` brings in both.
  ASSERT_TRUE(ca.addChild(na.create("entryValue", "ev", MFnNumericData::kDouble)));
  ASSERT_TRUE(MFnDependencyNode(MObject(t)).addAttribute(entry));

  struct Case {
    const char* text;
    const char* name;  // empty: must fail
  };
  // Short names resolve to long ones. A plain compound parent drops out of the resulting name, as
  // with translate.translateY, but an array element stays, because its index is needed to tell the
  // plugs apart. The failing rows include an index on a plug that is no array, a negative index,
  // one too large for 32 bits, and paths ending in a dot.
  const Case cases[] = {
      {"pPlane1.tx", "pPlane1.translateX"},
      {"pPlane1.translate.translateY", "pPlane1.translateY"},
      {"pPlane1.entry[4].entryValue", "pPlane1.entry[4].entryValue"},
      {"pPlane1.en[2].ev", "pPlane1.entry[2].entryValue"},
      {"pPlane1.entry[4]", "pPlane1.entry[4]"},
      {"pPlane1.nothing", ""},
      {"nobody.tx", ""},
      {"pPlane1.tx[2]", ""},
      {"pPlane1.entry[-1]", ""},
      {"pPlane1.entry[99999999999]", ""},
      {"pPlane1.entry[x]", ""},
      {"pPlane1.", ""},
      {"pPlane1.tx.", ""},
  };
  for (const Case& c : cases) {
    MStatus s;
    MPlug p = scene.findPlug(c.text, &s);
    if (*c.name) {
      EXPECT_TRUE(s) << c.text << ": " << s.errorString();
      EXPECT_EQ(p.name(), c.name) << c.text;
    } else {
      EXPECT_FALSE(s) << c.text;
      // A failed lookup must give a null plug as well as a bad status, for callers that check only
      // one of them.
      EXPECT_TRUE(p.isNull()) << c.text;
    }
  }
  MPlug ev = scene.findPlug("pPlane1.entry[4].entryValue");
  ASSERT_TRUE(ev.setValue(2.5));
  EXPECT_EQ(ev.parent(), scene.findPlug("pPlane1.entry[4]"));
  // Reads the value back through the parent element, which shows that both paths lead to the same
  // stored number.
  EXPECT_EQ(scene.findPlug("pPlane1.entry[4]").child(0).asDouble(), 2.5);
}

TEST_F(SceneAttributes, SelectionListResolvesNamesPathsAndPlugs) {
  auto t = scene.createNode("transform", "pPlane1");
  // Created with an empty name, so the scene derives one from the parent: pPlane1 gives
  // pPlaneShape1, which the path below relies on.
  auto shape = scene.createNode("mesh", "", std::static_pointer_cast<host::DagNode>(t));
  scene.createNode("transform", "pCube1");
  MSelectionList list;
  ASSERT_TRUE(list.add("pPlane1"));
  ASSERT_TRUE(list.add("|pPlane1|pPlaneShape1"));
  ASSERT_TRUE(list.add("store"));
  ASSERT_TRUE(list.add("pPlane1.tx"));
  ASSERT_TRUE(list.add("pPlane1"));  // already there: not added twice
  EXPECT_EQ(list.length(), 4u);

  MDagPath p;
  ASSERT_TRUE(list.getDagPath(1, p));
  EXPECT_EQ(p.node(), MObject(shape));
  EXPECT_FALSE(list.getDagPath(2, p));  // a dependency node has no path
  MObject n;
  ASSERT_TRUE(list.getDependNode(2, n));
  EXPECT_EQ(n, node);
  MPlug plug;
  ASSERT_TRUE(list.getPlug(3, plug));
  EXPECT_EQ(plug.name(), "pPlane1.translateX");
  MStringArray strings;
  list.getSelectionStrings(strings);
  // The shape was added by its full path but is listed by its short name, and the plug comes back
  // with its long attribute name.
  EXPECT_EQ(strings, MStringArray({"pPlane1", "pPlaneShape1", "store", "pPlane1.translateX"}));

  EXPECT_FALSE(list.add("missing"));
  EXPECT_FALSE(list.add("pPlane1.missing"));
  EXPECT_EQ(list.length(), 4u);
  EXPECT_FALSE(list.getDependNode(9, n));

  MSelectionList pattern;
  // The question mark stands for exactly one character, so this matches pPlane1 but not
  // pPlaneShape1.
  ASSERT_TRUE(pattern.add("pPlane?"));
  ASSERT_TRUE(pattern.add("pCu*"));
  EXPECT_EQ(pattern.length(), 2u);
  ASSERT_TRUE(list.merge(pattern));
  // pPlane1 was in the list already, so the merge adds only pCube1: 4 + 1 = 5.
  EXPECT_EQ(list.length(), 5u);
  ASSERT_TRUE(list.merge(pattern, MSelectionList::kXORWithList));
  // Both names in `pattern` are now in the list, so the exclusive merge takes both out: 5 − 2 = 3.
  EXPECT_EQ(list.length(), 3u);
  // The list is its own argument, so the removal must cope with its source shrinking as it works.
  ASSERT_TRUE(list.merge(list, MSelectionList::kRemoveFromList));
  EXPECT_TRUE(list.isEmpty());
}

}  // namespace
