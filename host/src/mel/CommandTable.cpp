// The command table and the checking of a call's arguments against a command's description.
#include "mel/CommandTable.h"

#include "mel/FlagWords.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

namespace host::mel {

namespace {

// The cast keeps tolower defined for bytes above 127. convertArg uses this for on/off words, and
// add uses it to compare flag names.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A whole string as a number ("12", "-1.5e3"); false when anything else is in it.
bool parseWholeNumber(const std::string& text, double& out) {
  // strtod skips leading whitespace by itself, so " 12" has to be refused before the call.
  if (text.empty() || std::isspace(static_cast<unsigned char>(text.front()))) return false;
  char* end = nullptr;
  out = std::strtod(text.c_str(), &end);
  // strtod stops at the first character it can't use, so "12cm" ends early and fails here. Text
  // with no number at all leaves end at the start and fails too.
  if (end != text.c_str() + text.size()) return false;
  // strtod also reads "inf", "nan" and hex; a script's number is plain decimal.
  for (char c : text)
    if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' ||
          c == 'e' || c == 'E'))
      return false;
  return true;
}

// Shows an argument in error messages: single quotes for a word as it was written, double quotes
// for a string value, and no quotes for other values.
std::string describe(const CommandArg& arg) {
  if (arg.text) return "'" + *arg.text + "'";
  if (arg.value.type() == Type::String) return "\"" + arg.value.asString() + "\"";
  return arg.value.asString();
}

flagwords::ValueKind kindOf(ArgType type) {
  using flagwords::ValueKind;
  switch (type) {
    case ArgType::Int: return ValueKind::Int;
    case ArgType::Float: return ValueKind::Number;
    case ArgType::String: return ValueKind::String;
    case ArgType::Bool: return ValueKind::Bool;
    case ArgType::Any: return ValueKind::Any;
  }
  return ValueKind::Any;
}

std::string_view argTypeName(ArgType type) { return flagwords::valueWord(kindOf(type)); }

// Converts one argument for `type`; false when it does not fit.
bool convertArg(const CommandArg& arg, ArgType type, Value& out) {
  const Value& v = arg.value;
  switch (type) {
    case ArgType::Any: out = v; return true;
    // The text as written wins over the value, so a bare 1.50 stays "1.50" and is not rebuilt from
    // the number.
    case ArgType::String: out = arg.text ? Value(*arg.text) : Value(v.asString()); return true;
    case ArgType::Int:
    case ArgType::Float: {
      double number = 0.0;
      if (v.isNumber()) {
        // Ints pass through double as well, which holds each 32-bit int exactly.
        number = v.asFloat();
      } else if (v.type() != Type::String || !parseWholeNumber(v.asString(), number)) {
        return false;
      }
      if (type == ArgType::Float)
        out = Value(number);
      else
        out = Value(Value(number).asInt());
      return true;
    }
    case ArgType::Bool: {
      if (v.isNumber()) {
        // Any nonzero number is true, so 0.5 gives 1. Strings must be one of the words below, in
        // any case, so the string "2" is refused.
        out = Value(v.asFloat() != 0.0 ? 1 : 0);
        return true;
      }
      std::string word = lower(v.asString());
      if (word == "on" || word == "true" || word == "yes" || word == "1")
        out = Value(1);
      else if (word == "off" || word == "false" || word == "no" || word == "0")
        out = Value(0);
      else
        return false;
      return true;
    }
  }
  return false;
}

// Arrays given as arguments stand for their elements, one argument each.
std::vector<CommandArg> expandArrays(const std::vector<CommandArg>& args) {
  std::vector<CommandArg> out;
  out.reserve(args.size());
  for (const CommandArg& arg : args) {
    if (!arg.value.isArray()) {
      out.push_back(arg);
      continue;
    }
    // Elements are passed on as not being flags, so a string "-q" inside an array can't switch the
    // mode. An empty array adds no argument at all.
    for (size_t i = 0; i < arg.value.arraySize(); ++i)
      out.push_back({arg.value.element(i), false, {}});
  }
  return out;
}

std::string flagName(const CommandArg& arg) {
  return std::string(flagwords::nameOf(arg.value.asString()));
}

}  // namespace

// Returns the first flag whose short or long name fits, or null. The pointer leads into flags, so
// it is good only while the spec lives and its flags stay unchanged.
const FlagSpec* CommandSpec::findFlag(std::string_view name) const {
  for (const FlagSpec& flag : flags) {
    if (flagwords::names(flag.shortName, flag.longName, name, caseInsensitiveFlags)) return &flag;
  }
  return nullptr;
}

