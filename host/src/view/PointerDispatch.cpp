// Pointer samples to the active tool and its manipulators.
#include "view/PointerDispatch.h"

#include <maya/M3dView.h>
#include <maya/MEvent.h>
#include <maya/MFrameContext.h>
#include <maya/MPxContext.h>
#include <maya/MPxManipulatorNode.h>
#include <maya/MUIDrawManager.h>

#include <vector>

#include "view/ContextState.h"
#include "view/Manipulators.h"
#include "view/Tools.h"
#include "view/ViewState.h"

namespace host::view {
namespace {

// Routes one pointer sample to the active tool. dispatchPointer records the sample first, so
// listeners and the manipulators' mouse queries see it before a handler runs. Moves then go to
// hover, which calls the registered manipulators, while the other actions become an MEvent
// carrying the left button for the tool's matching handler.
MEvent makeEvent(const PointerInput& input) {
  unsigned int modifiers = 0;
  if (input.shift) modifiers |= MEvent::shiftKey;
  if (input.control) modifiers |= MEvent::controlKey;
  const unsigned int button =
      input.action == PointerAction::Move ? 0u : unsigned(MEvent::kLeftMouse);
  return MEvent(input.x, input.y, modifiers, button);
}

MStatus hover(MPxContext& tool, M3dView view) {
  // A copy: a manipulator's doMove may replace the tool's manipulators.
  const std::vector<MObject> manipulators = tool.hostState().manipulators;
  MStatus last = MS::kSuccess;
  for (const MObject& object : manipulators) {
    MPxManipulatorNode* manip = manipulatorOf(object);
    // An earlier doMove in this loop may have deleted a node still listed in the copy, so each
    // handle is resolved again just before use.
    if (!manip || !manip->isRegisteredForMouseMove()) continue;
    bool refresh = false;
    last = manip->doMove(view, refresh);
    if (refresh) view.refresh(false, false);
  }
  return last;
}

}  // namespace

MStatus dispatchPointer(ViewState& view, const PointerInput& input) {
  view.pointer().record(input);

  ToolEntry& entry = view.tools().currentEntry();
  // Stays in scope until the function returns, so it covers the hover path as well as the tool's
  // handlers.
  RunningGuard running(entry.owner);
  MPxContext& tool = *entry.context;
  if (input.action == PointerAction::Move) return hover(tool, M3dView(view.activeViewport()));

  MEvent event = makeEvent(input);
  // Both drawing objects are local to this sample, so a handler must not keep references to them.
  MHWRender::MUIDrawManager drawManager;
  MHWRender::MFrameContext frameContext;
  switch (input.action) {
    case PointerAction::Press: return tool.doPress(event, drawManager, frameContext);
    case PointerAction::Drag: return tool.doDrag(event, drawManager, frameContext);
    case PointerAction::Hold: return tool.doHold(event, drawManager, frameContext);
    case PointerAction::Release: return tool.doRelease(event, drawManager, frameContext);
    case PointerAction::Move: break;
  }
  return MS::kSuccess;
}

}  // namespace host::view
