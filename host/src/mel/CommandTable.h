// The MEL command table: every command the interpreter can call, described as data (name, flags,
// modes, objects) with the handler that runs it. Host commands and plug-in commands register here.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mel/Value.h"

namespace host::mel {

class Interpreter;

// The type of one flag value or object.
//  Int    an integer; a float or a numeric string is accepted and truncated.
//  Float  a number (int or float, or a numeric string).
//  String anything, as text; a bare word keeps the exact text written ("1.50" stays "1.50").
//  Bool   on|off|true|false|yes|no|1|0 (words in any case) or a number (non-zero is true).
//  Any    the value as the script gave it (int, float or string), unconverted.
enum class ArgType { Int, Float, String, Bool, Any };

// One flag of a command. Names are written without the dash; either may be empty, not both.
struct FlagSpec {
  std::string shortName;  // "w"
  std::string
      longName;  // "width"; ParsedCall reports flags by this name (or the short one if empty)
  std::vector<ArgType> args;  // the values that follow the flag, in order; empty for a switch
  bool multiUse = false;      // may be given more than once (each use is one FlagValue)
  bool inCreate = true;       // allowed without -q / -e
  bool inQuery = false;       // allowed with -q (only when the command has a query mode)
  bool inEdit = false;        // allowed with -e (only when the command has an edit mode)
  bool argsInQuery =
      false;  // in query mode the flag still takes its values (normally it takes none)
};

// The command's objects: the positional arguments after (or between) the flags.
struct ObjectSpec {
  ArgType type = ArgType::String;
  int min = 0;   // fewest objects accepted
  int max = -1;  // most objects accepted; -1 for no limit
};

enum class Mode { Create, Query, Edit };

// One use of a flag with its converted values.
struct FlagValue {
  std::string name;           // the flag's long name (short name when it has no long one)
  std::vector<Value> values;  // one per FlagSpec::args entry (none in query mode)
};

// A call of a table command after its arguments were checked against the description.
struct ParsedCall {
  std::string command;
  Mode mode = Mode::Create;
  std::vector<FlagValue> flags;  // in order of appearance
  std::vector<Value> objects;    // converted to ObjectSpec::type; arrays given in the script are
                                 // expanded into one object per element

  bool isQuery() const { return mode == Mode::Query; }
  bool isEdit() const { return mode == Mode::Edit; }
  // Whether the flag (by long name) was given.
  bool has(std::string_view flag) const;
  // The first use of the flag, or null.
  const FlagValue* find(std::string_view flag) const;
  // Every use of the flag, in order.
  std::vector<const FlagValue*> findAll(std::string_view flag) const;
  // Value `index` of the first use of the flag, or `fallback` when the flag is absent or has no
  // such value (e.g. in query mode).
  int intValue(std::string_view flag, int fallback = 0, size_t index = 0) const;
  double floatValue(std::string_view flag, double fallback = 0.0, size_t index = 0) const;
  std::string stringValue(std::string_view flag, std::string fallback = {}, size_t index = 0) const;
  bool boolValue(std::string_view flag, bool fallback = false, size_t index = 0) const;
};

// What a handler returns: a result value (None for none) or an error.
// An error with an empty message makes the statement fail without a second message; use it when
// the handler has already reported what went wrong (e.g. through MPxCommand::displayError).
struct CommandResult {
  bool ok = true;
  Value value;
  std::string error;

  static CommandResult success(Value value = {}) { return {true, std::move(value), {}}; }
  static CommandResult failure(std::string message) { return {false, {}, std::move(message)}; }
};

// Handler of a described command: the checked call and the interpreter that runs it (handlers may
// run MEL themselves through Interpreter::execute, read globals, etc.).
using CommandHandler = std::function<CommandResult(const ParsedCall& call, Interpreter& interp)>;

// Handler of a raw command: the arguments unparsed, as typed values in order. In command syntax a
// bare word is a String (flags included, e.g. "-name"), a number is an Int or a Float, `$var` and
// `(expr)` give their value (arrays stay arrays); in function syntax each argument is its value.
using RawHandler =
    std::function<CommandResult(const std::vector<Value>& args, Interpreter& interp)>;

struct CommandSpec {
  std::string name;
  std::vector<FlagSpec> flags;
  bool queryMode = false;  // "-q" / "-query" switch the call into query mode
  bool editMode = false;   // "-e" / "-edit" switch the call into edit mode
  ObjectSpec objects;
  bool undoable = false;  // the command changes the scene and makes an undo step (read by the app)
  bool caseInsensitiveFlags = false;  // flags match in any case ("-Width" for "-width")

  // Exactly one of the two handlers is set: a described command uses `handler`, a raw one `raw`.
  CommandHandler handler;
  RawHandler raw;

  bool isRaw() const { return static_cast<bool>(raw); }
  // The flag called `name` (short or long, without the dash), honouring caseInsensitiveFlags.
  const FlagSpec* findFlag(std::string_view name) const;
};

// The commands known to an interpreter. Entries are added and removed at run time (plug-ins load
// and unload); a running command keeps its entry alive even if it is removed meanwhile.
class CommandTable {
 public:
  // Adds a command. Returns false and changes nothing when the name is empty or taken, when no or
  // both handlers are set, or when two flags share a name.
  bool add(CommandSpec spec);
  // Removes a command; false when there is none of that name.
  bool remove(std::string_view name);
  bool contains(std::string_view name) const;
  // The entry of `name`, or null. The pointer stays valid after a remove.
  std::shared_ptr<const CommandSpec> find(std::string_view name) const;
  // Every command name, sorted.
  std::vector<std::string> names() const;
  // Changes with every add and remove, so callers may keep what a name resolved to until then.
  std::uint64_t revision() const { return revision_; }

 private:
  std::map<std::string, std::shared_ptr<const CommandSpec>, std::less<>> commands_;
  std::uint64_t revision_ = 0;
};

// Checks a described command's argument list and converts it into a ParsedCall. Each argument is
// a value with a note whether it may be a flag (a bare "-word" in command syntax, or a string
// starting with "-" and a letter in function syntax). Returns the error text on failure.
struct CommandArg {
  Value value;
  bool maybeFlag = false;
  std::optional<std::string> text;  // the exact text of a bare word, when it was one
};
std::optional<std::string> parseCall(const CommandSpec& spec, const std::vector<CommandArg>& args,
                                     ParsedCall& out);

}  // namespace host::mel