bool ParsedCall::has(std::string_view flag) const { return find(flag) != nullptr; }

// Compares with the name parseCall stored, which is the long name if the flag has one. A call
// written as timerX -st 10 is therefore found under "startTime" and not under "st". For a repeated
// flag this gives the first use.
const FlagValue* ParsedCall::find(std::string_view flag) const {
  for (const FlagValue& f : flags)
    if (f.name == flag) return &f;
  return nullptr;
}

// Returns each use of a repeatable flag in call order. The pointers lead into flags and don't
// survive a change to it.
std::vector<const FlagValue*> ParsedCall::findAll(std::string_view flag) const {
  std::vector<const FlagValue*> out;
  for (const FlagValue& f : flags)
    if (f.name == flag) out.push_back(&f);
  return out;
}

// The fallback covers both a missing flag and one with too few values, such as a queried flag that
// was parsed without its arguments. The other typed getters follow the same rule.
int ParsedCall::intValue(std::string_view flag, int fallback, size_t index) const {
  const FlagValue* f = find(flag);
  return f && index < f->values.size() ? f->values[index].asInt() : fallback;
}

double ParsedCall::floatValue(std::string_view flag, double fallback, size_t index) const {
  const FlagValue* f = find(flag);
  return f && index < f->values.size() ? f->values[index].asFloat() : fallback;
}

std::string ParsedCall::stringValue(std::string_view flag, std::string fallback,
                                    size_t index) const {
  const FlagValue* f = find(flag);
  return f && index < f->values.size() ? f->values[index].asString() : fallback;
}

bool ParsedCall::boolValue(std::string_view flag, bool fallback, size_t index) const {
  const FlagValue* f = find(flag);
  return f && index < f->values.size() ? f->values[index].asInt() != 0 : fallback;
}

bool CommandTable::add(CommandSpec spec) {
  if (spec.name.empty() || commands_.count(spec.name)) return false;
  // Exactly one of handler and raw must be set; both or neither is refused.
  if (static_cast<bool>(spec.handler) == static_cast<bool>(spec.raw)) return false;
  std::set<std::string> seen;
  for (const FlagSpec& flag : spec.flags) {
    if (flag.shortName.empty() && flag.longName.empty()) return false;
    std::set<std::string> own;  // a flag may use one word as both its short and long name
    for (const std::string& name : {flag.shortName, flag.longName}) {
      if (name.empty()) continue;
      std::string key = spec.caseInsensitiveFlags ? lower(name) : name;
      // A name clashes only if another flag holds it. For a flag with "v" as both names, the
      // second insert into own fails, so seen is not asked. With caseInsensitiveFlags, "v" and "V"
      // on two flags share the key "v" and the spec is refused.
      if (own.insert(key).second && !seen.insert(key).second) return false;
    }
  }
  // The name is copied out first because the order in which emplace's arguments are evaluated is
  // not fixed, and spec is moved from in one of them.
  std::string name = spec.name;
  commands_.emplace(std::move(name), std::make_shared<const CommandSpec>(std::move(spec)));
  // The number changes with each successful add or remove and stays put when either fails, so a
  // remembered lookup can be checked for staleness by comparing it.
  ++revision_;
  return true;
}

bool CommandTable::remove(std::string_view name) {
  auto it = commands_.find(name);
  if (it == commands_.end()) return false;
  // Only the table's share is dropped: a caller that still holds the pointer from find keeps the
  // spec alive.
  commands_.erase(it);
  ++revision_;
  return true;
}

bool CommandTable::contains(std::string_view name) const {
  return commands_.find(name) != commands_.end();
}

std::shared_ptr<const CommandSpec> CommandTable::find(std::string_view name) const {
  auto it = commands_.find(name);
  return it == commands_.end() ? nullptr : it->second;
}

std::vector<std::string> CommandTable::names() const {
  std::vector<std::string> out;
  out.reserve(commands_.size());
  for (const auto& entry : commands_) out.push_back(entry.first);
  return out;
}

