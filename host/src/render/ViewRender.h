// Drawing the active view: the scene's meshes, then the tool feedback (the active tool's
// manipulators), either through their legacy draw or, in Viewport 2.0 mode, through the draw
// override registered for their draw classification.
#pragma once

#include <maya/MStatus.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "render/MeshBuffers.h"

namespace host::render {

class MeshBufferCache;

struct FrameOptions {
  bool viewport2 = false;  // draw overrides in place of legacy draws
  bool wireframe = false;  // polygon outlines over the shaded surfaces
  // Skip runs of triangles wholly outside the view (the same picture, drawn faster).
  bool cullOutsideView = true;
};

// A drawn frame: RGBA 8 bits, rows bottom first.
struct Frame {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgba;
};

// Where one frame's time went, in milliseconds; each part ends when the GL has finished it.
struct FrameReport {
  double buffersMs = 0;   // bringing the mesh buffers up to date (part of meshesMs)
  double meshesMs = 0;    // clearing and drawing the scene's meshes
  double feedbackMs = 0;  // the active tool's manipulators
  double totalMs = 0;
  BufferUpdate buffers;       // what the buffer updates sent
  std::size_t triangles = 0;  // mesh triangles drawn (runs outside the view skipped)
};

// Draws the active view into the current OpenGL context, whose drawing surface has the view's
// port size (a window's context, or the offscreen one), with the mesh buffers `cache` keeps for
// that context.
FrameReport drawActiveView(const FrameOptions& options, MeshBufferCache& cache);

// Draws the active view offscreen and reads it back; fails with the reason when it cannot. The
// first form builds the mesh buffers for this one picture and releases them after it; the second
// keeps them in `cache`, which then belongs to the offscreen context.
MStatus renderActiveView(const FrameOptions& options, Frame& frame);
MStatus renderActiveView(const FrameOptions& options, MeshBufferCache& cache, Frame& frame,
                         FrameReport* report = nullptr);

}  // namespace host::render
