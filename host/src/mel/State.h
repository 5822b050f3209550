// The interpreter's run-time state: globals, procs, call frames, limits. Internal to the mel layer
// (command handlers reach it through Interpreter::state() only when they need frames or timers).
#pragma once

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <kelpra/Limits.h>

#include "mel/Ast.h"
#include "mel/CommandTable.h"
#include "mel/Value.h"

namespace host::mel {
class Interpreter;
}

namespace host::mel::detail {

// A variable in a scope. `ref` points at the storage it stands for when it is a global declared in
// this scope or an array passed to a proc (MEL passes arrays by reference).
struct Variable {
  Type type = Type::None;
  Value value;
  Value* ref = nullptr;
  Value& get() { return ref ? *ref : value; }
};

using Scope = std::map<std::string, Variable, std::less<>>;

// One running proc or one top-level text (execute, eval, source). Frames of finished calls are
// kept for reuse, so a call allocates nothing once its frame has been used.
struct Frame {
  std::vector<Scope> scopes;      // innermost last (moving a map keeps its variables in place)
  const ProcDef* proc = nullptr;  // null for top-level text
  std::string sourceName;         // for messages
  std::filesystem::path scriptFolder;
  Value lastValue;  // value of the last expression statement of top-level text
  Value returnValue;
  // Changes (from one interpreter-wide counter) whenever the frame starts a call or text, declares
  // a variable or drops a scope that held some: equal versions mean equal name lookups.
  std::uint64_t version = 0;
  // The proc whose parameters the first scope still holds from the frame's last use, if any.
  std::shared_ptr<const ProcDef> paramsOf;
  std::vector<Variable*> params;  // while paramsOf is set: its parameters' variables, in order
};

struct Global {
  Type type = Type::None;
  Value value;
};

struct Limits {
  std::uint64_t stepBudget = 0;  // 0: unlimited
  int maxCallDepth = kelpra::limits::kMelCallDepth;
  size_t maxArraySize = kelpra::limits::kMelArrayElements;  // an index assignment may grow to
  size_t maxStringSize = kelpra::limits::kMelStringBytes;   // bytes a concatenation may produce
  // Bytes all variables together may hold (texts and array elements). Checked by measuring
  // them whenever the values stored since the last measure could have passed it, so a script may
  // overshoot by at most the allowance below and one statement's values.
  size_t maxValueBytes = kelpra::limits::kMelValueBytes;
  // Whether `source` and sourceFile may read script files; a sandbox for untrusted text turns
  // it off (the commands it may reach are the table's business).
  bool fileAccess = true;
};

struct InterpreterState {
  Interpreter* self = nullptr;
  CommandTable commands;
  std::map<std::string, Global, std::less<>> globals;
  std::map<std::string, std::shared_ptr<const ProcDef>, std::less<>> procs;
  std::uint64_t procsRevision = 0;  // changes whenever a proc is defined
  std::vector<std::unique_ptr<Frame>> frames;
  std::vector<std::unique_ptr<Frame>> spareFrames;  // finished frames, cleared, for reuse
  std::uint64_t versions = 0;                       // the last Frame::version handed out
  Limits limits;
  std::uint64_t steps = 0;
  // Bytes stored into variables since the values were last measured, and how many may be stored
  // before they are measured again.
  size_t valueBytesStored = 0;
  size_t valueBytesAllowance = size_t(1) << 30;
  int quiet = 0;          // > 0: errors are not reported (catchQuiet, reportErrors=false)
  bool stopping = false;  // a limit was hit: the whole run unwinds, catch does not stop it
  const volatile std::sig_atomic_t* interrupt = nullptr;  // non-zero: stop at the next statement
  std::mt19937 rng{0};
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  // C++ stack guard: the address where the outermost run began and the bytes it may use.
  const char* stackBase = nullptr;
  size_t stackBudget = 0;

  Frame& frame() { return *frames.back(); }
};

}  // namespace host::mel::detail
