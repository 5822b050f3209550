// MEL commands that choose the active tool and describe the tools: setToolTo NAME, currentCtx,
// and contextInfo (-exists | -class | -title) NAME.
#include <maya/MPxContext.h>
#include <maya/MString.h>

#include <string>

#include "app/Application.h"
#include "mel/CommandTable.h"
#include "view/ContextState.h"
#include "view/Tools.h"
#include "view/ViewState.h"
#include "view/commands/ViewCommands.h"

namespace host::view {
namespace {

using mel::ArgType;
using mel::CommandResult;

// Runs tool selection and tool queries as plain functions that take the tool registry and a parsed
// call and return a command result. installToolCommands builds a spec for each, giving its name,
// flags and argument count, and wraps the function in a handler. The handlers share one Tools
// object, reached through the application's ViewState. The functions read objects[0] unchecked, so
// they depend on the argument counts set in the specs.
CommandResult setToolTo(Tools& tools, const mel::ParsedCall& call) {
  const std::string name = call.objects[0].asString();
  if (!tools.contains(name))
    return CommandResult::failure("setToolTo: no tool context named '" + name + "'");
  const MStatus status = tools.setTool(name);
  // A known name can still fail to become current, so the tool's own error text is passed on.
  if (!status)
    return CommandResult::failure("setToolTo: " + std::string(status.errorString().asChar()));
  return CommandResult::success();
}

CommandResult currentCtx(Tools& tools) { return CommandResult::success(tools.currentName()); }

// -exists answers for any name; -class and -title need the context to exist.
CommandResult contextInfo(Tools& tools, const mel::ParsedCall& call) {
  // Counts the flags: -class with -title gives 2 and no flag gives 0, and both are refused.
  const int asked = int(call.has("exists")) + int(call.has("class")) + int(call.has("title"));
  if (asked != 1)
    return CommandResult::failure("contextInfo: give exactly one of -exists, -class, -title");
  const std::string name = call.objects[0].asString();
  ToolEntry* entry = tools.find(name);
  // Answered before the null check below, so an unknown name yields 0 here instead of an error.
  if (call.has("exists")) return CommandResult::success(entry ? 1 : 0);
  if (!entry || !entry->context)
    return CommandResult::failure("contextInfo: no tool context named '" + name + "'");
  if (call.has("title")) return CommandResult::success(entry->context->hostState().titleString);
  MString className;
  entry->context->getClassName(className);
  return CommandResult::success(className.asStdString());
}

}  // namespace

void installToolCommands(Application& app) {
  mel::CommandSpec set;
  set.name = "setToolTo";
  set.objects = {ArgType::String, 1, 1};
  Tools& tools = ViewState::of(app).tools();
  // Captures the registry by reference, so it must outlive the commands added to the application.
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

  mel::CommandSpec info;
  info.name = "contextInfo";
  // The flags take no values, so in "contextInfo -class NAME" the name arrives as the one required
  // object.
  info.flags = {{"ex", "exists", {}}, {"c", "class", {}}, {"t", "title", {}}};
  info.objects = {ArgType::String, 1, 1};
  info.handler = [&tools](const mel::ParsedCall& call, mel::Interpreter&) {
    return contextInfo(tools, call);
  };
  app.addCommand(std::move(info));
}
}  // namespace host::view
