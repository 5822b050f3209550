// Running plug-in command objects from MEL.
#include "app/PluginCommands.h"

#include <maya/MArgDatabase.h>
#include <maya/MPxCommand.h>

#include <exception>
#include <memory>

#include "app/Application.h"
#include "app/CommandRuntime.h"

namespace host {

namespace {

// Builds the table entry through which MEL runs a plug-in's command. For each call its lambda
// marks the owner as running, makes a new command object, checks the arguments if there is a
// syntax, and runs doIt with a scope open to collect the result. An undoable object then moves
// into an undo step; otherwise it dies when the lambda returns. The entry keeps app by reference
// and owner as a plain pointer, so both must outlive it.
class RunningGuard {
 public:
  explicit RunningGuard(Plugin* p) : p_(p) {
    if (p_) ++p_->running;
  }
  ~RunningGuard() {
    if (p_) --p_->running;
  }
  RunningGuard(const RunningGuard&) = delete;
  RunningGuard& operator=(const RunningGuard&) = delete;

 private:
  Plugin* p_;
};

MStatus runDoIt(MPxCommand& command, const MArgList& args) {
  try {
    return command.doIt(args);
  } catch (const std::exception& e) {
    return MStatus(MS::kFailure, MString(std::string("doIt threw: ") + e.what()));
  } catch (...) {
    return MStatus(MS::kFailure, "doIt threw an exception");
  }
}

}  // namespace

mel::CommandSpec pluginCommandSpec(Application& app, const std::string& name,
                                   MCreatorFunction creator, MCreateSyntaxFunction syntaxCreator,
                                   Plugin* owner) {
  mel::CommandSpec spec;
  spec.name = name;
  // Undoable so that what the command runs through MGlobal joins its own step.
  spec.undoable = true;
  spec.raw = [&app, name, creator, syntaxCreator, owner](const std::vector<mel::Value>& values,
                                                         mel::Interpreter&) -> mel::CommandResult {
    // Declared first and so destroyed last: the command object is gone before the running count
    // drops and unloading is allowed again.
    RunningGuard running(owner);
    const MArgList args = argListFromValues(values);
    MSyntax syntax;
    if (syntaxCreator) syntax = syntaxCreator();
    std::unique_ptr<MPxCommand> command(static_cast<MPxCommand*>(creator()));
    if (!command) return mel::CommandResult::failure(name + ": the plug-in made no command object");
    detail::CommandAccess::setSyntax(*command, syntax);
    // A command string the object already has is kept.
    if (command->commandString().isEmpty()) command->setCommandString(MString(name));

    if (syntaxCreator && command->hasSyntax()) {
      MStatus s;
      MArgDatabase db(syntax, args, &s);
      if (s && syntax.objectFormat() == MSyntax::kSelectionList) s = checkSelectionObjects(db);
      if (!s) return mel::CommandResult::failure(name + ": " + s.errorString().asStdString());
    }

    detail::ResultScope scope;
    const MStatus status = runDoIt(*command, args);
    mel::Value result = std::move(scope.slot().value);
    if (!status) {
      // The error has already been shown, so the failure carries no text that would repeat it.
      if (scope.slot().errorShown) return mel::CommandResult::failure("");
      return mel::CommandResult::failure(name + ": " + status.errorString().asStdString());
    }
    // Asked only after doIt, since the answer may depend on what that call did. A failed doIt has
    // returned by now and leaves no step.
    if (command->isUndoable())
      app.recordUndo(std::make_unique<CommandStep>(std::move(command), describeArgs(name, args)));
    return mel::CommandResult::success(std::move(result));
  };
  return spec;
}

}  // namespace host
