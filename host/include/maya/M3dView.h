// M3dView: a handle to a 3-D view of the host: its port size, its camera, the conversions between
// port pixels and world-space rays, and redraw requests. Pixel coordinates start at the bottom
// left of the port; the pixel position (x, y) is the point (x, y) of the port plane exactly, so
// (portWidth / 2, portHeight / 2) lies on the camera's axis.
#pragma once

#include <maya/MDagPath.h>
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MStatus.h>
#include <maya/MVector.h>

#include <memory>

namespace host::view {
class Viewport;
}

class M3dView {
 public:
  enum DisplayStyle {
    kBoundingBox,
    kFlatShaded,
    kGouraudShaded,
    kWireFrame,
    kPoints,
  };
  enum DisplayStatus {
    kActive,
    kLive,
    kDormant,
    kInvisible,
    kHilite,
    kTemplate,
    kActiveTemplate,
    kActiveComponent,
    kLead,
    kIntermediateObject,
    kActiveAffected,
    kNoStatus,
  };

  // A handle to no view: every query fails with kFailure.
  M3dView() = default;

  // The view the user (or a batch script) works in. There is always one.
  static M3dView active3dView(MStatus* ReturnStatus = nullptr);
  static unsigned int numberOf3dViews();

  int portWidth(MStatus* ReturnStatus = nullptr) const;
  int portHeight(MStatus* ReturnStatus = nullptr) const;

  // The world-space ray through a pixel: a point on the near clipping plane and the unit
  // direction away from the camera.
  MStatus viewToWorld(short x_pos, short y_pos, MPoint& worldPt, MVector& worldVector) const;
  // The ray's points on the near and far clipping planes.
  MStatus viewToWorld(short x_pos, short y_pos, MPoint& nearClipPt, MPoint& farClipPt) const;
  // The ray of viewToWorld(x, y, point, vector) carried into an object's space by
  // `localMatrixInverse` (the object's world-to-object matrix); the direction is not rescaled.
  MStatus viewToObjectSpace(short x_pos, short y_pos, const MMatrix& localMatrixInverse,
                            MPoint& oPt, MVector& oVector) const;
  // Projects a world-space point to the nearest pixel (clamped to the 16-bit range). Returns
  // true when the point lies between the clipping planes in front of the camera and its pixel
  // is inside the port; `onScreen`, when given, receives the same answer.
  bool worldToView(const MPoint& worldPt, short& x_pos, short& y_pos,
                   bool* onScreen = nullptr) const;

  // The camera shape the view looks through.
  MStatus getCamera(MDagPath& camera);
  // Camera space to clip space (OpenGL conventions, row vectors) and world to camera space.
  MStatus projectionMatrix(MMatrix& projection) const;
  MStatus modelViewMatrix(MMatrix& modelView) const;

  // Asks for a redraw of this view (all: of every view; force: even if nothing changed).
  // Requests are counted by the host and carried out by the window when it has one.
  MStatus refresh(bool all = false, bool force = false);

  // Brackets direct OpenGL drawing into the view.
  MStatus beginGL();
  MStatus endGL();

  DisplayStyle displayStyle(MStatus* ReturnStatus = nullptr) const;

  bool operator==(const M3dView& other) const { return view_ == other.view_; }
  bool operator!=(const M3dView& other) const { return view_ != other.view_; }

  // Host side: a handle to a given view, and the view behind a handle (null for none).
  explicit M3dView(std::shared_ptr<host::view::Viewport> view) : view_(std::move(view)) {}
  const std::shared_ptr<host::view::Viewport>& viewport() const { return view_; }

 private:
  std::shared_ptr<host::view::Viewport> view_;
};
