// The tool settings the window's panel offers: each a KPOption_ option variable with a label an
// artist understands, the kind of control and its range, and the value the tool assumes while the
// variable does not exist. Reading and writing go through MEL optionVar, as the tool reads them.
#pragma once

#include <span>
#include <string>
#include <vector>

namespace host {
class Application;
}

namespace host::gui {

enum class SettingKind { Float, Int, Bool, Choice, Text };

struct SettingRow {
  const char* name;  // without the "KPOption_" prefix
  const char* label;
  SettingKind kind;
  double minimum = 0, maximum = 1;        // Float and Int
  double fallback = 0;                    // Float, Int, Bool, Choice: the tool's default
  std::vector<const char*> choices = {};  // Choice: the label of code 0, 1, ...
  const char* section = "Brush";
};

std::span<const SettingRow> settingRows();

// The variable's value as a number (Float, Int, Bool, Choice rows), or the row's fallback when the
// variable does not exist or is not a number.
double readNumber(Application& app, const SettingRow& row);
// The variable's text (Text rows); empty when it does not exist.
std::string readText(Application& app, const SettingRow& row);

// Writes the variable (an int for Int, Bool and Choice rows, a float for Float rows, a string for
// Text rows); the tool reads it at its next press. False when MEL refused.
bool writeNumber(Application& app, const SettingRow& row, double value);
bool writeText(Application& app, const SettingRow& row, const std::string& text);

}  // namespace host::gui
