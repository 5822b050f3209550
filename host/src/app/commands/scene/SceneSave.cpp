// Saving a scene: the mesh data file first, then the text that refers to it, each written
// safely; the data files the previous text referred to are removed only after that.
#include <array>
#include <string_view>

#include "app/Application.h"
#include "app/commands/scene/SceneFiles.h"
#include "core/SafeFileWrite.h"
#include "scene/SceneWriter.h"

namespace host {

namespace {

// Data files of this scene file other than `keep`: left by earlier saves.
void removeStaleMeshData(const std::filesystem::path& sceneFile, const std::string& keep) {
  std::error_code ec;
  const std::string sceneName = sceneFile.filename().string();
  for (const auto& entry : std::filesystem::directory_iterator(sceneFile.parent_path(), ec)) {
    const std::string name = entry.path().filename().string();
    if (name != keep && isMeshDataNameOf(name, sceneName))
      std::filesystem::remove(entry.path(), ec);
  }
}

}  // namespace

MStatus saveScene(Application& app, const std::filesystem::path& path, bool remember) {
  std::error_code ec;
  const std::filesystem::path target = std::filesystem::absolute(path, ec);
  if (ec || target.filename().empty())
    return MStatus(MS::kFailure, MString("Cannot save to " + path.string() + ": not a file name"));
  if (std::filesystem::is_directory(target, ec))
    return MStatus(MS::kFailure, MString("Cannot save to " + path.string() + ": it is a folder"));
  SceneFileContent content;
  if (auto s = writeSceneFile(app.scene(), target.filename().string(), content); !s) return s;
  if (!content.meshDataName.empty()) {
    const std::array<std::string_view, 1> data{content.meshData};
    if (auto s = writeFileSafely(target.parent_path() / content.meshDataName, data); !s) return s;
  }
  const std::array<std::string_view, 1> text{content.text};
  if (auto s = writeFileSafely(target, text); !s) return s;
  removeStaleMeshData(target, content.meshDataName);
  if (remember) app.sceneFiles().sceneFile = target;
  return MS::kSuccess;
}

}  // namespace host
