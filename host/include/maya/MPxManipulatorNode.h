// MPxManipulatorNode: the base of plug-in manipulators: nodes a tool context attaches to itself
// (MPxContext::addManipulator) to draw in the view and to follow the pointer. A manipulator that
// registers for mouse moves receives every hover move of the view through doMove.
#pragma once

#include <maya/M3dView.h>
#include <maya/MDagPath.h>
#include <maya/MObject.h>
#include <maya/MPoint.h>
#include <maya/MPxNode.h>
#include <maya/MStatus.h>
#include <maya/MString.h>
#include <maya/MVector.h>

class MPxManipulatorNode : public MPxNode {
 public:
  MPxManipulatorNode();
  ~MPxManipulatorNode() override;

  Type type() const override { return kManipulatorNode; }

  // Creates a manipulator node of the registered manipulator type `manipName`; `manipObject`
  // receives the node. Returns the plug-in object, or null (with the reason in ReturnStatus)
  // when no manipulator type has that name.
  static MPxManipulatorNode* newManipulator(const MString& manipName, MObject& manipObject,
                                            MStatus* ReturnStatus = nullptr);

  // Ties the manipulator to the node it edits. The base version records the node.
  virtual MStatus connectToDependNode(const MObject& dependNode);

  // Legacy-viewport drawing; the base draws nothing.
  virtual void draw(M3dView& view, const MDagPath& path, M3dView::DisplayStyle style,
                    M3dView::DisplayStatus status);

  // Pointer handlers. The base versions do nothing and report kUnknownParameter.
  virtual MStatus doPress(M3dView& view);
  virtual MStatus doDrag(M3dView& view);
  virtual MStatus doRelease(M3dView& view);
  // A hover move (no button). Set `refresh` to ask for a redraw of the view.
  virtual MStatus doMove(M3dView& view, bool& refresh);

  // Asks for (or stops) hover moves.
  MStatus registerForMouseMove();
  MStatus deregisterForMouseMove();
  bool isRegisteredForMouseMove() const { return mouseMove_; }

  // The world-space ray through the pointer's latest position in the active view (a point on
  // the near clipping plane and the unit direction), and that position in port pixels.
  MStatus mouseRay(MPoint& linePoint, MVector& lineDirection) const;
  MStatus mouseRayWorld(MPoint& linePoint, MVector& lineDirection) const;
  MStatus mousePosition(short& x_pos, short& y_pos);

  // The node given to connectToDependNode (null until then).
  MObject connectedNode() const { return connected_; }

 private:
  bool mouseMove_ = false;
  MObject connected_;
};
