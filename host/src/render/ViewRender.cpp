// One frame of the active view: background, meshes, tool feedback, read back.
#include "render/ViewRender.h"

#include <maya/M3dView.h>

#include <GL/gl.h>

#include <chrono>

#include "render/MeshBufferCache.h"
#include "render/MeshDraw.h"
#include "render/OffscreenGl.h"
#include "render/Shading.h"
#include "render/ToolFeedback.h"
#include "scene/Scene.h"

namespace host::render {

namespace {

// Port size and both camera matrices are read together, once per frame, so the clear, the meshes
// and the tool feedback all work from the same camera.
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

FrameReport drawActiveView(const FrameOptions& options, MeshBufferCache& cache) {
  using Clock = std::chrono::steady_clock;
  const auto since = [](Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  };
  const Clock::time_point start = Clock::now();
  FrameReport report;
  const ViewMatrices matrices = activeViewMatrices();
  glViewport(0, 0, matrices.width, matrices.height);
  glClearColor(kBackground.r, kBackground.g, kBackground.b, 1.0f);
  glClearDepth(1.0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  // MMatrix is stored by rows for row vectors and OpenGL reads columns for column vectors, so the
  // array is passed without transposing it.
  glLoadMatrixd(&matrices.projection.matrix[0][0]);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(&matrices.view.matrix[0][0]);

  MeshDrawOptions meshOptions;
  meshOptions.wireframe = options.wireframe;
  meshOptions.cullOutsideView = options.cullOutsideView;
  report.triangles = drawSceneMeshes(currentScene(), meshOptions, cache);
  // Drawing calls may only queue work. Without this wait, mesh time would leak into the feedback
  // figure.
  glFinish();
  report.meshesMs = since(start);
  // Read after drawSceneMeshes, which is given the cache to draw from. buffersMs lies inside
  // meshesMs, so adding the two would count the buffer updates twice.
  report.buffers = cache.frameUpdate();
  report.buffersMs = cache.frameUpdateMs();

  const Clock::time_point feedback = Clock::now();
  drawToolFeedback(matrices, options.viewport2);
  glFinish();
  report.feedbackMs = since(feedback);
  report.totalMs = since(start);
  return report;
}

namespace {

// Draws offscreen and reads back; `keep` false releases the buffers made for the picture while the
// context is still current. The context is let go after, so a window's can be made current.
MStatus renderOffscreen(const FrameOptions& options, MeshBufferCache& cache, bool keep,
                        Frame& frame, FrameReport* report) {
  const M3dView view = M3dView::active3dView();
  OffscreenGl& gl = OffscreenGl::instance();
  // A current context is needed before any GL call below. On failure, frame and report stay as the
  // caller passed them.
  const MStatus status = gl.makeCurrent(view.portWidth(), view.portHeight());
  if (!status) return status;
  const FrameReport drawn = drawActiveView(options, cache);
  if (report) *report = drawn;
  // The size comes from the surface that is read back, so it describes the pixels in rgba. Reading
  // has to happen before doneCurrent.
  frame.width = gl.width();
  frame.height = gl.height();
  frame.rgba = gl.readPixels();
  if (!keep) cache.clear();
  gl.doneCurrent();
  return MS::kSuccess;
}

}  // namespace

MStatus renderActiveView(const FrameOptions& options, MeshBufferCache& cache, Frame& frame,
                         FrameReport* report) {
  return renderOffscreen(options, cache, true, frame, report);
}

// The local cache is destroyed on return, when the context has already been let go, so keep is
// false to empty it earlier.
MStatus renderActiveView(const FrameOptions& options, Frame& frame) {
  MeshBufferCache buffers;
  return renderOffscreen(options, buffers, false, frame, nullptr);
}

}  // namespace host::render
