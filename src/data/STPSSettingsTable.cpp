// The settings rows and the one path that reads, stores and reports a setting.
#include "data/STPSSettingsTable.h"

#include <maya/MGlobal.h>

#include <cstring>

namespace {

using C = STPSCtxData;
using SF = STPSStencilField;

// In reading order. Where two rows fill one field ("vertexAreaSelection", "vertexSearchArea"),
// the later one wins.
constexpr STPSSetting kRows[] = {
    {"radius", &C::radius, 20.0},
    {"fallOff", &C::fallOff, 1.0},
    {"value", &C::value, 1.0},
    {"hValue", &C::hValue, 1.0},
    {"accumCapValue", &C::accumCapValue, 20.0},
    {"spacing", &C::spacing, 1.0},
    {"smoothScale", &C::smoothScale, double(0.4f)},
    {"pinchScale", &C::pinchScale, double(0.025f)},
    {"smearScale", &C::smearScale, 5.0},
    {"maskScale", &C::maskScale, 1.0},
    {"flatScale", &C::flatScale, 0.1},
    {"bulgeScale", &C::bulgeScale, 0.0},
    {"tabletPressureValueScale", &C::tabletPressureValueScale, 1.0},
    {"tabletPressureRadiusScale", &C::tabletPressureRadiusScale, 1.0},
    {"tabletPressureSpacingScale", &C::tabletPressureSpacingScale, 1.0},
    {"tabletPressureMaskScale", &C::tabletPressureMaskScale, 1.0},
    {"dSubdivAreaTolerance", &C::dSubdivAreaTolerance, 10.0},
    {"valueEnvelopeTime", &C::valueEnvelopeTime, 3.0},
    {"radiusEnvelopeTime", &C::radiusEnvelopeTime, 3.0},
    {"valueEnvelopeDistance", &C::valueEnvelopeDistance, 90.0},
    {"radiusEnvelopeDistance", &C::radiusEnvelopeDistance, 90.0},
    {"continuousThreshold", &C::continuousThreshold, 1.0},

    {"vertexColor", &C::vertexColor, STPSRgb{0.0f, 0.5f, 1.0f}},
    {"maskColor", &C::maskColor, STPSRgb{1.0f, 0.5f, 0.0f}},
    {"grabRotateColor", &C::grabRotateColor, STPSRgb{0.25f, 0.85f, 0.05f}},

    {"vertexSize", &C::vertexSize, 3.0f},
    {"normalDisplayScale", &C::normalDisplayScale, 20.0f},

    {"cursorRadius", &C::cursorRadius, 20},
    {"centerNormalStackSize", &C::centerNormalStackSize, 10},
    {"valueEnvelopeMode", &C::valueEnvelopeMode, 1},
    {"radiusEnvelopeMode", &C::radiusEnvelopeMode, 1},
    {"mode", &C::mode, 0},
    {"vertexAreaSelection", &C::vertexAreaSelection, 0},
    {"vectorType", &C::vectorType, 1},
    {"reflectSpace", &C::reflectSpace, 0},
    {"grabRotateAxis", &C::grabRotateAxis, 3},
    {"vertexSearchArea", &C::vertexAreaSelection, 0},
    {"tabletPressureModeValue", &C::tabletPressureModeValue, 0},
    {"tabletPressureModeRadius", &C::tabletPressureModeRadius, 1},
    {"tabletPressureModeSpacing", &C::tabletPressureModeSpacing, 1},
    {"tabletPressureModeMask", &C::tabletPressureModeMask, 0},
    {"tabletAssignAttrValue", &C::tabletAssignAttrValue, 0},
    {"tabletAssignAttrRadius", &C::tabletAssignAttrRadius, 0},
    {"tabletAssignAttrSpacing", &C::tabletAssignAttrSpacing, 0},
    {"tabletAssignAttrMask", &C::tabletAssignAttrMask, 0},
    {"tabletAssignEraserTool", &C::tabletAssignEraserTool, 1},

    {"stencilImageFile", SF::kImageFile},
    {"stencilPolyNode", SF::kPolyNode},

    {"useAccumulation", &C::useAccumulation, true},
    {"useAccumCap", &C::useAccumCap, false},
    {"useMask", &C::useMask, false},
    {"realtimeUpdate", &C::realtimeUpdate, false},
    {"reflectAxisX", &C::reflectAxisX, false},
    {"reflectAxisY", &C::reflectAxisY, false},
    {"reflectAxisZ", &C::reflectAxisZ, false},

    {"grabScaleAxisX", &C::grabScaleAxisX, true},
    {"grabScaleAxisY", &C::grabScaleAxisY, true},
    {"grabScaleAxisZ", &C::grabScaleAxisZ, true},

    {"flipReflectedGrabRotation", &C::flipReflectedGrabRotation, true},
    {"projectReflection", &C::projectReflection, false},
    {"useRadiusEnvelope", &C::useRadiusEnvelope, false},
    {"useValueEnvelope", &C::useValueEnvelope, false},
    {"displayCenterNormal", &C::displayCenterNormal, false},
    {"useStencil", SF::kUseStencil, false},
    {"continuousMouse", &C::continuousMouse, false},
    {"tabletPressureToValue", &C::tabletPressureToValue, false},
    {"tabletPressureToRadius", &C::tabletPressureToRadius, false},
    {"tabletPressureToSpacing", &C::tabletPressureToSpacing, false},
    {"tabletPressureToMask", &C::tabletPressureToMask, false},

    {"valueEnvelope", &C::valueEnvelope},
    {"radiusEnvelope", &C::radiusEnvelope},
    {"fallOffRamp", &C::fallOffRamp},
};

// Inherits from every lambda given and pulls their call operators into one overload set, so
// std::visit picks the handler by the type of the alternative the row holds.
template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};
// Spelled out for compilers without aggregate deduction (clang 14).
template <class... F>
Overloaded(F...) -> Overloaded<F...>;

