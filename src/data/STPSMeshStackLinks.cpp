// The mesh cache's surface links: linking a child to a parent (the child leaves the cache, the
// parent's record holds the link), unlinking, and the existence query, by paths or node names.
#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>

#include "data/STPSMeshStack.h"

namespace {

// A node name resolved to its DAG path as named (a transform stays a transform).
MStatus resolvePath(const MString& name, MDagPath& path) {
  MSelectionList list;
  const MStatus added = list.add(name);
  if (!added) return added;
  return list.getDagPath(0, path);
}

// The path of the mesh shape a path stands for: itself, or its shape when it is a transform.
MDagPath shapeOf(const MDagPath& path) {
  MDagPath shape = path;
  unsigned shapes = 0;
  if (shape.numberOfShapesDirectlyBelow(shapes) && shapes > 0) shape.extendToShape();
  return shape;
}

}  // namespace

int STPSMeshStack::recordOfStampedNode(const MDagPath& path) const {
  MFnDependencyNode node(path.node());
  if (!node.hasAttribute(kSculptIDAttr)) return -1;
  VTGuid guid = {};
  unsigned index = 0;
  const MString text = node.findPlug(kSculptIDAttr, true).asString();
  if (!getGUIDFromMString(text, guid) || !sculptIDInStack(guid, index)) return -1;
  return int(index);
}

MStatus STPSMeshStack::createNewSurfaceLink(MDagPath& parent, MDagPath& child) {
  // Taking the child out of the cache would take the parent's own record with it, so the link
  // would have nowhere to live: refused before anything changes.
  const int existing = recordOfStampedNode(parent);
  if (parent == child || shapeOf(parent) == shapeOf(child) ||
      (existing >= 0 && meshes[std::size_t(existing)].dagPath == child))
    return MStatus(MS::kInvalidParameter, "A mesh cannot be linked to itself");

  if (existing < 0) add(parent);
  if (count(child) > 0) remove(child);
  const int index = recordOfStampedNode(parent);
  if (index < 0) return MStatus(MS::kFailure, "The parent mesh has no sculpt record");
  return meshes[std::size_t(index)].surfaceLinks.add(parent, child);
}

MStatus STPSMeshStack::createNewSurfaceLink(MString& parentName, MString& childName) {
  MDagPath parent, child;
  MStatus status = resolvePath(parentName, parent);
  if (!status) return status;
  status = resolvePath(childName, child);
  if (!status) return status;
  return createNewSurfaceLink(parent, child);
}

MStatus STPSMeshStack::removeSurfaceLink(MDagPath& parent, MDagPath& child) {
  MFnDependencyNode node(parent.node());
  if (!node.hasAttribute(kSculptIDAttr)) return MStatus::kFailure;
  const int index = recordOfStampedNode(parent);
  if (index < 0) return MStatus::kNotFound;
  meshes[std::size_t(index)].surfaceLinks.remove(parent, child);
  return MStatus::kSuccess;
}

MStatus STPSMeshStack::removeSurfaceLink(MString& parentName, MString& childName) {
  if (!surfaceLinkExists(parentName, childName)) return MStatus::kNotFound;
  MDagPath parent, child;
  MStatus status = resolvePath(parentName, parent);
  if (!status) return status;
  status = resolvePath(childName, child);
  if (!status) return status;
  return removeSurfaceLink(parent, child);
}

bool STPSMeshStack::surfaceLinkExists(MString& parentName, MString& childName) const {
  MDagPath parent, child;
  if (!resolvePath(parentName, parent) || !resolvePath(childName, child)) return false;
  int index = 0;
  if (!getIndexToMesh(parent, index)) return false;
  return meshes[std::size_t(index)].surfaceLinks.linkExistsIndex(parent, child);
}
