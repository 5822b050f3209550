// Drawing the active view: the scene's meshes, then the tool feedback (the active tool's
// manipulators), either through their legacy draw or, in Viewport 2.0 mode, through the draw
// override registered for their draw classification.
#pragma once

#include <maya/MStatus.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host::render {

struct FrameOptions {
  bool viewport2 = false;  // draw overrides in place of legacy draws
  bool wireframe = false;  // polygon outlines over the shaded surfaces
};

// A drawn frame: RGBA 8 bits, rows bottom first.
struct Frame {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// Draws the active view into the current OpenGL context, whose drawing surface has the view's
// port size (a window's context, or the offscreen one).
void drawActiveView(const FrameOptions& options);

// Draws the active view offscreen and reads it back; fails with the reason when it cannot.
MStatus renderActiveView(const FrameOptions& options, Frame& frame);

}  // namespace host::render
