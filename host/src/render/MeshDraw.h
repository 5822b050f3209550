// Drawing the scene's meshes into the current OpenGL context.
#pragma once

namespace host {
class Scene;
}

namespace host::render {

struct MeshDrawOptions {
  bool shaded = true;
  bool wireframe = false;
};

// Draws every visible, non-intermediate mesh shape of `scene` (each instance at its world
// matrix) with the view matrix already loaded on the model-view stack. Leaves the GL state as it
// found it.
void drawSceneMeshes(const Scene& scene, const MeshDrawOptions& options);

}  // namespace host::render
