// Manipulator nodes: lookup and removal.
#include "view/Manipulators.h"

#include <maya/MPxManipulatorNode.h>

#include "scene/Node.h"
#include "scene/Object.h"
#include "scene/Scene.h"

namespace host::view {

// Resolves a handle to its node and casts the node's user object, giving null if either step
// fails; isManipulatorNode relies on that.
MPxManipulatorNode* manipulatorOf(const MObject& node) {
  Node* n = objectAs<Node>(node);
  if (!n) return nullptr;
  return dynamic_cast<MPxManipulatorNode*>(n->userNode());
}

bool isManipulatorNode(const MObject& node) { return manipulatorOf(node) != nullptr; }

void deleteManipulatorNode(const MObject& node) {
  // Holding a shared pointer keeps the node alive while its scene removes it.
  std::shared_ptr<Node> n = sharedObjectAs<Node>(node);
  if (!n || !n->scene()) return;
  n->scene()->deleteNodes({n});
}

}  // namespace host::view
