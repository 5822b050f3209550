// MEL commands that choose the active tool: setToolTo NAME and currentCtx.
#include <string>

#include "app/Application.h"
#include "mel/CommandTable.h"
#include "view/Tools.h"
#include "view/ViewState.h"
#include "view/commands/ViewCommands.h"

namespace host::view {
namespace {

using mel::ArgType;
using mel::CommandResult;

CommandResult setToolTo(Tools& tools, const mel::ParsedCall& call) {
  const std::string name = call.objects[0].asString();
  if (!tools.contains(name))
    return CommandResult::failure("setToolTo: no tool context named '" + name + "'");
  const MStatus status = tools.setTool(name);
  if (!status)
    return CommandResult::failure("setToolTo: " + std::string(status.errorString().asChar()));
  return CommandResult::success();
}

CommandResult currentCtx(Tools& tools) { return CommandResult::success(tools.currentName()); }

}  // namespace

void installToolCommands(Application& app) {
  mel::CommandSpec set;
  set.name = "setToolTo";
  set.objects = {ArgType::String, 1, 1};
  Tools& tools = ViewState::of(app).tools();
  set.handler = [&tools](const mel::ParsedCall& call, mel::Interpreter&) {
    return setToolTo(tools, call);
  };
  app.addCommand(std::move(set));

  mel::CommandSpec current;
  current.name = "currentCtx";
  current.objects = {ArgType::String, 0, 0};
  current.handler = [&tools](const mel::ParsedCall&, mel::Interpreter&) {
    return currentCtx(tools);
  };
  app.addCommand(std::move(current));
}
}  // namespace host::view
