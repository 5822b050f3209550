// viewSnapshot -file OUT.png [-viewport2] [-wireframe]
//   Draws the active view (the scene's meshes and the active tool's feedback) offscreen and
//   writes it to OUT.png. -viewport2 draws manipulators through their registered draw
//   overrides instead of their legacy draw; -wireframe draws polygon outlines over the shaded
//   meshes. Returns the file name. The drawing is the render library's, loaded here on first use.
#include "app/Application.h"
#include "draw/RenderModule.h"
#include "draw/commands/DrawCommands.h"
#include "mel/CommandTable.h"

namespace host::render {
namespace {

using mel::ArgType;
using mel::CommandResult;

CommandResult viewSnapshot(const mel::ParsedCall& call, mel::Interpreter&) {
  const std::string path = call.stringValue("file");
  if (path.empty())
    return CommandResult::failure("viewSnapshot: give the picture's name with -file");
  std::string error;
  const RenderModule* module = renderModule(error);
  if (!module) return CommandResult::failure("viewSnapshot: " + error);
  const MStatus status = module->snapshot(path, call.has("viewport2"), call.has("wireframe"));
  if (!status) return CommandResult::failure("viewSnapshot: " + status.errorString().asStdString());
  return CommandResult::success(path);
}

}  // namespace

void installSnapshotCommand(Application& app) {
  mel::CommandSpec spec;
  spec.name = "viewSnapshot";
  spec.flags = {
      {"f", "file", {ArgType::String}}, {"vp2", "viewport2", {}}, {"wf", "wireframe", {}}};
  spec.handler = viewSnapshot;
  app.addCommand(std::move(spec));
}
}  // namespace host::render
