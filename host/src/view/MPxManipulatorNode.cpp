// MPxManipulatorNode: manipulator nodes made by tools, and the pointer state they read.
#include <maya/MPxManipulatorNode.h>

#include <string>

#include "scene/Node.h"
#include "scene/NodeTypes.h"
#include "scene/Scene.h"
#include "view/ViewState.h"

// Creates manipulator nodes by type name and gives them access to the pointer. newManipulator
// checks the type, creates the node in the current scene and returns both its handle and its user
// object. The mouse queries read the last position from the current view state, which
// dispatchPointer records before it calls a handler. Hover moves reach doMove only for
// manipulators registered for them.
MPxManipulatorNode::MPxManipulatorNode() = default;

MPxManipulatorNode::~MPxManipulatorNode() = default;

MPxManipulatorNode* MPxManipulatorNode::newManipulator(const MString& manipName,
                                                       MObject& manipObject,
                                                       MStatus* ReturnStatus) {
  // Every failure goes through here, so the caller consistently gets a null object, a null return
  // and, if asked for, a message.
  auto fail = [&](const std::string& message) -> MPxManipulatorNode* {
    if (ReturnStatus) *ReturnStatus = MStatus(MS::kFailure, MString(message));
    manipObject = MObject::kNullObj;
    return nullptr;
  };
  const std::string name = manipName.asChar();
  auto type = host::nodeTypes().find(name);
  // The type must exist, come from a plug-in and be registered as a manipulator. Testing this
  // before createNode means a wrong name leaves nothing in the scene to undo.
  if (!type || !type->plugin || type->pxType != MPxNode::kManipulatorNode)
    return fail("newManipulator: no manipulator node type named '" + name + "'");
  MStatus status;
  std::shared_ptr<host::Node> node = host::currentScene().createNode(name, {}, nullptr, &status);
  if (!node) return fail("newManipulator: " + std::string(status.errorString().asChar()));
  auto* manip = dynamic_cast<MPxManipulatorNode*>(node->userNode());
  if (!manip) {
    // The node is already in the scene at this point, so it is deleted before failing; otherwise
    // each failed call would leave one behind.
    host::currentScene().deleteNodes({node});
    return fail("newManipulator: the creator of '" + name + "' did not make a manipulator");
  }
  manipObject = node->handle();
  if (ReturnStatus) *ReturnStatus = MS::kSuccess;
  return manip;
}

MStatus MPxManipulatorNode::connectToDependNode(const MObject& dependNode) {
  if (dependNode.isNull()) return MStatus(MS::kInvalidParameter, "connectToDependNode: null node");
  // Only one node is remembered, so a later call replaces the earlier one.
  connected_ = dependNode;
  return MS::kSuccess;
}

void MPxManipulatorNode::draw(M3dView&, const MDagPath&, M3dView::DisplayStyle,
                              M3dView::DisplayStatus) {}

MStatus MPxManipulatorNode::doPress(M3dView&) { return MS::kUnknownParameter; }
MStatus MPxManipulatorNode::doDrag(M3dView&) { return MS::kUnknownParameter; }
MStatus MPxManipulatorNode::doRelease(M3dView&) { return MS::kUnknownParameter; }
MStatus MPxManipulatorNode::doMove(M3dView&, bool& refresh) {
  // Cleared so that hover, which reads the flag after the call, does not redraw for a manipulator
  // that ignores moves.
  refresh = false;
  return MS::kUnknownParameter;
}

MStatus MPxManipulatorNode::registerForMouseMove() {
  mouseMove_ = true;
  return MS::kSuccess;
}

MStatus MPxManipulatorNode::deregisterForMouseMove() {
  mouseMove_ = false;
  return MS::kSuccess;
}

namespace {

// The latest pointer position of the current application's view, or null without one.
const host::view::PointerState* pointerState() {
  host::view::ViewState* state = host::view::ViewState::current();
  return state ? &state->pointer() : nullptr;
}

MStatus noView() { return MStatus(MS::kFailure, "there is no view"); }

}  // namespace

MStatus MPxManipulatorNode::mouseRay(MPoint& linePoint, MVector& lineDirection) const {
  const host::view::PointerState* pointer = pointerState();
  if (!pointer) return noView();
  const host::view::PointerPosition p = pointer->lastPosition();
  // The recorded position is in port pixels, the units viewToWorld takes. If the view has no
  // viewport, its failure status is passed on.
  return M3dView::active3dView().viewToWorld(p.x, p.y, linePoint, lineDirection);
}

MStatus MPxManipulatorNode::mouseRayWorld(MPoint& linePoint, MVector& lineDirection) const {
  // mouseRay applies no object matrix, so its ray is already in world space and can be returned
  // unchanged.
  return mouseRay(linePoint, lineDirection);
}

MStatus MPxManipulatorNode::mousePosition(short& x_pos, short& y_pos) {
  const host::view::PointerState* pointer = pointerState();
  if (!pointer) return noView();
  const host::view::PointerPosition p = pointer->lastPosition();
  x_pos = p.x;
  y_pos = p.y;
  return MS::kSuccess;
}
