// The grab brush: selection once, then carry, rotate or scale with the pointer.
#include "stroke/STGrabStep.h"

#include <maya/M3dView.h>
#include <maya/MTransformationMatrix.h>

#include <algorithm>
#include <vector>

#include "data/KPSculptData.h"
#include "stroke/STAreaSelection.h"
#include "stroke/STBrushVector.h"
#include "stroke/STGrabTrackers.h"
#include "stroke/STRealtimeWrite.h"
#include "stroke/STSymmetry.h"

namespace {

// The displacement slot k of a vertex at `from` contributes before its falloff; false when the
// host refuses the slot's transform.
bool slotOffset(const STPSCtxData& s, const STGrabMotion& m, const STPSVertex& rec, int k,
                const MPoint& from, MVector& offset) {
  const unsigned j = unsigned(rec.centerIndices[k]);
  // The pivots are checked only for rotation and scaling, because a carry leaves them empty. An
  // index past the arrays makes the slot contribute nothing.
  if (j >= m.mirrored.length() || (m.kind != STGrabMotion::kCarry && j >= m.pivots.length()))
    return false;
  if (m.kind == STGrabMotion::kCarry) {
    // A carry displaces by the way from the spot first picked to the present grab point, whatever
    // `from` is. A centre point (1,0,0) with offset (0,1,0) and a grab point (3,1,0) give (2,0,0).
    const MPoint picked = MPoint(MVector(rec.centerPoints[k]) + MVector(rec.centerOffsets[k]));
    offset = m.mirrored[j] - picked;
    return true;
  }
  MTransformationMatrix t(MMatrix::identity);
  MStatus ok;
  if (m.kind == STGrabMotion::kRotate) {
    t.setRotatePivot(m.pivots[j], MSpace::kWorld, false);
    // With the flag set, centres with odd indices turn the other way: an angle of 0.5 becomes -0.5
    // for centres 1 and 3.
    const double angle = s.flipReflectedGrabRotation && j % 2 == 1 ? -m.angle : m.angle;
    const MVector axis =
        STPSCtxData::getRotateVector(m.viewDirection, rec.centerNormals[k], s.grabRotateAxis);
    ok = t.setToRotationAxis(axis, angle);
  } else {
    t.setScalePivot(m.pivots[j], MSpace::kWorld, false);
    const double f[3] = {m.factors.x, m.factors.y, m.factors.z};
    ok = t.setScale(f, MSpace::kWorld);
  }
  if (!ok) return false;
  // The result is kept as a displacement, so the caller can weight and sum several slots. Scaling
  // by 2 about (1,0,0) takes (3,0,0) to (5,0,0), an offset of (2,0,0); a falloff of 0.5 then moves
  // the vertex by 1.
  offset = from * t.asMatrix() - from;
  return true;
}

}  // namespace

void applyGrabMotion(const STPSCtxData& s, STPSMeshData& r, const STGrabMotion& m,
                     MVectorArray& brushNormals) {
  std::vector<int> selected(r.vertices.editedVertices().begin(), r.vertices.editedVertices().end());
  // Later vertices overwrite the brush normals of earlier ones, so a fixed ascending order keeps
  // the outcome independent of the order in which the edited vertices are stored.
  std::sort(selected.begin(), selected.end());
  const STStencil& stencil = KPSculptData::Stencil;
  const bool stencilOn = stencil.useStencil && stencil.isSetupAndValid();
  for (const int v : selected) {
    const STPSVertex& rec = r.vertices[std::size_t(v)];
    if (!rec.selected) continue;
    const bool masked = s.useMask && r.maskBits[std::size_t(v)];
    const double w = masked ? r.maskWeights[std::size_t(v)] : 1.0;
    // Each event starts again from the position at the last snapshot, not from where the previous
    // event left the vertex. The motion therefore holds the whole displacement, and adding it to
    // the current position would count it repeatedly.
    const MPoint from = r.prevWorldPoint(std::size_t(v));
    MVector A(0.0, 0.0, 0.0);
    for (int k = 0; k < rec.numCenters; ++k) {
      MVector offset;
      if (!slotOffset(s, m, rec, k, from, offset)) continue;
      A += offset * double(rec.falloffs[k]);
      if (m.kind == STGrabMotion::kCarry && unsigned(k) < brushNormals.length())
        brushNormals[unsigned(k)] = normalisedIfLong(A);
    }
    // Mask weight and stencil value multiply the summed displacement: A = (2,0,0) with a weight of
    // 0.5 and a stencil value of 0.5 moves the vertex by 0.5 along x.
    MPoint to = from + A * (w * (stencilOn ? rec.stencilValue : 1.0));
    to.w = 1.0;
    r.moveVertex(std::size_t(v), to);
    r.touched.set(std::size_t(v), true);
  }
}

