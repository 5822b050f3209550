// Curve ramps: evaluation of each interpolation and the entry operations on a node's ramp.
#include "scene/NodeTypes.h"
#include "scene/Ramp.h"
#include "scene/Scene.h"

#include <maya/MFnDependencyNode.h>
#include <maya/MRampAttribute.h>

#include <gtest/gtest.h>

#include <kelpra/Limits.h>

#include <functional>
#include <limits>

namespace {

using host::RampEntry;

// Checks curve ramps at two levels. A table of entries, positions and expected values goes
// straight to evaluateRamp, with no node involved. The fixture then registers a small plug-in node
// type once for the suite, and for each test creates a scene, a node and a ramp bound to it, edits
// the ramp through MRampAttribute and reads it back by plug, entry list or evaluation. The scene
// has to be made current before the node is created.
struct EvalCase {
  const char* name;
  std::vector<RampEntry> entries;  // index, position, value, interpolation
  float position;
  float expected;
};

class RampEvaluation : public ::testing::TestWithParam<EvalCase> {};

TEST_P(RampEvaluation, GivesTheDocumentedValue) {
  const EvalCase& c = GetParam();
  EXPECT_NEAR(host::evaluateRamp(c.entries, c.position), c.expected, 1e-6f);
}

const std::vector<RampEntry> kTwo(int interp) {
  return {{0, 0.0f, 0.0f, interp}, {1, 1.0f, 1.0f, interp}};
}

// Positions outside the entries take the nearest end value. The left entry's code rules a segment,
// so leftEntryDecides stays at 0 where linear would give 0.5. In splineUsesNextEntry the four
// values are 0, 0, 1, 0, the first one repeated: 0.5·(0.5 + 4·0.25 − 3·0.125) = 0.5625. Two
// entries at 0.5 make a step: 0.2 at the position itself, 0.8 past it.
INSTANTIATE_TEST_SUITE_P(
    Table, RampEvaluation,
    ::testing::Values(
        EvalCase{"empty", {}, 0.5f, 0.0f},
        EvalCase{"oneEntryBefore", {{0, 0.4f, 0.7f, 1}}, 0.0f, 0.7f},
        EvalCase{"oneEntryAfter", {{0, 0.4f, 0.7f, 3}}, 5.0f, 0.7f},
        EvalCase{"noneHoldsLeft", kTwo(MRampAttribute::kNone), 0.99f, 0.0f},
        EvalCase{"noneAtRightEntry", kTwo(MRampAttribute::kNone), 1.0f, 1.0f},
        EvalCase{"linearMiddle", kTwo(MRampAttribute::kLinear), 0.25f, 0.25f},
        EvalCase{"smoothQuarter", kTwo(MRampAttribute::kSmooth), 0.25f, 0.15625f},
        EvalCase{"smoothMiddle", kTwo(MRampAttribute::kSmooth), 0.5f, 0.5f},
        // Catmull-Rom with the end values repeated: 0.5·(0 + 1·u + 0·u² ... ) at u = 0.25.
        EvalCase{"splineTwoEntries", kTwo(MRampAttribute::kSpline), 0.25f, 0.203125f},
        EvalCase{"splineUsesNeighbours",
                 {{0, 0.0f, 0.0f, 3}, {1, 1.0f, 1.0f, 3}, {2, 2.0f, 0.0f, 3}, {3, 3.0f, 1.0f, 3}},
                 1.5f,
                 0.5f},
        EvalCase{"splineUsesNextEntry",
                 {{0, 0.0f, 0.0f, 3}, {1, 1.0f, 1.0f, 3}, {2, 2.0f, 0.0f, 3}},
                 0.5f,
                 0.5625f},
        EvalCase{"beforeFirst", kTwo(MRampAttribute::kLinear), -3.0f, 0.0f},
        EvalCase{"afterLast", kTwo(MRampAttribute::kLinear), 4.0f, 1.0f},
        EvalCase{"unsortedEntries", {{0, 1.0f, 1.0f, 1}, {1, 0.0f, 0.0f, 1}}, 0.75f, 0.75f},
        EvalCase{"leftEntryDecides",
                 {{0, 0.0f, 0.0f, 0}, {1, 0.5f, 1.0f, 1}, {2, 1.0f, 0.0f, 1}},
                 0.25f,
                 0.0f},
        EvalCase{"outside01", {{0, -1.0f, 2.0f, 1}, {1, 3.0f, 6.0f, 1}}, 1.0f, 4.0f},
        EvalCase{"samePositionAt", {{0, 0.5f, 0.2f, 1}, {1, 0.5f, 0.8f, 1}}, 0.5f, 0.2f},
        EvalCase{"samePositionPast", {{0, 0.5f, 0.2f, 1}, {1, 0.5f, 0.8f, 1}}, 0.6f, 0.8f},
        EvalCase{"unknownCodeIsLinear", kTwo(9), 0.5f, 0.5f}),
    [](const ::testing::TestParamInfo<EvalCase>& info) { return info.param.name; });

// Smallest node type that carries a ramp. The attribute handle is static and filled in by
// initialize, so the type must be registered before a fixture binds a ramp to falloff.
class RampNode : public MPxNode {
 public:
  static void* creator() { return new RampNode; }
  static MStatus initialize() {
    falloff = MRampAttribute::createCurveRamp("fallOffRamp", "fo");
    return addAttribute(falloff);
  }
  static MObject falloff;
};
MObject RampNode::falloff;

const MTypeId kRampNodeId(0x7f201);

class RampAttribute : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(host::nodeTypes().registerPluginType("testRamp", kRampNodeId, RampNode::creator,
                                                     RampNode::initialize, MPxNode::kDependNode));
  }
  static void TearDownTestSuite() { host::nodeTypes().deregisterType(kRampNodeId); }
  void SetUp() override {
    host::setCurrentScene(&scene);
    node = MFnDependencyNode().create("testRamp");
    ramp = MRampAttribute(node, RampNode::falloff);
  }
  // Runs before the fixture's members are destroyed, so the pointer is cleared while the scene
  // still exists.
  void TearDown() override { host::setCurrentScene(nullptr); }

  void add(std::initializer_list<float> positions, std::initializer_list<float> values,
           std::initializer_list<int> interps, MStatus* status = nullptr) {
    MFloatArray p(positions), v(values);
    MIntArray i(interps);
    ramp.addEntries(p, v, i, status);
  }
  float at(float position) {
    // None of the tests expect -1, so a lookup that leaves value unwritten shows up as a mismatch.
    float value = -1.0f;
    ramp.getValueAtPosition(position, value);
    return value;
  }

  host::Scene scene;
  MObject node;
  MRampAttribute ramp;
};

