// The box around the scene's meshes.
#include "SceneBounds.h"

#include <maya/MDagPath.h>
#include <maya/MDagPathArray.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>

#include <algorithm>

#include "mesh/Mesh.h"
#include "scene/MeshAccess.h"
#include "scene/Scene.h"

namespace host::gui {
namespace {

// Builds one world-space box by going through the scene's nodes, keeping those whose mesh has
// vertices and merging that mesh's box once for each DAG path, so instances count separately. A
// box is empty while min.x > max.x, so the first point has to replace both corners; merging it
// would leave the 1 and -1 start values in the result.
void addPoint(Bounds& b, const MPoint& p) {
  if (b.empty()) {
    b.min = b.max = {p.x, p.y, p.z};
    return;
  }
  b.min = {std::min(b.min.x, p.x), std::min(b.min.y, p.y), std::min(b.min.z, p.z)};
  b.max = {std::max(b.max.x, p.x), std::max(b.max.y, p.y), std::max(b.max.z, p.z)};
}

// Transforms all eight corners, as under a rotation any of them can become the outermost one.
void addBox(Bounds& b, const Box3& box, const MMatrix& world) {
  for (int corner = 0; corner < 8; ++corner) {
    const MPoint p((corner & 1) ? box.max.x : box.min.x, (corner & 2) ? box.max.y : box.min.y,
                   (corner & 4) ? box.max.z : box.min.z);
    addPoint(b, p * world);
  }
}

}  // namespace

Bounds sceneBounds(const Scene& scene) {
  Bounds bounds;
  for (const auto& node : scene.nodes()) {
    const MObject object(node);
    const Mesh* mesh = meshOf(object);
    if (!mesh || mesh->numVertices() == 0) continue;
    MDagPathArray paths;
    if (!MDagPath::getAllPathsTo(object, paths)) continue;
    const Box3 box = mesh->boundingBox();
    for (unsigned i = 0; i < paths.length(); ++i) addBox(bounds, box, paths[i].inclusiveMatrix());
  }
  return bounds;
}

}  // namespace host::gui
