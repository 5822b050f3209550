// M3dView: a thin handle over host::view::Viewport.
#include <maya/M3dView.h>

#include "view/Camera.h"
#include "view/CameraNode.h"
#include "view/ViewState.h"
#include "view/Viewport.h"

namespace {

using host::view::Vec3;

// Answers view queries by forwarding to the viewport pointer in view_ and converting the host's
// vectors and matrices to the API's types. Methods that need the viewport test view_ before using
// it, since active3dView hands out a null handle when there is no current view state. The outcome
// goes back as the returned MStatus or through the optional pointer that setStatus fills.
// viewToObjectSpace builds on the ray from viewToWorld, and worldToView goes the opposite way,
// from a point to a pixel.
MStatus setStatus(MStatus* status, MStatus value) {
  if (status) *status = value;
  return value;
}

MPoint toPoint(const Vec3& v) { return MPoint(v.x, v.y, v.z); }
MVector toVector(const Vec3& v) { return MVector(v.x, v.y, v.z); }

// Copies row for row and column for column, without transposing, so both sides must share one
// layout.
MMatrix toMatrix(const host::view::Matrix4& m) {
  MMatrix out;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) out.matrix[r][c] = m[r][c];
  return out;
}

MStatus noView() { return MStatus(MS::kFailure, "the view no longer exists"); }

}  // namespace

M3dView M3dView::active3dView(MStatus* ReturnStatus) {
  host::view::ViewState* state = host::view::ViewState::current();
  // The comma expression reports the failure first and then yields a handle whose view_ is null,
  // which the other methods detect.
  if (!state) return setStatus(ReturnStatus, noView()), M3dView(nullptr);
  setStatus(ReturnStatus, MS::kSuccess);
  return M3dView(state->activeViewport());
}

unsigned int M3dView::numberOf3dViews() { return 1; }

int M3dView::portWidth(MStatus* ReturnStatus) const {
  if (!view_) return setStatus(ReturnStatus, noView()), 0;
  setStatus(ReturnStatus, MS::kSuccess);
  return view_->width();
}

int M3dView::portHeight(MStatus* ReturnStatus) const {
  if (!view_) return setStatus(ReturnStatus, noView()), 0;
  setStatus(ReturnStatus, MS::kSuccess);
  return view_->height();
}

MStatus M3dView::viewToWorld(short x_pos, short y_pos, MPoint& worldPt,
                             MVector& worldVector) const {
  if (!view_) return noView();
  const host::view::PixelRay ray = host::view::pixelRay(view_->port(), x_pos, y_pos);
  worldPt = toPoint(ray.nearPoint);
  worldVector = toVector(ray.direction);
  return MS::kSuccess;
}

MStatus M3dView::viewToWorld(short x_pos, short y_pos, MPoint& nearClipPt,
                             MPoint& farClipPt) const {
  if (!view_) return noView();
  const host::view::PixelRay ray = host::view::pixelRay(view_->port(), x_pos, y_pos);
  nearClipPt = toPoint(ray.nearPoint);
  farClipPt = toPoint(ray.farPoint);
  return MS::kSuccess;
}

MStatus M3dView::viewToObjectSpace(short x_pos, short y_pos, const MMatrix& localMatrixInverse,
                                   MPoint& oPt, MVector& oVector) const {
  MPoint point;
  MVector direction;
  MStatus status = viewToWorld(x_pos, y_pos, point, direction);
  if (!status) return status;
  // The point takes the matrix's translation but the vector does not: with an inverse that
  // translates by (-5, 0, 0), point (7, 0, 0) becomes (2, 0, 0) while direction (0, 0, -1) stays
  // as it is. The direction is not normalised again, so a scaling matrix changes its length.
  oPt = point * localMatrixInverse;
  oVector = direction * localMatrixInverse;
  return MS::kSuccess;
}

bool M3dView::worldToView(const MPoint& worldPt, short& x_pos, short& y_pos, bool* onScreen) const {
  bool visible = false;
  if (view_) {
    MPoint p = worldPt;
    // Homogeneous points are divided through first, so (4, 6, 8, 2) projects as (2, 3, 4). A w of
    // 0 has no such division and its x, y and z are used directly.
    if (p.w != 1.0 && p.w != 0.0) p.cartesianize();
    const auto projected = host::view::projectPoint(view_->port(), Vec3{p.x, p.y, p.z});
    x_pos = host::view::toPixel(projected.x);
    y_pos = host::view::toPixel(projected.y);
    // The pixel is written even when the point is off screen or behind the camera, so callers must
    // check the result. The inFront test is needed because a point behind the camera can still
    // land on a pixel inside the port.
    visible = projected.inFront && host::view::insidePort(view_->port(), x_pos, y_pos);
  }
  if (onScreen) *onScreen = visible;
  return visible;
}

MStatus M3dView::getCamera(MDagPath& camera) {
  if (!view_) return noView();
  return host::view::cameraPathOf(*view_, camera);
}

MStatus M3dView::projectionMatrix(MMatrix& projection) const {
  if (!view_) return noView();
  // Both sides are cast before dividing; integer division would turn 1920 by 1080 into 1 instead
  // of about 1.78.
  const double aspect = double(view_->width()) / double(view_->height());
  projection = toMatrix(host::view::projectionMatrix(view_->camera(), aspect));
  return MS::kSuccess;
}

MStatus M3dView::modelViewMatrix(MMatrix& modelView) const {
  if (!view_) return noView();
  modelView = toMatrix(host::view::viewMatrix(view_->camera()));
  return MS::kSuccess;
}

MStatus M3dView::refresh(bool all, bool force) {
  if (!view_) return noView();
  view_->refresh(all, force);
  return MS::kSuccess;
}

MStatus M3dView::beginGL() {
  if (!view_) return noView();
  view_->beginGL();
  return MS::kSuccess;
}

MStatus M3dView::endGL() {
  if (!view_) return noView();
  if (!view_->endGL()) return MStatus(MS::kFailure, "endGL without beginGL");
  return MS::kSuccess;
}

M3dView::DisplayStyle M3dView::displayStyle(MStatus* ReturnStatus) const {
  setStatus(ReturnStatus, view_ ? MStatus(MS::kSuccess) : noView());
  return kGouraudShaded;
}
