// The panel's setting rows against the tool's own settings table: every variable the tool reads
// has a row of a matching kind and default, and no row writes a variable the tool does not read.
// Then the rows' reads and writes in the store, and the ramp entry text.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "RampText.h"
#include "SettingRows.h"
#include "app/OptionVars.h"
#include "data/STPSSettingsTable.h"

namespace {

using host::OptionVars;
using host::RampEntry;
using namespace host::gui;

// The panel kinds that can hold a setting the tool reads the given way.
std::set<SettingKind> kindsFor(const STPSSetting& row) {
  // Numbers, flags and colours map by their kind alone. An integer may be a plain number field or
  // a choice list, so two kinds pass for it. A string leaves the switch undecided, because what it
  // holds depends on its group and field.
  switch (row.kind) {
    case STPSSettingKind::kDouble:
    case STPSSettingKind::kFloat: return {SettingKind::Float};
    case STPSSettingKind::kInt:
    case STPSSettingKind::kShort: return {SettingKind::Int, SettingKind::Choice};
    case STPSSettingKind::kBool: return {SettingKind::Bool};
    case STPSSettingKind::kColour: return {SettingKind::Colour};
    case STPSSettingKind::kString: break;
  }
  // Envelope strings must be settled before the line below: std::get throws when the field holds
  // another alternative than STPSStencilField, so only strings outside the envelope group may
  // reach it.
  if (row.group == STPSSettingGroup::kEnvelopes) return {SettingKind::Ramp};
  if (std::get<STPSStencilField>(row.field) == STPSStencilField::kImageFile)
    return {SettingKind::PictureFile};
  return {SettingKind::MeshName};
}

// Walks the tool's table and looks each name up among the panel rows; EveryRowIsAToolSettingOnce
// walks the other way. A missing row ends the test at once, since the checks below it dereference
// the row.
TEST(SettingRows, EveryToolSettingHasARowOfItsKindAndDefault) {
  for (const STPSSetting& tool : STPSSettingsTable::rows()) {
    SCOPED_TRACE(tool.name);
    const SettingRow* row = findSettingRow(tool.name);
    ASSERT_NE(row, nullptr) << "no panel row";
    EXPECT_TRUE(kindsFor(tool).count(row->kind)) << "kind " << int(row->kind);
    EXPECT_STRNE(row->label, "");
    switch (row->kind) {
      case SettingKind::Float:
      case SettingKind::Int:
      case SettingKind::Bool:
      case SettingKind::Choice:
        EXPECT_EQ(row->fallback, tool.number);
        if (row->kind != SettingKind::Bool && row->kind != SettingKind::Choice) {
          EXPECT_LE(row->minimum, row->fallback);
          EXPECT_GE(row->maximum, row->fallback);
        }
        break;
      case SettingKind::Colour:
        EXPECT_EQ(row->rgb.r, double(tool.rgb.r));
        EXPECT_EQ(row->rgb.g, double(tool.rgb.g));
        EXPECT_EQ(row->rgb.b, double(tool.rgb.b));
        break;
      default: break;
    }
    if (row->kind == SettingKind::Choice) {
      // The default is one of the choices, shown as itself.
      OptionVars none;
      // With an empty store the reader has to fall back on the row's default. It returns a
      // position in choices, not a code, so the bounds are asserted before it is used as an index.
      const int shown = readChoiceIndex(none, *row);
      ASSERT_GE(shown, 0);
      ASSERT_LT(shown, int(row->choices.size()));
      EXPECT_EQ(row->choices[size_t(shown)].code, int(tool.number));
    }
  }
}

TEST(SettingRows, EveryRowIsAToolSettingOnce) {
  std::set<std::string> seen;
  for (const SettingRow& row : settingRows()) {
    EXPECT_NE(STPSSettingsTable::find(row.name), nullptr) << row.name;
    EXPECT_TRUE(seen.insert(row.name).second) << row.name << " twice";
  }
  // When each name passes the lookup and the duplicate check, equal counts mean that no tool
  // setting lacks a row, given that the tool's own names are distinct.
  EXPECT_EQ(seen.size(), STPSSettingsTable::rows().size());
}

TEST(SettingRows, ReadsShowWhatTheToolWouldUse) {
  OptionVars vars;
  const SettingRow& direction = *findSettingRow("vectorType");
  const SettingRow& envelope = *findSettingRow("valueEnvelopeMode");
  const SettingRow& space = *findSettingRow("reflectSpace");
  const SettingRow& colour = *findSettingRow("maskColor");
  const SettingRow& radius = *findSettingRow("radius");
  struct Case {
    const char* what;
    const SettingRow& row;
    host::OptionValue stored;
    int shownCode;
  };
  const Case cases[] = {
      {"a listed code", direction, 9, 9},
      {"a code beyond the list pushes along the face normal", direction, 42, 4},
      {"envelope code 1 runs on time", envelope, 1, 1},
      {"any other envelope code runs on distance", envelope, 7, 0},
      {"any space but 0 is world space", space, -3, 1},
  };
  // The cases share one store and overwrite their variable: envelope first holds 1, then 7, and
  // the second reading must drop to code 0. Codes are compared rather than positions, as the two
  // can differ.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    vars.set(variableName(c.row), c.stored);
    EXPECT_EQ(c.row.choices[size_t(readChoiceIndex(vars, c.row))].code, c.shownCode);
  }

