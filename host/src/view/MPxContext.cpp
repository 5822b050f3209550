// MPxContext: the base tool context. Settings are kept for the host to show; the pointer
// handlers default to "not handled".
#include <maya/MPxContext.h>

#include <maya/MFrameContext.h>
#include <maya/MUIDrawManager.h>

#include "view/ContextState.h"
#include "view/Manipulators.h"

// Supplies the default behaviour of a tool, which concrete tools override where they need to.
// Settings and manipulator handles live in state_, where the host can read them. Pointer handlers
// come in two forms: the one with drawing arguments forwards to the plain one, which returns
// kUnknownParameter by default. Manipulators are collected by addManipulator and all removed
// together by deleteManipulators.
MPxContext::MPxContext() : state_(std::make_unique<host::view::ContextState>()) {}

MPxContext::~MPxContext() = default;

void MPxContext::toolOnSetup(MEvent&) {}

void MPxContext::toolOffCleanup() {}

MStatus MPxContext::doPress(MEvent& event, MHWRender::MUIDrawManager&,
                            const MHWRender::MFrameContext&) {
  // Drops the drawing arguments, so a tool that overrides only doPress(MEvent&) still receives the
  // presses that dispatchPointer sends to the three-argument form. Release, drag and hold work the
  // same way.
  return doPress(event);
}

MStatus MPxContext::doRelease(MEvent& event, MHWRender::MUIDrawManager&,
                              const MHWRender::MFrameContext&) {
  return doRelease(event);
}

MStatus MPxContext::doDrag(MEvent& event, MHWRender::MUIDrawManager&,
                           const MHWRender::MFrameContext&) {
  return doDrag(event);
}

MStatus MPxContext::doHold(MEvent& event, MHWRender::MUIDrawManager&,
                           const MHWRender::MFrameContext&) {
  return doHold(event);
}

MStatus MPxContext::doEnterRegion(MEvent&) { return MS::kUnknownParameter; }
MStatus MPxContext::doPress(MEvent&) { return MS::kUnknownParameter; }
MStatus MPxContext::doRelease(MEvent&) { return MS::kUnknownParameter; }
MStatus MPxContext::doDrag(MEvent&) { return MS::kUnknownParameter; }
MStatus MPxContext::doHold(MEvent&) { return MS::kUnknownParameter; }

void MPxContext::deleteAction() {}
void MPxContext::completeAction() {}
void MPxContext::abortAction() {}

void MPxContext::getClassName(MString& name) const { name = "context"; }

MStatus MPxContext::setHelpString(const MString& str) {
  state_->helpString = str.asChar();
  return MS::kSuccess;
}

MStatus MPxContext::setTitleString(const MString& str) {
  state_->titleString = str.asChar();
  return MS::kSuccess;
}

MStatus MPxContext::setImage(const MString& image, ImageIndex index) {
  // An enum can carry a value outside its named range, so the slot is checked before it indexes
  // the images.
  if (index < kImage1 || index > kImage3)
    return MStatus(MS::kInvalidParameter, "no such image slot");
  state_->images[index] = image.asChar();
  return MS::kSuccess;
}

MString MPxContext::getImage(ImageIndex index, MStatus* ReturnStatus) const {
  if (index < kImage1 || index > kImage3) {
    if (ReturnStatus) *ReturnStatus = MStatus(MS::kInvalidParameter, "no such image slot");
    return MString();
  }
  if (ReturnStatus) *ReturnStatus = MS::kSuccess;
  return MString(state_->images[index].c_str());
}

MStatus MPxContext::setCursor(const MCursor& cursor) {
  state_->cursor = cursor;
  return MS::kSuccess;
}

MPxToolCommand* MPxContext::newToolCommand() {
  // Null tells the caller that no tool command factory has been set for this context.
  if (!state_->makeToolCommand) return nullptr;
  return state_->makeToolCommand();
}

MStatus MPxContext::addManipulator(const MObject& manipulator) {
  // Checked on entry because deleteManipulators later deletes the node behind each stored handle
  // without testing its type.
  if (!host::view::isManipulatorNode(manipulator))
    return MStatus(MS::kInvalidParameter, "addManipulator: not a manipulator node");
  // Adding the same manipulator again succeeds without a second entry, so hover calls its doMove
  // once per sample and it is deleted once.
  for (const MObject& existing : state_->manipulators)
    if (existing == manipulator) return MS::kSuccess;
  state_->manipulators.push_back(manipulator);
  return MS::kSuccess;
}

MStatus MPxContext::deleteManipulators() {
  std::vector<MObject> manipulators;
  // The list is emptied before the first deletion, so the loop walks a local copy that stays valid
  // even if a deletion leads back to this context's list.
  manipulators.swap(state_->manipulators);
  for (const MObject& manipulator : manipulators) host::view::deleteManipulatorNode(manipulator);
  return MS::kSuccess;
}
