// The seam between the mesh function sets and the scene: the host::Mesh behind a mesh shape node
// or a mesh data object, and how edits of it reach the dependency graph.
#pragma once

#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <memory>

namespace host {

class Mesh;

// The geometry of a mesh shape node (evaluated first when its input changed) or of a mesh data
// object; null for anything else. The pointer stays valid until the next edit or evaluation.
const Mesh* meshOf(const MObject& object);
// The same geometry for writing (a mesh shape node is evaluated first); call meshEdited() when
// done. Null for anything that holds no mesh.
Mesh* editMeshOf(const MObject& object);
// Tells the dependency graph that the geometry of `object` changed: whatever reads it (through
// outMesh / worldMesh connections) is re-evaluated on its next read. A no-op for mesh data.
void meshEdited(const MObject& object);

// A new mesh data object (MFn::kMeshData) holding `mesh`; an empty mesh when null.
MObject createMeshData(std::shared_ptr<Mesh> mesh = nullptr);
// A new mesh shape node holding `mesh` under the transform `parent`; with a null parent a new
// transform is made for it ("polySurface1" / "polySurfaceShape1"). Returns the shape, or a null
// handle with the reason in `status` (the parent is not a transform).
MObject createMeshShape(std::shared_ptr<Mesh> mesh, const MObject& parent,
                        MStatus* status = nullptr);
// Replaces the whole geometry of a mesh shape node or mesh data object (and tells the graph).
MStatus setMeshOf(const MObject& object, std::shared_ptr<Mesh> mesh);

bool isMeshShape(const MObject& object);
bool isMeshData(const MObject& object);

}  // namespace host
