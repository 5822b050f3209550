// The MEL side of registered context commands. For every entry of the application's context
// command registry a MEL command of that name is installed:
//
//   KelpraContext [flags] [NAME]       makes a context (named NAME, or KelpraContext1, 2 ...)
//                                      and returns its name; given flags are applied as an edit
//   KelpraContext -e flags [NAME]      edit: the command object of that context handles them
//   KelpraContext -q flags [NAME]      query: likewise; the result is what it set
//
// Without NAME, -e and -q address the active tool when this command made it, and otherwise a
// fresh command object that has no context.
#include <maya/MArgList.h>
#include <maya/MArgParser.h>
#include <maya/MPxContext.h>
#include <maya/MPxContextCommand.h>
#include <maya/MPxToolCommand.h>
#include <maya/MStringArray.h>

#include <memory>
#include <string>

#include "app/Application.h"
#include "app/CommandRuntime.h"
#include "app/PluginManager.h"
#include "app/Registries.h"
#include "scene/Scene.h"
#include "view/ContextState.h"
#include "view/Tools.h"
#include "view/ViewState.h"
#include "view/commands/ViewCommands.h"

namespace host::view {
namespace {

using mel::CommandResult;

std::string text(const MStatus& status) { return status.errorString().asChar(); }

// A new command object with its syntax complete: the host's part (edit, query, one optional
// context name) and what appendSyntax adds.
std::unique_ptr<MPxContextCommand> makeCommand(const ContextCommandEntry& entry,
                                               std::string& error) {
  std::unique_ptr<MPxContextCommand> command(static_cast<MPxContextCommand*>(entry.creator()));
  if (!command) {
    error = entry.name + ": the command's creator returned nothing";
    return nullptr;
  }
  MSyntax& syntax = command->syntax();
  syntax.enableEdit(true);
  syntax.enableQuery(true);
  syntax.setObjectType(MSyntax::kStringObjects, 0, 1);
  const MStatus status = command->appendSyntax();
  if (!status) {
    error = entry.name + ": appendSyntax failed: " + text(status);
    return nullptr;
  }
  return command;
}

std::function<MPxToolCommand*()> toolCommandMaker(const ContextCommandEntry& entry) {
  if (!entry.toolCreator) return {};
  MCreatorFunction creator = entry.toolCreator;
  MCreateSyntaxFunction syntax = entry.toolSyntax;
  return [creator, syntax]() -> MPxToolCommand* {
    auto* command = static_cast<MPxToolCommand*>(creator());
    if (command && syntax) detail::CommandAccess::setSyntax(*command, syntax());
    return command;
  };
}

CommandResult runFlags(MPxContextCommand& command, const MArgParser& parser, bool query,
                       const std::string& name) {
  ContextCommandState& state = command.hostState();
  state.parser = parser;
  state.result = mel::Value();
  const MStatus status = query ? command.doQueryFlags() : command.doEditFlags();
  if (!status) return CommandResult::failure(name + ": " + text(status));
  return CommandResult::success(state.result);
}

CommandResult create(Tools& tools, const ContextCommandEntry& entry,
                     std::unique_ptr<MPxContextCommand> command, const MArgParser& parser,
                     std::string name) {
  if (name.empty()) {
    name = tools.uniqueName(entry.name);
  } else if (!Scene::isValidName(name)) {
    return CommandResult::failure(entry.name + ": '" + name + "' is not a valid context name");
  } else if (tools.contains(name)) {
    return CommandResult::failure(entry.name + ": a context named '" + name + "' already exists");
  }
  MPxContext* context = command->makeObj();
  if (!context) return CommandResult::failure(entry.name + ": the command made no context");

  auto tool = std::make_unique<ToolEntry>();
  tool->name = name;
  tool->commandName = entry.name;
  tool->owner = entry.owner;
  tool->context.reset(context);
  tool->command = std::move(command);
  ToolEntry& added = tools.add(std::move(tool), toolCommandMaker(entry));
  if (parser.numberOfFlagsUsed() > 0) {
    CommandResult edited = runFlags(*added.command, parser, false, entry.name);
    if (!edited.ok) return edited;
  }
  return CommandResult::success(name);
}

CommandResult runContextCommand(Application& app, const std::string& commandName,
                                const std::vector<mel::Value>& args) {
  const ContextCommandEntry* entry = app.contextCommands().find(commandName);
  if (!entry)
    return CommandResult::failure(commandName + ": the context command is no longer registered");
  RunningGuard running(entry->owner);

  std::string error;
  std::unique_ptr<MPxContextCommand> fresh = makeCommand(*entry, error);
  if (!fresh) return CommandResult::failure(error);
  const MArgList argList = argListFromValues(args);
  MStatus status;
  MArgParser parser(fresh->syntax(), argList, &status);
  if (!status) return CommandResult::failure(commandName + ": " + text(status));
  MStringArray objects;
  parser.getObjects(objects);
  const std::string name = objects.length() > 0 ? objects[0].asChar() : "";

  Tools& tools = ViewState::of(app).tools();
  if (!parser.isEdit() && !parser.isQuery())
    return create(tools, *entry, std::move(fresh), parser, name);

  ToolEntry* target = nullptr;
  if (!name.empty()) {
    target = tools.find(name);
    if (!target) return CommandResult::failure(commandName + ": no context named '" + name + "'");
    if (target->commandName != commandName)
      return CommandResult::failure(commandName + ": '" + name + "' is not a " + commandName +
                                    " context");
  } else {
    ToolEntry* active = tools.find(tools.currentName());
    if (active && active->commandName == commandName) target = active;
  }
  if (!target) return runFlags(*fresh, parser, parser.isQuery(), commandName);
  // The context's own command object has the same syntax; parse again so its parser is its own.
  MArgParser own(target->command->syntax(), argList, &status);
  if (!status) return CommandResult::failure(commandName + ": " + text(status));
  return runFlags(*target->command, own, parser.isQuery(), commandName);
}

void installCommandFor(Application& app, const ContextCommandEntry& entry) {
  mel::CommandSpec spec;
  spec.name = entry.name;
  const std::string name = entry.name;
  spec.raw = [&app, name](const std::vector<mel::Value>& args, mel::Interpreter&) {
    return runContextCommand(app, name, args);
  };
  app.addCommand(std::move(spec));
}

}  // namespace

void installContextCommands(Application& app) {
  ContextCommandRegistry& registry = app.contextCommands();
  for (const std::string& name : registry.names())
    if (const ContextCommandEntry* entry = registry.find(name)) installCommandFor(app, *entry);
  registry.onAdded([&app](const ContextCommandEntry& entry) { installCommandFor(app, entry); });
  Tools& tools = ViewState::of(app).tools();
  registry.onRemoving([&app, &tools](const ContextCommandEntry& entry) {
    tools.removeMadeBy(entry.name);
    app.removeCommand(entry.name);
  });
}
}  // namespace host::view
