// MHWRender::MRenderer: the Viewport 2.0 renderer: which drawing API it runs on and the requests
// that a node's geometry be drawn again.
#pragma once

#include <maya/MObject.h>
#include <maya/MStatus.h>

namespace MHWRender {

// Drawing APIs, as bits so an override can list several.
enum DrawAPI {
  kNone = 0,
  kOpenGL = 1 << 0,
  kDirectX11 = 1 << 1,
  kOpenGLCoreProfile = 1 << 2,
  kAllDevices = kOpenGL | kDirectX11 | kOpenGLCoreProfile,
};

class MRenderer {
 public:
  // The renderer; there is always one (made on first use, whatever `initializeRenderer` says).
  static MRenderer* theRenderer(bool initializeRenderer = true);

  DrawAPI drawAPI() const;
  bool drawAPIIsOpenGL() const;
  // Asks for `obj`'s geometry to be drawn again on the next redraw. Fails for a null object.
  static MStatus setGeometryDrawDirty(MObject obj, bool topologyChanged = true);

  MRenderer(const MRenderer&) = delete;
  MRenderer& operator=(const MRenderer&) = delete;

 private:
  MRenderer() = default;
};

}  // namespace MHWRender
