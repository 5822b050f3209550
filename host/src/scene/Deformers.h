// Putting a deformer on a mesh shape (and taking it off again for undo).
#pragma once

#include "scene/DagNode.h"
#include "scene/Graph.h"
#include "scene/MeshData.h"

#include <maya/MDagPath.h>
#include <maya/MObject.h>
#include <maya/MStatus.h>

#include <memory>
#include <optional>
#include <string_view>

namespace host {

struct DeformerRecord {
  std::shared_ptr<Node> deformer;
  std::shared_ptr<MeshShape> shape;
  // The intermediate copy of the shape's own mesh made for the first deformer on a shape.
  std::shared_ptr<MeshShape> orig;
  // For a shape already driven through inMesh: the connection the new deformer was put into.
  std::optional<Connection> previousInput;
};

// Creates a deformer of the registered deformer type `typeName` ("NAME1") on the mesh shape at
// `meshPath` (a transform with one mesh shape is extended to it). The first deformer on a shape
// turns the shape's own mesh into an intermediate shape "<shape>Orig" below the same transform,
// which feeds input[0].inputGeometry; the deformer's outputGeometry[0] feeds the shape's inMesh,
// so reading the shape evaluates the deformer. A shape already driven gets the new deformer
// between its current source and itself. Fails, changing nothing, for a path that is not a
// mesh or a type that is not a deformer.
MObject addDeformer(std::string_view typeName, const MDagPath& meshPath,
                    DeformerRecord* record = nullptr, MStatus* status = nullptr);
// Undoes addDeformer: deletes the deformer (and the Orig shape), giving the shape back its mesh
// or its previous input.
void removeDeformer(const DeformerRecord& record);

}  // namespace host
