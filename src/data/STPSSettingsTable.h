// The tool settings as rows: each "KPOption_" option variable, the field it fills, how it is
// read and its default. The settings reader and the envelope loader walk the rows in order; the
// context command and a settings panel look settings up by name and get or set them.
#pragma once

#include <maya/MColor.h>
#include <maya/MStatus.h>
#include <maya/MString.h>

#include <cstdint>
#include <span>
#include <variant>

#include "data/STPSCtxData.h"

// How a setting is read and stored. Doubles, floats and colours are read as doubles (a float
// field narrows the value; a colour is three variables ending in R, G and B); ints, shorts and
// bools as integers (a short truncates, a bool is true for any non-zero value); strings as
// strings.
enum class STPSSettingKind { kDouble, kFloat, kInt, kShort, kBool, kColour, kString };

// Which walk reads a setting: the settings reader (`STPSCtxData::getSettings`) or the loading
// of the three ramp entry strings into the manipulator's ramps.
enum class STPSSettingGroup { kSettingsReader, kEnvelopes };

// The stencil's three settings, read with the others but kept by the stencil.
enum class STPSStencilField { kImageFile, kPolyNode, kUseStencil };

// Where the settings are stored: the record, and the stencil's three settings.
struct STPSSettingsTarget {
  STPSCtxData& ctx;
  MString& stencilImageFile;
  MString& stencilPolyNode;
  bool& useStencil;
};

// A default colour; its alpha is 1.
struct STPSRgb {
  float r = 0.0f, g = 0.0f, b = 0.0f;
};

using STPSSettingField =
    std::variant<double STPSCtxData::*, float STPSCtxData::*, int32_t STPSCtxData::*,
                 int16_t STPSCtxData::*, bool STPSCtxData::*, MColor STPSCtxData::*,
                 STSpace STPSCtxData::*, STPSToolVector STPSCtxData::*, MString STPSCtxData::*,
                 STPSStencilField>;

// A setting's value in the form its option variable holds it: a double (double, float), an int
// (int, short, bool), a colour (alpha 1) or a string.
using STPSSettingValue = std::variant<double, int, MColor, MString>;

// One row. The kind follows from the field's type, so a row cannot read a field the wrong way.
struct STPSSetting {
  const char* name;  // the option variable without "KPOption_"
  STPSSettingKind kind;
  STPSSettingField field;
  STPSSettingGroup group = STPSSettingGroup::kSettingsReader;
  double number = 0.0;  // the default of a number or bool setting
  STPSRgb rgb;          // the default of a colour setting; strings default to empty

  constexpr STPSSetting(const char* n, double STPSCtxData::*f, double d)
      : name(n), kind(STPSSettingKind::kDouble), field(f), number(d) {}
  constexpr STPSSetting(const char* n, float STPSCtxData::*f, float d)
      : name(n), kind(STPSSettingKind::kFloat), field(f), number(d) {}
  constexpr STPSSetting(const char* n, int32_t STPSCtxData::*f, int32_t d)
      : name(n), kind(STPSSettingKind::kInt), field(f), number(d) {}
  constexpr STPSSetting(const char* n, STSpace STPSCtxData::*f, int32_t d)
      : name(n), kind(STPSSettingKind::kInt), field(f), number(d) {}
  constexpr STPSSetting(const char* n, STPSToolVector STPSCtxData::*f, int32_t d)
      : name(n), kind(STPSSettingKind::kInt), field(f), number(d) {}
  constexpr STPSSetting(const char* n, int16_t STPSCtxData::*f, int16_t d)
      : name(n), kind(STPSSettingKind::kShort), field(f), number(d) {}
  constexpr STPSSetting(const char* n, bool STPSCtxData::*f, bool d)
      : name(n), kind(STPSSettingKind::kBool), field(f), number(d ? 1.0 : 0.0) {}
  constexpr STPSSetting(const char* n, MColor STPSCtxData::*f, STPSRgb d)
      : name(n), kind(STPSSettingKind::kColour), field(f), rgb(d) {}
  // A ramp entry string, read by the envelope loader.
  constexpr STPSSetting(const char* n, MString STPSCtxData::*f)
      : name(n), kind(STPSSettingKind::kString), field(f), group(STPSSettingGroup::kEnvelopes) {}
  // A stencil setting: a string, or the bool `kUseStencil`.
  constexpr STPSSetting(const char* n, STPSStencilField f, bool d = false)
      : name(n),
        kind(f == STPSStencilField::kUseStencil ? STPSSettingKind::kBool
                                                : STPSSettingKind::kString),
        field(f),
        number(d ? 1.0 : 0.0) {}

  bool isStencilSetting() const { return std::holds_alternative<STPSStencilField>(field); }
};

class STPSSettingsTable {
 public:
  // Every setting, in the order the readers read them.
  static std::span<const STPSSetting> rows();
  // The row of an option variable named without its "KPOption_" prefix (case-sensitive), or
  // null. "vertexSearchArea" and "vertexAreaSelection" both fill `vertexAreaSelection`.
  static const STPSSetting* find(const MString& name);
  // "KPOption_" + the row's name.
  static MString optionName(const STPSSetting& row);

  // Sets the record's settings to their defaults; the stencil's settings are the stencil's own.
  static void applyDefaults(STPSCtxData& ctx);
  // Reads the row's option variable into its field; true when the variable exists. A colour is
  // only taken when its red variable exists; green and blue are then read as they are.
  static bool read(const STPSSetting& row, STPSSettingsTarget& target);
  // Reads every row of the group, in order.
  static void readGroup(STPSSettingGroup group, STPSSettingsTarget& target);

  // The field's current value, and the row's default, in the option variable's form.
  static STPSSettingValue value(const STPSSetting& row, const STPSSettingsTarget& target);
  static STPSSettingValue defaultValue(const STPSSetting& row);
  // Stores a value as the reader would store the option variable's value. A double row also
  // takes an int; any other value of the wrong form fails with kInvalidParameter and leaves
  // the field as it was.
  static MStatus store(const STPSSetting& row, STPSSettingsTarget& target,
                       const STPSSettingValue& v);
};
