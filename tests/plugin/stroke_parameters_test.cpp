// Brush parameters: envelopes and tablet factors per dab, the signed strength, the centre
// normal average, the grab trackers, and the ramp snapshot against the host's own lookup.
#include <gtest/gtest.h>

#include <maya/MFnDependencyNode.h>
#include <maya/MPxNode.h>
#include <maya/MRampAttribute.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>

#include "scene/NodeTypes.h"
#include "scene/Scene.h"
#include "stroke/STBrushParameters.h"
#include "stroke/STGrabTrackers.h"
#include "stroke_fixture.h"

namespace {

using stroke_test::fallingRamp;

// `setUp` changes only what its row is about, starting from common base settings; the four numbers
// are the working parameters expected afterwards.
struct ScalingCase {
  const char* name;
  std::function<void(STPSCtxData&, STBrushReadings&)> setUp;
  double value, radius, spacing, maskScale;
};

class Scaling : public ::testing::TestWithParam<ScalingCase> {};

TEST_P(Scaling, GivesTheWorkingParameters) {
  const ScalingCase& c = GetParam();
  STPSCtxData s;
  s.baseValue = 2.0, s.baseRadius = 10.0, s.baseSpacing = 3.0, s.baseMaskScale = 0.5;
  // An impossible value in each working field shows that the scaling computes from the base
  // settings and writes all four, even when no envelope or tablet factor is on.
  s.value = s.radius = s.spacing = s.maskScale = -99.0;
  STBrushReadings r;
  // Both envelopes fall from 1 to 0, so the factor is 1 minus the fraction of the envelope already
  // covered. They have no effect until a row switches them on.
  r.valueEnvelope = r.radiusEnvelope = fallingRamp();
  c.setUp(s, r);
  ASSERT_TRUE(doParameterScaling(s, r));
  EXPECT_DOUBLE_EQ(s.value, c.value);
  EXPECT_DOUBLE_EQ(s.radius, c.radius);
  EXPECT_DOUBLE_EQ(s.spacing, c.spacing);
  EXPECT_DOUBLE_EQ(s.maskScale, c.maskScale);
}

// Builds the set-up for the pressure rows. The arguments are captured by value because the
// returned function runs long after this call has ended.
auto pressureOnValue(int mode, bool pen) {
  return [=](STPSCtxData& s, STBrushReadings& r) {
    s.tabletPressureToValue = true;
    s.tabletPressureModeValue = mode;
    r.tablet.active = pen;
    // Pressure is 0.5 with the pen and with the mouse, so the rows differ by `active` alone. With
    // the base of 2, multiplying gives 2 × 0.5 = 1 with the pen and 0 with the mouse; adding gives
    // 2 + 0.5 × 2 = 3 with the pen and leaves 2 with the mouse.
    r.tablet.pressure = 0.5;
  };
}

INSTANTIATE_TEST_SUITE_P(
    Table, Scaling,
    ::testing::Values(
        ScalingCase{"settingsAlone", [](STPSCtxData&, STBrushReadings&) {}, 2.0, 10.0, 3.0, 0.5},
        ScalingCase{"multiplyWithMouseIsZero", pressureOnValue(0, false), 0.0, 10.0, 3.0, 0.5},
        ScalingCase{"multiplyWithPen", pressureOnValue(0, true), 1.0, 10.0, 3.0, 0.5},
        ScalingCase{"addWithMouseKeeps", pressureOnValue(1, false), 2.0, 10.0, 3.0, 0.5},
        ScalingCase{"addWithPen", pressureOnValue(1, true), 3.0, 10.0, 3.0, 0.5},
        ScalingCase{"otherModeKeeps", pressureOnValue(5, true), 2.0, 10.0, 3.0, 0.5},
        ScalingCase{"tiltQuantity",
                    [](STPSCtxData& s, STBrushReadings& r) {
                      s.tabletPressureToMask = true;
                      s.tabletAssignAttrMask = 1;
                      // Pressure is full here, and at a scale of 1 it would leave the 0.5 when
                      // multiplied or double it when added. The expected 0.375 can therefore come
                      // only from the tilt numbers.
                      r.tablet = {1.0, 30, -45, true, 1, true};
                    },
                    2.0, 10.0, 3.0, 0.375},
        ScalingCase{"eachParameterItsOwnScale",
                    [](STPSCtxData& s, STBrushReadings& r) {
                      // Both parameters read the same pressure, but the scale of 2 belongs to the
                      // radius alone: spacing becomes 3 + 0.5 × 3 = 4.5.
                      s.tabletPressureToRadius = s.tabletPressureToSpacing = true;
                      s.tabletPressureRadiusScale = 2.0;  // add mode: 10 + 0.5·2·10
                      r.tablet = {0.5, 0, 0, true, 1, true};
                    },
                    2.0, 20.0, 4.5, 0.5},
        ScalingCase{"timeEnvelopeHalfway",
                    [](STPSCtxData& s, STBrushReadings&) {
                      s.useValueEnvelope = true;
                      // Half of the value envelope's default length of 3, so the ramp gives 0.5
                      // and the value 2 becomes 1.
                      s.strokeTime = 1.5;
                    },
                    1.0, 10.0, 3.0, 0.5},
        ScalingCase{"timeEnvelopeClampedAtItsEnd",
                    [](STPSCtxData& s, STBrushReadings&) {
                      s.useValueEnvelope = true;
                      // Past the length of 3 the position stays at the ramp's end, where the
                      // factor is 0; it neither wraps nor runs on.
                      s.strokeTime = 7.0;
                    },
                    0.0, 10.0, 3.0, 0.5},
        ScalingCase{"distanceEnvelopeWaitsForTheFirstDab",
                    [](STPSCtxData& s, STBrushReadings&) {
                      s.useRadiusEnvelope = true;
                      s.radiusEnvelopeMode = 0;
                      // The travel would already halve the radius, but without strokeAnchored the
                      // distance envelope is not applied and the radius stays 10.
                      s.radiusEnvelopeTravel = 45.0;
                    },
                    2.0, 10.0, 3.0, 0.5},
        ScalingCase{"distanceEnvelopeAfterTheFirstDab",
                    [](STPSCtxData& s, STBrushReadings&) {
                      s.useRadiusEnvelope = true;
                      s.radiusEnvelopeMode = 0;
                      s.radiusEnvelopeTravel = 45.0;
                      // The only difference from the row before. A travel of 45 is now half the
                      // default length of 90, so the radius drops from 10 to 5.
                      s.strokeAnchored = true;
                    },
                    2.0, 5.0, 3.0, 0.5},
        ScalingCase{"zeroLengthSitsAtTheEnd",
                    [](STPSCtxData& s, STBrushReadings&) {
                      s.useValueEnvelope = true;
                      // A length of zero cannot be divided by, so the envelope counts as finished:
                      // the ramp is read at 1 and the value becomes 0, even at stroke time 0.
                      s.valueEnvelopeTime = 0.0;
                    },
                    0.0, 10.0, 3.0, 0.5},
        ScalingCase{"unreadableRampLeavesTheFactor",
                    [](STPSCtxData& s, STBrushReadings& r) {
                      s.useValueEnvelope = true;
                      s.strokeTime = 1.5;
                      // An empty curve does not answer and leaves the factor at 1, so the value
                      // stays 2 where the falling ramp would have given 1 at this time.
                      r.valueEnvelope = STRampCurve();
                    },
                    2.0, 10.0, 3.0, 0.5}),
    [](const ::testing::TestParamInfo<ScalingCase>& info) { return info.param.name; });

TEST(ToolValue, FollowsTheFalloffAndInvertsWithControl) {
  STPSCtxData s;
  s.value = 2.0;
  STBrushReadings r;
  r.fallOff = fallingRamp();
  // The ramp at 0.25 gives 0.75, times the value 2. getFalloffValue below returns the 0.75 without
  // the strength.
  EXPECT_DOUBLE_EQ(getToolValue(s, r, 0.25), 1.5);
  EXPECT_FLOAT_EQ(getFalloffValue(r, 0.25), 0.75f);
  s.controlHeld = true;
  EXPECT_DOUBLE_EQ(getToolValue(s, r, 0.25), -1.5);
  // At the rim the strength is zero with either sign; the comparison treats −0.0 and 0.0 as equal.
  EXPECT_DOUBLE_EQ(getToolValue(s, r, 1.0), -0.0);
}

TEST(NormalStackAverage, AveragesTheNewestEntriesOfItsInstance) {
  STPSCtxData s;
  EXPECT_EQ(getNormalStackAverage(s, MVector(0, 3, 0), 2, 10), MVector(0, 3, 0));
  // Eleven entries go into a stack of at most ten, so the 1 drops out. The 12 below then pushes
  // out the 2, leaving 3 to 12 with a sum of 75 and a mean of 7.5.
  for (int i = 1; i < 12; ++i) getNormalStackAverage(s, MVector(double(i), 0, 0), 5, 10);
  // Entries 2 … 11 remain: mean 6.5.
  EXPECT_EQ(getNormalStackAverage(s, MVector(12, 0, 0), 5, 10), MVector(7.5, 0, 0));
  EXPECT_EQ(s.normalStacks[5].length(), 10u);
  // Each instance number has its own stack: the calls for 5 neither lengthened nor shortened the
  // one for 2.
  EXPECT_EQ(s.normalStacks[2].length(), 1u);
  // A size below 1 keeps the newest entry.
  EXPECT_EQ(getNormalStackAverage(s, MVector(0, 0, 4), 5, 0), MVector(0, 0, 4));
  // A turning normal averages shorter than 1.
  STPSCtxData t;
  // The average is not brought back to unit length: (1, 0, 0) and (0, 1, 0) give (0.5, 0.5, 0),
  // about 0.71 long. A caller that needs a direction has to normalise it.
  getNormalStackAverage(t, MVector(1, 0, 0), 0, 10);
  EXPECT_EQ(getNormalStackAverage(t, MVector(0, 1, 0), 0, 10), MVector(0.5, 0.5, 0));
}

TEST(CircleSweep, SkipsTwoMovesThenMeasuresFromTheThird) {
  STPSCtxData s;
  // The press sets the anchor and places the start point 100 pixels to its right.
  EXPECT_EQ(trackCircleSweep(s, {100, 100}, true), 0.0);
  EXPECT_EQ(s.sweepStart, STPos<short>(200, 100));
  // The first two moves return 0 and fix no reference, so the direction of the first few pixels
  // does not decide where the sweep is measured from.
  EXPECT_EQ(trackCircleSweep(s, {110, 100}, false), 0.0);
  EXPECT_EQ(trackCircleSweep(s, {100, 110}, false), 0.0);
  EXPECT_EQ(trackCircleSweep(s, {90, 100}, false), 0.0);  // fixes the reference: pi
  EXPECT_DOUBLE_EQ(s.sweepStartAngle, std::numbers::pi);
  // A quarter turn on from the reference at pi, so the result is the difference from the reference
  // and not the raw angle.
  EXPECT_DOUBLE_EQ(trackCircleSweep(s, {100, 90}, false), std::numbers::pi / 2);
  // The point lies 100 pixels from the anchor in the pointer's direction, although the pointer
  // itself is only 10 away.
  EXPECT_EQ(s.sweepPoint, STPos<short>(100, 0));
  // Past the positive x direction the angle is not unwrapped.
  EXPECT_NEAR(trackCircleSweep(s, {110, 99}, false), std::numbers::pi - 0.0996687, 1e-6);
  // On the anchor the previous angle and point stay.
  const double before = s.sweepAngle;
  // With the pointer on the anchor there is no direction to measure.
  trackCircleSweep(s, {100, 100}, false);
  EXPECT_EQ(s.sweepAngle, before);
}

struct ScaleCase {
  const char* name;
  STReflectAxis axis;
  STPos<short> to;
  MVector factors;
};

class SquareScale : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(SquareScale, GivesFactorsPerAxis) {
  const ScaleCase& c = GetParam();
  STPSCtxData s;
  // The press fixes the anchor and returns 1 on each axis, so a grab begins without a jump in
  // size.
  EXPECT_EQ(trackSquareScale3d(s, {200, 200}, kReflectXYZ, true), MVector(1, 1, 1));
  // On an axis with its own drag direction, 50 pixels change the factor by 1: 50 to the left gives
  // x = 0. Z alone takes both directions at half weight, so (50, 0) gives 1 + 50 / 100 = 1.5. Axes
  // outside the mirror code stay at 1, while codes naming no axis give zeros.
  EXPECT_EQ(trackSquareScale3d(s, c.to, c.axis, false), c.factors);
  ASSERT_EQ(s.scaleSquare.size(), 4u);
  // The square's first corner is the pointer position itself.
  EXPECT_EQ(s.scaleSquare[0], c.to);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SquareScale,
    ::testing::Values(ScaleCase{"allDoubleUpRight", kReflectXYZ, {250, 250}, {2, 2, 2}},
                      ScaleCase{"leftHalfIsZero", kReflectX, {150, 200}, {0, 1, 1}},
                      ScaleCase{"zFromBoth", kReflectZ, {250, 200}, {1, 1, 1.5}},
                      ScaleCase{"yzTakesHorizontalOnZ", kReflectYZ, {225, 200}, {1, 1, 1.5}},
                      ScaleCase{"xzTakesVerticalOnZ", kReflectXZ, {200, 225}, {1, 1, 1.5}},
                      ScaleCase{"noAxisIsZero", kReflectNone, {250, 250}, {0, 0, 0}},
                      ScaleCase{"outOfRangeIsZero", STReflectAxis(9), {250, 250}, {0, 0, 0}}),
    [](const ::testing::TestParamInfo<ScaleCase>& info) { return info.param.name; });

// The smallest node that can carry a ramp, needed because the host's own lookup works on an
// attribute of a real node.
class RampNode : public MPxNode {
 public:
  static void* creator() { return new RampNode; }
  // Runs when the type is registered and fills the static attribute handle, so registration has to
  // come before any node is created or its ramp is opened.
  static MStatus initialize() {
    ramp = MRampAttribute::createCurveRamp("testRamp", "tr");
    return addAttribute(ramp);
  }
  static MObject ramp;
};
MObject RampNode::ramp;

TEST(RampSnapshot, EqualsTheHostLookupBitForBit) {
  const MTypeId id(0x7f2a1);
  ASSERT_TRUE(host::nodeTypes().registerPluginType("strokeTestRamp", id, RampNode::creator,
                                                   RampNode::initialize, MPxNode::kDependNode));
  host::Scene scene;
  // The scene has to be current before the loop creates nodes in it.
  host::setCurrentScene(&scene);
  std::mt19937 rng(7);
  // The range reaches past 0 and 1 on both sides, so entries outside the usual ramp interval are
  // covered for positions and for values.
  std::uniform_real_distribution<float> unit(-0.2f, 1.2f);
  for (int round = 0; round < 40; ++round) {
    MObject node = MFnDependencyNode().create("strokeTestRamp");
    MRampAttribute ramp(node, RampNode::ramp);
    MFloatArray positions, values;
    MIntArray interps;
    const int count = 1 + round % 6;
    for (int i = 0; i < count; ++i) {
      // From four entries on, the third repeats the second one's position, which tests how a tie
      // is resolved and that no zero-width segment is divided by.
      positions.append(i == 2 && count > 3 ? positions[1] : unit(rng));  // a shared position too
      values.append(unit(rng));
      interps.append(int(rng() % 4));
    }
    ramp.addEntries(positions, values, interps);
    // Taken after the entries are in, since the curve is a snapshot of the ramp at this moment.
    const STRampCurve curve = STRampCurve::fromRamp(ramp);
    for (int k = 0; k <= 200; ++k) {
      // 201 positions from −0.3 to 1.3, so the lookup is also compared before the first entry and
      // after the last.
      const float at = -0.3f + 1.6f * float(k) / 200.0f;
      // Both start from a value far outside the range of the entries, so if only one lookup writes
      // a result, the two differ.
      float host = -7.0f, mine = -7.0f;
      ramp.getValueAtPosition(at, host);
      curve.valueAt(at, mine);
      ASSERT_EQ(host, mine) << "round " << round << " at " << at;
    }
  }
  // Cleared while `scene` still exists, because the local is destroyed at the end of the test and
  // the host would keep a pointer to it.
  host::setCurrentScene(nullptr);
  host::nodeTypes().deregisterType(id);
}

TEST(RampSnapshot, AnUnboundRampDoesNotAnswer) {
  MRampAttribute unbound;
  const STRampCurve curve = STRampCurve::fromRamp(unbound);
  EXPECT_FALSE(curve.answers());
  float v = 0.125f;
  // The output keeps what the caller put there. The envelope scaling relies on this to keep its
  // factor when a ramp cannot be read.
  curve.valueAt(0.5f, v);
  EXPECT_EQ(v, 0.125f);
}

}  // namespace