// Checks a call against its spec and sorts it into mode, flags and objects. It returns nullopt on
// success and otherwise the message for the first problem; out is then only partly filled. Arrays
// are expanded first, then the mode is settled, because the mode decides which flags are allowed
// and whether they take values.
std::optional<std::string> parseCall(const CommandSpec& spec,
                                     const std::vector<CommandArg>& rawArgs, ParsedCall& out) {
  const std::vector<CommandArg> args = expandArrays(rawArgs);
  const std::string& cmd = spec.name;
  out = ParsedCall{};
  out.command = cmd;

  auto isModeFlag = [&](const std::string& name, bool query) {
    // -q and -e count as mode flags only if the spec supports that mode. Otherwise the word goes
    // through findFlag like any other flag.
    if (query) return spec.queryMode && flagwords::isQueryFlag(name, spec.caseInsensitiveFlags);
    return spec.editMode && flagwords::isEditFlag(name, spec.caseInsensitiveFlags);
  };
  // The mode applies to the whole call wherever -q / -e stands.
  for (const CommandArg& arg : args) {
    if (!arg.maybeFlag) continue;
    std::string name = flagName(arg);
    if (isModeFlag(name, true)) out.mode = Mode::Query;
  }
  // Edit is looked for after the query scan is complete, so the conflict is caught whichever of
  // the two flags is written first.
  for (const CommandArg& arg : args) {
    if (!arg.maybeFlag || !isModeFlag(flagName(arg), false)) continue;
    if (out.mode == Mode::Query) return cmd + ": " + flagwords::queryWithEdit();
    out.mode = Mode::Edit;
  }

  for (size_t i = 0; i < args.size(); ++i) {
    const CommandArg& arg = args[i];
    if (!arg.maybeFlag) {
      Value object;
      if (!convertArg(arg, spec.objects.type, object))
        return cmd + ": object " + describe(arg) + " should be " +
               std::string(argTypeName(spec.objects.type));
      out.objects.push_back(std::move(object));
      continue;
    }
    std::string name = flagName(arg);
    // The mode flags were dealt with above and take no values, so they are not recorded in
    // out.flags.
    if (isModeFlag(name, true) || isModeFlag(name, false)) continue;
    const FlagSpec* flag = spec.findFlag(name);
    if (!flag) return cmd + ": " + flagwords::unknownFlag(name);
    // Storing one name per flag lets ParsedCall find it whichever form the script used.
    const std::string& reported = flag->longName.empty() ? flag->shortName : flag->longName;
    bool allowed = out.mode == Mode::Query  ? flag->inQuery
                   : out.mode == Mode::Edit ? flag->inEdit
                                            : flag->inCreate;
    if (!allowed) {
      const char* mode = out.mode == Mode::Query  ? "query"
                         : out.mode == Mode::Edit ? "edit"
                                                  : "create";
      return cmd + ": " + flagwords::notInMode(name, mode);
    }
    // The test uses the stored name, so -v followed by -version counts as the same flag used
    // twice.
    if (!flag->multiUse && out.has(reported)) return cmd + ": " + flagwords::usedTwice(name);
    FlagValue use{reported, {}};
    // In query mode a flag takes no values unless argsInQuery is set, so in "-q -width pPlane1"
    // the last word becomes an object and not the width.
    size_t count = (out.mode == Mode::Query && !flag->argsInQuery) ? 0 : flag->args.size();
    for (size_t k = 0; k < count; ++k) {
      ArgType type = flag->args[k];
      // A word marked as a possible flag is never taken as a value, so the scans above can't
      // mistake a value for -q or -e. A negative number must arrive unmarked to be accepted here.
      if (i + 1 >= args.size() || args[i + 1].maybeFlag)
        return cmd + ": " + flagwords::missingValue(name, kindOf(type));
      // Moves the outer loop's index past the value, so it is not read again as an object.
      ++i;
      Value value;
      if (!convertArg(args[i], type, value))
        return cmd + ": " + flagwords::wrongValue(name, kindOf(type), describe(args[i]));
      use.values.push_back(std::move(value));
    }
    out.flags.push_back(std::move(use));
  }

  int objects = static_cast<int>(out.objects.size());
  if (objects < spec.objects.min)
    return cmd + ": needs at least " + std::to_string(spec.objects.min) + " object" +
           (spec.objects.min == 1 ? "" : "s");
  // A negative max means there is no upper limit.
  if (spec.objects.max >= 0 && objects > spec.objects.max) {
    // With max at 0, getting here means at least one object was given, so front() exists.
    if (spec.objects.max == 0)
      return cmd + ": takes no objects, got '" + out.objects.front().asString() + "'";
    return cmd + ": takes at most " + std::to_string(spec.objects.max) + " object" +
           (spec.objects.max == 1 ? "" : "s");
  }
  return std::nullopt;
}

}  // namespace host::mel
