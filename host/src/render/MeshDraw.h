// Drawing the scene's meshes into the current OpenGL context.
#pragma once

#include <cstddef>

namespace host {
class Scene;
}

namespace host::render {

class MeshBufferCache;

struct MeshDrawOptions {
  bool shaded = true;
  bool wireframe = false;
  // Skip runs of triangles wholly outside the view volume (the picture is the same).
  bool cullOutsideView = true;
};

// Draws every visible, non-intermediate mesh shape of `scene` (each instance at its world
// matrix) with the view matrix already loaded on the model-view stack, from the buffers `cache`
// keeps for the current context (brought up to date first; shapes no longer drawn leave it).
// Leaves the GL state as it found it. Returns the number of triangles drawn.
std::size_t drawSceneMeshes(const Scene& scene, const MeshDrawOptions& options,
                            MeshBufferCache& cache);

}  // namespace host::render