namespace {

// The first event that hits the mesh picks the selection up.
MStatus pickUp(STPSCtxData& s, STPSMeshData& r, const STBrushReadings& readings,
               STDabRunner& runner) {
  // The surface is refreshed before the runner starts on it, and the selection then uses that
  // runner. On a miss grabSelectionDone stays false, so the next event tries again.
  r.refreshSurface();
  runner.beginStroke(r, s.radius);
  s.showCenterNormal = false;
  if (getAreaSelection(s, r, readings, runner) == MS::kNotFound) return MS::kNotFound;
  s.grabSelectionDone = true;
  return MS::kSuccess;
}

// The operation the modifiers choose, with its tracker and reference positions.
void chooseOperation(STPSCtxData& s, STPSMeshData& r, STGrabMotion& m) {
  if (!s.controlHeld) {
    // Clearing both tracking flags makes the next press of control begin a new operation, with its
    // own snapshot, pivots and tracker start.
    s.sweepTracking = s.scaleTracking = s.showSweep = false;
    m.kind = STGrabMotion::kCarry;
    return;
  }
  if (!s.shiftHeld) {
    // Each branch clears the other's flag, so pressing or releasing shift while control is held
    // restarts the operation from the vertices' present positions.
    s.scaleTracking = false;
    if (!s.sweepTracking) {
      // The snapshot makes the present shape the base of the rotation, so what was carried before
      // is kept. The pivots are stored in the same step and stay put while m.mirrored goes on
      // following the pointer.
      r.snapshotPrevWorldPoints();
      s.grabPivots = m.mirrored;
      s.sweepTracking = true;
      m.angle = trackCircleSweep(s, s.cursorPosition, true);
    } else {
      m.angle = trackCircleSweep(s, s.cursorPosition, false);
    }
    s.showSweep = true, s.showScaleSquare = false;
    m.kind = STGrabMotion::kRotate;
  } else {
    s.sweepTracking = false;
    if (!s.scaleTracking) {
      r.snapshotPrevWorldPoints();
      m.factors = trackSquareScale3d(s, s.cursorPosition, s.grabScaleAxis, true);
      s.grabPivots = m.mirrored;
      s.scaleTracking = true;
    } else {
      m.factors = trackSquareScale3d(s, s.cursorPosition, s.grabScaleAxis, false);
    }
    s.showScaleSquare = true, s.showSweep = false;
    m.kind = STGrabMotion::kScale;
  }
  // The motion is rebuilt for each event, so the pivots come from the settings, where they were
  // stored when the operation started.
  m.pivots = s.grabPivots;
}

}  // namespace

MStatus runGrabEvent(STPSCtxData& s, STPSMeshData& r, const STBrushReadings& readings,
                     STDabRunner& runner, STPos<short> pixel) {
  s.cursorPosition = pixel;
  // A pointer that has not yet hit the mesh is no error for the caller: the event ends here with
  // nothing moved.
  if (!s.grabSelectionDone && pickUp(s, r, readings, runner) == MS::kNotFound) return MS::kSuccess;
  MPoint eye;
  MVector direction;
  M3dView::active3dView().viewToWorld(pixel.x, pixel.y, eye, direction);
  // The distance from the eye to the first centre is measured once and reused, so the grab point
  // keeps its depth as the pointer moves. Centre 0 must exist by now, which is why this follows
  // the pick-up.
  if (!s.grabDistanceSet) {
    s.grabDistance = eye.distanceTo(r.centers[0]);
    s.grabDistanceSet = true;
  }
  MPoint grab = eye + direction * s.grabDistance;
  grab.w = 1.0;
  STGrabMotion motion;
  motion.viewDirection = direction;
  getReflectionPoints(grab, motion.mirrored, r.inclusiveMatrix, s.reflectAxis, s.reflectSpace);
  chooseOperation(s, r, motion);
  applyGrabMotion(s, r, motion, s.brushNormals);
  // The runner is refiled after the vertices have moved, so that it takes in their new positions.
  runner.refile(r);
  s.strokeAnchored = true;
  r.prevCenters = r.centers;
  writeRealtimeUpdate(s, r);
  s.drawFeedback = true;
  return MS::kSuccess;
}
