// The camera of a view as a node of the scene, so scripts and the API can find it by path.
#pragma once

#include <maya/MDagPath.h>
#include <maya/MStatus.h>

namespace host::view {

class Viewport;

// The path to the camera shape the view looks through ("|persp|perspShape") in the current
// scene. The nodes are made when missing, and their attributes follow the view's camera.
MStatus cameraPathOf(const Viewport& view, MDagPath& path);

}  // namespace host::view
