// Host-side state of the Viewport 2.0 renderer, one per application: the drawing API it reports
// and the geometry redraw requests nodes have made.
#pragma once

#include <maya/MObject.h>
#include <maya/MViewport2Renderer.h>

#include <cstdint>
#include <map>
#include <memory>

#include "app/ApplicationPart.h"

namespace host {
class Application;
class Object;
}  // namespace host

namespace host::render {

class RendererState : public ApplicationPart {
 public:
  MHWRender::DrawAPI drawApi = MHWRender::kOpenGL;  // kOpenGL unless a test pretends otherwise
  // setGeometryDrawDirty requests per node; weak keys, so a deleted node's count goes with it.
  std::map<std::weak_ptr<Object>, std::uint64_t, std::owner_less<std::weak_ptr<Object>>> requests;

  // That of the current application, or null when there is none.
  static RendererState* current();
};

// The renderer state of the current application. Without one the API reported is OpenGL, a
// set API is ignored and no request is counted.
void setReportedDrawApi(MHWRender::DrawAPI api);
MHWRender::DrawAPI reportedDrawApi();
// setGeometryDrawDirty requests for `node` in the current application.
std::uint64_t geometryDirtyRequests(const MObject& node);

}  // namespace host::render