// Calls fn with a reference to the row's storage: a double, float, int32_t, int16_t, bool,
// MColor or MString.
template <class Fn>
void withField(const STPSSetting& row, const STPSSettingsTarget& t, Fn&& fn) {
  // STSpace and STPSToolVector wrap their number, so these two handlers pass on the inner `value`.
  // The generic handler at the end takes the plain members; it also fits the wrapped and stencil
  // types, but a non-template call operator wins over a template one on an equal match. The
  // target's members are references, so fn gets a writable field even though `t` is const.
  std::visit(Overloaded{[&](STSpace C::*f) { fn((t.ctx.*f).value); },
                        [&](STPSToolVector C::*f) { fn((t.ctx.*f).value); },
                        [&](STPSStencilField f) {
                          // A stencil row has no member pointer into the record, so its enumerator
                          // selects one of the target's references. Since the row is only known at
                          // run time, fn must compile for every field type, not just the one it
                          // will meet.
                          switch (f) {
                            case SF::kImageFile: fn(t.stencilImageFile); break;
                            case SF::kPolyNode: fn(t.stencilPolyNode); break;
                            case SF::kUseStencil: fn(t.useStencil); break;
                          }
                        },
                        [&](auto f) { fn(t.ctx.*f); }},
             row.field);
}

// Stores a value into one field with the reader's conversions; false for a value of the wrong
// form, which leaves the field alone.
template <class Field, class Value, class Convert>
bool assignAs(Field& f, const STPSSettingValue& v, Convert convert) {
  // get_if gives null when the variant holds another alternative, so the form is checked before
  // the field is touched.
  const Value* given = std::get_if<Value>(&v);
  if (!given) return false;
  f = convert(*given);
  return true;
}

// The field is taken by non-const reference, which allows no conversion, so each field type needs
// its own overload. This one tries int first: a stored 20 becomes 20.0, while a colour or string
// falls through to the double case and fails there.
bool assign(double& f, const STPSSettingValue& v) {
  if (std::holds_alternative<int>(v)) return assignAs<double, int>(f, v, [](int i) { return i; });
  return assignAs<double, double>(f, v, [](double d) { return d; });
}
// Goes through the double overload, so a float row takes an int as well. The temporary keeps `f`
// unchanged when the value is refused.
bool assign(float& f, const STPSSettingValue& v) {
  double d = 0.0;
  if (!assign(d, v)) return false;
  f = float(d);
  return true;
}
// Only an int is accepted: a double such as 2.5 is refused, not rounded.
bool assign(int32_t& f, const STPSSettingValue& v) {
  return assignAs<int32_t, int>(f, v, [](int i) { return i; });
}
// The cast keeps the low 16 bits with no range check, so 70000 is stored as 4464.
bool assign(int16_t& f, const STPSSettingValue& v) {
  return assignAs<int16_t, int>(f, v, [](int i) { return int16_t(i); });
}
// Both 2 and -1 store true, and the setting then reads back as 1.
bool assign(bool& f, const STPSSettingValue& v) {
  return assignAs<bool, int>(f, v, [](int i) { return i != 0; });
}
// The alpha passed in is dropped, which keeps the colour in the form that valueOf() and the
// defaults share.
bool assign(MColor& f, const STPSSettingValue& v) {
  return assignAs<MColor, MColor>(f, v,
                                  [](const MColor& c) { return MColor(c.r, c.g, c.b, 1.0f); });
}
bool assign(MString& f, const STPSSettingValue& v) {
  return assignAs<MString, MString>(f, v, [](const MString& s) { return s; });
}

// The reverse of assign(): each field type widens to the alternative that its own assign()
// accepts, so a value read here can be stored back unchanged. Float to double is exact, and bool
// and int16_t travel as int.
STPSSettingValue valueOf(double f) { return f; }
STPSSettingValue valueOf(float f) { return double(f); }
STPSSettingValue valueOf(int32_t f) { return int(f); }
STPSSettingValue valueOf(int16_t f) { return int(f); }
STPSSettingValue valueOf(bool f) { return int(f); }
STPSSettingValue valueOf(const MColor& f) { return f; }
STPSSettingValue valueOf(const MString& f) { return f; }

