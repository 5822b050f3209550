// The polyMeshData statement of scene files: the geometry of one mesh shape, given inline as
// numbers or as a block of the scene's binary mesh data file; and polyMeshNormals, the normals
// set explicitly on some of its vertices, each as its vertex and three numbers.
//   polyMeshData -vertices 4 -faces 1 -faceVertices 4 -uvs 0 "pPlaneShape1" 0 0 0 1 0 0 1 0 1 0 0 1 4 0 1 2 3;
//   polyMeshData -vertices 1002001 -faces 1000000 -faceVertices 4000000 -uvs 1002001
//                -file "s.mel.0a1b2c3d.kmesh" -offset 0 -bytes 52096044 "pPlaneShape1";
//   polyMeshNormals -count 2 "pPlaneShape1" 0 0 1 0 3 0.6 0.8 0;
#pragma once

#include <maya/MStatus.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "scene/Node.h"
#include "scene/SceneStatements.h"

namespace host {

class Application;

// Where a statement's mesh data file is and what it holds: `bytes` gives the file's content
// (read once per scene), or fails with the reason.
struct MeshDataSource {
  std::filesystem::path folder;  // the scene file's folder; names in statements are relative to it
  std::function<const std::string*(const std::string& name, std::string& error)> bytes;
};

// The data file name a polyMeshData statement refers to, with its block's end (offset + bytes);
// empty name for an inline mesh. Fails for a name that is not a plain file name in the scene's
// folder (no folders, no "..").
MStatus meshDataFileOf(const std::vector<SceneArg>& args, std::string& name, std::uint64_t& end);

// Runs the statement: the named mesh shape gets the geometry. `allowed` says whether the
// statement may change that node (a scene file may only fill the shapes it created).
MStatus runMeshData(Application& app, const std::vector<SceneArg>& args,
                    const MeshDataSource& source,
                    const std::function<bool(const Node&)>& allowed = nullptr);

// Runs polyMeshNormals: the named mesh shape's vertices get the normals given (the others keep
// theirs). Fails, changing nothing, for a vertex the mesh does not have, a normal that is not
// three finite numbers, or a count that disagrees with the numbers.
MStatus runMeshNormals(Application& app, const std::vector<SceneArg>& args,
                       const std::function<bool(const Node&)>& allowed = nullptr);

}  // namespace host
