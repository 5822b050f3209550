// One frame of the active view: background, meshes, tool feedback, read back.
#include "render/ViewRender.h"

#include <maya/M3dView.h>

#include <GL/gl.h>

#include "render/MeshDraw.h"
#include "render/OffscreenGl.h"
#include "render/Shading.h"
#include "render/ToolFeedback.h"
#include "scene/Scene.h"

namespace host::render {

namespace {

// Taken once per frame, so the meshes and the manipulators are drawn with the same camera and port
// size.
ViewMatrices activeViewMatrices() {
  M3dView view = M3dView::active3dView();
  ViewMatrices matrices;
  matrices.width = view.portWidth();
  matrices.height = view.portHeight();
  view.modelViewMatrix(matrices.view);
  view.projectionMatrix(matrices.projection);
  return matrices;
}

}  // namespace

void drawActiveView(const FrameOptions& options) {
  const ViewMatrices matrices = activeViewMatrices();
  glViewport(0, 0, matrices.width, matrices.height);
  glClearColor(kBackground.r, kBackground.g, kBackground.b, 1.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(&matrices.projection.matrix[0][0]);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(&matrices.view.matrix[0][0]);

  MeshDrawOptions meshOptions;
  meshOptions.wireframe = options.wireframe;
  drawSceneMeshes(currentScene(), meshOptions);
  // Comes after the meshes so that manipulators are depth-tested against them.
  drawToolFeedback(matrices, options.viewport2);
  // Blocks until the drawing is complete, so a caller can read the pixels straight after.
  glFinish();
}

// The context must be current, at the view's port size, before drawActiveView issues its first GL
// call. When that fails, its status is returned and `frame` is left as the caller passed it.
MStatus renderActiveView(const FrameOptions& options, Frame& frame) {
  const M3dView view = M3dView::active3dView();
  OffscreenGl& gl = OffscreenGl::instance();
  const MStatus status = gl.makeCurrent(view.portWidth(), view.portHeight());
  if (!status) return status;
  drawActiveView(options);
  // The size comes from the surface that was drawn to, so it belongs to the pixels read from it.
  frame.width = gl.width();
  frame.height = gl.height();
  frame.rgba = gl.readPixels();
  return MS::kSuccess;
}

}  // namespace host::render