TEST_F(RampAttribute, EntriesAreStoredAsAMultiCompound) {
  EXPECT_EQ(ramp.getNumEntries(), 0u);
  EXPECT_EQ(at(0.5f), 0.0f);
  MStatus s;
  add({0.0f, 1.0f}, {0.0f, 1.0f}, {MRampAttribute::kLinear, MRampAttribute::kLinear}, &s);
  ASSERT_TRUE(s) << s.errorString();
  EXPECT_EQ(ramp.getNumEntries(), 2u);
  EXPECT_FLOAT_EQ(at(0.3f), 0.3f);
  MFnDependencyNode fn(node);
  EXPECT_FLOAT_EQ(fn.findPlug("fallOffRamp[1].fallOffRamp_FloatValue", true).asFloat(), 1.0f);
  EXPECT_EQ(fn.findPlug("fo[0].foi", true).asInt(), MRampAttribute::kLinear);
  // A ramp bound through its plug sees the same entries.
  MRampAttribute again(fn.findPlug("fallOffRamp", true));
  EXPECT_EQ(again.getNumEntries(), 2u);
}

TEST_F(RampAttribute, EditsByIndexChangeTheCurve) {
  add({0.0f, 1.0f, 0.5f}, {0.0f, 1.0f, 0.0f}, {1, 1, 1});
  // By position the values run 0, 0, 1, so 0.75 is halfway up the last segment. Index 2 holds the
  // middle point: index order is not position order.
  EXPECT_FLOAT_EQ(at(0.75f), 0.5f);
  MIntArray gone({2});
  ramp.deleteEntries(gone);
  EXPECT_EQ(ramp.getNumEntries(), 2u);
  ramp.setPositionAtIndex(0.5f, 0);
  ramp.setValueAtIndex(0.2f, 0);
  ramp.setInterpolationAtIndex(MRampAttribute::kNone, 0);
  MIntArray indices, interps;
  MFloatArray positions, values;
  ramp.getEntries(indices, positions, values, interps);
  EXPECT_EQ(indices, MIntArray({0, 1}));
  EXPECT_EQ(positions, MFloatArray({0.5f, 1.0f}));
  EXPECT_EQ(values, MFloatArray({0.2f, 1.0f}));
  EXPECT_EQ(interps, MIntArray({MRampAttribute::kNone, MRampAttribute::kLinear}));
  // Entry 0 now holds 0.2 from position 0.5 up to the next entry. Linear would give 0.2 + 0.8·0.8
  // = 0.84.
  EXPECT_FLOAT_EQ(at(0.9f), 0.2f);
  // New entries go after the highest index, not into the gap.
  add({0.0f}, {0.0f}, {1});
  ramp.getEntries(indices, positions, values, interps);
  // The highest index left was 1, so the new entry gets 2 although its position is the lowest. The
  // array held two elements before the call, so getEntries replaces its contents.
  EXPECT_EQ(indices, MIntArray({0, 1, 2}));
}