// The option variable's value in its form, or nothing when it does not exist.
bool readOptionVar(const STPSSetting& row, STPSSettingValue& v) {
  // Except for a missing colour, `v` is overwritten even when the variable does not exist, so
  // callers must look at the result before using it.
  const MString name = STPSSettingsTable::optionName(row);
  bool exists = false;
  switch (row.kind) {
    // The host call's return type decides which alternative `v` holds, and with it which assign()
    // overloads will accept the value. A kind moved to the wrong case would make the later
    // assign() fail.
    case STPSSettingKind::kDouble:
    case STPSSettingKind::kFloat: v = MGlobal::optionVarDoubleValue(name, &exists); break;
    case STPSSettingKind::kInt:
    case STPSSettingKind::kShort:
    case STPSSettingKind::kBool: v = MGlobal::optionVarIntValue(name, &exists); break;
    case STPSSettingKind::kString: v = MGlobal::optionVarStringValue(name, &exists); break;
    case STPSSettingKind::kColour: {
      // "vertexColor" is looked up as KPOption_vertexColorR, then G and B. Only the red lookup
      // reports into `exists`, so a missing green or blue does not turn the result to false.
      const double r = MGlobal::optionVarDoubleValue(name + "R", &exists);
      if (!exists) break;
      const double g = MGlobal::optionVarDoubleValue(name + "G");
      const double b = MGlobal::optionVarDoubleValue(name + "B");
      v = MColor(float(r), float(g), float(b), 1.0f);
      break;
    }
  }
  return exists;
}

}  // namespace

// The span, like the pointers find() returns, refers to a constant array with static lifetime, so
// callers may keep it.
std::span<const STPSSetting> STPSSettingsTable::rows() { return kRows; }

const STPSSetting* STPSSettingsTable::find(const MString& name) {
  // A linear scan comparing whole names exactly; an unknown name ends in null, which callers must
  // check.
  for (const STPSSetting& row : kRows)
    if (std::strcmp(row.name, name.asChar()) == 0) return &row;
  return nullptr;
}

MString STPSSettingsTable::optionName(const STPSSetting& row) {
  // The prefix is made an MString first because two C strings cannot be joined with +.
  return MString("KPOption_") + row.name;
}

void STPSSettingsTable::applyDefaults(STPSCtxData& ctx) {
  // STPSSettingsTarget needs something to refer to for the stencil, so these locals fill the
  // places. The loop skips the stencil rows and never writes to them.
  MString imageFile, polyNode;
  bool useStencil = false;
  const STPSSettingsTarget target{ctx, imageFile, polyNode, useStencil};
  // Both groups are walked, so the three ramp entry strings are reset along with the numbers and
  // colours. The result of assign() can be ignored, since defaultValue() returns the form that
  // belongs to the row's kind.
  for (const STPSSetting& row : kRows)
    if (!row.isStencilSetting())
      withField(row, target, [&](auto& f) { assign(f, defaultValue(row)); });
}

bool STPSSettingsTable::read(const STPSSetting& row, STPSSettingsTarget& target) {
  // A missing variable leaves the field at whatever it held before, not at its default; a caller
  // wanting defaults has to run applyDefaults() first.
  STPSSettingValue v;
  if (!readOptionVar(row, v)) return false;
  withField(row, target, [&](auto& f) { assign(f, v); });
  return true;
}

// A missing variable does not stop the walk. Row order decides shared fields: with
// vertexAreaSelection at 1 and vertexSearchArea at 2 the field ends at 2, but it stays 1 when
// vertexSearchArea does not exist.
void STPSSettingsTable::readGroup(STPSSettingGroup group, STPSSettingsTarget& target) {
  for (const STPSSetting& row : kRows)
    if (row.group == group) read(row, target);
}

STPSSettingValue STPSSettingsTable::value(const STPSSetting& row,
                                          const STPSSettingsTarget& target) {
  // withField() returns nothing, so the result comes out through the captured `v`, whose
  // alternative is set by the valueOf() overload chosen for the field.
  STPSSettingValue v;
  withField(row, target, [&](const auto& f) { v = valueOf(f); });
  return v;
}

STPSSettingValue STPSSettingsTable::defaultValue(const STPSSetting& row) {
  // Numeric defaults share the double `number`, which holds any int32_t exactly, so the cast back
  // to int loses nothing: true is kept as 1.0 and returned as 1.
  switch (row.kind) {
    case STPSSettingKind::kDouble:
    case STPSSettingKind::kFloat: return row.number;
    case STPSSettingKind::kInt:
    case STPSSettingKind::kShort:
    case STPSSettingKind::kBool: return int(row.number);
    case STPSSettingKind::kColour: return MColor(row.rgb.r, row.rgb.g, row.rgb.b, 1.0f);
    case STPSSettingKind::kString: break;
  }
  // Reached by string rows, whose default is the empty string.
  return MString();
}

MStatus STPSSettingsTable::store(const STPSSetting& row, STPSSettingsTarget& target,
                                 const STPSSettingValue& v) {
  // Only the target's field changes; the option variable is not written, so a later read() of an
  // existing variable replaces what was stored here.
  bool stored = false;
  withField(row, target, [&](auto& f) { stored = assign(f, v); });
  return stored ? MStatus(MS::kSuccess) : MStatus(MS::kInvalidParameter);
}
