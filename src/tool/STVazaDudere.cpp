// STVazaDudere: the sculpt tool's set-up, pointer events and clean-up.
#include "tool/STVazaDudere.h"

#include <maya/M3dView.h>
#include <maya/MCursor.h>
#include <maya/MFn.h>
#include <maya/MGlobal.h>
#include <maya/MPxManipulatorNode.h>
#include <maya/MSelectionList.h>

#include <variant>

#include "data/KPManipReadings.h"
#include "data/KPSculptData.h"
#include "data/STPSSettingsTable.h"
#include "net/VTProgramInfo.h"
#include "stroke/KPMeshOps.h"
#include "tool/STVazaDudereCmd.h"
#include "tool/STVazaDudereToolCmd.h"
#include "ui/KelpraManipNode.h"

namespace {

// Runs a sculpting session from tool activation to clean-up and turns pointer events into strokes
// on cached meshes. setup prepares the meshes, manipulator, ramps and stencil and raises
// contextReady, without which the press, drag and release handlers refuse to work. A press that
// hits a mesh raises strokeActive, drags then feed dabs to the shared mesh engine, and the release
// commits them through one tool command. The context data, mesh stack and stencil are global state
// shared with the context command, so the order in which they are set and cleared matters.
constexpr int32_t kSmoothMode = 1;
constexpr int32_t kGrabMode = 5;
constexpr int32_t kEraserPointer = 3;

MString toolImage() {
  return VTProgramInfo::installPathUnix + "scripts/icons/kelpra_ctx_button.png";
}

STPSCtxData& ctx() { return KPSculptData::Context; }
STPSMeshStack& meshes() { return KPSculptData::Meshes; }
STStencil& stencil() { return KPSculptData::Stencil; }

STPSSettingsTarget settingsTarget() {
  STStencil& s = stencil();
  return STPSSettingsTarget{ctx(), s.stencilImageFile, s.stencilPolyNode, s.useStencil};
}

// The manipulator ramp a ramp entry string row loads.
MRampAttribute* rampFor(KelpraManipNode& manip, const STPSSetting& row) {
  // The field is a variant of member pointers. Only the MString alternative can name a ramp
  // string, and a non-null result here is what lets setupEnvelopes call std::get on it.
  const auto* field = std::get_if<MString STPSCtxData::*>(&row.field);
  if (!field) return nullptr;
  if (*field == &STPSCtxData::valueEnvelope) return &manip.valueEnvelopeAttr;
  if (*field == &STPSCtxData::radiusEnvelope) return &manip.radiusEnvelopeAttr;
  if (*field == &STPSCtxData::fallOffRamp) return &manip.fallOffRampAttr;
  return nullptr;
}

}  // namespace

STVazaDudere::STVazaDudere() {
  setCursor(MCursor::pencilCursor);
  setImage(toolImage(), MPxContext::kImage1);
}

STVazaDudere::~STVazaDudere() { setCursor(MCursor::defaultCursor); }

void* STVazaDudere::creator() { return new STVazaDudere; }

void STVazaDudere::getClassName(MString& name) const { name = "KelpraTool"; }

void STVazaDudere::toolOnSetup(MEvent&) {
  ctx().vertexColor = MColor(0.0f, 1.0f, 1.0f, 1.0f);
  // Neither echoed nor put on the undo queue, so switching tools adds no undo step here.
  MGlobal::executeCommand("changeSelectMode -object;", false, false);
  ctx().drawFeedback = false;
  ctx().selectionDrawable = false;
  setHelpString("Click and drag on a shape to sculpt.");
  setImage(toolImage(), MPxContext::kImage1);
  setTitleString("Kelpra");
  setup(false);
}

void STVazaDudere::toolOffCleanup() {
  // A stroke still open when the tool is left is closed as a release would close it: left
  // open, its edits would not reach the host and every later undo and redo would be ignored.
  if (ctx().strokeActive && ctx().contextReady) {
    // The release must run while contextReady is still set, since doReleaseCommon refuses
    // otherwise. A blank event will do because that method does not read it.
    MEvent release;
    doReleaseCommon(release);
  }
  if (!meshes().meshes.empty()) {
    if (KPMeshOps::manipPtr) KPMeshOps::manipPtr->detach();
    // The shared handle and pointer are cleared before the node is deleted, so modeFor and
    // setupEnvelopes find null and not a stale manipulator.
    KPMeshOps::manipObj = MObject::kNullObj;
    KPMeshOps::manipPtr = nullptr;
    deleteManipulators();
  }
  ctx().drawFeedback = false;
  ctx().contextReady = false;
  MPxContext::toolOffCleanup();
}

