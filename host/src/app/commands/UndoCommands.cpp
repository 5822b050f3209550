// undo, redo, flushUndo and undoInfo: the undo queue from MEL.
//   undoInfo -q -infinity (0/1)   undoInfo -q -length   undoInfo -length 100   undoInfo -state off
#include "app/Application.h"
#include "app/commands/AppCommands.h"
#include "core/Messages.h"

namespace host {

namespace {

using mel::ArgType;
using mel::CommandResult;
using mel::FlagSpec;
using mel::ParsedCall;
using mel::Value;

// Shared body of undo and redo. The count is checked before the queue is called, so an empty queue
// gives a warning and a success, and a failure comes only from a step the queue itself reports as
// failed.
CommandResult replay(Application& app, bool undo) {
  std::string description;
  UndoQueue& q = app.undoQueue();
  const bool nothing = undo ? q.undoCount() == 0 : q.redoCount() == 0;
  if (nothing) {
    // Nothing to do is not a failure of the script, as artists press undo once too often.
    emitMessage(MessageKind::Warning, undo ? "There are no more commands to undo."
                                           : "There are no more commands to redo.");
    return CommandResult::success();
  }
  // The queue fills in description, which is printed only once the status has been checked.
  const MStatus status = undo ? q.undo(description) : q.redo(description);
  if (!status)
    return CommandResult::failure((undo ? "undo: " : "redo: ") +
                                  status.errorString().asStdString());
  emitMessage(MessageKind::Info, std::string(undo ? "// Undo: " : "// Redo: ") + description);
  return CommandResult::success();
}

// Builds one flag of undoInfo and works out from its arguments and the query argument in which
// modes it may appear.
FlagSpec infoFlag(const char* s, const char* l, std::vector<ArgType> args, bool query) {
  FlagSpec f;
  f.shortName = s;
  f.longName = l;
  f.args = std::move(args);
  // A flag that takes a value can be set, and a flag that cannot be queried must be an action. So
  // length (Int, query) works in both modes, undoQueueEmpty (no value, query) only in a query, and
  // openChunk (no value, no query) only outside one.
  f.inCreate = !f.args.empty() || !query;
  f.inQuery = query;
  return f;
}

// A query is answered from the first flag alone, while a call without -query applies each of its
// flags in the order given.
CommandResult undoInfo(Application& app, const ParsedCall& call) {
  UndoQueue& q = app.undoQueue();
  if (call.isQuery()) {
    if (call.flags.empty()) return CommandResult::failure("undoInfo: -query needs a flag to query");
    // The names compared here and below are the long names registered in installUndoCommands, so a
    // flag renamed there must be renamed here too.
    const std::string& f = call.flags.front().name;
    if (f == "infinity") return CommandResult::success(Value(q.infinite() ? 1 : 0));
    if (f == "length") return CommandResult::success(Value(q.length()));
    if (f == "state" || f == "stateWithoutFlush")
      return CommandResult::success(Value(q.enabled() ? 1 : 0));
    if (f == "undoQueueEmpty") return CommandResult::success(Value(q.undoCount() == 0 ? 1 : 0));
    if (f == "undoName" || f == "redoName") {
      // The last description belongs to the step that undo would take back next. With nothing to
      // undo, the result is an empty string and not a failure.
      auto names = q.undoDescriptions();
      std::string name;
      if (f == "undoName" && !names.empty()) name = names.back();
      if (f == "redoName") name = q.redoDescription();
      return CommandResult::success(Value(name));
    }
    return CommandResult::failure("undoInfo: -" + f + " cannot be queried");
  }
  for (const auto& flag : call.flags) {
    const std::string& f = flag.name;
    if (f == "length") {
      int n = flag.values[0].asInt();
      if (n < 0) return CommandResult::failure("undoInfo: -length must be 0 or more");
      q.setLength(n);
    } else if (f == "infinity") {
      q.setInfinite(flag.values[0].asInt() != 0);
    } else if (f == "state") {
      // state and stateWithoutFlush differ only in this second argument, and a query of either
      // returns the same enabled flag.
      q.setEnabled(flag.values[0].asInt() != 0, true);
    } else if (f == "stateWithoutFlush") {
      q.setEnabled(flag.values[0].asInt() != 0, false);
    } else if (f == "openChunk") {
      q.beginChunk("chunk");
    } else if (f == "closeChunk") {
      q.endChunk();
    } else if (f == "printQueue") {
      // Numbers start at 0 with the first description, so the step that undoName reports carries
      // the highest number.
      int i = 0;
      for (const auto& d : q.undoDescriptions())
        emitMessage(MessageKind::Info, std::to_string(i++) + ": " + d);
    }
  }
  return CommandResult::success();
}

}  // namespace

// Each handler keeps a reference to app, so app must outlive the commands registered here. None of
// them sets undoable, as they act on the undo queue itself.
void app::installUndoCommands(Application& app) {
  mel::CommandSpec undo;
  undo.name = "undo";
  undo.objects.max = 0;
  undo.handler = [&app](const ParsedCall&, mel::Interpreter&) { return replay(app, true); };
  app.addCommand(std::move(undo));

  mel::CommandSpec redo;
  redo.name = "redo";
  redo.objects.max = 0;
  redo.handler = [&app](const ParsedCall&, mel::Interpreter&) { return replay(app, false); };
  app.addCommand(std::move(redo));

  mel::CommandSpec flush;
  flush.name = "flushUndo";
  flush.objects.max = 0;
  flush.handler = [&app](const ParsedCall&, mel::Interpreter&) {
    app.undoQueue().flush();
    return CommandResult::success();
  };
  app.addCommand(std::move(flush));

  mel::CommandSpec info;
  info.name = "undoInfo";
  // undoInfo is the one command here that turns this on, and its handler branches on isQuery.
  info.queryMode = true;
  info.objects.max = 0;
  info.flags = {
      infoFlag("l", "length", {ArgType::Int}, true),
      infoFlag("infinity", "infinity", {ArgType::Bool}, true),
      infoFlag("st", "state", {ArgType::Bool}, true),
      infoFlag("swf", "stateWithoutFlush", {ArgType::Bool}, true),
      infoFlag("uqe", "undoQueueEmpty", {}, true),
      infoFlag("un", "undoName", {}, true),
      infoFlag("rn", "redoName", {}, true),
      infoFlag("ock", "openChunk", {}, false),
      infoFlag("cck", "closeChunk", {}, false),
      infoFlag("pq", "printQueue", {}, false),
  };
  info.handler = [&app](const ParsedCall& call, mel::Interpreter&) { return undoInfo(app, call); };
  app.addCommand(std::move(info));
}

}  // namespace host
