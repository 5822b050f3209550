// Picking meshes under a pixel by casting the pixel's ray.
#include "view/Picking.h"

#include <maya/MMatrix.h>
#include <maya/MVector.h>

#include "app/Application.h"
#include "mesh/Mesh.h"
#include "mesh/MeshQuery.h"
#include "mesh/RayIndex.h"
#include "scene/BuiltInTypes.h"
#include "scene/DagNode.h"
#include "scene/Graph.h"
#include "scene/MeshAccess.h"
#include "scene/Scene.h"
#include "view/Camera.h"
#include "view/ViewState.h"
#include "view/Viewport.h"

namespace host::view {
namespace {

// Finds the nearest mesh under a pixel and turns the result into a selection change. pickMesh
// builds one world ray for the pixel, carries it into the object space of each pickable mesh and
// keeps the hit with the smallest ray parameter. selectFromScreen runs it on the active viewport
// and passes the hit's transform to MGlobal.
bool visibleAttr(DagNode& node) {
  const Value v = evaluatedValue(node, keyOf(dagAttributes().visibility.get()));
  const double* d = std::get_if<double>(&v);
  // A value that does not hold a double counts as visible.
  return !d || *d != 0.0;
}

// Visible itself and below visible transforms, and not an intermediate object.
bool pickable(DagNode& shape) {
  if (shape.isIntermediate()) return false;
  for (DagNode* n = &shape; n && !n->isWorld(); n = n->parent())
    if (!visibleAttr(*n)) return false;
  return true;
}

Vec3d toVec(const MPoint& p) { return {p.x, p.y, p.z}; }
Vec3d toVec(const MVector& v) { return {v.x, v.y, v.z}; }

}  // namespace

std::optional<PickHit> pickMesh(const Viewport& view, const Scene& scene, short x, short y,
                                const MSelectionMask& mask) {
  if (!mask.intersects(MSelectionMask::kSelectMeshes)) return std::nullopt;
  if (!insidePort(view.port(), x, y)) return std::nullopt;  // nothing is drawn there
  const PixelRay pixel = pixelRay(view.port(), x, y);
  const MPoint worldOrigin(pixel.nearPoint.x, pixel.nearPoint.y, pixel.nearPoint.z);
  const MVector worldDir(pixel.direction.x, pixel.direction.y, pixel.direction.z);
  RayQuery query;
  query.maxParam = view.camera().farClip - view.camera().nearClip;

  std::optional<PickHit> best;
  for (const std::shared_ptr<Node>& node : scene.nodes()) {
    auto shape = std::dynamic_pointer_cast<MeshShape>(node);
    if (!shape || !pickable(*shape)) continue;
    const MObject handle = shape->handle();
    const Mesh* mesh = meshOf(handle);
    if (!mesh) continue;
    MDagPath path;
    if (!MDagPath::getAPathTo(handle, path)) continue;
    // With a mesh scaled by 2, world direction (0, 0, -1) becomes (0, 0, -0.5). A surface 3 object
    // units away is then hit at parameter 6, its world distance, so hits on differently scaled
    // meshes can be compared.
    const MMatrix toObject = path.inclusiveMatrixInverse();
    // The direction is carried unnormalised, so ray parameters stay world distances.
    const Ray ray{toVec(worldOrigin * toObject), toVec(worldDir * toObject)};
    if (!rayUsable(ray)) continue;
    const std::optional<RayHit> hit = mesh->rayIndex().closestHit(*mesh, ray, query);
    // An equal distance is rejected too, which keeps the mesh met earlier in scene.nodes().
    // Changing this to > would reverse the tie rule.
    if (!hit || (best && hit->param >= best->distance)) continue;
    // The parameter holds in both spaces, so the world point comes straight from the world ray
    // without transforming the hit back.
    best = PickHit{path, worldOrigin + worldDir * hit->param, hit->param, hit->face};
  }
  return best;
}

MStatus selectFromScreen(Application& app, short x, short y, MGlobal::ListAdjustment adjustment,
                         MGlobal::SelectionMethod) {
  const std::optional<PickHit> hit =
      pickMesh(*ViewState::of(app).activeViewport(), app.scene(), x, y, app.objectSelectionMask());
  if (!hit) {
    if (adjustment == MGlobal::kReplaceList) return MGlobal::clearSelectionList();
    return MS::kSuccess;
  }
  const MObject transform = hit->shape.transform();
  // Replacing is done as a clear followed by an add, and a failed clear returns before anything is
  // added.
  if (adjustment == MGlobal::kReplaceList) {
    MStatus status = MGlobal::clearSelectionList();
    if (!status) return status;
    return MGlobal::select(transform, MGlobal::kAddToList);
  }
  return MGlobal::select(transform, adjustment);
}

}  // namespace host::view
