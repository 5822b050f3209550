// KPMeshOps: the stroke's opening and closing, and the dab entry points.
#include "stroke/KPMeshOps.h"

#include <maya/MPoint.h>

#include "data/KPManipReadings.h"
#include "data/KPSculptData.h"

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
  ctx.firstNormalStored = false;
  ctx.travelStarted = false;
  ctx.grabDistanceSet = false;
  ctx.radiusEnvelopeTravel = 0.0;
  ctx.valueEnvelopeTravel = 0.0;
  ctx.strokeTime = 0.0;
  ctx.strokeTimer.clear();
  ctx.strokeTimer.beginTimer();
}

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

// The dab itself comes with the brush modes; until then a dab moves no vertex.
MStatus KPMeshOps::processMesh(KPInputEvent&) { return MS::kSuccess; }

// The grab step comes with the grab brush; until then it moves no vertex.
MStatus KPMeshOps::processGrabMesh(KPInputEvent&) { return MS::kSuccess; }
