// viewSnapshot -file OUT.png [-viewport2] [-wireframe]
//   Draws the active view (the scene's meshes and the active tool's feedback) offscreen and
//   writes it to OUT.png. -viewport2 draws manipulators through their registered draw
//   overrides instead of their legacy draw; -wireframe draws polygon outlines over the shaded
//   meshes. Returns the file name.
#include "app/Application.h"
#include "mel/CommandTable.h"
#include "render/PngWriter.h"
#include "render/ViewRender.h"
#include "render/commands/RenderCommands.h"

namespace host::render {
namespace {

using mel::ArgType;
using mel::CommandResult;

CommandResult viewSnapshot(const mel::ParsedCall& call, mel::Interpreter&) {
  const std::string path = call.stringValue("file");
  if (path.empty())
    return CommandResult::failure("viewSnapshot: give the picture's name with -file");
  FrameOptions options;
  options.viewport2 = call.has("viewport2");
  options.wireframe = call.has("wireframe");
  Frame frame;
  MStatus status = renderActiveView(options, frame);
  if (status) status = writePng(frame, path);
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
