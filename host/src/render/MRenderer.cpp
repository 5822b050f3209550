// MHWRender::MRenderer over the host's renderer state.
#include <maya/MViewport2Renderer.h>

#include <map>
#include <memory>

#include "render/RendererState.h"
#include "scene/Object.h"

namespace host::render {
namespace {

// Keeps the reported draw API and a count of geometry-dirty requests per object, which the
// MRenderer calls and the host's own functions read or change. A request only raises the object's
// count; nothing here redraws. The bool arguments of theRenderer and setGeometryDrawDirty are
// ignored, and drawAPI reports what setReportedDrawApi stored last, kOpenGL until then.
MHWRender::DrawAPI gDrawApi = MHWRender::kOpenGL;

// Requests per object; weak keys so a deleted node's count goes with it.
std::map<std::weak_ptr<Object>, std::uint64_t, std::owner_less<std::weak_ptr<Object>>>&
dirtyRequests() {
  static std::map<std::weak_ptr<Object>, std::uint64_t, std::owner_less<std::weak_ptr<Object>>>
      requests;
  return requests;
}

}  // namespace

void setReportedDrawApi(MHWRender::DrawAPI api) { gDrawApi = api; }
MHWRender::DrawAPI reportedDrawApi() { return gDrawApi; }

std::uint64_t geometryDirtyRequests(const MObject& node) {
  auto& requests = dirtyRequests();
  const auto it = requests.find(node.object());
  return it == requests.end() ? 0 : it->second;
}

}  // namespace host::render

namespace MHWRender {

MRenderer* MRenderer::theRenderer(bool) {
  static MRenderer renderer;
  return &renderer;
}

DrawAPI MRenderer::drawAPI() const { return host::render::reportedDrawApi(); }

bool MRenderer::drawAPIIsOpenGL() const {
  return (drawAPI() & (kOpenGL | kOpenGLCoreProfile)) != 0;
}

MStatus MRenderer::setGeometryDrawDirty(MObject obj, bool) {
  if (obj.isNull()) return MStatus(MS::kInvalidParameter, "setGeometryDrawDirty needs an object");
  auto& requests = host::render::dirtyRequests();
  // Expired keys are swept before counting. They can still be compared and erased because
  // owner_less orders by ownership, not by the pointer's current value.
  for (auto it = requests.begin(); it != requests.end();)
    it = it->first.expired() ? requests.erase(it) : std::next(it);
  ++requests[obj.object()];
  return MS::kSuccess;
}

}  // namespace MHWRender
