// Opening the start-up scene.
#include "Startup.h"

#include "FirstUseSettings.h"
#include "SceneBounds.h"
#include "app/Application.h"
#include "core/Messages.h"

#include <algorithm>

namespace host::gui {
namespace {

// The file name travels in a variable, never pasted into the MEL text.
constexpr const char* kImport = "global string $gKelpraGuiModel; file -import $gKelpraGuiModel;";
// About six thousand vertices: smooth under the brush, instant to cache.
constexpr const char* kSphere = "polySphere -r 5 -sx 80 -sy 80 -n sphere; select -r sphere;";
constexpr const char* kPickTool =
    "if (exists(\"KelpraContext\")) {"
    "  string $kpTool = `KelpraContext`;"
    "  setToolTo $kpTool;"
    // The shelf's items pick this context, the one with the mesh.
    "  global string $gKPSculptContext; $gKPSculptContext = $kpTool;"
    "  KelpraContext -e -addSelected $kpTool;"
    "}";

}  // namespace

MStatus openStartScene(Application& app, const std::string& modelPath) {
  if (!modelPath.empty()) app.interpreter().setGlobal("$gKelpraGuiModel", mel::Value(modelPath));
  const auto opened =
      app.execute(modelPath.empty() ? kSphere : kImport, {}, Application::UndoMode::Off);
  if (!opened.ok)
    return MStatus(MS::kFailure,
                   "Cannot open " + (modelPath.empty() ? std::string("a sphere") : modelPath));
  // Before the tool is picked: it reads its settings when it starts.
  const Bounds box = sceneBounds(app.scene());
  const double size =
      box.empty() ? 0.0
                  : std::max({box.max.x - box.min.x, box.max.y - box.min.y, box.max.z - box.min.z});
  seedFirstUseSettings(app.optionVars(), size);
  if (!app.execute(kPickTool, {}, Application::UndoMode::Off).ok)
    return MStatus(MS::kFailure, "Cannot pick the Kelpra tool");
  return MS::kSuccess;
}

}  // namespace host::gui
