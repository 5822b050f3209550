// The MEL interpreter: parses a text to a syntax tree and runs it against its globals, procs and
// command table. One object per application (or test); no global state.
#pragma once

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <kelpra/Limits.h>

#include "mel/CommandTable.h"
#include "mel/Value.h"

namespace host::mel {

struct ExecuteOptions {
  // Where the text comes from, shown in errors as "file: NAME line N: …". Empty: "line N: …".
  std::string sourceName;
  // Folder that relative `source` paths try first (the folder of the running script file).
  std::filesystem::path scriptFolder;
  // Send errors (syntax and run-time) to the message sink. When false they are only returned.
  bool reportErrors = true;
};

struct ExecuteResult {
  bool ok = true;
  // The value of the last statement that ran (a command's result, an expression's value); None
  // when it had none.
  Value value;
  // The first error, as reported ("file: f.mel line 3: …"); empty on success.
  std::string error;
};

namespace detail {
struct InterpreterState;
}

class Interpreter {
 public:
  // A fresh interpreter with the language's built-in functions in its command table.
  Interpreter();
  ~Interpreter();
  Interpreter(const Interpreter&) = delete;
  Interpreter& operator=(const Interpreter&) = delete;

  // Parses and runs `text`. A syntax error anywhere runs nothing and reports every syntax error;
  // a run-time error stops the text at that statement. Top-level code runs in its own scope; procs
  // and globals it defines stay. May be called from inside a command handler (nested run).
  ExecuteResult execute(std::string_view text, const ExecuteOptions& options = {});

  // Runs a script file as `source` does: a relative path is looked up in `scriptFolder` (if not
  // empty), the working directory, then the KELPRA_SCRIPT_PATH folders (':' separated).
  ExecuteResult sourceFile(const std::string& path, const ExecuteOptions& options = {});
  // The file `source` would run for `path`, or empty when none exists.
  std::filesystem::path resolveScript(const std::string& path,
                                      const std::filesystem::path& scriptFolder = {}) const;

  CommandTable& commands();
  const CommandTable& commands() const;

  // Global variables by name, with the '$' ("$gKPSculptMeshes"). Null when not declared.
  const Value* global(std::string_view name) const;
  // Declares (or overwrites) a global variable with the value's type. Fails (false) when the
  // variable exists with another type.
  bool setGlobal(std::string_view name, Value value);

  // Whether a proc of that name has been defined (by a script, or a sourced file).
  bool procExists(std::string_view name) const;
  // Runs a global proc with arguments, as a call `name(args…)` would. Errors are reported.
  ExecuteResult callProc(std::string_view name, const std::vector<Value>& args);

  // Limits against runaway scripts. Steps count statements and loop iterations across one
  // top-level execute (0: no limit, the default). Depth bounds proc call nesting and nested
  // execute/eval/source; parse depth bounds expression and block nesting.
  void setStepBudget(std::uint64_t steps);
  void setMaxCallDepth(int depth);  // default 256
  // Bytes the values of all variables together may hold (default 1 GiB); a script that stores
  // more stops with "script stopped: its variables hold more than N MiB", which no catch stops.
  void setMaxValueBytes(std::size_t bytes);
  // A flag (set by a signal handler, say) that stops the running script at its next statement or
  // loop iteration once it is non-zero: "script stopped: interrupted", which no catch stops.
  // Null (the default): no flag is watched. The flag must outlive the interpreter's runs.
  void setInterruptFlag(const volatile std::sig_atomic_t* flag);
  // Allows or refuses script files: with false, `source` and sourceFile fail without touching
  // the file system.
  void setFileAccess(bool allowed);
  static constexpr int kMaxParseDepth = kelpra::limits::kMelParseDepth;

  // The random generator of `rand` / `seed`; deterministic for a given seed (default seed 0).
  void seed(std::uint32_t value);

  detail::InterpreterState& state();

 private:
  std::unique_ptr<detail::InterpreterState> state_;
};

}  // namespace host::mel
