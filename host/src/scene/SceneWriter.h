// Writing a scene as a scene file: MEL text that creates every saved node, adds and sets its
// dynamic attributes, sets its stored values and locks and makes its connections, with the
// geometry of large meshes in a binary mesh data file beside it.
#pragma once

#include <maya/MStatus.h>

#include <string>

#include "scene/Scene.h"

namespace host {

// The first line of every scene file, and the last: "// end of scene: N statements". A scene
// with explicit (user-set) vertex normals is written as version 2, with polyMeshNormals
// statements; every other scene as version 1, the files programs before them read.
inline constexpr const char* kSceneFileHeader = "//Kelpra scene 1";
inline constexpr const char* kSceneFileHeaderWithNormals = "//Kelpra scene 2";
inline constexpr const char* kSceneFileTrailer = "// end of scene: ";
// Meshes with more vertices than this go to the mesh data file; smaller ones stay in the text.
inline constexpr int kInlineMeshVertices = 256;

// Whether a node is written to scene files: its type is saved, it is not a camera's transform,
// and no DAG node above it is left out.
bool isSavedInScenes(const Node& node);

struct SceneFileContent {
  std::string text;
  // The mesh data file's bytes and the name the text gives it (empty when every mesh is in the
  // text). The name is "<scene file name>.<8 hex digits>.kmesh", the digits a checksum of the
  // bytes, so a save never overwrites the data file the previous scene file still refers to.
  std::string meshData;
  std::string meshDataName;
};

// The scene file for `scene`, saved under the file name `sceneFileName` (no folder). Fails,
// naming the node and attribute, for a value no scene statement can hold.
MStatus writeSceneFile(const Scene& scene, const std::string& sceneFileName, SceneFileContent& out);

// Whether `name` has the form of a mesh data file name of the scene file `sceneFileName`.
bool isMeshDataNameOf(const std::string& name, const std::string& sceneFileName);

}  // namespace host
