// The camera of the active view as a node of the scene ("|persp|perspShape"), so scripts and
// the API can find it by path; the node's fields follow the view's camera.
#pragma once

#include <maya/MDagPath.h>
#include <maya/MStatus.h>

namespace host::view {

class Viewport;

// The path to the view's camera shape in the current scene; the transform and shape are made
// when the scene has none (or lost it, e.g. after file -new).
MStatus cameraPathOf(Viewport& view, MDagPath& path);

// Copies the view's camera into its camera node, when the current scene has one.
void syncCameraNode(const Viewport& view);

}  // namespace host::view
