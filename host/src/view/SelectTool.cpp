// The host's selection tool.
#include "view/SelectTool.h"

#include <maya/MGlobal.h>

#include <cstdlib>

namespace host::view {
namespace {

// Both modifiers are tested together first; with either single test ahead of it, shift plus
// control would toggle or remove instead of adding.
MGlobal::ListAdjustment adjustmentFor(const MEvent& event) {
  const bool shift = event.isModifierShift(), control = event.isModifierControl();
  if (shift && control) return MGlobal::kAddToList;
  if (shift) return MGlobal::kXORWithList;
  if (control) return MGlobal::kRemoveFromList;
  return MGlobal::kReplaceList;
}

}  // namespace

SelectTool::SelectTool() {
  setTitleString("Select Tool");
  setHelpString("Click on an object to select it.");
  setCursor(MCursor::defaultCursor);
}

void SelectTool::toolOnSetup(MEvent&) { pressed_ = false; }

MStatus SelectTool::doPress(MEvent& event) {
  pressed_ = true;
  return event.getPosition(pressX_, pressY_);
}

MStatus SelectTool::doRelease(MEvent& event) {
  if (!pressed_) return MS::kNotFound;
  // Cleared before any further exit, so one press yields at most one click and a second release
  // gets kNotFound.
  pressed_ = false;
  short x = 0, y = 0;
  event.getPosition(x, y);
  // With a press at x = 100, a release at 102 still clicks and one at 103 is a drag, which
  // succeeds without selecting.
  if (std::abs(x - pressX_) > kClickSlop || std::abs(y - pressY_) > kClickSlop) return MS::kSuccess;
  // Picks where the button went down, but with the modifiers held at release.
  return MGlobal::selectFromScreen(pressX_, pressY_, adjustmentFor(event),
                                   MGlobal::kWireframeSelectMethod);
}

void SelectTool::getClassName(MString& name) const { name = "selectTool"; }

}  // namespace host::view
