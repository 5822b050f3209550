// optionVar: set, append to, query, test, list and remove option variables.
//   optionVar -iv name 3 -fv other 1.5 -sv text "abc";   optionVar -iva list 4;
//   optionVar -q name;  optionVar -ex name;  optionVar -rm name;  optionVar -l;
#include <variant>

#include "app/Application.h"
#include "app/commands/AppCommands.h"

namespace host {

namespace {

using mel::ArgType;
using mel::CommandResult;
using mel::FlagSpec;
using mel::ParsedCall;
using mel::Value;

// Runs optionVar as three passes over the call's flags: check names, apply edits, then answer a
// query. Edits take effect before the query pass, so a query in the same call sees them. This
// helper makes flags repeatable, which lets one call change several variables, and the handler
// reads their values by position, relying on the argument lists declared at installation. The
// variables themselves live in the application's OptionVars.
FlagSpec flag(const char* s, const char* l, std::vector<ArgType> args) {
  FlagSpec f;
  f.shortName = s;
  f.longName = l;
  f.args = std::move(args);
  f.multiUse = true;
  return f;
}

Value toValue(const OptionValue& v) {
  // The generic lambda is instantiated for every alternative of OptionValue, so a new alternative
  // also needs a matching Value constructor.
  return std::visit([](const auto& x) { return Value(x); }, v);
}

CommandResult run(Application& app, const ParsedCall& call) {
  OptionVars& vars = app.optionVars();
  // Every name given to any flag must be usable before anything changes.
  for (const auto& f : call.flags)
    if (!f.values.empty() && f.values[0].asString().empty())
      return CommandResult::failure("optionVar: -" + f.name + " needs a variable name");

  // Edits apply in the order given: -iv a 1 -iv a 2 leaves a at 2.
  for (const auto& f : call.flags) {
    // The list flag takes no arguments, so its values are empty and index 0 must not be read.
    const std::string name = f.values.empty() ? std::string() : f.values[0].asString();
    if (f.name == "intValue")
      vars.set(name, f.values[1].asInt());
    else if (f.name == "floatValue")
      vars.set(name, f.values[1].asFloat());
    else if (f.name == "stringValue")
      vars.set(name, f.values[1].asString());
    else if (f.name == "intValueAppend")
      vars.appendInt(name, f.values[1].asInt());
    else if (f.name == "floatValueAppend")
      vars.appendFloat(name, f.values[1].asFloat());
    else if (f.name == "stringValueAppend")
      vars.appendString(name, f.values[1].asString());
    else if (f.name == "clearArray")
      vars.clearArray(name);
    else if (f.name == "remove")
      vars.remove(name);
    else if (f.name == "removeFromArray") {
      const OptionValue* v = vars.find(name);
      const int index = f.values[1].asInt();
      // Removing from an unknown variable is skipped silently and the remaining flags still run.
      if (!v) continue;
      // find gives read-only access, so the element is removed from a copy that set then stores.
      OptionValue copy = *v;
      bool removed = std::visit(
          [&](auto& x) {
            using T = std::decay_t<decltype(x)>;
            // Single values have no elements to remove. The compile-time test also keeps size and
            // erase from being compiled for int and double.
            if constexpr (std::is_same_v<T, int> || std::is_same_v<T, double> ||
                          std::is_same_v<T, std::string>) {
              return false;
            } else {
              // The negative test comes first because -1 cast to size_t would be a huge number.
              // For {4, 5, 6}, index 1 leaves {4, 6}, while index 3 equals the size and removes
              // nothing.
              if (index < 0 || static_cast<size_t>(index) >= x.size()) return false;
              x.erase(x.begin() + index);
              return true;
            }
          },
          copy);
      // An index out of range or a single value causes no write at all.
      if (removed) vars.set(name, std::move(copy));
    }
  }

  // Queries answer for the first query flag given.
  for (const auto& f : call.flags) {
    const std::string name = f.values.empty() ? std::string() : f.values[0].asString();
    if (f.name == "query") {
      const OptionValue* v = vars.find(name);
      // An unknown variable answers integer 0, the same as a variable holding 0; -exists tells the
      // two apart.
      return CommandResult::success(v ? toValue(*v) : Value(0));
    }
    if (f.name == "exists") return CommandResult::success(Value(vars.exists(name) ? 1 : 0));
    if (f.name == "arraySize") {
      const OptionValue* v = vars.find(name);
      int size = 0;
      // Conversion to Value comes first, so single values and arrays are measured by the same
      // arraySize call; an unknown variable keeps size 0.
      if (v) size = static_cast<int>(toValue(*v).arraySize());
      return CommandResult::success(Value(size));
    }
    if (f.name == "list") return CommandResult::success(Value(vars.names()));
  }
  // Reached when no query flag was given, so pure edits succeed without a value.
  return CommandResult::success();
}

}  // namespace

void app::installOptionVarCommand(Application& app) {
  mel::CommandSpec spec;
  spec.name = "optionVar";
  spec.flags = {
      flag("iv", "intValue", {ArgType::String, ArgType::Int}),
      flag("fv", "floatValue", {ArgType::String, ArgType::Float}),
      flag("sv", "stringValue", {ArgType::String, ArgType::String}),
      flag("iva", "intValueAppend", {ArgType::String, ArgType::Int}),
      flag("fva", "floatValueAppend", {ArgType::String, ArgType::Float}),
      flag("sva", "stringValueAppend", {ArgType::String, ArgType::String}),
      flag("ca", "clearArray", {ArgType::String}),
      flag("rfa", "removeFromArray", {ArgType::String, ArgType::Int}),
      flag("rm", "remove", {ArgType::String}),
      flag("q", "query", {ArgType::String}),
      flag("ex", "exists", {ArgType::String}),
      flag("as", "arraySize", {ArgType::String}),
      flag("l", "list", {}),
  };
  spec.objects.max = 0;
  // The handler holds a reference to the application, so it must not be run after that application
  // is gone.
  spec.handler = [&app](const ParsedCall& call, mel::Interpreter&) { return run(app, call); };
  app.addCommand(std::move(spec));
}

}  // namespace host
