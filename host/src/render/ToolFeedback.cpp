// Manipulator drawing for both viewports. Plug-in code runs with the GL state saved around it,
// so what one draw leaves behind does not change the next.
#include "render/ToolFeedback.h"

#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MPxContext.h>
#include <maya/MPxDrawOverride.h>
#include <maya/MPxManipulatorNode.h>
#include <maya/MUIDrawManager.h>
#include <maya/MViewport2Renderer.h>

#include <GL/gl.h>

#include <memory>
#include <vector>

#include "app/Application.h"
#include "render/UiDrawing.h"
#include "scene/Node.h"
#include "scene/NodeTypes.h"
#include "view/ContextState.h"
#include "view/Manipulators.h"
#include "view/Tools.h"
#include "view/ViewState.h"

namespace host::render {
namespace {

// Before plug-in code draws: no error left over from earlier drawing for it to find.
void clearErrors() {
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {}
}

// After plug-in code drew (inside one glPushAttrib of ours): matrices and attributes it pushed
// and did not pop are popped, so the stacks do not fill up frame after frame.
void restoreStacks() {
  GLint attributes = 1;
  glGetIntegerv(GL_ATTRIB_STACK_DEPTH, &attributes);
  for (; attributes > 1; --attributes) glPopAttrib();
  for (GLenum stack : {GL_PROJECTION, GL_MODELVIEW}) {
    glMatrixMode(stack);
    GLint depth = 1;
    glGetIntegerv(stack == GL_PROJECTION ? GL_PROJECTION_STACK_DEPTH : GL_MODELVIEW_STACK_DEPTH,
                  &depth);
    for (; depth > 1; --depth) glPopMatrix();
  }
  clearErrors();
}

void loadMatrices(const MMatrix& modelView, const MMatrix& projection) {
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(&projection.matrix[0][0]);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(&modelView.matrix[0][0]);
}

// The node's DAG path, or an empty one for a node outside the DAG.
MDagPath pathOf(const MObject& node) {
  MDagPath path;
  if (auto n = std::dynamic_pointer_cast<Node>(node.object()); n && n->isDag())
    MDagPath::getAPathTo(node, path);
  return path;
}

const DrawOverrideEntry* overrideFor(const MObject& node) {
  auto n = std::dynamic_pointer_cast<Node>(node.object());
  Application* app = Application::currentOrNull();
  if (!n || !app || n->type().classification.empty()) return nullptr;
  return app->drawOverrides().find(n->type().classification);
}

void drawLegacy(MPxManipulatorNode& manip, const MObject& node, const ViewMatrices& m) {
  M3dView view = M3dView::active3dView();
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glDisable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  loadMatrices(m.view, m.projection);
  clearErrors();
  manip.draw(view, pathOf(node), M3dView::kGouraudShaded, M3dView::kActive);
  restoreStacks();
  glPopAttrib();
}

void drawOverride(const DrawOverrideEntry& entry, const MObject& node, const ViewMatrices& m) {
  std::unique_ptr<MHWRender::MPxDrawOverride> drawer(entry.creator(node));
  if (!drawer) return;
  const MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer();
  if ((drawer->supportedDrawAPIs() & renderer->drawAPI()) == 0) return;
  const MDagPath objectPath = pathOf(node);
  MDagPath cameraPath;
  M3dView::active3dView().getCamera(cameraPath);
  const MMatrix world = objectPath.isValid() ? objectPath.inclusiveMatrix() : MMatrix();
  MHWRender::MDrawContext context(world, m.view, m.projection, m.width, m.height);
  std::unique_ptr<MHWRender::MUserData> data(
      drawer->prepareForDraw(objectPath, cameraPath, context, nullptr));

  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glDisable(GL_LIGHTING);
  glEnable(GL_DEPTH_TEST);
  loadMatrices(MMatrix(), MMatrix());
  clearErrors();
  if (auto callback = drawer->drawCallback()) callback(context, data.get());
  restoreStacks();
  glPopAttrib();

  if (drawer->hasUIDrawables()) {
    MHWRender::MUIDrawManager drawManager;
    drawer->addUIDrawables(objectPath, drawManager, context, data.get());
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    loadMatrices(world * m.view, m.projection);
    drawUiDrawables(drawManager, m.width, m.height);
    glPopAttrib();
  }
}

}  // namespace

void drawToolFeedback(const ViewMatrices& matrices, bool viewport2) {
  view::ViewState* state = view::ViewState::current();
  if (!state) return;
  view::ToolEntry& entry = state->tools().currentEntry();
  view::RunningGuard running(entry.owner);
  // A copy: drawing must not see the list change underneath it.
  const std::vector<MObject> manipulators = entry.context->hostState().manipulators;
  for (const MObject& node : manipulators) {
    MPxManipulatorNode* manip = view::manipulatorOf(node);
    if (!manip) continue;
    if (!viewport2) {
      drawLegacy(*manip, node, matrices);
      continue;
    }
    if (const DrawOverrideEntry* found = overrideFor(node)) {
      view::RunningGuard overrideRunning(found->owner);
      drawOverride(*found, node, matrices);
    }
  }
  glMatrixMode(GL_PROJECTION);
  glLoadMatrixd(&matrices.projection.matrix[0][0]);
  glMatrixMode(GL_MODELVIEW);
  glLoadMatrixd(&matrices.view.matrix[0][0]);
}

}  // namespace host::render
