// The brush settings a first run starts from. The tool's own defaults leave the falloff curve
// empty (a brush that moves nothing) and the radius at 20 units whatever the model's size, so the
// window fills in what an artist would pick, only for the settings that were never set.
#pragma once

namespace host {
class OptionVars;
}

namespace host::gui {

// Sets, when absent: a smooth falloff from full strength at the centre to none at the rim, a
// radius of a tenth of `modelSize` (the largest side of the model's box; ignored unless > 0)
// and a strength of a third of that radius. Settings already present are left as they are.
void seedFirstUseSettings(OptionVars& vars, double modelSize);

}  // namespace host::gui
