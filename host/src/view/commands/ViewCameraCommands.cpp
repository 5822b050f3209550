// MEL commands that set up the active view: viewCamera and viewSize.
//
//   viewCamera -position X Y Z -aim X Y Z [-up X Y Z] (-fov DEGREES | -ortho WIDTH)
//   viewSize WIDTH HEIGHT        (without arguments: returns {width, height})
#include <string>
#include <vector>

#include "app/Application.h"
#include "mel/CommandTable.h"
#include "view/CameraNode.h"
#include "view/ViewState.h"
#include "view/Viewport.h"
#include "view/commands/ViewCommands.h"

namespace host::view {
namespace {

using mel::ArgType;
using mel::CommandResult;

// Sets or reports the active viewport's camera and size. The handlers hold the ViewState and ask
// it for the active viewport on each call, so a command acts on whichever view is active when it
// runs. Camera values are gathered in a local Camera and handed over in one setCamera call, after
// which the camera node is synchronised.
Vec3 vectorFlag(const mel::ParsedCall& call, const char* flag) {
  return {call.floatValue(flag, 0, 0), call.floatValue(flag, 0, 1), call.floatValue(flag, 0, 2)};
}

CommandResult viewCamera(ViewState& state, const mel::ParsedCall& call) {
  if (!call.has("position") || !call.has("aim"))
    return CommandResult::failure("viewCamera: -position and -aim are required");
  // Equal answers mean both flags or neither were given, so this one comparison refuses both
  // cases.
  if (call.has("fov") == call.has("ortho"))
    return CommandResult::failure("viewCamera: give exactly one of -fov and -ortho");

  const std::shared_ptr<Viewport> view = state.activeViewport();
  // Works on a copy, so fields the call doesn't set keep their values: with -fov, the earlier
  // orthoWidth stays. The view is changed only through setCamera below.
  Camera camera = view->camera();
  camera.position = vectorFlag(call, "position");
  camera.aim = vectorFlag(call, "aim");
  // An omitted -up means the Y axis, not the up vector of the previous camera.
  camera.up = call.has("up") ? vectorFlag(call, "up") : Vec3{0, 1, 0};
  if (call.has("fov")) {
    camera.projection = Projection::Perspective;
    camera.verticalFovDegrees = call.floatValue("fov");
  } else {
    camera.projection = Projection::Orthographic;
    camera.orthoWidth = call.floatValue("ortho");
  }
  if (const MStatus status = view->setCamera(camera); !status)
    return CommandResult::failure("viewCamera: " + status.errorString().asStdString());
  // Reached only once the view has accepted the camera, so a refused one never gets to the node.
  syncCameraNode(*view);
  return CommandResult::success();
}

CommandResult viewSize(ViewState& state, const mel::ParsedCall& call) {
  const std::shared_ptr<Viewport> view = state.activeViewport();
  if (call.objects.empty())
    return CommandResult::success(std::vector<int>{view->width(), view->height()});
  // The spec allows zero to two integers, which lets a single one through; "viewSize 640" is
  // refused here.
  if (call.objects.size() != 2) return CommandResult::failure("viewSize: expected WIDTH HEIGHT");
  if (const MStatus status = view->setSize(call.objects[0].asInt(), call.objects[1].asInt());
      !status)
    return CommandResult::failure("viewSize: " + status.errorString().asStdString());
  return CommandResult::success();
}

}  // namespace

void installCameraCommands(Application& app) {
  const std::vector<ArgType> xyz = {ArgType::Float, ArgType::Float, ArgType::Float};
  mel::CommandSpec camera;
  camera.name = "viewCamera";
  // The three-float list makes each vector flag carry X, Y and Z, which vectorFlag reads as values
  // 0 to 2 of the flag's first use.
  camera.flags = {{"p", "position", xyz},
                  {"a", "aim", xyz},
                  {"u", "up", xyz},
                  {"fv", "fov", {ArgType::Float}},
                  {"o", "ortho", {ArgType::Float}}};
  camera.objects = {ArgType::String, 0, 0};
  ViewState& state = ViewState::of(app);
  // The state is held by reference and must outlive the command.
  camera.handler = [&state](const mel::ParsedCall& call, mel::Interpreter&) {
    return viewCamera(state, call);
  };
  app.addCommand(std::move(camera));

  mel::CommandSpec size;
  size.name = "viewSize";
  size.objects = {ArgType::Int, 0, 2};
  size.handler = [&state](const mel::ParsedCall& call, mel::Interpreter&) {
    return viewSize(state, call);
  };
  app.addCommand(std::move(size));
}
}  // namespace host::view
