// KPMeshOps: the stroke's opening and closing, and the dab entry points.
#include "stroke/KPMeshOps.h"

#include <maya/MPoint.h>

#include "data/KPManipReadings.h"
#include "data/KPSculptData.h"
#include "stroke/STDabStep.h"
#include "stroke/STGrabStep.h"

// Runs a sculpt stroke on shared static state. initProcess clears the per-stroke fields and
// applies the first dab itself, later samples go through processMesh or processGrabMesh, and
// finalizeProcessMesh returns the working parameters to their base copies. Brush dabs look up the
// mesh under the pointer at every sample, while grab steps stay with the current record. Both fail
// while manipPtr is null.
KelpraManipNode* KPMeshOps::manipPtr = nullptr;
STPSCtxData* const KPMeshOps::Context = &KPSculptData::Context;
STPSMeshStack* const KPMeshOps::Meshes = &KPSculptData::Meshes;

namespace {

// The per-stroke state a press starts from.
void resetStrokeState(STPSCtxData& ctx) {
  ctx.committingStroke = false;
  ctx.showSweep = false;
  ctx.showScaleSquare = false;
  ctx.sweepTracking = false;
  ctx.scaleTracking = false;
  ctx.grabSelectionDone = false;
  ctx.strokeAnchored = false;
  ctx.hostHoldsStroke = true;
  ctx.firstNormalStored = false;
  ctx.travelStarted = false;
  ctx.grabDistanceSet = false;
  // Travel and time restart at zero so that the distance and time envelopes begin afresh with each
  // stroke.
  ctx.radiusEnvelopeTravel = 0.0;
  ctx.valueEnvelopeTravel = 0.0;
  ctx.strokeTime = 0.0;
  ctx.strokeTimer.clear();
  ctx.strokeTimer.beginTimer();
}

// Must stay equal to kModeGrab in STDab.h, or a grab press would take the brush path.
constexpr int kGrabMode = 5;

}  // namespace

MStatus KPMeshOps::initProcess(KPInputEvent& event) {
  STPSCtxData& ctx = *Context;
  ctx.controlHeld = event.controlDown;

  MStatus status;
  STPSMeshData* record = Meshes->getMeshUnderCursor(event.position, &status);
  if (!record) return MS::kFailure;

  record->updateMeshData();
  resetStrokeState(ctx);
  record->prevHitPoint = MPoint(0.0, 0.0, 0.0, 1.0);
  // The stroke's undo point, taken before the first dab.
  Meshes->pushAllMeshStackHistory();

  if (ctx.mode == kGrabMode) {
    processGrabMesh(event);
  } else {
    // Needs the reset above, so that the envelopes see no travel left over from the previous
    // stroke.
    ctx.doParameterScaling(manipPtr);
    processMesh(event);
  }
  return MS::kSuccess;
}

void KPMeshOps::finalizeProcessMesh() {
  STPSCtxData& ctx = *Context;
  KPManipReadings::setTabletActive(manipPtr, false);
  ctx.controlHeld = false;
  ctx.shiftHeld = false;
  // Parameter scaling rewrites these four working values, so without the restore the last dab's
  // scaled radius and strength would outlive the stroke.
  ctx.radius = ctx.baseRadius;
  ctx.value = ctx.baseValue;
  ctx.spacing = ctx.baseSpacing;
  ctx.maskScale = ctx.baseMaskScale;
  ctx.showSweep = false;
  ctx.showScaleSquare = false;
  ctx.mode = ctx.baseMode;
  ctx.vectorType = ctx.baseVectorType;
  ctx.showCenterNormal = true;
  ctx.strokeTimer.endTimer();
  ctx.strokeActive = false;
  ctx.drawFeedback = true;
  // Writes every cached mesh back to the host; an empty cache is not an error here.
  Meshes->refreshSurfaces();
}

MStatus KPMeshOps::processMesh(KPInputEvent& event) {
  STPSCtxData& ctx = *Context;
  if (!manipPtr) return MS::kFailure;
  // Read again at each sample because control flips the sign of the strength: falloff 0.5 with
  // value 2 gives 1, or -1 while held.
  ctx.controlHeld = event.controlDown;
  MStatus status;
  STPSMeshData* record = Meshes->getMeshUnderCursor(event.position, &status);
  // A failed lookup returns its own status; a successful one without a record becomes kFailure.
  if (!status) return status;
  if (!record || !ctx.meshesAvailable) return MS::kFailure;
  return runBrushDab(ctx, *record, STBrushReadings::of(manipPtr), dabRunnerFor(*record),
                     event.position);
}

MStatus KPMeshOps::processGrabMesh(KPInputEvent& event) {
  STPSCtxData& ctx = *Context;
  // Stored ahead of the checks, so it is updated even when the step fails; getAreaSelection casts
  // its ray from here.
  ctx.cursorPosition = event.position;
  if (!manipPtr || !ctx.meshesAvailable) return MS::kFailure;
  ctx.controlHeld = event.controlDown;
  ctx.shiftHeld = event.shiftDown;
  // The grab stays on the current mesh for the whole stroke, wherever the pointer goes.
  STPSMeshData* record = Meshes->getCurrentPtr();
  if (!record) return MS::kFailure;
  return runGrabEvent(ctx, *record, STBrushReadings::of(manipPtr), dabRunnerFor(*record),
                      event.position);
}
