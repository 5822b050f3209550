// KelpraManipNode: the brush feedback. Hovering finds the cached mesh under the pointer and
// has the stroke engine place the brush centres there; the legacy draw shows the affected
// vertices, the grab tracker and the centre normals.
#include <maya/MFloatPoint.h>
#include <maya/MFloatVector.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MGLFunctionTable.h>
#include <maya/MHardwareRenderer.h>
#include <maya/MPlug.h>
#include <maya/MVector.h>
#include <maya/MViewport2Renderer.h>

#include <vector>

#include "data/KPSculptData.h"
#include "stroke/STCenterPoints.h"
#include "ui/KelpraManipNode.h"
#include "ui/STPSFeedback.h"

namespace {

// Picks a mesh with the pointer ray, has the brush centres placed on it and draws the result in
// the legacy viewport. doMove starts the chain: getMeshUnderCursor stores its pick in the stack's
// currentIndex, and getCenterPoints then works from that record and hit. draw picks nothing
// itself; it reads whatever the shared context and that index hold at the time. Points are worked
// out before any GL state is touched, and the tracker and normals follow them.
STPSCtxData& ctx() { return KPSculptData::Context; }

// Divides by w where that changes something and is possible: (2, 4, 6, 2) becomes (1, 2, 3, 1),
// while a w of 1 or 0 passes through.
MPoint cartesian(MPoint p) {
  if (p.w != 1.0 && p.w != 0.0) p.cartesianize();
  return p;
}

// A missing attribute gives `otherwise`, so isVisible passes the value that does not hide the
// node.
bool plugIsOn(const MObject& node, const char* name, bool otherwise) {
  MStatus status;
  MPlug plug = MFnDependencyNode(node).findPlug(name, &status);
  return status && !plug.isNull() ? plug.asBool() : otherwise;
}

// The shape and every node above it are visible, and the shape is not an intermediate object.
bool isVisible(MDagPath path) {
  if (plugIsOn(path.node(), "intermediateObject", false)) return false;
  // The path is a by-value copy, so popping it up to the root leaves the record's own path alone.
  for (; path.length() > 0; path.pop())
    if (!plugIsOn(path.node(), "visibility", true)) return false;
  return true;
}

// The pointer ray's hit on one record's mesh: its object-space point and face, and its
// distance from the ray's origin. False for no hit.
bool hitOn(const STPSMeshData& r, const MPoint& origin, const MVector& direction, MPoint& hit,
           int& face, double& distance) {
  MStatus status;
  MFnMesh mesh(r.dagPath, &status);
  if (!status) return false;
  // The intersection runs in object space, so the ray is moved there; the vector product ignores
  // the matrix's translation, as a direction must.
  const MPoint source = origin * r.inclusiveMatrixInverse;
  const MVector dir = direction * r.inclusiveMatrixInverse;
  MFloatPoint point;
  float param = 0.0f, bary1 = 0.0f, bary2 = 0.0f;
  int triangle = -1;
  face = -1;
  if (!mesh.closestIntersection(MFloatPoint(source), MFloatVector(dir), nullptr, nullptr, false,
                                MSpace::kObject, 99999.0f, false, nullptr, point, &param, &face,
                                &triangle, &bary1, &bary2, 1e-6f))
    return false;
  hit = MPoint(double(point.x), double(point.y), double(point.z));
  // Measured in world space so that hits on differently scaled meshes compare: at a scale of 2, 5
  // object units are 10 world units.
  distance = cartesian(hit * r.inclusiveMatrix).distanceTo(cartesian(origin));
  return true;
}

// The stack's current record, without gathering it again; null when there is none.
STPSMeshData* currentRecord(STPSMeshStack& stack) {
  // Checked on each call, so an index left over from a longer stack gives null and not a read past
  // the end.
  if (stack.currentIndex < 0 || std::size_t(stack.currentIndex) >= stack.meshes.size())
    return nullptr;
  return &stack.meshes[std::size_t(stack.currentIndex)];
}

// Must run between glBegin(MGL_POINTS) and glEnd, which draw supplies.
void emitPoints(MGLFunctionTable& gl, const std::vector<STPSFeedbackPoint>& points) {
  for (const STPSFeedbackPoint& p : points) {
    gl.glColor3f(p.r, p.g, p.b);
    gl.glVertex3f(p.x, p.y, p.z);
  }
}

void emitLines(MGLFunctionTable& gl, const std::vector<STPSFeedbackLine>& lines,
               const MColor& colour) {
  gl.glBegin(MGL_LINES);
  gl.glColor3f(colour.r, colour.g, colour.b);
  for (const STPSFeedbackLine& l : lines) {
    gl.glVertex3d(l.from.x, l.from.y, l.from.z);
    gl.glVertex3d(l.to.x, l.to.y, l.to.z);
  }
  gl.glEnd();
}

void setLineOptions(MGLFunctionTable& gl, bool on) {
  if (on) {
    gl.glEnable(MGL_LINE_SMOOTH);
    gl.glEnable(MGL_LINE_STIPPLE);
  } else {
    gl.glDisable(MGL_LINE_SMOOTH);
    gl.glDisable(MGL_LINE_STIPPLE);
  }
}

// The grab tracker over the scene, in viewport pixels.
void drawTracker(MGLFunctionTable& gl, const M3dView& view, const STPSCtxData& s) {
  gl.glDisable(MGL_DEPTH_TEST);
  gl.glMatrixMode(MGL_PROJECTION);
  gl.glPushMatrix();
  gl.glLoadIdentity();
  // One unit becomes one pixel from the lower left corner: in an 800 by 600 port, (400, 300) is
  // the middle.
  gl.glOrtho(0.0, double(view.portWidth()), 0.0, double(view.portHeight()), 0.0, 1.0);
  gl.glMatrixMode(MGL_MODELVIEW);
  gl.glPushMatrix();
  gl.glLoadIdentity();
  gl.glClear(MGL_DEPTH_BUFFER_BIT);
  setLineOptions(gl, false);
  MGLfloat width = 1.0f;
  gl.glGetFloatv(MGL_LINE_WIDTH, &width);
  gl.glLineWidth(s.lineWidth);
  emitLines(gl, STPSFeedback::trackerLines(s), s.grabRotateColor);
  // glPopMatrix acts on the selected stack, so each mode is chosen before its pop; modelview is
  // left selected.
  gl.glMatrixMode(MGL_PROJECTION);
  gl.glPopMatrix();
  gl.glMatrixMode(MGL_MODELVIEW);
  gl.glPopMatrix();
  gl.glLineWidth(width);
  gl.glEnable(MGL_DEPTH_TEST);
  setLineOptions(gl, true);
}

// The lines are in world space, so this relies on the view's own matrices, which drawTracker has
// put back by then.
void drawCentreNormals(MGLFunctionTable& gl, const STPSCtxData& s, const STPSMeshData& r) {
  setLineOptions(gl, false);
  MGLfloat width = 1.0f;
  gl.glGetFloatv(MGL_LINE_WIDTH, &width);
  gl.glLineWidth(s.lineWidth);
  emitLines(gl, STPSFeedback::centreNormalLines(s, r),
            STPSFeedback::complementColour(s.vertexColor));
  gl.glLineWidth(width);
  setLineOptions(gl, true);
}

}  // namespace

