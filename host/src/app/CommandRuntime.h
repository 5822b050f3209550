// How plug-in command objects run: the result slot their static setResult calls write to, the
// undo step that owns a command object, and turning MEL values into an MArgList.
#pragma once

#include <maya/MArgList.h>
#include <maya/MPxCommand.h>

#include <memory>
#include <string>
#include <vector>

#include "app/UndoQueue.h"
#include "mel/Value.h"

namespace host {

namespace detail {

// The result of the command object that is running, and whether it already reported an error.
struct CommandResultSlot {
  mel::Value value;
  bool errorShown = false;
};

// Gives a running command its own result slot for as long as it lives (they nest).
class ResultScope {
 public:
  ResultScope();
  ~ResultScope();
  ResultScope(const ResultScope&) = delete;
  ResultScope& operator=(const ResultScope&) = delete;
  CommandResultSlot& slot() { return slot_; }

 private:
  CommandResultSlot slot_;
};

// The innermost slot, or a scratch slot when no command runs (results then go nowhere).
CommandResultSlot& currentResultSlot();

struct CommandAccess {
  static void setSyntax(MPxCommand& c, const MSyntax& s) { c.syntax_ = s; }
  static const MString& commandString(const MPxCommand& c) { return c.commandString_; }
};

}  // namespace detail

// The undo step of a command object: owns it, deletes it when the step goes.
class CommandStep : public UndoStep {
 public:
  CommandStep(std::unique_ptr<MPxCommand> command, std::string description)
      : command_(std::move(command)), description_(std::move(description)) {}
  MStatus undo() override;
  MStatus redo() override;
  std::string description() const override { return description_; }

 private:
  std::unique_ptr<MPxCommand> command_;
  std::string description_;
};

// MEL values in order, as a command's arguments: arrays give one argument per element, a vector
// its three numbers, None nothing.
MArgList argListFromValues(const std::vector<mel::Value>& values);
// The words of an argument list joined by blanks, texts with blanks quoted (for undo messages).
std::string describeArgs(const std::string& command, const MArgList& args);

}  // namespace host