  EXPECT_EQ(readNumber(vars, radius), 20.0);  // missing: the tool's default
  vars.set("KPOption_radius", std::nan(""));
  EXPECT_EQ(readNumber(vars, radius), 20.0);

  // A colour counts only from its red channel, as the tool takes it.
  vars.set("KPOption_maskColorG", 0.25);
  // Green is stored as 0.25, but red is still missing, so the whole colour stays at its default
  // and green reads 0.5. Once red is set below, the stored green and blue count as well.
  vars.set("KPOption_maskColorB", 0.75);
  EXPECT_EQ(readColour(vars, colour).g, double(0.5f));
  vars.set("KPOption_maskColorR", 0.125);
  const SettingRgb shown = readColour(vars, colour);
  EXPECT_EQ(shown.r, 0.125);
  EXPECT_EQ(shown.g, 0.25);
  EXPECT_EQ(shown.b, 0.75);
}

TEST(SettingRows, WritesStoreTheFormTheToolReads) {
  OptionVars vars;
  writeNumber(vars, *findSettingRow("spacing"), 0.25);
  writeNumber(vars, *findSettingRow("useMask"), 1);
  // An integer row rounds to the nearest whole number: 11.6 is held as 12, where cutting the
  // fraction off would give 11.
  writeNumber(vars, *findSettingRow("cursorRadius"), 11.6);
  // The 1 is a position in the choice list, and the choice there has code 0, so 0 is what must be
  // held. Storing the position itself would show up as 1.
  writeChoiceIndex(vars, *findSettingRow("valueEnvelopeMode"), 1);
  writeChoiceIndex(vars, *findSettingRow("mode"), 99);  // no such choice: nothing written
  writeColour(vars, *findSettingRow("vertexColor"), {1, 0.5, 0});
  writeText(vars, *findSettingRow("stencilPolyNode"), "plane; delete -all");

  const auto held = [&](const char* name) { return *vars.find(std::string("KPOption_") + name); };
  EXPECT_EQ(held("spacing"), host::OptionValue(0.25));
  EXPECT_EQ(held("useMask"), host::OptionValue(1));
  EXPECT_EQ(held("cursorRadius"), host::OptionValue(12));
  EXPECT_EQ(held("valueEnvelopeMode"), host::OptionValue(0));
  EXPECT_FALSE(vars.exists("KPOption_mode"));
  EXPECT_EQ(held("vertexColorR"), host::OptionValue(1.0));
  EXPECT_EQ(held("vertexColorG"), host::OptionValue(0.5));
  EXPECT_EQ(held("vertexColorB"), host::OptionValue(0.0));
  EXPECT_EQ(held("stencilPolyNode"), host::OptionValue(std::string("plane; delete -all")));
}

RampEntry entry(float value, float position, int interpolation) {
  RampEntry e;
  e.value = value;
  e.position = position;
  e.interpolation = interpolation;
  return e;
}

TEST(RampText, WritesValuePositionInterpolationGroupsByPosition) {
  // The entry at position 1 is given first but written last, since groups are sorted: 1,0,1 for
  // position 0, then 0,1,1.
  EXPECT_EQ(formatRampText({entry(0, 1, 1), entry(1, 0, 1)}), "1,0,1,0,1,1");
  EXPECT_EQ(formatRampText({entry(0.5f, 0.2f, 2)}), "0.5,0.2,2");
  EXPECT_EQ(formatRampText({entry(0.1f, 0.3f, 3), entry(0.7f, 0.05f, 0)}), "0.7,0.05,0,0.1,0.3,3");
  EXPECT_EQ(formatRampText({}), "");
}

TEST(RampText, ReadsWhatTheToolLoads) {
  struct Case {
    const char* text;
    std::vector<RampEntry> expected;
  };
  const Case cases[] = {
      {"1,0,1,0,1,1", {entry(1, 0, 1), entry(0, 1, 1)}},
      {"0.5,0.2,2", {entry(0.5f, 0.2f, 2)}},
      {" 0.25 ,0.5,3", {entry(0.25f, 0.5f, 3)}},
      {"1,0,1,0,1", {entry(1, 0, 1)}},  // ends inside a group: the first group only
      {"1,0,7", {entry(1, 0, 1)}},      // no such interpolation: shown linear
      {"x,0.5,2", {entry(0, 0.5f, 2)}},
      {"1,0", {}},
      {"", {}},
  };
  // An unreadable value such as x becomes 0 and its group stays, but a group short of three fields
  // is dropped, so 1,0 gives no entries.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::vector<RampEntry> got = parseRampText(c.text);
    ASSERT_EQ(got.size(), c.expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].value, c.expected[i].value) << i;
      EXPECT_EQ(got[i].position, c.expected[i].position) << i;
      EXPECT_EQ(got[i].interpolation, c.expected[i].interpolation) << i;
    }
  }
  // Any float the editor holds comes back exactly.
  const std::vector<RampEntry> odd = {entry(1.0f / 3, 1e-5f, 2), entry(0.123456789f, 0.9f, 3)};
  // The entries are already in order of position (1e-5, then 0.9), so sorting leaves the indices
  // matched. Exact equality holds only if the text carries enough digits to tell neighbouring
  // floats apart.
  const std::vector<RampEntry> back = parseRampText(formatRampText(odd));
  ASSERT_EQ(back.size(), 2u);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(back[i].value, odd[i].value) << i;
    EXPECT_EQ(back[i].position, odd[i].position) << i;
  }
}

}  // namespace
