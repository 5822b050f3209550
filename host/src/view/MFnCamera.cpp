// MFnCamera over the host's camera shape node.
#include <maya/MFnCamera.h>

#include <maya/M3dView.h>

#include <cmath>
#include <numbers>

#include "scene/DagNode.h"
#include "scene/Object.h"

namespace {

// Answers camera queries from the fields of the shape behind object_. The queries resolve it
// through cameraOf, which fills the optional status and returns null when the object is not a
// camera; most then return a zero or default value. View, right and up directions are derived from
// the eye, aim and up fields, while the aspect ratio comes from the active view and not from the
// camera.
const host::CameraShape* cameraOf(const MObject& object, MStatus* status) {
  const auto* camera = host::objectAs<host::CameraShape>(object);
  if (status)
    *status =
        camera ? MStatus() : MStatus(MS::kInvalidParameter, "MFnCamera: not attached to a camera");
  return camera;
}

MVector unit(const double v[3]) { return MVector(v[0], v[1], v[2]).normal(); }

MVector forward(const host::CameraShape& c) {
  return (MPoint(c.aim[0], c.aim[1], c.aim[2]) - MPoint(c.eye[0], c.eye[1], c.eye[2])).normal();
}

// The order of the cross product sets the sign: forward (0, 0, -1) with up (0, 1, 0) gives (1, 0,
// 0). The result is normalised because it is shorter than 1 whenever the stored up is not
// perpendicular to forward.
MVector right(const host::CameraShape& c) { return (forward(c) ^ unit(c.up)).normal(); }

double viewAspect() {
  const M3dView view = M3dView::active3dView();
  // Without a viewport the aspect falls back to 1, which makes the horizontal and vertical fields
  // of view equal.
  if (!view.viewport()) return 1.0;
  return double(view.portWidth()) / double(view.portHeight());
}

}  // namespace

MFnCamera::MFnCamera(const MObject& camera, MStatus* ReturnStatus) {
  const MStatus s = setObject(camera);
  if (ReturnStatus) *ReturnStatus = s;
}

MFnCamera::MFnCamera(const MDagPath& camera, MStatus* ReturnStatus) {
  const MStatus s = setObject(camera);
  if (ReturnStatus) *ReturnStatus = s;
}

MPoint MFnCamera::eyePoint(MSpace::Space, MStatus* ReturnStatus) const {
  const host::CameraShape* c = cameraOf(object_, ReturnStatus);
  return c ? MPoint(c->eye[0], c->eye[1], c->eye[2]) : MPoint();
}

MVector MFnCamera::viewDirection(MSpace::Space, MStatus* ReturnStatus) const {
  const host::CameraShape* c = cameraOf(object_, ReturnStatus);
  return c ? forward(*c) : MVector();
}

MVector MFnCamera::upDirection(MSpace::Space, MStatus* ReturnStatus) const {
  const host::CameraShape* c = cameraOf(object_, ReturnStatus);
  // Up is rebuilt from right and forward because the stored vector may lean along the view. Right
  // (1, 0, 0) with forward (0, 0, -1) gives (0, 1, 0), already of unit length as the two are
  // perpendicular unit vectors.
  return c ? right(*c) ^ forward(*c) : MVector();
}

MVector MFnCamera::rightDirection(MSpace::Space, MStatus* ReturnStatus) const {
  const host::CameraShape* c = cameraOf(object_, ReturnStatus);
  return c ? right(*c) : MVector();
}

MPoint MFnCamera::centerOfInterestPoint(MSpace::Space, MStatus* ReturnStatus) const {
  const host::CameraShape* c = cameraOf(object_, ReturnStatus);
  return c ? MPoint(c->aim[0], c->aim[1], c->aim[2]) : MPoint();
}

double MFnCamera::centerOfInterest(MStatus* ReturnStatus) const {
  const host::CameraShape* c = cameraOf(object_, ReturnStatus);
  return c ? MPoint(c->eye[0], c->eye[1], c->eye[2])
                 .distanceTo(MPoint(c->aim[0], c->aim[1], c->aim[2]))
           : 0.0;
}

bool MFnCamera::isOrtho(MStatus* ReturnStatus) const {
  const host::CameraShape* c = cameraOf(object_, ReturnStatus);
  return c && c->orthographic;
}

double MFnCamera::orthoWidth(MStatus* ReturnStatus) const {
  const host::CameraShape* c = cameraOf(object_, ReturnStatus);
  return c ? c->orthographicWidth : 0.0;
}

double MFnCamera::verticalFieldOfView(MStatus* ReturnStatus) const {
  const host::CameraShape* c = cameraOf(object_, ReturnStatus);
  // The shape keeps degrees and callers get radians, so 90 becomes about 1.571.
  return c ? c->verticalFieldOfView * std::numbers::pi / 180.0 : 0.0;
}

double MFnCamera::horizontalFieldOfView(MStatus* ReturnStatus) const {
  const double vertical = verticalFieldOfView(ReturnStatus);
  // Aspect scales the tangent of the half angle, not the angle. A vertical field of 90 degrees at
  // aspect 2 gives 2 * atan(2), about 127 degrees, not 180. Without a camera the vertical angle is
  // 0 and so is the result.
  return 2.0 * std::atan(std::tan(vertical / 2.0) * viewAspect());
}

double MFnCamera::aspectRatio(MStatus* ReturnStatus) const {
  // Called only for the status it sets; the ratio is returned even when no camera is attached.
  cameraOf(object_, ReturnStatus);
  return viewAspect();
}

double MFnCamera::nearClippingPlane(MStatus* ReturnStatus) const {
  const host::CameraShape* c = cameraOf(object_, ReturnStatus);
  return c ? c->nearClip : 0.0;
}

double MFnCamera::farClippingPlane(MStatus* ReturnStatus) const {
  const host::CameraShape* c = cameraOf(object_, ReturnStatus);
  return c ? c->farClip : 0.0;
}
