// Manipulator nodes as the view uses them: finding the plug-in object behind a node handle and
// removing the nodes a tool no longer uses.
#pragma once

#include <maya/MObject.h>

class MPxManipulatorNode;

namespace host::view {

// The manipulator object of a manipulator node, or null for anything else.
MPxManipulatorNode* manipulatorOf(const MObject& node);
bool isManipulatorNode(const MObject& node);
// Deletes a manipulator node from its scene (nothing for a node already gone).
void deleteManipulatorNode(const MObject& node);

}  // namespace host::view
