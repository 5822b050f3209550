// The view camera's node in the scene.
#include "view/CameraNode.h"

#include <memory>

#include "scene/DagNode.h"
#include "scene/Scene.h"
#include "view/Viewport.h"

namespace host::view {
namespace {

// Keeps a camera shape in the current scene that mirrors the viewport's camera. The viewport
// refers to the shape weakly, so a dead reference or one into another scene counts as no camera.
// cameraPathOf then makes a new transform and shape, while syncCameraNode does nothing. Values
// flow one way, from view to node.
std::shared_ptr<CameraShape> existingCamera(const Viewport& view) {
  std::shared_ptr<CameraShape> camera = view.cameraNode().lock();
  if (!camera || camera->scene() != &currentScene()) return nullptr;
  return camera;
}

void copyCamera(const Camera& from, CameraShape& to) {
  const Vec3* sources[] = {&from.position, &from.aim, &from.up};
  double* targets[] = {to.eye, to.aim, to.up};
  for (int i = 0; i < 3; ++i) {
    targets[i][0] = sources[i]->x;
    targets[i][1] = sources[i]->y;
    targets[i][2] = sources[i]->z;
  }
  to.orthographic = from.projection == Projection::Orthographic;
  to.verticalFieldOfView = from.verticalFovDegrees;
  to.orthographicWidth = from.orthoWidth;
  to.nearClip = from.nearClip;
  to.farClip = from.farClip;
}

}  // namespace

MStatus cameraPathOf(Viewport& view, MDagPath& path) {
  std::shared_ptr<CameraShape> camera = existingCamera(view);
  if (!camera) {
    Scene& scene = currentScene();
    MStatus status;
    auto transform = std::dynamic_pointer_cast<DagNode>(
        scene.createNode("transform", "persp", nullptr, &status));
    if (!transform) return status;
    camera = std::dynamic_pointer_cast<CameraShape>(
        scene.createNode("camera", "perspShape", transform, &status));
    if (!camera) {
      // Removes the new transform, so a failed call leaves no empty "persp" behind.
      scene.deleteNodes({transform});
      // The status can still be success if a node was made that is not a CameraShape.
      return status ? MStatus(MS::kFailure, "the camera node could not be made") : status;
    }
    view.cameraNode() = camera;
  }
  // Runs for an existing node too, so the returned path leads to current values.
  copyCamera(view.camera(), *camera);
  return MDagPath::getAPathTo(camera->handle(), path);
}

void syncCameraNode(const Viewport& view) {
  if (std::shared_ptr<CameraShape> camera = existingCamera(view))
    copyCamera(view.camera(), *camera);
}

}  // namespace host::view
