// The panel's setting rows and their option-variable reads and writes.
#include "SettingRows.h"

#include <cmath>
#include <optional>

#include "app/Application.h"

namespace host::gui {
namespace {

using K = SettingKind;

// Holds the table of tool settings and moves their values to and from option variables by running
// short, fixed MEL scripts. Reads and writes all pass through runWith, which first sets the MEL
// globals the script uses and then executes it. Reads go through query, which reports a missing
// variable as nothing; readNumber turns that into the row's fallback and readText into an empty
// string. The rows share these globals, so they must be set again before each script.
const std::vector<const char*> kModes = {"Push", "Smooth",     "Bulge", "Flatten", "Pinch",
                                         "Grab", "Mask paint", "Smear", "None"};

// The fields are name, label, kind, minimum, maximum, fallback, choices and section. A row outside
// the Brush section needs the empty {} for choices to reach the section field. Choice values index
// kModes, so nine labels give the range 0 to 8, and the eraser's fallback 1 means Smooth. The rows
// copy kModes, which therefore has to be defined first.
const std::vector<SettingRow> kRows = {
    {"mode", "Brush", K::Choice, 0, 8, 0, kModes},
    {"radius", "Radius", K::Float, 0.01, 1000, 20},
    {"value", "Strength", K::Float, -100, 100, 1},
    {"spacing", "Dab spacing", K::Float, 0.01, 100, 1},
    {"fallOff", "Falloff", K::Float, 0, 10, 1},
    {"vectorType", "Direction", K::Int, 0, 10, 1},
    {"useAccumulation", "Build up", K::Bool, 0, 1, 1},
    {"useAccumCap", "Cap the build-up", K::Bool, 0, 1, 0},
    {"accumCapValue", "Build-up cap", K::Float, 0, 1000, 20},
    {"smoothScale", "Smooth strength", K::Float, 0, 10, 0.4},
    {"pinchScale", "Pinch strength", K::Float, 0, 10, 0.025},
    {"smearScale", "Smear strength", K::Float, 0, 100, 5},
    {"flatScale", "Flatten strength", K::Float, 0, 10, 0.1},
    {"bulgeScale", "Bulge strength", K::Float, -10, 10, 0},
    {"fallOffRamp", "Falloff curve", K::Text, 0, 0, 0, {}, "Curves"},
    {"useValueEnvelope", "Strength envelope", K::Bool, 0, 1, 0, {}, "Curves"},
    {"valueEnvelope", "Strength envelope curve", K::Text, 0, 0, 0, {}, "Curves"},
    {"useRadiusEnvelope", "Radius envelope", K::Bool, 0, 1, 0, {}, "Curves"},
    {"radiusEnvelope", "Radius envelope curve", K::Text, 0, 0, 0, {}, "Curves"},
    {"reflectAxisX", "Mirror across X", K::Bool, 0, 1, 0, {}, "Symmetry"},
    {"reflectAxisY", "Mirror across Y", K::Bool, 0, 1, 0, {}, "Symmetry"},
    {"reflectAxisZ", "Mirror across Z", K::Bool, 0, 1, 0, {}, "Symmetry"},
    {"useMask", "Respect the mask", K::Bool, 0, 1, 0, {}, "Mask"},
    {"maskScale", "Mask paint strength", K::Float, 0, 10, 1, {}, "Mask"},
    {"useStencil", "Use the stencil", K::Bool, 0, 1, 0, {}, "Stencil"},
    {"stencilImageFile", "Stencil picture", K::Text, 0, 0, 0, {}, "Stencil"},
    {"stencilPolyNode", "Stencil mesh", K::Text, 0, 0, 0, {}, "Stencil"},
    {"tabletPressureToValue", "Pressure sets strength", K::Bool, 0, 1, 0, {}, "Tablet"},
    {"tabletPressureToRadius", "Pressure sets radius", K::Bool, 0, 1, 0, {}, "Tablet"},
    {"tabletPressureToSpacing", "Pressure sets spacing", K::Bool, 0, 1, 0, {}, "Tablet"},
    {"tabletPressureToMask", "Pressure sets mask", K::Bool, 0, 1, 0, {}, "Tablet"},
    {"tabletAssignEraserTool", "Eraser end brush", K::Choice, 0, 8, 1, kModes, "Tablet"},
};

std::string variable(const SettingRow& row) { return std::string("KPOption_") + row.name; }

// The name travels in one variable and the value in another, never pasted into MEL text.
// Each value type has its own variable, as a MEL global keeps the type it was declared with.
mel::ExecuteResult runWith(Application& app, const SettingRow& row, const char* valueVariable,
                           mel::Value value, const char* text) {
  app.interpreter().setGlobal("$gKelpraGuiName", mel::Value(variable(row)));
  // Reads pass a null variable name, and their placeholder value is then dropped.
  if (valueVariable) app.interpreter().setGlobal(valueVariable, std::move(value));
  // Undo is off, so reading or changing a setting adds no step to the user's undo queue.
  return app.execute(text, {}, Application::UndoMode::Off);
}

// The variable's value; nothing when it does not exist.
std::optional<mel::Value> query(Application& app, const SettingRow& row) {
  // Existence is asked first to tell a missing variable from one that holds 0: a missing radius
  // then reads as 20, not 0.
  const auto exists = runWith(app, row, nullptr, mel::Value(0),
                              "global string $gKelpraGuiName; optionVar -exists $gKelpraGuiName");
  if (!exists.ok || exists.value.asInt() == 0) return std::nullopt;
  const auto value = runWith(app, row, nullptr, mel::Value(0),
                             "global string $gKelpraGuiName; optionVar -q $gKelpraGuiName");
  // A failed query counts as a missing variable, so callers have one case to handle.
  if (!value.ok) return std::nullopt;
  return value.value;
}

}  // namespace

// The span refers to a static table, so references to its rows stay valid for as long as the
// program runs; the panel's callbacks depend on that.
std::span<const SettingRow> settingRows() { return kRows; }

double readNumber(Application& app, const SettingRow& row) {
  const std::optional<mel::Value> value = query(app, row);
  // An empty string is treated like a missing variable, as it would otherwise pass for a number.
  if (!value || value->isNone() || value->asString().empty()) return row.fallback;
  const double v = value->asFloat();
  // Only infinite and NaN values are replaced here. The row's minimum and maximum are not applied,
  // so a script's out-of-range value comes back unchanged.
  return std::isfinite(v) ? v : row.fallback;
}

// The row's numeric fallback plays no part here, and a missing variable looks the same as an empty
// one.
std::string readText(Application& app, const SettingRow& row) {
  const std::optional<mel::Value> value = query(app, row);
  return value && !value->isNone() ? value->asString() : std::string();
}

bool writeNumber(Application& app, const SettingRow& row, double value) {
  if (row.kind == SettingKind::Float)
    return runWith(app, row, "$gKelpraGuiFloat", mel::Value(value),
                   "global string $gKelpraGuiName; global float $gKelpraGuiFloat;"
                   "optionVar -fv $gKelpraGuiName $gKelpraGuiFloat;")
        .ok;
  // Int, Bool and Choice rows share this path. Rounding to the nearest integer keeps a value such
  // as 2.9999 from being cut to 2.
  return runWith(app, row, "$gKelpraGuiInt", mel::Value(int(std::lround(value))),
                 "global string $gKelpraGuiName; global int $gKelpraGuiInt;"
                 "optionVar -iv $gKelpraGuiName $gKelpraGuiInt;")
      .ok;
}

bool writeText(Application& app, const SettingRow& row, const std::string& text) {
  return runWith(app, row, "$gKelpraGuiText", mel::Value(text),
                 "global string $gKelpraGuiName; global string $gKelpraGuiText;"
                 "optionVar -sv $gKelpraGuiName $gKelpraGuiText;")
      .ok;
}

}  // namespace host::gui