MStatus STVazaDudere::doPress(MEvent& event, MHWRender::MUIDrawManager&,
                              const MHWRender::MFrameContext&) {
  return doPressCommon(event);
}
MStatus STVazaDudere::doRelease(MEvent& event, MHWRender::MUIDrawManager&,
                                const MHWRender::MFrameContext&) {
  return doReleaseCommon(event);
}
MStatus STVazaDudere::doDrag(MEvent& event, MHWRender::MUIDrawManager&,
                             const MHWRender::MFrameContext&) {
  return doDragCommon(event);
}
// A hold counts as a drag, so a resting pointer keeps adding dabs.
MStatus STVazaDudere::doHold(MEvent& event, MHWRender::MUIDrawManager&,
                             const MHWRender::MFrameContext&) {
  return doDragCommon(event);
}
MStatus STVazaDudere::doPress(MEvent& event) { return doPressCommon(event); }
MStatus STVazaDudere::doRelease(MEvent& event) { return doReleaseCommon(event); }
MStatus STVazaDudere::doDrag(MEvent& event) { return doDragCommon(event); }
MStatus STVazaDudere::doHold(MEvent& event) { return doDragCommon(event); }

KPInputEvent STVazaDudere::inputEvent(MEvent& event) const {
  KPInputEvent e;
  event.getPosition(e.position.x, e.position.y);
  e.controlDown = event.isModifierControl();
  e.shiftDown = event.isModifierShift();
  return e;
}

int32_t STVazaDudere::modeFor(const KPInputEvent& event) const {
  // Shift wins over the eraser end, while shift with control falls through to the eraser or base
  // mode.
  if (event.shiftDown && !event.controlDown) return kSmoothMode;
  const KPTabletSample tablet = KPManipReadings::tabletSample(KPMeshOps::manipPtr);
  if (KPMeshOps::manipPtr && tablet.pointerType == kEraserPointer)
    return ctx().tabletAssignEraserTool;
  return ctx().baseMode;
}

MStatus STVazaDudere::refreshView(bool all, bool force) const {
  return M3dView::active3dView().refresh(all, force);
}

MStatus STVazaDudere::doPressCommon(MEvent& event) {
  if (!ctx().contextReady) return MS::kFailure;
  KPInputEvent e = inputEvent(event);
  MStatus status;
  if (!meshes().getMeshUnderCursor(e.position, &status)) return MS::kFailure;

  // Raised only after a hit, so that after a miss the drags succeed without a dab and the release
  // reports kNotFound.
  ctx().strokeActive = true;
  // Settings are read anew for each stroke, and before modeFor, which takes baseMode and the
  // eraser mode from the context.
  getSettings();
  setupEnvelopes();
  ctx().mode = modeFor(e);
  // Null when the host hands back another type; doReleaseCommon then asks once more.
  toolCommand = dynamic_cast<STVazaDudereToolCmd*>(newToolCommand());
  STVazaDudereCmd::gMeshOps.initProcess(e);
  return refreshView(false, true);
}

MStatus STVazaDudere::doDragCommon(MEvent& event) {
  if (!ctx().contextReady) return MS::kFailure;
  if (!ctx().meshesAvailable || !ctx().strokeActive) return MS::kSuccess;
  KPInputEvent e = inputEvent(event);
  if (!meshes().getCurrentPtr()) return MS::kFailure;

  KPMeshOps& ops = STVazaDudereCmd::gMeshOps;
  // Shift alone smooths and never inverts; it also overrides the grab mode.
  ctx().mode = modeFor(e);
  ctx().controlHeld = e.controlDown;
  // The mode is worked out on every drag, so pressing or letting go of shift changes the brush in
  // mid-stroke. Grabbing skips the parameter scaling.
  if (ctx().mode == kGrabMode) {
    ops.processGrabMesh(e);
  } else {
    ctx().doParameterScaling(KPMeshOps::manipPtr);
    ops.processMesh(e);
  }
  return refreshView(false, true);
}

MStatus STVazaDudere::doReleaseCommon(MEvent&) {
  if (!ctx().contextReady) return MS::kFailure;
  if (!ctx().meshesAvailable || !ctx().strokeActive) return MS::kNotFound;
  ctx().strokeActive = false;
  STVazaDudereCmd::gMeshOps.finalizeProcessMesh();

  if (!toolCommand) toolCommand = dynamic_cast<STVazaDudereToolCmd*>(newToolCommand());
  if (toolCommand) {
    // Set only around this first redoIt, so a later redo from the undo queue runs with the flag
    // down.
    ctx().committingStroke = true;
    toolCommand->redoIt();
    ctx().committingStroke = false;
    // The undo queue owns the command from here on.
    toolCommand->finalize();
    toolCommand = nullptr;
  }
  return refreshView(true, false);
}

void STVazaDudere::setup(bool addSelected) {
  if (addSelected) setSelection();
  if (!meshes().meshes.empty() && meshes().surfacesExist()) {
    meshes().updateMeshStack();
    ctx().meshesAvailable = true;
    // setupEnvelopes needs the manipulator made here, and setupStencil needs the names getSettings
    // reads.
    setupManipulator();
    getSettings();
    setupEnvelopes();
    setupStencil();
    ctx().contextReady = true;
  } else {
    meshes().refreshGlobalSculptList();
    ctx().contextReady = false;
    ctx().meshesAvailable = false;
  }
}

