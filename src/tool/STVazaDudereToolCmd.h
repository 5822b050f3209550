// STVazaDudereToolCmd: one sculpt stroke as one step of the host's undo queue. It holds no
// data: undo and redo step the history of every cached mesh back or forward.
#pragma once

#include <maya/MArgList.h>
#include <maya/MPxToolCommand.h>
#include <maya/MStatus.h>

class STVazaDudereToolCmd : public MPxToolCommand {
 public:
  // The command string is "KelpraToolCmd".
  STVazaDudereToolCmd();
  ~STVazaDudereToolCmd() override = default;

  // Does nothing: the command is never run from a script to sculpt.
  MStatus doIt(const MArgList& args) override;
  // Both do nothing while a stroke is drawn; redo also does nothing while the stroke that made
  // the command is being committed. Otherwise the cache's status: failure only for an empty cache.
  MStatus undoIt() override;
  MStatus redoIt() override;
  bool isUndoable() const override { return true; }
  // Hands the command to the undo queue, with its command string as the only argument.
  MStatus finalize() override;

  static void* creator();
};