// A null nodeObject makes doMove skip marking the node dirty.
void KelpraManipNode::detach() {
  nodeObject = MObject::kNullObj;
  valueEnvelopeAttr = MRampAttribute();
  radiusEnvelopeAttr = MRampAttribute();
  fallOffRampAttr = MRampAttribute();
  tabletFilter.removeFromWindow();
}

// Tries each existing, visible record and keeps the hit nearest the ray's origin: distances 12, 7
// and 9 pick the second, and a tie keeps the earlier one. On a miss currentIndex, hitPoint and
// hitFace keep their old values.
STPSMeshData* KelpraManipNode::getMeshUnderCursor(STPSMeshStack& stack, MStatus* status,
                                                  MPoint* hitPoint, int* hitFace) {
  // Set first so that the early returns report failure.
  if (status) *status = MS::kFailure;
  if (stack.meshes.empty()) return nullptr;
  MPoint origin;
  MVector direction;
  if (!mouseRay(origin, direction)) return nullptr;
  int best = -1, bestFace = -1;
  double bestDistance = 0.0;
  MPoint bestHit;
  for (std::size_t i = 0; i < stack.meshes.size(); ++i) {
    const STPSMeshData& r = stack.meshes[i];
    if (!r.surfaceExists() || !isVisible(r.dagPath)) continue;
    MPoint hit;
    int face = -1;
    double distance = 0.0;
    if (!hitOn(r, origin, direction, hit, face, distance)) continue;
    if (best < 0 || distance < bestDistance) {
      best = int(i);
      bestDistance = distance;
      bestHit = hit;
      bestFace = face;
    }
  }
  if (best < 0) return nullptr;
  if (hitPoint) *hitPoint = bestHit;
  if (hitFace) *hitFace = bestFace;
  if (status) *status = MS::kSuccess;
  stack.currentIndex = best;
  return &stack.meshes[std::size_t(best)];
}

MStatus KelpraManipNode::doMove(M3dView&, bool& refresh) {
  refresh = true;
  STPSCtxData& s = ctx();
  if (!s.contextReady) return MS::kFailure;
  mousePosition(s.cursorPosition.x, s.cursorPosition.y);
  MPoint hit(0.0, 0.0, 0.0);
  int face = -1;
  MStatus found;
  STPSMeshData* record = getMeshUnderCursor(KPSculptData::Meshes, &found, &hit, &face);
  if (s.meshesAvailable && record) {
    if (s.strokeActive && s.realtimeUpdate) {
      // The mesh itself shows the stroke live; the feedback is not drawn over it.
      s.drawFeedback = false;
      refresh = false;
      return MS::kFailure;
    }
    s.showSweep = false;
    getCenterPoints(s, *record, hit, face);
    refresh = true;
    s.drawFeedback = true;
    // Viewport 2.0 is told to redraw the node once the centres are in place; a detached node has
    // no object to mark.
    if (!nodeObject.isNull()) {
      MHWRender::MRenderer::theRenderer(true);
      MHWRender::MRenderer::setGeometryDrawDirty(nodeObject, true);
    }
  }
  M3dView::active3dView().refresh(false, false);
  return MS::kSuccess;
}

void KelpraManipNode::draw(M3dView& view, const MDagPath&, M3dView::DisplayStyle,
                           M3dView::DisplayStatus) {
  const STPSCtxData& s = ctx();
  const STPSMeshData* r = STPSFeedback::drawableMesh(s, currentRecord(KPSculptData::Meshes));
  if (!r) return;
  std::vector<STPSFeedbackPoint> points;
  STPSFeedback::vertexPoints(s, *r, STRampCurve::fromRamp(fallOffRampAttr), points);

  MGLFunctionTable& gl = *MHardwareRenderer::theRenderer()->glFunctionTable();
  view.beginGL();
  // The point size cannot be changed between glBegin and glEnd, so it comes first.
  gl.glPointSize(s.vertexSize);
  gl.glBegin(MGL_POINTS);
  emitPoints(gl, points);
  gl.glEnd();
  if (s.showSweep || s.showScaleSquare) drawTracker(gl, view, s);
  if (s.displayCenterNormal && s.showCenterNormal) drawCentreNormals(gl, s, *r);
  view.endGL();
}
