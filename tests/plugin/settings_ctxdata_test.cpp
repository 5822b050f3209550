// Tool settings: defaults, reading the option variables with their conversions, the colour
// rule, the mirror-axis codes and the ramp entry strings.
#include <gtest/gtest.h>

#include <maya/MGlobal.h>

#include "data/STPSCtxData.h"
#include "kelpra_fixture.h"

namespace {

class SettingsTest : public kelpra_test::KelpraFixture {
 protected:
  STPSCtxData ctx;
  MString stencilFile{"keep.tif"}, stencilNode{"keepNode"};
  bool useStencil = false;

  void read() { ASSERT_TRUE(ctx.getSettings(stencilFile, stencilNode, useStencil)); }
};

TEST_F(SettingsTest, WithoutOptionVariablesOnlyTheBaseCopiesChange) {
  const STPSCtxData fresh;
  EXPECT_EQ(ctx.baseRadius, 0.0);
  read();
  EXPECT_EQ(ctx.baseRadius, 20.0);
  EXPECT_EQ(ctx.baseValue, 1.0);
  EXPECT_EQ(ctx.baseSpacing, 1.0);
  EXPECT_EQ(ctx.baseMaskScale, 1.0);
  EXPECT_EQ(ctx.baseMode, 0);
  EXPECT_EQ(ctx.baseVectorType, 1);

  EXPECT_EQ(ctx.radius, fresh.radius);
  EXPECT_EQ(ctx.smoothScale, 0.4000000059604645);
  EXPECT_EQ(ctx.pinchScale, 0.02500000037252903);
  EXPECT_EQ(ctx.vertexColor, MColor(0.0f, 0.5f, 1.0f, 1.0f));
  EXPECT_EQ(ctx.maskColor, MColor(1.0f, 0.5f, 0.0f, 1.0f));
  EXPECT_EQ(ctx.reflectAxis, kReflectNone);
  EXPECT_EQ(ctx.grabScaleAxis, kReflectXYZ);
  EXPECT_EQ(ctx.grabRotateAxis.value, 3);
  EXPECT_EQ(ctx.tabletPressureModeRadius, 1);
  EXPECT_EQ(ctx.tabletAssignEraserTool, 1);
  EXPECT_TRUE(ctx.useAccumulation);
  EXPECT_TRUE(ctx.flipReflectedGrabRotation);
  EXPECT_EQ(stencilFile, "keep.tif");
  EXPECT_EQ(stencilNode, "keepNode");
  EXPECT_FALSE(useStencil);
}

TEST_F(SettingsTest, ValuesAreConvertedToTheFieldTypes) {
  MGlobal::setOptionVarValue("KPOption_radius", 7.5);
  MGlobal::setOptionVarValue("KPOption_value", 0.25);
  MGlobal::setOptionVarValue("KPOption_vertexSize", 1.0000001);  // narrowed to float
  MGlobal::setOptionVarValue("KPOption_cursorRadius", 70000);    // truncated to 16 bits
  MGlobal::setOptionVarValue("KPOption_useMask", -3);            // any non-zero is true
  MGlobal::setOptionVarValue("KPOption_useAccumulation", 0);
  MGlobal::setOptionVarValue("KPOption_vertexAreaSelection", 4);
  MGlobal::setOptionVarValue("KPOption_vertexSearchArea", 9);  // read later, so it wins
  MGlobal::setOptionVarValue("KPOption_mode", 5);
  MGlobal::setOptionVarValue("KPOption_reflectSpace", 2);
  MGlobal::setOptionVarValue("KPOption_stencilImageFile", MString("/tmp/stencil.tif"));
  MGlobal::setOptionVarValue("KPOption_stencilPolyNode", MString("pPlane1"));
  MGlobal::setOptionVarValue("KPOption_useStencil", 1);
  read();
  EXPECT_EQ(ctx.radius, 7.5);
  EXPECT_EQ(ctx.baseRadius, 7.5);
  EXPECT_EQ(ctx.baseValue, 0.25);
  EXPECT_EQ(ctx.vertexSize, float(1.0000001));
  EXPECT_EQ(ctx.cursorRadius, int16_t(70000 - 65536));
  EXPECT_TRUE(ctx.useMask);
  EXPECT_FALSE(ctx.useAccumulation);
  EXPECT_EQ(ctx.vertexAreaSelection, 9);
  EXPECT_EQ(ctx.mode, 5);
  EXPECT_EQ(ctx.baseMode, 5);
  EXPECT_FALSE(ctx.reflectSpace.isObjectSpace());
  EXPECT_EQ(stencilFile, "/tmp/stencil.tif");
  EXPECT_EQ(stencilNode, "pPlane1");
  EXPECT_TRUE(useStencil);
}

TEST_F(SettingsTest, AColourIsTakenOnlyWhenItsRedComponentExists) {
  MGlobal::setOptionVarValue("KPOption_vertexColorG", 0.2);
  MGlobal::setOptionVarValue("KPOption_vertexColorB", 0.3);
  MGlobal::setOptionVarValue("KPOption_maskColorR", 0.5);  // green and blue missing read as 0
  MGlobal::setOptionVarValue("KPOption_grabRotateColorR", 0.1);
  MGlobal::setOptionVarValue("KPOption_grabRotateColorG", 0.2);
  MGlobal::setOptionVarValue("KPOption_grabRotateColorB", 0.3);
  read();
  EXPECT_EQ(ctx.vertexColor, MColor(0.0f, 0.5f, 1.0f, 1.0f));
  EXPECT_EQ(ctx.maskColor, MColor(0.5f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(ctx.grabRotateColor, MColor(0.1f, 0.2f, 0.3f, 1.0f));
}

TEST_F(SettingsTest, MirrorFlagsAreCodedInTheOrderXZY) {
  struct Case {
    bool x, y, z;
    STReflectAxis reflect;
  };
  const Case cases[] = {
      {false, false, false, kReflectNone},    {true, false, false, kReflectX},
      {false, false, true, STReflectAxis(2)}, {false, true, false, STReflectAxis(3)},
      {true, false, true, STReflectAxis(4)},  {true, true, false, STReflectAxis(5)},
      {false, true, true, kReflectYZ},        {true, true, true, kReflectXYZ},
  };
  for (const Case& c : cases) {
    MGlobal::setOptionVarValue("KPOption_reflectAxisX", int(c.x));
    MGlobal::setOptionVarValue("KPOption_reflectAxisY", int(c.y));
    MGlobal::setOptionVarValue("KPOption_reflectAxisZ", int(c.z));
    read();
    EXPECT_EQ(ctx.reflectAxis, c.reflect) << "x " << c.x << " y " << c.y << " z " << c.z;
  }
  // The grab scale flags go in X, Y, Z order.
  MGlobal::setOptionVarValue("KPOption_grabScaleAxisX", 0);
  MGlobal::setOptionVarValue("KPOption_grabScaleAxisY", 1);
  MGlobal::setOptionVarValue("KPOption_grabScaleAxisZ", 0);
  read();
  EXPECT_EQ(ctx.grabScaleAxis, kReflectY);
}

TEST_F(SettingsTest, DirectionStacksKeepTheLastSevenVectors) {
  ASSERT_EQ(ctx.directionStacks.size(), 8u);
  stu::STStackAvg<MVector>& stack = ctx.directionStacks[3];
  EXPECT_EQ(stack.capacity, 7);
  MVector mean;
  EXPECT_FALSE(stack.average(mean)) << "an empty stack has no average";
  for (int i = 1; i <= 8; ++i) stack.add(MVector(double(i), 0.0, 0.0));
  EXPECT_EQ(stack.count, 7);
  EXPECT_EQ(stack.items.front().x, 2.0) << "the eighth vector dropped the first";
  ASSERT_TRUE(stack.average(mean));
  EXPECT_DOUBLE_EQ(mean.x, 5.0);
  EXPECT_EQ(ctx.brushNormals.length(), 8u);
  EXPECT_EQ(ctx.scaleSquare.size(), 4u);
}

TEST(ReflectAxis, EveryFlagCombinationHasItsCode) {
  for (int bits = 0; bits < 8; ++bits) {
    const bool a = bits & 1, b = bits & 2, c = bits & 4;
    const int expected[] = {0, 1, 2, 4, 3, 5, 6, 7};  // indexed by a + 2b + 4c
    EXPECT_EQ(STPSCtxData::getReflectAxis(a, b, c), expected[bits]) << a << b << c;
  }
}

TEST(RotateVector, AxisCodesPickTheUnitAxesOrTheCallersVectors) {
  const MVector a(0.5, 0.5, 0.0), b(0.0, -1.0, 2.0);
  const struct {
    int code;
    MVector expected;
  } cases[] = {
      {0, MVector(1, 0, 0)}, {1, MVector(0, 1, 0)}, {2, MVector(0, 0, 1)}, {3, a}, {4, b}, {9, b}};
  for (const auto& c : cases)
    EXPECT_EQ(STPSCtxData::getRotateVector(a, b, STPSToolVector{c.code}), c.expected) << c.code;
}

TEST(RampEntryString, GroupsOfValuePositionInterpolation) {
  STRampEntries e;
  ASSERT_TRUE(STPSCtxData::parseRampEntryString("1,0,1,0,1,1", e));
  ASSERT_EQ(e.values.length(), 2u);
  EXPECT_EQ(e.values[0], 1.0f);
  EXPECT_EQ(e.positions[0], 0.0f);
  EXPECT_EQ(e.interpolations[0], 1);
  EXPECT_EQ(e.values[1], 0.0f);
  EXPECT_EQ(e.positions[1], 1.0f);
  EXPECT_EQ(e.trailingPieces, 0u);
  EXPECT_EQ(STPSCtxData::rampEntryString(e), "1,0,1,0,1,1");

  ASSERT_TRUE(STPSCtxData::parseRampEntryString("0.5,0.25,3,1", e));
  EXPECT_EQ(e.values.length(), 1u);
  EXPECT_EQ(e.interpolations[0], 3);
  EXPECT_EQ(e.trailingPieces, 1u) << "a text ending inside a group is reported";

  for (const char* tooShort : {"", "1", "1,0"})
    EXPECT_FALSE(STPSCtxData::parseRampEntryString(tooShort, e)) << tooShort;
}

}  // namespace