MStatus STVazaDudere::setSelection() {
  MSelectionList list;
  MGlobal::getActiveSelectionList(list);
  if (list.length() == 0) return MS::kFailure;
  MStatus status;
  for (unsigned i = 0; i < list.length(); ++i) {
    MDagPath path;
    status = list.getDagPath(i, path);
    // A skipped stencil mesh leaves the success of getDagPath as the status, so a selection ending
    // in it does not fail.
    if (!status || isStencilMesh(path)) continue;
    status = setSculptMesh(path);
  }
  MGlobal::clearSelectionList();
  return status;
}

MStatus STVazaDudere::setSculptMesh(MDagPath& path) {
  if (!path.hasFn(MFn::kTransform) && !path.hasFn(MFn::kMesh)) return MS::kFailure;
  unsigned shapes = 0;
  path.numberOfShapesDirectlyBelow(shapes);
  if (shapes > 0) path.extendToShape();
  // A transform over something else, such as a curve, passes the first test and is stopped here.
  if (!path.hasFn(MFn::kMesh)) return MS::kFailure;
  if (meshes().isLinkedChild(path)) {
    MGlobal::displayWarning("Kelpra: cannot sculpt a RorAred Child Mesh; remove the link first.");
    return MS::kFailure;
  }
  meshes().add(path);
  // This alone does not make the tool ready; contextReady comes from setup, which the callers go
  // on to run.
  ctx().meshesAvailable = true;
  return MS::kSuccess;
}

// The stencil mesh is the one the stencil was set up on, or the node its settings name before
// it is set up on it.
bool STVazaDudere::isStencilMesh(const MDagPath& path) const {
  // Works on a copy extended to its shape, so that a selected transform can match the stencil's
  // shape path while the caller's path stays as it was.
  MDagPath candidate = path;
  unsigned shapes = 0;
  if (candidate.numberOfShapesDirectlyBelow(shapes) && shapes > 0) candidate.extendToShape();
  if (stencil().polyPath.isValid() && candidate == stencil().polyPath) return true;
  const MString& named = stencil().stencilPolyNode;
  if (named.length() == 0) return false;
  MSelectionList list;
  MDagPath shape;
  if (!list.add(named) || !list.getDagPath(0, shape)) return false;
  if (shape.numberOfShapesDirectlyBelow(shapes) && shapes > 0) shape.extendToShape();
  return candidate == shape;
}

MStatus STVazaDudere::getSettings() {
  STStencil& s = stencil();
  return ctx().getSettings(s.stencilImageFile, s.stencilPolyNode, s.useStencil);
}

MStatus STVazaDudere::setupManipulator() {
  // The manipulator being replaced holds itself; let go so that deleting it below frees it.
  if (KPMeshOps::manipPtr) KPMeshOps::manipPtr->detach();
  MStatus status;
  MPxManipulatorNode* made =
      MPxManipulatorNode::newManipulator("KelpraManipNode", KPMeshOps::manipObj, &status);
  KPMeshOps::manipPtr = dynamic_cast<KelpraManipNode*>(made);
  if (!status || !KPMeshOps::manipPtr) return MS::kFailure;
  KPMeshOps::manipPtr->nodeObject = KPMeshOps::manipObj;
  KPMeshOps::manipPtr->initAllRampAttributes();
  // Clears the context's old manipulators while the new one is not yet among them; adding it first
  // would delete it too.
  deleteManipulators();
  return addManipulator(KPMeshOps::manipObj);
}

MStatus STVazaDudere::setupEnvelopes() {
  KelpraManipNode* manip = KPMeshOps::manipPtr;
  if (KPMeshOps::manipObj.isNull() || !manip) return MS::kFailure;
  manip->initAllRampAttributes();
  STPSSettingsTarget target = settingsTarget();
  for (const STPSSetting& row : STPSSettingsTable::rows()) {
    if (row.group != STPSSettingGroup::kEnvelopes) continue;
    MRampAttribute* ramp = rampFor(*manip, row);
    // The read goes through a target built on the context, whose string then fills the ramp. A row
    // without a ramp, or one that cannot be read, leaves the ramps as initialised above.
    if (!ramp || !STPSSettingsTable::read(row, target)) continue;
    manip->setRampAttrEntries(ctx().*std::get<MString STPSCtxData::*>(row.field), *ramp);
  }
  return MS::kSuccess;
}

MStatus STVazaDudere::setupStencil() {
  STStencil& s = stencil();
  if (!s.isSetupAndValid() && s.useStencil) {
    if (s.stencilPolyNode.length() == 0 || s.stencilImageFile.length() == 0) return MS::kFailure;
    return s.setup(s.stencilPolyNode, s.stencilImageFile.asChar());
  }
  if (!s.useStencil) return MS::kNotImplemented;
  // Reached only with a valid stencil that is switched on. The picture is loaded again only when
  // its name has changed, and an empty name keeps the present one.
  if (s.stencilImageFile.length() > 0 && s.stencilImageFile != s.image.fileName)
    return s.setImage(s.stencilImageFile, true);
  return MS::kSuccess;
}
