// Tool settings: defaults, reading the option variables with their conversions, the colour
// rule, the mirror-axis codes, the settings rows looked up by name and the ramp entry strings.
#include <gtest/gtest.h>

#include <maya/MGlobal.h>

#include <kelpra/Limits.h>

#include <string>
#include <vector>

#include "data/STPSCtxData.h"
#include "data/STPSSettingsTable.h"
#include "kelpra_fixture.h"

namespace {

// Checks how the tool settings get from the host's option variables into an STPSCtxData record and
// three stencil variables kept beside it. A setting is reached in two ways: getSettings reads the
// variables in bulk, while STPSSettingsTable finds, stores and returns the same fields by row
// name. The tests compare both ways, so a conversion that differs between them shows up. Cases
// based on the reader set the option variables first and then call read(), because fields change
// at the read and not when a variable is set. The last tests skip the variables and call the
// static helpers for axis codes and ramp strings directly.
class SettingsTest : public kelpra_test::KelpraFixture {
 protected:
  STPSCtxData ctx;
  // Filled in advance, so that a read which clears these names when no option variable exists is
  // noticed.
  MString stencilFile{"keep.tif"}, stencilNode{"keepNode"};
  bool useStencil = false;

  // A failed ASSERT leaves read() but not the calling test, which goes on with its own checks.
  void read() { ASSERT_TRUE(ctx.getSettings(stencilFile, stencilNode, useStencil)); }
};

TEST_F(SettingsTest, WithoutOptionVariablesOnlyTheBaseCopiesChange) {
  // Never passed to getSettings, so it keeps the constructor's defaults for comparison.
  const STPSCtxData fresh;
  // The base copies are written by the read itself, even with no option variable: baseRadius is 0
  // after construction and 20 after read().
  EXPECT_EQ(ctx.baseRadius, 0.0);
  read();
  EXPECT_EQ(ctx.baseRadius, 20.0);
  EXPECT_EQ(ctx.baseValue, 1.0);
  EXPECT_EQ(ctx.baseSpacing, 1.0);
  EXPECT_EQ(ctx.baseMaskScale, 1.0);
  EXPECT_EQ(ctx.baseMode, 0);
  EXPECT_EQ(ctx.baseVectorType, 1);

  EXPECT_EQ(ctx.radius, fresh.radius);
  // This is the float 0.4 widened to double, and the next value is the float 0.025. The comparison
  // is exact, so a plain 0.4 or 0.025 would fail here.
  EXPECT_EQ(ctx.smoothScale, 0.4000000059604645);
  EXPECT_EQ(ctx.pinchScale, 0.02500000037252903);
  EXPECT_EQ(ctx.vertexColor, MColor(0.0f, 0.5f, 1.0f, 1.0f));
  EXPECT_EQ(ctx.maskColor, MColor(1.0f, 0.5f, 0.0f, 1.0f));
  EXPECT_EQ(ctx.reflectAxis, kReflectNone);
  EXPECT_EQ(ctx.grabScaleAxis, kReflectXYZ);
  // Code 3 stands for the first vector handed to getRotateVector, not for a fixed axis; the
  // RotateVector test below shows the mapping.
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
  // This name and vertexSearchArea fill the same field, so the 4 stored here is replaced by the 9
  // within one read.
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
  // The nearest float to 1.0000001 is about 1.00000012, so comparing with the double literal would
  // fail.
  EXPECT_EQ(ctx.vertexSize, float(1.0000001));
  // 70000 does not fit in 16 bits; it wraps by 65536 and leaves 4464.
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
  // Green and blue are set without red, so the whole colour is ignored and the default vertexColor
  // stays.
  MGlobal::setOptionVarValue("KPOption_vertexColorG", 0.2);
  MGlobal::setOptionVarValue("KPOption_vertexColorB", 0.3);
  MGlobal::setOptionVarValue("KPOption_maskColorR", 0.5);  // green and blue missing read as 0
  MGlobal::setOptionVarValue("KPOption_grabRotateColorR", 0.1);
  MGlobal::setOptionVarValue("KPOption_grabRotateColorG", 0.2);
  MGlobal::setOptionVarValue("KPOption_grabRotateColorB", 0.3);
  read();
  EXPECT_EQ(ctx.vertexColor, MColor(0.0f, 0.5f, 1.0f, 1.0f));
  // The default green of 0.5 does not survive: once red exists all three components are replaced,
  // missing ones by 0, and alpha is 1.
  EXPECT_EQ(ctx.maskColor, MColor(0.5f, 0.0f, 0.0f, 1.0f));
  EXPECT_EQ(ctx.grabRotateColor, MColor(0.1f, 0.2f, 0.3f, 1.0f));
}

TEST_F(SettingsTest, MirrorFlagsAreCodedInTheOrderXZY) {
  struct Case {
    bool x, y, z;
    STReflectAxis reflect;
  };
  // The codes are those getReflectAxis gives when called with x, z, y. Z alone is then its second
  // flag and gives 2, Y alone is the third and gives 3, X with Z gives 4 and X with Y gives 5.
  const Case cases[] = {
      {false, false, false, kReflectNone},    {true, false, false, kReflectX},
      {false, false, true, STReflectAxis(2)}, {false, true, false, STReflectAxis(3)},
      {true, false, true, STReflectAxis(4)},  {true, true, false, STReflectAxis(5)},
      {false, true, true, kReflectYZ},        {true, true, true, kReflectXYZ},
  };
  for (const Case& c : cases) {
    // All three flags are written in each round, so none is left over from the case before.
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
  // Y is the second flag here and gives code 2, which for the mirror flags above means Z alone. X
  // and Z had to be cleared explicitly because the default is all three axes.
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
  // After eight additions the stack holds 2 to 8, whose sum 35 over 7 entries gives 5. Had the 1
  // stayed, the mean would be 36 / 8 = 4.5.
  EXPECT_DOUBLE_EQ(mean.x, 5.0);
  EXPECT_EQ(ctx.brushNormals.length(), 8u);
  EXPECT_EQ(ctx.scaleSquare.size(), 4u);
}

// Keeps the table's own order, so comparing the result with a list checks order and completeness
// at once: a missing, extra or moved row fails.
std::vector<std::string> rowNames(STPSSettingGroup group) {
  std::vector<std::string> names;
  for (const STPSSetting& row : STPSSettingsTable::rows())
    if (row.group == group) names.push_back(row.name);
  return names;
}

TEST(SettingsTable, RowsFollowTheReadingOrderOfTheOptionVariables) {
  // Order matters where two rows share a field: vertexSearchArea must come after
  // vertexAreaSelection for its value to win. A colour takes one row here although it is read from
  // three variables.
  const std::vector<std::string> reader = {"radius",
                                           "fallOff",
                                           "value",
                                           "hValue",
                                           "accumCapValue",
                                           "spacing",
                                           "smoothScale",
                                           "pinchScale",
                                           "smearScale",
                                           "maskScale",
                                           "flatScale",
                                           "bulgeScale",
                                           "tabletPressureValueScale",
                                           "tabletPressureRadiusScale",
                                           "tabletPressureSpacingScale",
                                           "tabletPressureMaskScale",
                                           "dSubdivAreaTolerance",
                                           "valueEnvelopeTime",
                                           "radiusEnvelopeTime",
                                           "valueEnvelopeDistance",
                                           "radiusEnvelopeDistance",
                                           "continuousThreshold",
                                           "vertexColor",
                                           "maskColor",
                                           "grabRotateColor",
                                           "vertexSize",
                                           "normalDisplayScale",
                                           "cursorRadius",
                                           "centerNormalStackSize",
                                           "valueEnvelopeMode",
                                           "radiusEnvelopeMode",
                                           "mode",
                                           "vertexAreaSelection",
                                           "vectorType",
                                           "reflectSpace",
                                           "grabRotateAxis",
                                           "vertexSearchArea",
                                           "tabletPressureModeValue",
                                           "tabletPressureModeRadius",
                                           "tabletPressureModeSpacing",
                                           "tabletPressureModeMask",
                                           "tabletAssignAttrValue",
                                           "tabletAssignAttrRadius",
                                           "tabletAssignAttrSpacing",
                                           "tabletAssignAttrMask",
                                           "tabletAssignEraserTool",
                                           "stencilImageFile",
                                           "stencilPolyNode",
                                           "useAccumulation",
                                           "useAccumCap",
                                           "useMask",
                                           "realtimeUpdate",
                                           "reflectAxisX",
                                           "reflectAxisY",
                                           "reflectAxisZ",
                                           "grabScaleAxisX",
                                           "grabScaleAxisY",
                                           "grabScaleAxisZ",
                                           "flipReflectedGrabRotation",
                                           "projectReflection",
                                           "useRadiusEnvelope",
                                           "useValueEnvelope",
                                           "displayCenterNormal",
                                           "useStencil",
                                           "continuousMouse",
                                           "tabletPressureToValue",
                                           "tabletPressureToRadius",
                                           "tabletPressureToSpacing",
                                           "tabletPressureToMask"};
  EXPECT_EQ(rowNames(STPSSettingGroup::kSettingsReader), reader);
  // The ramp strings form a group of their own, which getSettings leaves alone and readGroup
  // fills.
  EXPECT_EQ(rowNames(STPSSettingGroup::kEnvelopes),
            (std::vector<std::string>{"valueEnvelope", "radiusEnvelope", "fallOffRamp"}));
}

// A value of the row's form that differs from its default and survives every conversion.
STPSSettingValue probeValue(const STPSSetting& row) {
  switch (row.kind) {
    case STPSSettingKind::kDouble:
    // 7.25 is exact in binary, so narrowing to float and back gives the same number; the colour
    // components below are chosen likewise.
    case STPSSettingKind::kFloat: return 7.25;
    case STPSSettingKind::kInt:
    // Small enough for a 16-bit field, so no wrapping disturbs the comparison.
    case STPSSettingKind::kShort: return 37;
    // A flag is stored as 0 or 1, so the one value that differs from the default is its opposite.
    case STPSSettingKind::kBool: return std::get<int>(STPSSettingsTable::defaultValue(row)) ? 0 : 1;
    case STPSSettingKind::kColour: return MColor(0.25f, 0.5f, 0.75f, 1.0f);
    case STPSSettingKind::kString: return MString("probe ") + row.name;
  }
  return 0;
}

// The variant holds one form at a time, so just one of these branches runs, and the form decides
// the type of the option variable written.
void setOptionVar(const STPSSetting& row, const STPSSettingValue& v) {
  const MString name = STPSSettingsTable::optionName(row);
  if (const double* d = std::get_if<double>(&v)) MGlobal::setOptionVarValue(name, *d);
  if (const int* i = std::get_if<int>(&v)) MGlobal::setOptionVarValue(name, *i);
  if (const MString* s = std::get_if<MString>(&v)) MGlobal::setOptionVarValue(name, *s);
  // A colour has no variable under its plain name, only three with the suffixes R, G and B.
  if (const MColor* c = std::get_if<MColor>(&v)) {
    MGlobal::setOptionVarValue(name + "R", double(c->r));
    MGlobal::setOptionVarValue(name + "G", double(c->g));
    MGlobal::setOptionVarValue(name + "B", double(c->b));
  }
}

void removeOptionVar(const STPSSetting& row) {
  const MString name = STPSSettingsTable::optionName(row);
  // The plain name and the three colour names are removed for any kind of row, so the caller needs
  // no case for colours.
  for (const char* suffix : {"", "R", "G", "B"}) MGlobal::removeOptionVar(name + suffix);
}

// Each option variable alone changes its own field and nothing else; a fresh record (and fresh
// stencil settings) hold every row's default.
TEST_F(SettingsTest, EachOptionVariableFillsItsOwnFieldOnly) {
  for (const STPSSetting& row : STPSSettingsTable::rows()) {
    // A new record per row keeps one probe from showing up in the checks of the next.
    STPSCtxData fresh;
    MString file, node;
    bool stencil = false;
    // The target refers to these variables rather than copying them, so both reading paths below
    // fill the same places and can be checked through it.
    STPSSettingsTarget target{fresh, file, node, stencil};
    const STPSSettingValue probe = probeValue(row);
    setOptionVar(row, probe);
    // getSettings does not touch the ramp rows, so those need the table's own group reader.
    if (row.group == STPSSettingGroup::kSettingsReader)
      fresh.getSettings(file, node, stencil);
    else
      STPSSettingsTable::readGroup(STPSSettingGroup::kEnvelopes, target);
    // The fields already hold the value; a variable left in place would be read again in the
    // following rounds.
    removeOptionVar(row);

    for (const STPSSetting& other : STPSSettingsTable::rows()) {
      // Compares fields, not rows: with vertexAreaSelection set, vertexSearchArea must also return
      // the probe because both rows name one field.
      const STPSSettingValue expected =
          other.field == row.field ? probe : STPSSettingsTable::defaultValue(other);
      EXPECT_TRUE(STPSSettingsTable::value(other, target) == expected)
          << "KPOption_" << row.name << " set, " << other.name << " read";
    }
  }
}

TEST_F(SettingsTest, SettingsAreFoundByNameAndStoredAsTheReaderStoresThem) {
  STPSSettingsTarget target{ctx, stencilFile, stencilNode, useStencil};
  const STPSSetting* radiusRow = STPSSettingsTable::find("radius");
  ASSERT_NE(radiusRow, nullptr);
  EXPECT_TRUE(STPSSettingsTable::store(*radiusRow, target, 5));
  EXPECT_EQ(ctx.radius, 5.0) << "a double setting takes an int";
  // Variants holding different types never compare equal, so this also proves that the int 5 comes
  // back as a double.
  EXPECT_TRUE(STPSSettingsTable::value(*radiusRow, target) == STPSSettingValue(5.0));

  // Pairs a value given to store() with the one value() must return, using the reader's
  // conversions: -2 becomes 1 for a flag, 70000 becomes 4464 in 16 bits, and a colour's alpha of 0
  // is replaced by 1.
  const struct {
    const char* name;
    STPSSettingValue given;
    STPSSettingValue stored;
  } cases[] = {
      {"useMask", -2, 1},
      {"cursorRadius", 70000, 70000 - 65536},
      {"vertexSize", 1.0000001, double(float(1.0000001))},
      {"reflectSpace", 4, 4},
      {"grabRotateAxis", 1, 1},
      {"maskColor", MColor(0.1f, 0.2f, 0.3f, 0.0f), MColor(0.1f, 0.2f, 0.3f, 1.0f)},
      {"stencilPolyNode", MString("pPlane2"), MString("pPlane2")},
      {"useStencil", 3, 1},
      {"fallOffRamp", MString("1,0,1"), MString("1,0,1")},
  };
  for (const auto& c : cases) {
    const STPSSetting* row = STPSSettingsTable::find(c.name);
    ASSERT_NE(row, nullptr) << c.name;
    // Storing succeeds even when the conversion changes the value, as with 70000.
    EXPECT_TRUE(STPSSettingsTable::store(*row, target, c.given)) << c.name;
    EXPECT_TRUE(STPSSettingsTable::value(*row, target) == c.stored) << c.name;
  }
  // Looks at the fixture's own variables, past the table, to show that the writes reached them.
  EXPECT_EQ(ctx.grabRotateAxis.value, 1);
  EXPECT_EQ(stencilNode, "pPlane2");
  EXPECT_TRUE(useStencil);

  // A value of the wrong form is refused and changes nothing.
  for (const auto& [name, wrong] :
       {std::pair<const char*, STPSSettingValue>{"radius", MString("5")},
        {"mode", 2.5},
        {"useMask", MColor()},
        {"vertexColor", 1.0},
        {"stencilImageFile", 1}}) {
    const STPSSetting* row = STPSSettingsTable::find(name);
    ASSERT_NE(row, nullptr) << name;
    // Taken just before the refused store, since earlier cases have moved some fields off their
    // defaults; radius is 5 by now.
    const STPSSettingValue before = STPSSettingsTable::value(*row, target);
    // Forms are not converted freely: an int may go into a double row, but 2.5 is not truncated
    // for mode, nor is the text "5" parsed for radius.
    EXPECT_EQ(STPSSettingsTable::store(*row, target, wrong).statusCode(), MS::kInvalidParameter)
        << name;
    EXPECT_TRUE(STPSSettingsTable::value(*row, target) == before) << name;
  }

  EXPECT_EQ(STPSSettingsTable::find("vertexSearchArea")->field,
            STPSSettingsTable::find("vertexAreaSelection")->field);
  // Lookup is case-sensitive and takes the name without its KPOption_ prefix. The field name
  // reflectAxis is no row either, because its rows are the three flags ending in X, Y and Z.
  for (const char* unknown : {"RADIUS", "KPOption_radius", "lineWidth", "reflectAxis", ""})
    EXPECT_EQ(STPSSettingsTable::find(unknown), nullptr) << unknown;
}

TEST_F(SettingsTest, RampStringsAreLeftToTheEnvelopeWalk) {
  MGlobal::setOptionVarValue("KPOption_valueEnvelope", MString("1,0,1,0,1,1"));
  read();
  EXPECT_EQ(ctx.valueEnvelope, "") << "the settings reader does not read the ramps";
  STPSSettingsTarget target{ctx, stencilFile, stencilNode, useStencil};
  // Set by hand with no option variable behind it, to tell a field that is left alone from one
  // reset to its default.
  ctx.radiusEnvelope = "0,0,1";
  STPSSettingsTable::readGroup(STPSSettingGroup::kEnvelopes, target);
  EXPECT_EQ(ctx.valueEnvelope, "1,0,1,0,1,1");
  EXPECT_EQ(ctx.radiusEnvelope, "0,0,1") << "a missing variable leaves its field";
}

TEST(ReflectAxis, EveryFlagCombinationHasItsCode) {
  for (int bits = 0; bits < 8; ++bits) {
    const bool a = bits & 1, b = bits & 2, c = bits & 4;
    // The codes number the single flags 1 to 3 before the pairs 4 to 6, so bit value 3 (a and b)
    // gives 4 while bit value 4 (c alone) gives 3.
    const int expected[] = {0, 1, 2, 4, 3, 5, 6, 7};  // indexed by a + 2b + 4c
    EXPECT_EQ(STPSCtxData::getReflectAxis(a, b, c), expected[bits]) << a << b << c;
  }
}

TEST(RotateVector, AxisCodesPickTheUnitAxesOrTheCallersVectors) {
  // Neither vector has length 1, so the exact comparison also shows that the caller's vectors come
  // back without being normalised.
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
  // Two groups of three: value 1 at position 0, then value 0 at position 1, both with
  // interpolation 1.
  ASSERT_TRUE(STPSCtxData::parseRampEntryString("1,0,1,0,1,1", e));
  ASSERT_EQ(e.values.length(), 2u);
  EXPECT_EQ(e.values[0], 1.0f);
  EXPECT_EQ(e.positions[0], 0.0f);
  EXPECT_EQ(e.interpolations[0], 1);
  EXPECT_EQ(e.values[1], 0.0f);
  EXPECT_EQ(e.positions[1], 1.0f);
  EXPECT_EQ(e.trailingPieces, 0u);
  EXPECT_EQ(STPSCtxData::rampEntryString(e), "1,0,1,0,1,1");

  // The same record is used again, and the length of 1 below shows that parsing replaces old
  // entries; appending would give 3. Four pieces make one full group with one left over, which is
  // counted but does not fail the parse.
  ASSERT_TRUE(STPSCtxData::parseRampEntryString("0.5,0.25,3,1", e));
  EXPECT_EQ(e.values.length(), 1u);
  EXPECT_EQ(e.interpolations[0], 3);
  EXPECT_EQ(e.trailingPieces, 1u) << "a text ending inside a group is reported";

  // With fewer than three pieces there is no complete group, and the parse fails instead of
  // reporting leftovers.
  for (const char* tooShort : {"", "1", "1,0"})
    EXPECT_FALSE(STPSCtxData::parseRampEntryString(tooShort, e)) << tooShort;
}

TEST(RampEntryString, MoreGroupsThanARampHoldsAreRefused) {
  std::string text = "1,0,1";
  // Counting starts at 1 because the text already holds one group, so it ends with exactly
  // kRampEntries groups, the largest accepted number.
  for (std::size_t g = 1; g < kelpra::limits::kRampEntries; ++g) text += ",1,0.5,1";
  STRampEntries e;
  ASSERT_TRUE(STPSCtxData::parseRampEntryString(MString(text), e));
  EXPECT_EQ(e.values.length(), unsigned(kelpra::limits::kRampEntries));
  text += ",0,1,1";
  EXPECT_FALSE(STPSCtxData::parseRampEntryString(MString(text), e));
  // The record was full from the parse before; a refusal empties it rather than keeping old
  // entries or the first groups of the new text.
  EXPECT_EQ(e.values.length(), 0u);
}

}  // namespace
