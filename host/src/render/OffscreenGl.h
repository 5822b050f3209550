// The host's OpenGL context for drawing views without a window: an EGL context on Mesa's
// surfaceless platform (no display needed) with a pbuffer of the view's size. Drawing goes
// through glvnd's libGL, the same dispatch plug-ins call into, so their plain GL calls land in
// this context while it is current.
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

  // Makes the context current with a drawing surface of `width` × `height` pixels (a compatibility
  // profile: fixed-function and immediate mode work). Fails with the reason when there is no
  // usable OpenGL.
  MStatus makeCurrent(int width, int height);

  // The surface's pixels, RGBA 8 bits, rows bottom first.
  std::vector<std::uint8_t> readPixels() const;

  int width() const { return width_; }
  int height() const { return height_; }

  OffscreenGl(const OffscreenGl&) = delete;
  OffscreenGl& operator=(const OffscreenGl&) = delete;

 private:
  OffscreenGl() = default;
  MStatus initialize();

  void* display_ = nullptr;
  void* config_ = nullptr;
  void* context_ = nullptr;
  void* surface_ = nullptr;
  int width_ = 0, height_ = 0;
  MStatus failure_;  // a failure once initialization failed; not retried
  bool initialized_ = false;
};

}  // namespace host::render
