// The world-space box around the scene's visible meshes, what the view frames.
#pragma once

#include "view/Camera.h"

namespace host {
class Scene;
}

namespace host::gui {

struct Bounds {
  view::Vec3 min{1, 1, 1}, max{-1, -1, -1};  // empty until a point is added
  bool empty() const { return min.x > max.x; }
};

// Every instance of every visible mesh shape, at its world matrix; empty without meshes.
Bounds sceneBounds(const Scene& scene);

}  // namespace host::gui
