// STPSDrawOverride: the fixed answers of the override and its OpenGL draw callback, drawn through
// the host's OpenGL function table so that the plug-in itself links no OpenGL.
#include "ui/STPSDrawOverride.h"

#include <maya/MGLFunctionTable.h>
#include <maya/MHardwareRenderer.h>
#include <maya/MMatrix.h>
#include <maya/MStatus.h>

#include <vector>

#include "data/KPSculptData.h"
#include "stroke/KPMeshOps.h"
#include "ui/KelpraManipNode.h"
#include "ui/STPSFeedback.h"

namespace {

// Draws the brush feedback in Viewport 2.0 from a static callback that the constructor hands to
// the base class. The callback gets no node, so draw takes the manipulator from
// KPMeshOps::manipPtr for its falloff ramp and the rest from the shared context and mesh stack.
// STPSFeedback works out the points and lines. Every check that can end the draw comes before the
// first matrix push, so an early return leaves the GL stacks balanced.
STPSMeshData* currentRecord(STPSMeshStack& stack) {
  if (stack.currentIndex < 0 || std::size_t(stack.currentIndex) >= stack.meshes.size())
    return nullptr;
  return &stack.meshes[std::size_t(stack.currentIndex)];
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

// Point size is set before glBegin because it cannot change inside; the first colour is replaced
// by each point's own.
void drawPoints(MGLFunctionTable& gl, const STPSCtxData& s,
                const std::vector<STPSFeedbackPoint>& points) {
  gl.glPointSize(s.vertexSize);
  gl.glBegin(MGL_POINTS);
  gl.glColor3f(s.vertexColor.r, s.vertexColor.g, s.vertexColor.b);
  for (const STPSFeedbackPoint& p : points) {
    gl.glColor3f(p.r, p.g, p.b);
    gl.glVertex3f(p.x, p.y, p.z);
  }
  gl.glEnd();
}

// The grab tracker over the scene, in viewport pixels; entered and left on the projection
// stack. Line width, smoothing and stippling stay as they are.
void drawTracker(MGLFunctionTable& gl, const MHWRender::MDrawContext& context,
                 const STPSCtxData& s) {
  int x = 0, y = 0, width = 0, height = 0;
  // Only the size is needed: the viewport's offset is already applied by GL when it maps to the
  // window.
  context.getViewportDimensions(x, y, width, height);
  gl.glDisable(MGL_DEPTH_TEST);
  gl.glMatrixMode(MGL_PROJECTION);
  gl.glPushMatrix();
  gl.glLoadIdentity();
  gl.glOrtho(0.0, double(width), 0.0, double(height), 0.0, 1.0);
  gl.glMatrixMode(MGL_MODELVIEW);
  gl.glPushMatrix();
  gl.glLoadIdentity();
  gl.glClear(MGL_DEPTH_BUFFER_BIT);
  emitLines(gl, STPSFeedback::trackerLines(s), s.grabRotateColor);
  // Modelview is still selected here, so its pop comes first; projection is left selected, and
  // draw picks its modes itself afterwards.
  gl.glPopMatrix();
  gl.glMatrixMode(MGL_PROJECTION);
  gl.glPopMatrix();
  gl.glEnable(MGL_DEPTH_TEST);
}

void drawCentreNormals(MGLFunctionTable& gl, const STPSCtxData& s, const STPSMeshData& r) {
  MGLfloat width = 1.0f;
  gl.glGetFloatv(MGL_LINE_WIDTH, &width);
  gl.glLineWidth(s.lineWidth);
  emitLines(gl, STPSFeedback::centreNormalLines(s, r),
            STPSFeedback::complementColour(s.vertexColor));
  gl.glLineWidth(width);
}

}  // namespace

STPSDrawOverride::STPSDrawOverride(const MObject& object)
    : MHWRender::MPxDrawOverride(object, STPSDrawOverride::draw) {}

MHWRender::MPxDrawOverride* STPSDrawOverride::Creator(const MObject& object) {
  return new STPSDrawOverride(object);
}

MHWRender::DrawAPI STPSDrawOverride::supportedDrawAPIs() const { return MHWRender::kOpenGL; }

MBoundingBox STPSDrawOverride::boundingBox(const MDagPath&, const MDagPath&) const {
  return MBoundingBox();
}

// With false the host does not cull by the box, so the empty one above cannot hide the feedback.
bool STPSDrawOverride::isBounded(const MDagPath&, const MDagPath&) const { return false; }

MHWRender::MUserData* STPSDrawOverride::prepareForDraw(const MDagPath&, const MDagPath&,
                                                       const MHWRender::MFrameContext&,
                                                       MHWRender::MUserData* oldData) {
  // draw ignores its user data and reads the shared state directly, so there is nothing to gather
  // here.
  return oldData;
}

void STPSDrawOverride::draw(const MHWRender::MDrawContext& context, const MHWRender::MUserData*) {
  KelpraManipNode* manip = KPMeshOps::manipPtr;
  const STPSCtxData& s = KPSculptData::Context;
  if (!manip) return;
  const STPSMeshData* r = STPSFeedback::drawableMesh(s, currentRecord(KPSculptData::Meshes));
  if (!r) return;
  const MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer(true);
  // The function table calls below need a live OpenGL context, which other draw APIs do not
  // provide.
  if (!renderer || !renderer->drawAPIIsOpenGL()) return;
  MStatus status;
  const MMatrix worldView = context.getMatrix(MHWRender::MFrameContext::kWorldViewMtx, &status);
  if (!status) return;
  const MMatrix projection = context.getMatrix(MHWRender::MFrameContext::kProjectionMtx, &status);
  if (!status) return;

  std::vector<STPSFeedbackPoint> points;
  STPSFeedback::vertexPoints(s, *r, STRampCurve::fromRamp(manip->fallOffRampAttr), points);
  MGLFunctionTable& gl = *MHardwareRenderer::theRenderer()->glFunctionTable();
  gl.glMatrixMode(MGL_MODELVIEW);
  gl.glPushMatrix();
  // MMatrix holds rows for row vectors and GL reads columns for column vectors, so the same memory
  // order serves without a transpose.
  gl.glLoadMatrixd(&worldView.matrix[0][0]);
  gl.glMatrixMode(MGL_PROJECTION);
  gl.glPushMatrix();
  gl.glLoadMatrixd(&projection.matrix[0][0]);
  drawPoints(gl, s, points);
  // The tracker swaps in pixel matrices and pops them again, so the normals after it still get the
  // scene's.
  if (s.showSweep || s.showScaleSquare) drawTracker(gl, context, s);
  if (s.displayCenterNormal && s.showCenterNormal) drawCentreNormals(gl, s, *r);
  gl.glMatrixMode(MGL_PROJECTION);
  gl.glPopMatrix();
  gl.glMatrixMode(MGL_MODELVIEW);
  gl.glPopMatrix();
}
