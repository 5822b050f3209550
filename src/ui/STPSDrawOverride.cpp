// STPSDrawOverride: the fixed answers of the override and its OpenGL draw callback.
#include "ui/STPSDrawOverride.h"

#include <maya/MMatrix.h>
#include <maya/MStatus.h>

#include <GL/gl.h>

#include <vector>

#include "data/KPSculptData.h"
#include "stroke/KPMeshOps.h"
#include "ui/KelpraManipNode.h"
#include "ui/STPSFeedback.h"

namespace {

// The index is the one getMeshUnderCursor() sets on a hover hit, so this draw path shows the same
// mesh as the legacy one. An index outside the stack gives null.
STPSMeshData* currentRecord(STPSMeshStack& stack) {
  if (stack.currentIndex < 0 || std::size_t(stack.currentIndex) >= stack.meshes.size())
    return nullptr;
  return &stack.meshes[std::size_t(stack.currentIndex)];
}

void emitLines(const std::vector<STPSFeedbackLine>& lines, const MColor& colour) {
  glBegin(GL_LINES);
  glColor3f(colour.r, colour.g, colour.b);
  for (const STPSFeedbackLine& l : lines) {
    glVertex3d(l.from.x, l.from.y, l.from.z);
    glVertex3d(l.to.x, l.to.y, l.to.z);
  }
  glEnd();
}

// Each point carries its own colour, set just before its vertex.
void drawPoints(const STPSCtxData& s, const std::vector<STPSFeedbackPoint>& points) {
  glPointSize(s.vertexSize);
  glBegin(GL_POINTS);
  glColor3f(s.vertexColor.r, s.vertexColor.g, s.vertexColor.b);
  for (const STPSFeedbackPoint& p : points) {
    glColor3f(p.r, p.g, p.b);
    glVertex3f(p.x, p.y, p.z);
  }
  glEnd();
}

// The grab tracker over the scene, in viewport pixels; entered and left on the projection
// stack. Line width, smoothing and stippling stay as they are.
void drawTracker(const MHWRender::MDrawContext& context, const STPSCtxData& s) {
  int x = 0, y = 0, width = 0, height = 0;
  // Only the size is used: the projection below is relative to the viewport, so its origin on the
  // target does not matter.
  context.getViewportDimensions(x, y, width, height);
  glDisable(GL_DEPTH_TEST);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, double(width), 0.0, double(height), 0.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glClear(GL_DEPTH_BUFFER_BIT);
  emitLines(STPSFeedback::trackerLines(s), s.grabRotateColor);
  // Modelview is still the current mode here, so its matrix is popped first and the projection
  // after it.
  glPopMatrix();
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glEnable(GL_DEPTH_TEST);
}

void drawCentreNormals(const STPSCtxData& s, const STPSMeshData& r) {
  GLfloat width = 1.0f;
  glGetFloatv(GL_LINE_WIDTH, &width);
  glLineWidth(s.lineWidth);
  emitLines(STPSFeedback::centreNormalLines(s, r), STPSFeedback::complementColour(s.vertexColor));
  glLineWidth(width);
}

}  // namespace

// The host gets a static function to call, with no override instance. That is why draw() takes the
// manipulator, the context and the mesh stack from shared statics.
STPSDrawOverride::STPSDrawOverride(const MObject& object)
    : MHWRender::MPxDrawOverride(object, STPSDrawOverride::draw) {}

MHWRender::MPxDrawOverride* STPSDrawOverride::Creator(const MObject& object) {
  return new STPSDrawOverride(object);
}

// draw() issues OpenGL calls directly, so no other drawing API is offered.
MHWRender::DrawAPI STPSDrawOverride::supportedDrawAPIs() const { return MHWRender::kOpenGL; }

MBoundingBox STPSDrawOverride::boundingBox(const MDagPath&, const MDagPath&) const {
  return MBoundingBox();
}

// Reporting no bounds keeps the host from culling the feedback by the default box that
// boundingBox() returns.
bool STPSDrawOverride::isBounded(const MDagPath&, const MDagPath&) const { return false; }

// Nothing is gathered for the draw: the old data is passed through and draw() ignores it, reading
// the live state instead.
MHWRender::MUserData* STPSDrawOverride::prepareForDraw(const MDagPath&, const MDagPath&,
                                                       const MHWRender::MFrameContext&,
                                                       MHWRender::MUserData* oldData) {
  return oldData;
}

void STPSDrawOverride::draw(const MHWRender::MDrawContext& context, const MHWRender::MUserData*) {
  KelpraManipNode* manip = KPMeshOps::manipPtr;
  const STPSCtxData& s = KPSculptData::Context;
  if (!manip) return;
  const STPSMeshData* r = STPSFeedback::drawableMesh(s, currentRecord(KPSculptData::Meshes));
  if (!r) return;
  const MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer(true);
  // The renderer may be running on another API, where the GL calls below would have no context to
  // act on.
  if (!renderer || !renderer->drawAPIIsOpenGL()) return;
  MStatus status;
  // Both matrices are fetched before the first push, so a failure returns with the matrix stacks
  // untouched.
  const MMatrix worldView = context.getMatrix(MHWRender::MFrameContext::kWorldViewMtx, &status);
  if (!status) return;
  const MMatrix projection = context.getMatrix(MHWRender::MFrameContext::kProjectionMtx, &status);
  if (!status) return;

  std::vector<STPSFeedbackPoint> points;
  STPSFeedback::vertexPoints(s, *r, STRampCurve::fromRamp(manip->fallOffRampAttr), points);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // The host's matrices multiply row vectors and are stored by rows, which is the same memory
  // layout OpenGL expects for its column form, so no transpose is needed.
  glLoadMatrixd(&worldView.matrix[0][0]);
  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadMatrixd(&projection.matrix[0][0]);
  drawPoints(s, points);
  // The tracker replaces both matrices and restores them, so the centre normals after it are drawn
  // with the camera's matrices again.
  if (s.showSweep || s.showScaleSquare) drawTracker(context, s);
  if (s.displayCenterNormal && s.showCenterNormal) drawCentreNormals(s, *r);
  // The mode is set explicitly because drawTracker() may or may not have run, and it ends in
  // projection mode. Each push above gets its pop here, leaving the host's matrices as they were.
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}
