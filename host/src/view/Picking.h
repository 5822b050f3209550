// Picking: the object under a pixel of the view. The pixel's ray is cast against every visible,
// non-intermediate mesh in world space and the nearest hit wins; the object selection mask
// decides which kinds of object take part.
#pragma once

#include <maya/MDagPath.h>
#include <maya/MGlobal.h>
#include <maya/MPoint.h>
#include <maya/MSelectionMask.h>
#include <maya/MStatus.h>

#include <optional>

namespace host {
class Application;
class Scene;
}  // namespace host

namespace host::view {

class Viewport;

struct PickHit {
  MDagPath shape;       // the mesh shape hit
  MPoint point;         // world space
  double distance = 0;  // along the ray from the near clipping plane
  int face = -1;
};

// The nearest mesh under pixel (x, y) of `view` among the meshes of `scene`, or none. Ties go
// to the mesh made first. Only meshes can be picked, only when the mask allows meshes, and only
// at pixels inside the port.
std::optional<PickHit> pickMesh(const Viewport& view, const Scene& scene, short x, short y,
                                const MSelectionMask& mask);

// MGlobal::selectFromScreen for the active view, the scene and the selection of `app`: the
// transform of the object under the pixel is selected with `adjustment`. With nothing under
// the pixel, replacing clears the selection and the other adjustments change nothing. Both
// selection methods pick surfaces alike, as the host draws no wireframe-only objects.
MStatus selectFromScreen(Application& app, short x, short y, MGlobal::ListAdjustment adjustment,
                         MGlobal::SelectionMethod method);

}  // namespace host::view
