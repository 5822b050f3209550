// MEL commands that feed pointer input to the active tool, as the window does:
//
//   viewEvent (-press | -drag | -hold | -release | -move) X Y [-shift] [-ctrl]
//             [-tablet PRESSURE XTILT YTILT POINTERTYPE]
//       One sample; -move is a hover (no button). Returns 1 when the tool (or, for -move, the
//       manipulators) handled it successfully, 0 otherwise.
//   viewStroke [-shift] [-ctrl] [-step PIXELS] [-tablet PRESSURE XTILT YTILT POINTERTYPE]
//              X0 Y0 X1 Y1 [X2 Y2 ...]
//       Press at the first point, drags in steps of at most PIXELS (default 1) along each
//       segment, release at the last point; with -tablet every sample carries that reading.
//       Returns the number of samples delivered.
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "app/Application.h"
#include "mel/CommandTable.h"
#include "view/PointerDispatch.h"
#include "view/StrokePath.h"
#include "view/ViewState.h"
#include "view/commands/ViewCommands.h"

namespace host::view {
namespace {

using mel::ArgType;
using mel::CommandResult;

bool toShort(const mel::Value& value, short& out) {
  const double v = value.asFloat();
  if (!(v >= std::numeric_limits<short>::min() && v <= std::numeric_limits<short>::max()))
    return false;
  out = static_cast<short>(std::lround(v));
  return true;
}

std::optional<std::string> readTablet(const mel::ParsedCall& call, TabletSample& sample) {
  sample.pressure = call.floatValue("tablet", 1.0, 0);
  sample.xTilt = call.intValue("tablet", 0, 1);
  sample.yTilt = call.intValue("tablet", 0, 2);
  sample.pointerType = call.intValue("tablet", 1, 3);
  if (!(sample.pressure >= 0.0 && sample.pressure <= 1.0)) return "the pressure must lie in 0..1";
  if (std::abs(sample.xTilt) > 90 || std::abs(sample.yTilt) > 90)
    return "tilts must lie in -90..90 degrees";
  if (sample.pointerType < 0 || sample.pointerType > 3)
    return "the pointer type must be 0 (unknown), 1 (pen), 2 (cursor) or 3 (eraser)";
  return std::nullopt;
}

CommandResult viewEvent(ViewState& view, const mel::ParsedCall& call) {
  static const std::pair<const char*, PointerAction> actions[] = {
      {"press", PointerAction::Press},
      {"drag", PointerAction::Drag},
      {"hold", PointerAction::Hold},
      {"release", PointerAction::Release},
      {"move", PointerAction::Move}};
  PointerInput input;
  int given = 0;
  for (const auto& [flag, action] : actions)
    if (call.has(flag)) {
      input.action = action;
      ++given;
    }
  if (given != 1)
    return CommandResult::failure(
        "viewEvent: give exactly one of -press, -drag, -hold, -release, -move");
  if (!toShort(call.objects[0], input.x) || !toShort(call.objects[1], input.y))
    return CommandResult::failure("viewEvent: the position must lie in -32768..32767");
  input.shift = call.has("shift");
  input.control = call.has("ctrl");
  if (call.has("tablet")) {
    TabletSample sample;
    if (auto problem = readTablet(call, sample))
      return CommandResult::failure("viewEvent: " + *problem);
    input.tablet = sample;
  }
  const MStatus status = dispatchPointer(view, input);
  return CommandResult::success(status ? 1 : 0);
}

CommandResult viewStroke(ViewState& view, const mel::ParsedCall& call) {
  if (call.objects.size() < 4 || call.objects.size() % 2 != 0)
    return CommandResult::failure("viewStroke: expected X0 Y0 X1 Y1 [X2 Y2 ...]");
  std::vector<StrokePoint> corners;
  for (size_t i = 0; i < call.objects.size(); i += 2) {
    StrokePoint p;
    if (!toShort(call.objects[i], p.x) || !toShort(call.objects[i + 1], p.y))
      return CommandResult::failure("viewStroke: positions must lie in -32768..32767");
    corners.push_back(p);
  }
  std::vector<StrokePoint> drags;
  if (const MStatus status = strokePath(corners, call.floatValue("step", 1.0), drags); !status)
    return CommandResult::failure("viewStroke: " + status.errorString().asStdString());

  PointerInput input;
  input.shift = call.has("shift");
  input.control = call.has("ctrl");
  // One tablet reading for every sample of the stroke: a pen stroke is one command.
  if (call.has("tablet")) {
    TabletSample sample;
    if (auto problem = readTablet(call, sample))
      return CommandResult::failure("viewStroke: " + *problem);
    input.tablet = sample;
  }
  auto send = [&](PointerAction action, StrokePoint p) {
    input.action = action;
    input.x = p.x;
    input.y = p.y;
    dispatchPointer(view, input);
  };
  send(PointerAction::Press, corners.front());
  for (const StrokePoint& p : drags) send(PointerAction::Drag, p);
  send(PointerAction::Release, corners.back());
  return CommandResult::success(static_cast<int>(drags.size() + 2));
}

}  // namespace

void installPointerCommands(Application& app) {
  mel::CommandSpec event;
  event.name = "viewEvent";
  event.flags = {{"pr", "press", {}},
                 {"dr", "drag", {}},
                 {"ho", "hold", {}},
                 {"rl", "release", {}},
                 {"mv", "move", {}},
                 {"sh", "shift", {}},
                 {"ct", "ctrl", {}},
                 {"tb", "tablet", {ArgType::Float, ArgType::Int, ArgType::Int, ArgType::Int}}};
  event.objects = {ArgType::Float, 2, 2};
  ViewState& view = ViewState::of(app);
  event.handler = [&view](const mel::ParsedCall& call, mel::Interpreter&) {
    return viewEvent(view, call);
  };
  app.addCommand(std::move(event));

  mel::CommandSpec stroke;
  stroke.name = "viewStroke";
  stroke.flags = {{"sh", "shift", {}},
                  {"ct", "ctrl", {}},
                  {"st", "step", {ArgType::Float}},
                  {"tb", "tablet", {ArgType::Float, ArgType::Int, ArgType::Int, ArgType::Int}}};
  stroke.objects = {ArgType::Float, 4, -1};
  stroke.handler = [&view](const mel::ParsedCall& call, mel::Interpreter&) {
    return viewStroke(view, call);
  };
  app.addCommand(std::move(stroke));
}
}  // namespace host::view
