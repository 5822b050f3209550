// Pointer input of the view, as the window and the batch commands (viewEvent, viewStroke) feed
// it: one place that turns a pointer sample into the calls the active tool and its manipulators
// receive.
#pragma once

#include <maya/MStatus.h>

#include "view/PointerState.h"

namespace host::view {

class ViewState;

// Delivers one pointer sample to the view of one window: the tablet listener first (so a tablet filter has recorded the
// reading when the tool sees the event), then press / drag / hold / release to the active tool,
// or, for a hover move, doMove to each manipulator of the active tool that registered for mouse
// moves. Returns the status of the tool's handler (or the last manipulator's doMove).
MStatus dispatchPointer(ViewState& view, const PointerInput& input);

}  // namespace host::view
