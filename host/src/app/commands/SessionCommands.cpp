// quit, savePrefs and changeSelectMode.
//   quit -force;  quit -exitCode 3;  savePrefs;  changeSelectMode -object;  changeSelectMode -q -component;
#include "app/Application.h"
#include "app/commands/AppCommands.h"

namespace host {

namespace {

using mel::ArgType;
using mel::CommandResult;
using mel::FlagSpec;
using mel::ParsedCall;
using mel::Value;

// Installs the commands for quitting, saving preferences and choosing the selection mode, with
// handlers that act on the application they capture by reference. Selection mode flags serve both
// to set the mode and, with -query, to test it, so this helper enables them in queries and leaves
// the other FlagSpec defaults alone. A table links those flags to the modes for both directions.
FlagSpec modeFlag(const char* s, const char* l) {
  FlagSpec f;
  f.shortName = s;
  f.longName = l;
  f.inQuery = true;
  return f;
}

struct SelectMode {
  const char* flag;
  MGlobal::MSelectionMode mode;
};

// The strings are compared with the parsed flag's name, so each must match a long name given to
// modeFlag at installation; an unmatched entry would never be chosen.
constexpr SelectMode kModes[] = {
    {"object", MGlobal::kSelectObjectMode},
    {"component", MGlobal::kSelectComponentMode},
    {"hierarchical", MGlobal::kSelectRootMode},
    {"template", MGlobal::kSelectTemplateMode},
};

CommandResult changeSelectMode(Application& app, const ParsedCall& call) {
  // This check also protects the front() and back() calls below, which need at least one flag.
  if (call.flags.empty())
    return CommandResult::failure(
        "changeSelectMode: give -object, -component, -hierarchical or -template");
  if (call.isQuery()) {
    // A query tests the first flag only: in component mode, -q -object -component answers 0.
    for (const SelectMode& m : kModes)
      if (call.flags.front().name == m.flag)
        return CommandResult::success(Value(app.selectionMode() == m.mode ? 1 : 0));
  }
  // When setting, the last flag wins: -object -component selects component mode.
  for (const SelectMode& m : kModes)
    if (call.flags.back().name == m.flag) app.setSelectionMode(m.mode);
  return CommandResult::success();
}

}  // namespace

void app::installSessionCommands(Application& app) {
  mel::CommandSpec quit;
  quit.name = "quit";
  FlagSpec force;
  force.shortName = "f";
  force.longName = "force";
  FlagSpec abort;
  abort.shortName = "a";
  abort.longName = "abort";
  FlagSpec code;
  code.shortName = "ec";
  code.longName = "exitCode";
  code.args = {ArgType::Int};
  quit.flags = {force, abort, code};
  quit.objects.max = 0;
  quit.handler = [&app](const ParsedCall& call, mel::Interpreter&) {
    // Without -exitCode the requested code is 0. The handler returns success after making the
    // request.
    app.requestQuit(call.intValue("exitCode", 0));
    return CommandResult::success();
  };
  app.addCommand(std::move(quit));

  // Writes the option variables now (they are also written at the end of the run).
  mel::CommandSpec save;
  save.name = "savePrefs";
  save.objects.max = 0;
  save.handler = [&app](const ParsedCall&, mel::Interpreter&) {
    // A failed save becomes a command failure, so the calling script can notice it.
    if (!app.savePreferences())
      return CommandResult::failure("savePrefs: the option variables were not saved");
    return CommandResult::success();
  };
  app.addCommand(std::move(save));

  mel::CommandSpec mode;
  mode.name = "changeSelectMode";
  // Enables -query, which switches changeSelectMode from setting the mode to reporting 1 or 0.
  mode.queryMode = true;
  mode.flags = {modeFlag("o", "object"), modeFlag("co", "component"), modeFlag("h", "hierarchical"),
                modeFlag("t", "template")};
  mode.objects.max = 0;
  mode.handler = [&app](const ParsedCall& call, mel::Interpreter&) {
    return changeSelectMode(app, call);
  };
  app.addCommand(std::move(mode));
}

}  // namespace host
