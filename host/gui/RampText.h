// A ramp's entries as the tool's ramp entry text: "value,position,interpolation" for each entry,
// the groups joined by commas (1,0,1,0,1,1 falls linearly from 1 at position 0 to 0 at position 1).
#pragma once

#include <string>
#include <vector>

#include "scene/Ramp.h"

namespace host::gui {

// The text of the entries, ordered by position; numbers in their shortest exact float form.
std::string formatRampText(std::vector<RampEntry> entries);

// The entries the tool loads from the text, numbers read as the tool reads them (a piece that is
// not a number reads as 0): every group, or only the first when the text ends inside a group;
// none when it has fewer than three pieces. Interpolation codes outside 0 to 3 read as linear.
std::vector<RampEntry> parseRampText(const std::string& text);

}  // namespace host::gui
