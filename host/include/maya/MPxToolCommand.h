// MPxToolCommand: the command a tool context makes for each action (a sculpt stroke). When the
// action ends the context calls finalize(), which hands the command to doFinalize: from then on
// it is one step in the host's undo queue, owned by the host.
#pragma once

#include <maya/MPxCommand.h>

class MPxToolCommand : public MPxCommand {
 public:
  MPxToolCommand();
  ~MPxToolCommand() override;

  // An action given up before it was finalized; the base version does nothing.
  virtual MStatus cancel();
  // Ends the action. The base version finalizes with the command string as the only argument.
  virtual MStatus finalize();

  // True once doFinalize has handed the command to the host.
  bool isFinalized() const { return finalized_; }

 protected:
  // Records the command (its undo text is the arguments joined by blanks). An undoable command
  // enters the undo queue; otherwise, or while undo is off, the host deletes it soon after
  // (never inside this call). Fails when the command was already finalized.
  MStatus doFinalize(MArgList& command);

 private:
  bool finalized_ = false;
};
