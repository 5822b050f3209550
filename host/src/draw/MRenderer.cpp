// MHWRender::MRenderer over the current application's renderer state.
#include <maya/MViewport2Renderer.h>

#include <iterator>

#include "app/Application.h"
#include "draw/RendererState.h"
#include "draw/commands/DrawCommands.h"
#include "scene/Object.h"

namespace host::render {

// Looked up afresh on each call, so the answer follows a change of application. Callers must
// handle null.
RendererState* RendererState::current() {
  Application* app = Application::currentOrNull();
  return app ? app->part<RendererState>() : nullptr;
}

void installRendererState(Application& app) { app.addPart(std::make_unique<RendererState>()); }

void setReportedDrawApi(MHWRender::DrawAPI api) {
  if (RendererState* state = RendererState::current()) state->drawApi = api;
}

MHWRender::DrawAPI reportedDrawApi() {
  const RendererState* state = RendererState::current();
  return state ? state->drawApi : MHWRender::kOpenGL;
}

// Zero covers three cases: no application, a null node, and a node that never made a request.
std::uint64_t geometryDirtyRequests(const MObject& node) {
  const RendererState* state = RendererState::current();
  if (!state) return 0;
  const auto it = state->requests.find(node.object());
  return it == state->requests.end() ? 0 : it->second;
}

}  // namespace host::render

namespace MHWRender {

// The one renderer object of the API; what it reports is the current application's.
MRenderer* MRenderer::theRenderer(bool) {
  static MRenderer renderer;
  return &renderer;
}

DrawAPI MRenderer::drawAPI() const { return host::render::reportedDrawApi(); }

bool MRenderer::drawAPIIsOpenGL() const {
  // Tests bits, so either the legacy or the core profile counts as OpenGL.
  return (drawAPI() & (kOpenGL | kOpenGLCoreProfile)) != 0;
}

// Counts the request under its node; the bool isn't used.
MStatus MRenderer::setGeometryDrawDirty(MObject obj, bool) {
  if (obj.isNull()) return MStatus(MS::kInvalidParameter, "setGeometryDrawDirty needs an object");
  host::render::RendererState* state = host::render::RendererState::current();
  if (!state) return MS::kSuccess;  // no application: no view to redraw
  auto& requests = state->requests;
  // Drops the entries of deleted nodes before counting. Expired weak keys stay in the map until
  // this sweep, which visits every entry. erase returns the next iterator, so the loop advances in
  // only one of the two branches.
  for (auto it = requests.begin(); it != requests.end();)
    it = it->first.expired() ? requests.erase(it) : std::next(it);
  // A new key starts at 0, so a node's first request makes its count 1.
  ++requests[obj.object()];
  return MS::kSuccess;
}

}  // namespace MHWRender
