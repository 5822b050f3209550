// MPxToolCommand: finalizing hands the command to the undo queue.
#include <maya/MPxToolCommand.h>

#include <memory>

#include "app/Application.h"
#include "app/CommandRuntime.h"
#include "app/ToolCommandHooks.h"

MPxToolCommand::MPxToolCommand() = default;

MPxToolCommand::~MPxToolCommand() { host::toolCommandDestroyed(this); }

MStatus MPxToolCommand::cancel() { return MStatus(); }

MStatus MPxToolCommand::finalize() {
  MArgList command;
  command.addArg(commandString());
  return doFinalize(command);
}

MStatus MPxToolCommand::doFinalize(MArgList& command) {
  if (finalized_) return MStatus(MS::kFailure, "the tool command was already finalized");
  host::Application* app = host::Application::currentOrNull();
  if (!app) return MStatus(MS::kFailure, "no application to record the tool command in");
  finalized_ = true;
  // The undo text: the words of the finalized arguments, else the command string.
  std::string description;
  for (unsigned int i = 0; i < command.length(); ++i) {
    const std::string word = command.asString(i).asStdString();
    if (word.empty()) continue;
    if (!description.empty()) description += ' ';
    description += word;
  }
  if (description.empty()) description = commandString().asStdString();
  if (description.empty()) description = "tool command";
  auto step = std::make_unique<host::CommandStep>(std::unique_ptr<MPxCommand>(this), description);
  // From here on the queue owns this object; nothing below may touch it.
  if (isUndoable())
    app->undoQueue().record(std::move(step));
  else
    app->undoQueue().discard(std::move(step));
  return MStatus();
}
