// UI drawables as immediate-mode points and lines.
#include "render/UiDrawing.h"

#include <GL/gl.h>

namespace host::render {
namespace {

// Both primitives share this path. Colour and size are set before glBegin because OpenGL rejects
// glPointSize and glLineWidth between glBegin and glEnd.
void emit(const MHWRender::MUIDrawManager::Shape& shape) {
  auto vertex = [](MPoint p) {
    // Homogeneous points are divided through first: (2, 4, 6, 2) is drawn at (1, 2, 3). A w of 0
    // is left alone, since it would divide by zero.
    if (p.w != 0.0 && p.w != 1.0) p.cartesianize();
    glVertex3d(p.x, p.y, p.z);
  };
  glColor4f(shape.color.r, shape.color.g, shape.color.b, shape.color.a);
  if (shape.kind == MHWRender::MUIDrawManager::Shape::kPoint) {
    glPointSize(shape.pointSize);
    glBegin(GL_POINTS);
    vertex(shape.a);
  } else {
    glLineWidth(shape.lineWidth);
    glBegin(GL_LINES);
    vertex(shape.a);
    vertex(shape.b);
  }
  glEnd();
}

}  // namespace

void drawUiDrawables(const MHWRender::MUIDrawManager& drawManager, int width, int height) {
  for (const auto& shape : drawManager.shapes())
    if (!shape.screen) emit(shape);

  glMatrixMode(GL_PROJECTION);
  glPushMatrix();
  glLoadIdentity();
  glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  // Iterates over copies, so flattening z leaves the manager's own shapes untouched; z = 0 lies
  // inside the -1 to 1 depth range of glOrtho.
  for (auto shape : drawManager.shapes())
    if (shape.screen) {
      shape.a.z = shape.b.z = 0.0;
      emit(shape);
    }
  glMatrixMode(GL_PROJECTION);
  glPopMatrix();
  glMatrixMode(GL_MODELVIEW);
  glPopMatrix();
}

}  // namespace host::render
