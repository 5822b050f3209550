// MFnCamera: reads a camera shape: where it looks from and to, and how it projects. Cameras
// keep their placement in world space, so every space gives the same answer.
#pragma once

#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MPoint.h>
#include <maya/MStatus.h>
#include <maya/MTypes.h>
#include <maya/MVector.h>

class MFnCamera : public MFnDagNode {
 public:
  MFnCamera() = default;
  explicit MFnCamera(const MObject& camera, MStatus* ReturnStatus = nullptr);
  explicit MFnCamera(const MDagPath& camera, MStatus* ReturnStatus = nullptr);
  MFn::Type type() const override { return MFn::kCamera; }

  MPoint eyePoint(MSpace::Space space = MSpace::kObject, MStatus* ReturnStatus = nullptr) const;
  // Unit vectors: the viewing direction, the up direction (perpendicular to it) and right.
  MVector viewDirection(MSpace::Space space = MSpace::kObject,
                        MStatus* ReturnStatus = nullptr) const;
  MVector upDirection(MSpace::Space space = MSpace::kObject, MStatus* ReturnStatus = nullptr) const;
  MVector rightDirection(MSpace::Space space = MSpace::kObject,
                         MStatus* ReturnStatus = nullptr) const;
  MPoint centerOfInterestPoint(MSpace::Space space = MSpace::kObject,
                               MStatus* ReturnStatus = nullptr) const;
  // Distance from the eye to the centre of interest.
  double centerOfInterest(MStatus* ReturnStatus = nullptr) const;

  bool isOrtho(MStatus* ReturnStatus = nullptr) const;
  // World units across the view of an orthographic camera.
  double orthoWidth(MStatus* ReturnStatus = nullptr) const;
  // Fields of view in radians; the horizontal one follows the active view's port shape.
  double verticalFieldOfView(MStatus* ReturnStatus = nullptr) const;
  double horizontalFieldOfView(MStatus* ReturnStatus = nullptr) const;
  // Width over height of the active view's port.
  double aspectRatio(MStatus* ReturnStatus = nullptr) const;
  double nearClippingPlane(MStatus* ReturnStatus = nullptr) const;
  double farClippingPlane(MStatus* ReturnStatus = nullptr) const;
};
