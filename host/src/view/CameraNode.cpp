// The view camera's node in the scene.
#include "view/CameraNode.h"

#include "view/Viewport.h"

namespace host::view {

MStatus cameraPathOf(const Viewport&, MDagPath&) {
  return MStatus(MS::kNotFound, "the scene has no camera node type yet");
}

}  // namespace host::view
