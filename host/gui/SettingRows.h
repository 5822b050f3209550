// The tool settings the window's panel offers: each a KPOption_ option variable with a label an
// artist understands, the kind of control and its range, and the value the tool assumes while the
// variable does not exist. Values are read and written in the option-variable store, in the form
// the tool reads them at its next press (ints for toggles and choices, floats, strings).
#pragma once

#include <span>
#include <string>
#include <vector>

namespace host {
class OptionVars;
}

namespace host::gui {

enum class SettingKind {
  Float,
  Int,
  Bool,
  Choice,       // an int code picked by name
  Colour,       // three floats: the name followed by R, G and B
  Ramp,         // a ramp entry text, edited as a curve
  PictureFile,  // a picture's file name
  MeshName,     // the name of a mesh in the scene
};

// One choice of a Choice row: the code stored and what the artist sees.
struct SettingChoice {
  int code;
  const char* label;
};

struct SettingRgb {
  double r = 0, g = 0, b = 0;
};

struct SettingRow {
  const char* name;  // without the "KPOption_" prefix
  const char* label;
  SettingKind kind;
  const char* section;
  double minimum = 0, maximum = 1;  // Float and Int
  double fallback = 0;              // Float, Int, Bool, Choice: the tool's default
  std::vector<SettingChoice> choices = {};
  int unlisted = -1;      // Choice: the choice shown for a code not listed (-1: the last)
  int decimals = 3;       // Float
  SettingRgb rgb = {};    // Colour: the tool's default
  const char* tip = "";   // the tooltip: what the setting does
  const char* grid = "";  // when set, the row sits in its section's grid, in this grid row
};

std::span<const SettingRow> settingRows();
// The row of a variable named without its prefix, or null.
const SettingRow* findSettingRow(const std::string& name);
// "KPOption_" + the row's name.
std::string variableName(const SettingRow& row);
// The variables a row reads and writes: its own, or the three channels of a colour.
std::vector<std::string> variableNames(const SettingRow& row);

// The variable's value as a number (Float, Int, Bool, Choice rows), or the row's fallback when the
// variable does not exist or is not finite.
double readNumber(const OptionVars& vars, const SettingRow& row);
// The index in `row.choices` that the variable's code shows as.
int readChoiceIndex(const OptionVars& vars, const SettingRow& row);
// A colour, as the tool takes it: the fallback unless the red channel exists.
SettingRgb readColour(const OptionVars& vars, const SettingRow& row);
// The variable's text (Ramp, PictureFile, MeshName rows); empty when it does not exist.
std::string readText(const OptionVars& vars, const SettingRow& row);

// Writes the variable: a float for Float rows, an int (rounded) for Int, Bool and Choice rows.
void writeNumber(OptionVars& vars, const SettingRow& row, double value);
void writeChoiceIndex(OptionVars& vars, const SettingRow& row, int index);
void writeColour(OptionVars& vars, const SettingRow& row, SettingRgb colour);
void writeText(OptionVars& vars, const SettingRow& row, const std::string& text);

}  // namespace host::gui