TEST_F(RampAttribute, BadEditsFailAndChangeNothing) {
  // A single entry of value 1 makes the curve 1 everywhere, which the loop below checks after each
  // edit. The cases share this ramp, so a change made by one also shows in the later ones.
  add({0.0f}, {1.0f}, {1});
  struct Case {
    const char* what;
    std::function<void(MStatus*)> edit;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {"lengths differ",
       [&](MStatus* s) {
         add({0.5f, 0.6f}, {1.0f}, {1}, s);
       }},
      {"bad code", [&](MStatus* s) { add({0.5f}, {1.0f}, {4}, s); }},
      {"not finite", [&](MStatus* s) { add({nan}, {1.0f}, {1}, s); }},
      {"missing index", [&](MStatus* s) { ramp.setValueAtIndex(0.5f, 7, s); }},
      {"nan position", [&](MStatus* s) { ramp.setPositionAtIndex(nan, 0, s); }},
      {"bad interpolation",
       [&](MStatus* s) { ramp.setInterpolationAtIndex(MRampAttribute::MInterpolation(8), 0, s); }},
      {"delete missing",
       [&](MStatus* s) {
         // Index 0 exists and 5 does not; the valid index must not be deleted before the bad one
         // is found.
         MIntArray some({0, 5});
         ramp.deleteEntries(some, s);
       }},
      {"more entries than a ramp holds",
       [&](MStatus* s) {
         const unsigned n = unsigned(kelpra::limits::kRampEntries);  // one is there already
         MFloatArray p(n, 0.5f), v(n, 0.0f);
         MIntArray i(n, 1);
         ramp.addEntries(p, v, i, s);
       }},
  };
  for (const Case& c : cases) {
    MStatus s;
    c.edit(&s);
    EXPECT_FALSE(s) << c.what;
    EXPECT_EQ(ramp.getNumEntries(), 1u) << c.what;
    EXPECT_FLOAT_EQ(at(0.5f), 1.0f) << c.what;
  }
  MRampAttribute unbound;
  MStatus s;
  EXPECT_EQ(unbound.getNumEntries(&s), 0u);
  EXPECT_FALSE(s);
  MFnDependencyNode fn(node);
  MRampAttribute notRamp(fn.findPlug("fallOffRamp[0].fallOffRamp_Position", true), &s);
  EXPECT_FALSE(s);
}

TEST_F(RampAttribute, LockedRampRefusesNewEntries) {
  MFnDependencyNode(node).findPlug("fallOffRamp", true).setLocked(true);
  MStatus s;
  add({0.0f}, {1.0f}, {1}, &s);
  EXPECT_FALSE(s);
  EXPECT_EQ(ramp.getNumEntries(), 0u);
}

}  // namespace
