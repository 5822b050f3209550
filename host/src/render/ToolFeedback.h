// The active tool's manipulators drawn into the current OpenGL context.
#pragma once

#include <maya/MMatrix.h>

namespace host::render {

struct ViewMatrices {
  MMatrix view, projection;
  int width = 0, height = 0;
};

// Legacy: each manipulator's draw, with the camera's matrices loaded. Viewport 2.0: for each
// manipulator whose type's draw classification has a registered draw override supporting the
// renderer's API, a new override's prepareForDraw and draw callback (and its UI drawables); the
// legacy draw is not called then.
void drawToolFeedback(const ViewMatrices& matrices, bool viewport2);

}  // namespace host::render
