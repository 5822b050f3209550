// The MEL evaluator: walks a parsed program against the interpreter state.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "mel/Ast.h"
#include "mel/Interpreter.h"
#include "mel/State.h"

namespace host::mel::detail {

// A run-time error on its way out; `text` carries the location and was reported already (unless
// errors were quiet). Fatal errors (limits) are not stopped by catch.
struct MelError {
  std::string text;
  bool fatal = false;
};

// Runs a parsed program as one top-level text in its own frame. Procs it defines are registered
// before it runs. Errors come back in the result (and were reported unless quiet).
ExecuteResult runProgram(InterpreterState& state, const Program& program,
                         const ExecuteOptions& options);

// Calls a proc with values (no by-reference arrays), in a fresh frame stack position.
ExecuteResult runProc(InterpreterState& state, const ProcDef& proc, const std::vector<Value>& args);

// Names the evaluator handles itself (catch, catchQuiet, clear, eval, source, tokenize).
bool isSpecialForm(std::string_view name);

}  // namespace host::mel::detail
