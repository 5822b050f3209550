// windowViewport: the window view's drawing mode and the time of its last frame.
#include "ViewportCommands.h"

#include "ViewportWidget.h"
#include "app/Application.h"
#include "mel/CommandTable.h"

namespace host::gui {
namespace {

using mel::ArgType;
using mel::CommandResult;

// A call hands back a single result, so a query naming no flag or several is refused instead of
// being answered in part.
CommandResult query(const ViewportWidget& viewport, const mel::ParsedCall& call) {
  if (call.flags.size() != 1)
    return CommandResult::failure(
        "windowViewport: query one of -viewport2, -wireframe, "
        "-frameTime or -frames");
  const std::string& flag = call.flags.front().name;
  if (flag == "viewport2") return CommandResult::success(viewport.frameOptions().viewport2 ? 1 : 0);
  if (flag == "wireframe") return CommandResult::success(viewport.frameOptions().wireframe ? 1 : 0);
  if (flag == "frames") return CommandResult::success(int(viewport.framesDrawn()));
  // Just -frameTime is left here: the spec registers four flags and the other three have returned
  // above. A flag added to the spec needs its own branch before this line, or it would answer with
  // frame times.
  const render::FrameReport& f = viewport.lastFrame();
  return CommandResult::success(
      std::vector<double>{f.totalMs, f.meshesMs, f.buffersMs, f.feedbackMs});
}

CommandResult windowViewport(ViewportWidget& viewport, const mel::ParsedCall& call) {
  if (call.isQuery()) return query(viewport, call);
  // Tested before the setters run, so a refused call changes neither drawing option.
  if (call.has("frameTime") || call.has("frames"))
    return CommandResult::failure("windowViewport: -frameTime and -frames are only queried");
  // has() separates an absent flag from one given as false; a call with no flags succeeds and
  // changes nothing.
  if (call.has("viewport2")) viewport.setViewport2(call.boolValue("viewport2"));
  if (call.has("wireframe")) viewport.setWireframe(call.boolValue("wireframe"));
  return CommandResult::success();
}

}  // namespace

void installViewportCommands(Application& app, ViewportWidget& viewport) {
  mel::CommandSpec spec;
  spec.name = "windowViewport";
  spec.queryMode = true;
  mel::FlagSpec viewport2{"vp2", "viewport2", {ArgType::Bool}};
  mel::FlagSpec wireframe{"wf", "wireframe", {ArgType::Bool}};
  mel::FlagSpec frameTime{"ft", "frameTime", {}};
  mel::FlagSpec frames{"fr", "frames", {}};
  for (mel::FlagSpec* flag : {&viewport2, &wireframe, &frameTime, &frames}) {
    // Set before push_back, which stores a copy: a later change to the flag would not reach the
    // spec.
    flag->inQuery = true;
    spec.flags.push_back(*flag);
  }
  spec.handler = [&viewport](const mel::ParsedCall& call, mel::Interpreter&) {
    return windowViewport(viewport, call);
  };
  app.addCommand(std::move(spec));
}

}  // namespace host::gui
