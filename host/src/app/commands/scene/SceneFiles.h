// Saving and opening scene files, and the autosave that keeps a recent copy of the scene in a
// recovery folder. The application holds one SceneFileState.
//   file -save "/work/head.mel";   file -open "/work/head.mel";   autosave -recover;
#pragma once

#include <maya/MStatus.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace host {

class Application;

// The option variable with the autosave interval in minutes (default 2; 0 or less: off).
inline constexpr const char* kAutosaveIntervalVar = "kelpraAutosaveInterval";
inline constexpr double kDefaultAutosaveMinutes = 2.0;

// An autosave left by a program that did not end normally.
struct AutosaveCandidate {
  std::filesystem::path file;
  std::filesystem::path sceneFile;  // the scene it is a copy of; empty for an untitled scene
  std::filesystem::file_time_type time;
};

struct SceneFileState {
  SceneFileState();
  // Removes this program's own autosave: the program ends normally.
  ~SceneFileState();
  SceneFileState(const SceneFileState&) = delete;
  SceneFileState& operator=(const SceneFileState&) = delete;

  // The file the scene was last saved to or opened from; empty for an untitled scene.
  std::filesystem::path sceneFile;
  // Autosave bookkeeping.
  std::chrono::steady_clock::time_point lastAutosave;
  std::filesystem::path ownAutosave;  // this program's autosave file, once written
};

// Saves the scene to `path` (the text, and its mesh data file when it has large meshes), each
// file written safely. Fails with the path and the reason; the previous files stay intact.
// `remember` makes `path` the scene's file.
MStatus saveScene(Application& app, const std::filesystem::path& path, bool remember = true);

// Replaces the scene with the file's. Only scene statements run (createNode, addAttr, setAttr,
// connectAttr, lockNode, polyMeshData, polyMeshNormals), and only on the nodes the file creates. On any error
// the message names the file and line, and the scene is left as it was. On success the undo
// queue is flushed and the selection emptied.
MStatus openScene(Application& app, const std::filesystem::path& path);

// --- Autosave ----------------------------------------------------------------------------------
// The recovery folder: "autosave" in the application's preferences folder.
std::filesystem::path autosaveFolder(Application& app);
// Writes the autosave now: "autosave-<process id>.mel" in the recovery folder.
MStatus autosaveNow(Application& app);
// Called when the program is idle (after each piece of input): autosaves when the interval has
// passed since the last autosave (or the start).
void autosaveWhenDue(Application& app);
// Autosaves of programs that are no longer running and that are newer than the scene file they
// are a copy of, newest first.
std::vector<AutosaveCandidate> recoverableAutosaves(Application& app);
// At start: says (as an info message) that an autosave can be recovered, and how.
void offerAutosaveRecovery(Application& app);
// Opens the newest recoverable autosave; the scene's file becomes the one it was a copy of.
MStatus recoverAutosave(Application& app, std::filesystem::path* recovered = nullptr);
// Deletes every recoverable autosave.
void discardAutosaves(Application& app);

// The scene file commands other than `file` (polyMeshData, lockNode, autosave).
void installSceneFileCommands(Application& app);

}  // namespace host
