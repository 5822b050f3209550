// The panel's setting rows and their option-variable reads and writes.
#include "SettingRows.h"

#include <cmath>
#include <cstring>

#include "app/OptionVars.h"

namespace host::gui {
namespace {

using K = SettingKind;

// The mode row and the eraser end row both use this list. Neither sets unlisted, so a code outside
// 0 to 8 shows as the last entry: a stored 12 appears as "None", and adding an entry after it
// would change that. The rows copy these lists while kRows is being built, and variables in one
// source file are initialised from top to bottom, so each list has to stay above kRows or the rows
// would copy a vector that is not built yet.
const std::vector<SettingChoice> kModes = {{0, "Push"},       {1, "Smooth"}, {2, "Bulge"},
                                           {3, "Flatten"},    {4, "Pinch"},  {5, "Grab"},
                                           {6, "Mask paint"}, {7, "Smear"},  {8, "None"}};

// Codes outside 0 to 10 push along the face normal.
const std::vector<SettingChoice> kDirections = {{0, "Mesh X axis"},
                                                {1, "Mesh Y axis"},
                                                {2, "Mesh Z axis"},
                                                {3, "Towards the viewer"},
                                                {4, "Face normal"},
                                                {5, "Vertex normals"},
                                                {6, "Normal at the first dab"},
                                                {7, "Along the stroke only"},
                                                {8, "Face and vertex normals mixed"},
                                                {9, "Vertex normals towards the rim"},
                                                {10, "Averaged centre normal"}};

// 1 runs the envelope over the stroke's time; any other code over the distance travelled.
const std::vector<SettingChoice> kEnvelopeModes = {{1, "Stroke time"}, {0, "Distance travelled"}};

// Any code but 0 mirrors in world space.
const std::vector<SettingChoice> kSpaces = {{0, "Object space"}, {1, "World space"}};

// 4 and every other code turn about the surface normal.
const std::vector<SettingChoice> kRotateAxes = {{0, "World X axis"},
                                                {1, "World Y axis"},
                                                {2, "World Z axis"},
                                                {3, "View direction"},
                                                {4, "Surface normal"}};

// 0 scales the quantity by the pen's factor, 1 adds the factor's share; other codes ignore the pen.
const std::vector<SettingChoice> kPenModes = {{0, "Multiply"}, {1, "Add"}, {2, "Ignore"}};

// Other codes read the pressure.
const std::vector<SettingChoice> kPenInputs = {{0, "Pressure"}, {1, "Tilt"}};

// Shared tooltip of the rows in the section for settings the brush does not read. The
// vertexSearchArea row spells the sentence out again because it adds a second one, and a pointer
// constant cannot be joined to a string literal the way two literals can.
constexpr const char* kKept = "Kept for scripts; the brush does not read it.";

// clang-format off
const std::vector<SettingRow> kRows = {
    // Brush
    {.name = "mode", .label = "Brush", .kind = K::Choice, .section = "Brush", .fallback = 0,
     .choices = kModes, .tip = "What a stroke does to the surface."},
    {.name = "radius", .label = "Radius", .kind = K::Float, .section = "Brush", .minimum = 0.001,
     .maximum = 100000, .fallback = 20, .tip = "Brush radius in scene units."},
    {.name = "value", .label = "Strength", .kind = K::Float, .section = "Brush", .minimum = -1000,
     .maximum = 1000, .fallback = 1,
     .tip = "How far one dab moves the surface; negative values dig in."},
    {.name = "spacing", .label = "Dab spacing", .kind = K::Float, .section = "Brush", .minimum = 0,
     .maximum = 10000, .fallback = 1, .tip = "How far the brush travels between two dabs."},
    {.name = "vectorType", .label = "Direction", .kind = K::Choice, .section = "Brush",
     .fallback = 1, .choices = kDirections, .unlisted = 4,
     .tip = "Which way push and flatten move the surface."},
    {.name = "useAccumulation", .label = "Build up", .kind = K::Bool, .section = "Brush",
     .fallback = 1, .tip = "Dabs of one stroke add up on the vertices they cross again."},
    {.name = "centerNormalStackSize", .label = "Normal smoothing (dabs)", .kind = K::Int,
     .section = "Brush", .minimum = 1, .maximum = 1000, .fallback = 10,
     .tip = "How many recent dabs the brush normal is averaged over."},
    {.name = "realtimeUpdate", .label = "Update the mesh every dab", .kind = K::Bool,
     .section = "Brush", .fallback = 0,
     .tip = "Writes the mesh back after each dab instead of at the end of the stroke."},

    // The strength factor of each brush.
    {.name = "smoothScale", .label = "Smooth", .kind = K::Float, .section = "Brush strengths",
     .minimum = 0, .maximum = 100, .fallback = double(0.4f), .decimals = 4},
    {.name = "pinchScale", .label = "Pinch", .kind = K::Float, .section = "Brush strengths",
     .minimum = 0, .maximum = 100, .fallback = double(0.025f), .decimals = 4},
    {.name = "smearScale", .label = "Smear", .kind = K::Float, .section = "Brush strengths",
     .minimum = 0, .maximum = 1000, .fallback = 5, .decimals = 4},
    {.name = "flatScale", .label = "Flatten", .kind = K::Float, .section = "Brush strengths",
     .minimum = 0, .maximum = 100, .fallback = 0.1, .decimals = 4},
    {.name = "bulgeScale", .label = "Bulge", .kind = K::Float, .section = "Brush strengths",
     .minimum = -100, .maximum = 100, .fallback = 0, .decimals = 4},

    // Falloff
    {.name = "fallOffRamp", .label = "From the centre to the rim", .kind = K::Ramp,
     .section = "Falloff", .tip = "Strength from the brush centre (left) to its rim (right)."},

    // The strength envelope
    {.name = "useValueEnvelope", .label = "Shape the strength", .kind = K::Bool,
     .section = "Strength over the stroke", .fallback = 0},
    {.name = "valueEnvelopeMode", .label = "Along", .kind = K::Choice,
     .section = "Strength over the stroke", .fallback = 1, .choices = kEnvelopeModes,
     .unlisted = 1},
    {.name = "valueEnvelopeTime", .label = "Length (seconds)", .kind = K::Float,
     .section = "Strength over the stroke", .minimum = 0.01, .maximum = 3600, .fallback = 3},
    {.name = "valueEnvelopeDistance", .label = "Length (distance)", .kind = K::Float,
     .section = "Strength over the stroke", .minimum = 0.001, .maximum = 1e6, .fallback = 90},
    {.name = "valueEnvelope", .label = "Strength from the start to the length", .kind = K::Ramp,
     .section = "Strength over the stroke",
     .tip = "Strength factor from the stroke's start (left) to the envelope's length (right)."},

    // The radius envelope
    {.name = "useRadiusEnvelope", .label = "Shape the radius", .kind = K::Bool,
     .section = "Radius over the stroke", .fallback = 0},
    {.name = "radiusEnvelopeMode", .label = "Along", .kind = K::Choice,
     .section = "Radius over the stroke", .fallback = 1, .choices = kEnvelopeModes, .unlisted = 1},
    {.name = "radiusEnvelopeTime", .label = "Length (seconds)", .kind = K::Float,
     .section = "Radius over the stroke", .minimum = 0.01, .maximum = 3600, .fallback = 3},
    {.name = "radiusEnvelopeDistance", .label = "Length (distance)", .kind = K::Float,
     .section = "Radius over the stroke", .minimum = 0.001, .maximum = 1e6, .fallback = 90},
    {.name = "radiusEnvelope", .label = "Radius from the start to the length", .kind = K::Ramp,
     .section = "Radius over the stroke",
     .tip = "Radius factor from the stroke's start (left) to the envelope's length (right)."},

    // Symmetry
    {.name = "reflectAxisX", .label = "Mirror across X", .kind = K::Bool, .section = "Symmetry"},
    {.name = "reflectAxisY", .label = "Mirror across Y", .kind = K::Bool, .section = "Symmetry"},
    {.name = "reflectAxisZ", .label = "Mirror across Z", .kind = K::Bool, .section = "Symmetry"},
    {.name = "reflectSpace", .label = "Mirror in", .kind = K::Choice, .section = "Symmetry",
     .fallback = 0, .choices = kSpaces, .unlisted = 1},
    {.name = "projectReflection", .label = "Keep mirrored dabs on the surface", .kind = K::Bool,
     .section = "Symmetry", .fallback = 0},
    {.name = "flipReflectedGrabRotation", .label = "Mirrored grabs turn the other way",
     .kind = K::Bool, .section = "Symmetry", .fallback = 1},

    // Grab
    {.name = "grabRotateAxis", .label = "Turn about", .kind = K::Choice, .section = "Grab",
     .fallback = 3, .choices = kRotateAxes,
     .tip = "The axis a grab with the rotate tracker turns about."},
    {.name = "grabScaleAxisX", .label = "Scale along X", .kind = K::Bool, .section = "Grab",
     .fallback = 1},
    {.name = "grabScaleAxisY", .label = "Scale along Y", .kind = K::Bool, .section = "Grab",
     .fallback = 1},
    {.name = "grabScaleAxisZ", .label = "Scale along Z", .kind = K::Bool, .section = "Grab",
     .fallback = 1},

    // Mask
    {.name = "useMask", .label = "Respect the mask", .kind = K::Bool, .section = "Mask",
     .fallback = 0, .tip = "Masked vertices are held still."},
    {.name = "maskScale", .label = "Mask paint strength", .kind = K::Float, .section = "Mask",
     .minimum = 0, .maximum = 100, .fallback = 1},

    // Stencil
    {.name = "useStencil", .label = "Use the stencil", .kind = K::Bool, .section = "Stencil",
     .fallback = 0},
    {.name = "stencilImageFile", .label = "Picture", .kind = K::PictureFile, .section = "Stencil",
     .tip = "The picture whose brightness scales the brush."},
    {.name = "stencilPolyNode", .label = "Projected by", .kind = K::MeshName, .section = "Stencil",
     .tip = "The mesh whose UVs place the stencil picture."},

    // Tablet: one grid row per quantity the pen can drive.
    {.name = "tabletPressureToValue", .label = "Use pen", .kind = K::Bool, .section = "Tablet",
     .fallback = 0, .grid = "Strength"},
    {.name = "tabletAssignAttrValue", .label = "Input", .kind = K::Choice, .section = "Tablet",
     .fallback = 0, .choices = kPenInputs, .unlisted = 0, .grid = "Strength"},
    {.name = "tabletPressureModeValue", .label = "How", .kind = K::Choice, .section = "Tablet",
     .fallback = 0, .choices = kPenModes, .grid = "Strength"},
    {.name = "tabletPressureValueScale", .label = "Scale", .kind = K::Float, .section = "Tablet",
     .minimum = 0, .maximum = 100, .fallback = 1, .grid = "Strength"},
    {.name = "tabletPressureToRadius", .label = "Use pen", .kind = K::Bool, .section = "Tablet",
     .fallback = 0, .grid = "Radius"},
    {.name = "tabletAssignAttrRadius", .label = "Input", .kind = K::Choice, .section = "Tablet",
     .fallback = 0, .choices = kPenInputs, .unlisted = 0, .grid = "Radius"},
    {.name = "tabletPressureModeRadius", .label = "How", .kind = K::Choice, .section = "Tablet",
     .fallback = 1, .choices = kPenModes, .grid = "Radius"},
    {.name = "tabletPressureRadiusScale", .label = "Scale", .kind = K::Float, .section = "Tablet",
     .minimum = 0, .maximum = 100, .fallback = 1, .grid = "Radius"},
    {.name = "tabletPressureToSpacing", .label = "Use pen", .kind = K::Bool, .section = "Tablet",
     .fallback = 0, .grid = "Spacing"},
    {.name = "tabletAssignAttrSpacing", .label = "Input", .kind = K::Choice, .section = "Tablet",
     .fallback = 0, .choices = kPenInputs, .unlisted = 0, .grid = "Spacing"},
    {.name = "tabletPressureModeSpacing", .label = "How", .kind = K::Choice, .section = "Tablet",
     .fallback = 1, .choices = kPenModes, .grid = "Spacing"},
    {.name = "tabletPressureSpacingScale", .label = "Scale", .kind = K::Float, .section = "Tablet",
     .minimum = 0, .maximum = 100, .fallback = 1, .grid = "Spacing"},
    {.name = "tabletPressureToMask", .label = "Use pen", .kind = K::Bool, .section = "Tablet",
     .fallback = 0, .grid = "Mask paint"},
    {.name = "tabletAssignAttrMask", .label = "Input", .kind = K::Choice, .section = "Tablet",
     .fallback = 0, .choices = kPenInputs, .unlisted = 0, .grid = "Mask paint"},
    {.name = "tabletPressureModeMask", .label = "How", .kind = K::Choice, .section = "Tablet",
     .fallback = 0, .choices = kPenModes, .grid = "Mask paint"},
    {.name = "tabletPressureMaskScale", .label = "Scale", .kind = K::Float, .section = "Tablet",
     .minimum = 0, .maximum = 100, .fallback = 1, .grid = "Mask paint"},
    {.name = "tabletAssignEraserTool", .label = "Eraser end brush", .kind = K::Choice,
     .section = "Tablet", .fallback = 1, .choices = kModes,
     .tip = "The brush used while the pen's eraser end touches."},

    // Feedback
    {.name = "displayCenterNormal", .label = "Show the brush normal", .kind = K::Bool,
     .section = "Feedback", .fallback = 0},
    {.name = "normalDisplayScale", .label = "Brush normal length", .kind = K::Float,
     .section = "Feedback", .minimum = 0, .maximum = 10000, .fallback = 20},
    {.name = "vertexSize", .label = "Vertex dot size", .kind = K::Float, .section = "Feedback",
     .minimum = 1, .maximum = 100, .fallback = 3, .decimals = 1},
    {.name = "vertexColor", .label = "Vertices under the brush", .kind = K::Colour,
     .section = "Feedback", .rgb = {double(0.0f), double(0.5f), double(1.0f)}},
    {.name = "maskColor", .label = "Masked vertices", .kind = K::Colour, .section = "Feedback",
     .rgb = {double(1.0f), double(0.5f), double(0.0f)}},
    {.name = "grabRotateColor", .label = "Grab trackers", .kind = K::Colour, .section = "Feedback",
     .rgb = {double(0.25f), double(0.85f), double(0.05f)}},

    // Settings kept for scripts and other tools; the brush does not read them.
    {.name = "fallOff", .label = "Falloff amount", .kind = K::Float,
     .section = "Not used by the brush", .minimum = 0, .maximum = 1000, .fallback = 1,
     .tip = kKept},
    {.name = "hValue", .label = "Secondary strength", .kind = K::Float,
     .section = "Not used by the brush", .minimum = -1000, .maximum = 1000, .fallback = 1,
     .tip = kKept},
    {.name = "useAccumCap", .label = "Cap the build-up", .kind = K::Bool,
     .section = "Not used by the brush", .fallback = 0, .tip = kKept},
    {.name = "accumCapValue", .label = "Build-up cap", .kind = K::Float,
     .section = "Not used by the brush", .minimum = 0, .maximum = 100000, .fallback = 20,
     .tip = kKept},
    {.name = "cursorRadius", .label = "Cursor radius (pixels)", .kind = K::Int,
     .section = "Not used by the brush", .minimum = 0, .maximum = 32767, .fallback = 20,
     .tip = kKept},
    {.name = "continuousMouse", .label = "Continuous mouse", .kind = K::Bool,
     .section = "Not used by the brush", .fallback = 0, .tip = kKept},
    {.name = "continuousThreshold", .label = "Continuous threshold", .kind = K::Float,
     .section = "Not used by the brush", .minimum = 0, .maximum = 100000, .fallback = 1,
     .tip = kKept},
    {.name = "dSubdivAreaTolerance", .label = "Subdivision tolerance", .kind = K::Float,
     .section = "Not used by the brush", .minimum = 0, .maximum = 100000, .fallback = 10,
     .tip = kKept},
    {.name = "vertexAreaSelection", .label = "Vertex area selection", .kind = K::Int,
     .section = "Not used by the brush", .minimum = -1000000, .maximum = 1000000, .fallback = 0,
     .tip = kKept},
    {.name = "vertexSearchArea", .label = "Vertex search area", .kind = K::Int,
     .section = "Not used by the brush", .minimum = -1000000, .maximum = 1000000, .fallback = 0,
     .tip = "Kept for scripts; the brush does not read it. Overrides the vertex area selection."},
};
// clang-format on

bool isIntegral(const SettingRow& row) {
  // Decides the stored type for both readNumber and writeNumber, so the two agree on whether a
  // variable holds an int or a floating-point number. A new kind that stores a whole number has to
  // be added here, or it would be written and read as a double. Toggles count as integral: they
  // are stored as 0 or 1.
  return row.kind == K::Int || row.kind == K::Bool || row.kind == K::Choice;
}

}  // namespace

// The span looks straight into kRows, which is const and lives as long as the program, so the
// address of a row stays valid and identifies it. The settings panel relies on this: it keeps
// pointers to rows and later compares them. The order of the table is also the order in which rows
// appear within their section.
std::span<const SettingRow> settingRows() { return kRows; }

// A linear search by exact, case-sensitive name. The prefix is not part of a row's name, so
// "radius" finds the row while "KPOption_radius" gives null. The caller does not own the result,
// which points into the table.
const SettingRow* findSettingRow(const std::string& name) {
  // The loop variable has to be a reference: the function returns its address, and the address of
  // a copy would dangle as soon as the loop ended.
  for (const SettingRow& row : kRows)
    if (name == row.name) return &row;
  return nullptr;
}

// For a Colour row this is only the stem of the names. Its values live under the three channel
// names that variableNames builds, so code that handles rows of every kind should go through
// variableNames instead.
std::string variableName(const SettingRow& row) { return std::string("KPOption_") + row.name; }

// The order of the result is part of the contract: readColour and writeColour pick the channels by
// position, 0 for red, 1 for green and 2 for blue. For every other kind the list has exactly one
// name, so a caller can loop over it without looking at the kind.
std::vector<std::string> variableNames(const SettingRow& row) {
  const std::string name = variableName(row);
  if (row.kind != K::Colour) return {name};
  // For the maskColor row this gives KPOption_maskColorR, KPOption_maskColorG and
  // KPOption_maskColorB.
  return {name + "R", name + "G", name + "B"};
}

// Returns whole-number kinds as a double too, which holds every 32-bit int exactly, so callers
// such as readChoiceIndex can cast back without loss. The row's minimum and maximum are not
// applied: a stored radius of 200000 comes back as 200000 although the row's maximum is 100000.
double readNumber(const OptionVars& vars, const SettingRow& row) {
  const std::string name = variableName(row);
  // The cast of the fallback drops nothing, because the Int, Bool and Choice rows in the table
  // have whole fallbacks, such as 10 for centerNormalStackSize. A fractional one would be cut
  // towards zero here. An int cannot be infinite or NaN, so this path needs no further check.
  if (isIntegral(row)) return vars.intValue(name).value_or(int(row.fallback));
  const double v = vars.doubleValue(name).value_or(row.fallback);
  // An infinity or NaN in the store counts as if the variable were absent: a radius of NaN reads
  // as 20. Without this a control would be handed a number it cannot show.
  return std::isfinite(v) ? v : row.fallback;
}

// Turns a stored code into a position in the row's list. The two often differ: in kEnvelopeModes
// code 1 is at index 0 and code 0 at index 1. writeChoiceIndex goes the other way, so a control
// can work with indexes alone.
int readChoiceIndex(const OptionVars& vars, const SettingRow& row) {
  // Going through readNumber means an absent variable is looked up by its fallback code, not by an
  // index. With no KPOption_valueEnvelopeMode the code is 1, which the loop finds at index 0,
  // "Stroke time".
  const int code = int(readNumber(vars, row));
  for (size_t i = 0; i < row.choices.size(); ++i)
    if (row.choices[i].code == code) return int(i);
  // The unlisted member is an index, not a code. A valueEnvelopeMode of 7 gives index 1, "Distance
  // travelled", and a vectorType of 42 gives index 4, "Face normal". With -1 the last entry is
  // used: a pen mode of 9 gives 3 - 1 = 2, "Ignore". A row without choices gives -1, which is no
  // valid index.
  return row.unlisted >= 0 ? row.unlisted : int(row.choices.size()) - 1;
}

// Only for Colour rows. For another kind variableNames returns a single name, and reading names[1]
// or names[2] would run past the end of the vector.
SettingRgb readColour(const OptionVars& vars, const SettingRow& row) {
  const std::vector<std::string> names = variableNames(row);
  const std::optional<double> r = vars.doubleValue(names[0]);
  // Red alone decides. Stored green and blue values are ignored while red is missing, so the
  // default colour is taken whole and never mixed with stored channels.
  if (!r) return row.rgb;
  // Once red exists, a missing green or blue counts as 0 and not as the row's default. If only
  // KPOption_vertexColorR is set, to 1, the result is (1, 0, 0), although the default's green is
  // 0.5 and its blue 1.
  return {*r, vars.doubleValue(names[1]).value_or(0), vars.doubleValue(names[2]).value_or(0)};
}

// An absent variable and one holding an empty text look the same to the caller. Code that has to
// tell them apart must ask the store itself, as the panel does when it watches for changes.
std::string readText(const OptionVars& vars, const SettingRow& row) {
  return vars.stringValue(variableName(row)).value_or(std::string());
}

// Meant for Float, Int, Bool and Choice rows. For a Choice row the value is the code and not the
// list index; writeChoiceIndex takes the index. The row's range is not applied, so a caller that
// wants the limits kept has to clamp first.
void writeNumber(OptionVars& vars, const SettingRow& row, double value) {
  // Rounding instead of cutting keeps a value that falls just short of a whole number, such as
  // 9.9999, from being stored as 9. Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3.
  if (isIntegral(row))
    vars.set(variableName(row), int(std::lround(value)));
  else
    vars.set(variableName(row), value);
}

// Stores the code found at the index, so picking the first entry of kEnvelopeModes stores 1.
// Reading and writing back is not neutral for an unlisted code: a vectorType of 42 shows as index
// 4, and writing that index replaces 42 with 4.
void writeChoiceIndex(OptionVars& vars, const SettingRow& row, int index) {
  // An index outside the list writes nothing and leaves the variable as it was. This covers the -1
  // a combo box reports when no entry is selected, and also rows of other kinds, whose list is
  // empty.
  if (index < 0 || index >= int(row.choices.size())) return;
  vars.set(variableName(row), row.choices[size_t(index)].code);
}

// Needs a Colour row, since names has a second and third entry only for that kind. Channels are
// stored as given, without clamping to 0 to 1. The order of the writes matches readColour, which
// returns the default until red is there.
void writeColour(OptionVars& vars, const SettingRow& row, SettingRgb colour) {
  const std::vector<std::string> names = variableNames(row);
  // Green and blue first: the tool takes a colour as soon as its red channel exists.
  vars.set(names[1], colour.g);
  vars.set(names[2], colour.b);
  vars.set(names[0], colour.r);
}

// An empty text is written like any other, so clearing a field leaves the variable in place with
// an empty value and does not remove it.
void writeText(OptionVars& vars, const SettingRow& row, const std::string& text) {
  vars.set(variableName(row), text);
}

}  // namespace host::gui
