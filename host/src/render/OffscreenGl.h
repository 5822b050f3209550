// The host's OpenGL context for drawing views without a window: an EGL context on Mesa's
// surfaceless platform (no display needed) drawing into a framebuffer object of the view's size,
// as a window's view draws into its widget's framebuffer object, so both rasterize alike. Drawing
// goes through glvnd's libGL, the same dispatch plug-ins call into, so their plain GL calls land
// in this context while it is current.
#pragma once

#include <maya/MStatus.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host::render {

class OffscreenGl {
 public:
  // The process-wide context (made on first use).
  static OffscreenGl& instance();

  // Makes the context current with a drawing surface of `width` × `height` pixels bound (a
  // compatibility profile: fixed-function and immediate mode work). Fails with the reason when there is no
  // usable OpenGL. A window's context current on this thread is released first: a thread has
  // one current context across EGL and GLX.
  MStatus makeCurrent(int width, int height);
  // Releases the context from this thread, so a window's context can be made current again.
  void doneCurrent();

  // The surface's pixels, RGBA 8 bits, rows bottom first.
  std::vector<std::uint8_t> readPixels() const;

  int width() const { return width_; }
  int height() const { return height_; }

  OffscreenGl(const OffscreenGl&) = delete;
  OffscreenGl& operator=(const OffscreenGl&) = delete;

 private:
  OffscreenGl() = default;
  MStatus initialize();
  MStatus sizeFramebuffer(int width, int height);

  void* display_ = nullptr;
  void* config_ = nullptr;
  void* context_ = nullptr;
  void* surface_ = nullptr;  // a 1 x 1 pbuffer to be current with; drawing goes to the FBO
  unsigned framebuffer_ = 0, colour_ = 0, depth_ = 0;
  int width_ = 0, height_ = 0;
  MStatus failure_;  // a failure once initialization failed; not retried
  bool initialized_ = false;
};

}  // namespace host::render
