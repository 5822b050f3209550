// The interpreter's run-time state: globals, procs, call frames, limits. Internal to the mel layer
// (command handlers reach it through Interpreter::state() only when they need frames or timers).
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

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

// One running proc or one top-level text (execute, eval, source).
struct Frame {
  std::deque<Scope> scopes;       // innermost last
  const ProcDef* proc = nullptr;  // null for top-level text
  std::string sourceName;         // for messages
  std::filesystem::path scriptFolder;
  Value lastValue;  // value of the last expression statement of top-level text
  Value returnValue;
};

struct Global {
  Type type = Type::None;
  Value value;
};

struct Limits {
  std::uint64_t stepBudget = 0;  // 0: unlimited
  int maxCallDepth = 256;
  size_t maxArraySize = size_t(1) << 24;   // elements an index assignment may grow an array to
  size_t maxStringSize = size_t(1) << 28;  // bytes a concatenation may produce
};

struct InterpreterState {
  Interpreter* self = nullptr;
  CommandTable commands;
  std::map<std::string, Global, std::less<>> globals;
  std::map<std::string, std::shared_ptr<const ProcDef>, std::less<>> procs;
  std::vector<std::unique_ptr<Frame>> frames;
  Limits limits;
  std::uint64_t steps = 0;
  int quiet = 0;          // > 0: errors are not reported (catchQuiet, reportErrors=false)
  bool stopping = false;  // a limit was hit: the whole run unwinds, catch does not stop it
  std::mt19937 rng{0};
  std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
  // C++ stack guard: the address where the outermost run began and the bytes it may use.
  const char* stackBase = nullptr;
  size_t stackBudget = 0;

  Frame& frame() { return *frames.back(); }
};

}  // namespace host::mel::detail
