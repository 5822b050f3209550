// loadPlugin, unloadPlugin and pluginInfo.
//   loadPlugin KelpraPlugin;  unloadPlugin -force KelpraPlugin;
//   pluginInfo -q -loaded KelpraPlugin;  pluginInfo -q -version KelpraPlugin;  pluginInfo -q -listPlugins;
#include "app/Application.h"
#include "app/commands/AppCommands.h"
#include "scene/NodeTypes.h"

namespace host {

namespace {

using mel::ArgType;
using mel::CommandResult;
using mel::FlagSpec;
using mel::ParsedCall;
using mel::Value;

// Translates the three plug-in commands into calls on the application's plug-in registry. Loading
// and unloading walk the given names in order and return the names handled, while pluginInfo looks
// up one plug-in and answers one question per call. This helper puts a flag in either create or
// query mode, never both, which suits the first two commands and pluginInfo respectively.
FlagSpec flag(const char* s, const char* l, bool inQuery = false) {
  FlagSpec f;
  f.shortName = s;
  f.longName = l;
  f.inQuery = inQuery;
  f.inCreate = !inQuery;
  return f;
}

CommandResult load(Application& app, const ParsedCall& call) {
  std::vector<std::string> loaded;
  for (const Value& o : call.objects) {
    std::string name;
    // load writes the plug-in's name through the second argument, and that name, not the text the
    // user typed, goes into the result.
    MStatus s = app.plugins().load(o.asString(), &name);
    // Stops at the first failure. Plug-ins loaded earlier in the same call stay loaded, though the
    // failure result does not list them.
    if (!s) return CommandResult::failure("loadPlugin: " + s.errorString().asStdString());
    loaded.push_back(name);
  }
  return CommandResult::success(Value(loaded));
}

CommandResult unload(Application& app, const ParsedCall& call) {
  std::vector<std::string> unloaded;
  for (const Value& o : call.objects) {
    std::string name = o.asString();
    // Switches to the registered name when the plug-in is found. It is copied before unloading, so
    // the result does not depend on the Plugin record afterwards. An unknown name goes on
    // unchanged, leaving unload to report it.
    if (Plugin* p = app.plugins().find(name)) name = p->name;
    MStatus s = app.plugins().unload(name, call.has("force"));
    if (!s) return CommandResult::failure("unloadPlugin: " + s.errorString().asStdString());
    unloaded.push_back(name);
  }
  return CommandResult::success(Value(unloaded));
}

CommandResult info(Application& app, const ParsedCall& call) {
  if (!call.isQuery()) return CommandResult::failure("pluginInfo: use -query with a flag");
  // Comes before the object check because listing needs no plug-in name.
  if (call.has("listPlugins")) return CommandResult::success(Value(app.plugins().names()));
  if (call.objects.empty()) return CommandResult::failure("pluginInfo: name a plug-in");
  const std::string name = call.objects[0].asString();
  Plugin* p = app.plugins().find(name);
  // Must precede the null check: for a plug-in that is not loaded, 0 is the answer to this query,
  // while the later ones fail.
  if (call.has("loaded")) return CommandResult::success(Value(p ? 1 : 0));
  if (!p) return CommandResult::failure("pluginInfo: plug-in " + name + " is not loaded");
  // From here the order of the tests decides when several flags are given: -vendor -version
  // answers the version.
  if (call.has("version")) return CommandResult::success(Value(p->version));
  if (call.has("vendor")) return CommandResult::success(Value(p->vendor));
  if (call.has("apiVersion")) return CommandResult::success(Value(p->apiVersion));
  if (call.has("path")) return CommandResult::success(Value(p->path.string()));
  if (call.has("name")) return CommandResult::success(Value(p->name));
  if (call.has("command")) {
    // Works on a copy, so adding the context commands after the ordinary ones leaves the plug-in's
    // own list alone.
    std::vector<std::string> commands = p->commands;
    commands.insert(commands.end(), p->contextCommands.begin(), p->contextCommands.end());
    return CommandResult::success(Value(commands));
  }
  if (call.has("dependNode")) {
    std::vector<std::string> types;
    // The record holds type ids, so names come from the node type table; an id not found there is
    // skipped and the answer may be shorter than nodeTypes.
    for (const MTypeId& id : p->nodeTypes)
      if (auto t = app.nodeTypes().find(id)) types.push_back(t->name);
    return CommandResult::success(Value(types));
  }
  // Reached by a bare -query on a loaded plug-in.
  return CommandResult::failure("pluginInfo: nothing to query");
}

}  // namespace

void app::installPluginCommands(Application& app) {
  mel::CommandSpec l;
  l.name = "loadPlugin";
  l.flags = {flag("qt", "quiet")};
  l.objects = {ArgType::String, 1, -1};
  l.handler = [&app](const ParsedCall& c, mel::Interpreter&) { return load(app, c); };
  app.addCommand(std::move(l));

  mel::CommandSpec u;
  u.name = "unloadPlugin";
  u.flags = {flag("f", "force")};
  u.objects = {ArgType::String, 1, -1};
  u.handler = [&app](const ParsedCall& c, mel::Interpreter&) { return unload(app, c); };
  app.addCommand(std::move(u));

  mel::CommandSpec i;
  i.name = "pluginInfo";
  // Query mode has to be enabled here, since info refuses any call that is not a query.
  i.queryMode = true;
  i.flags = {flag("l", "loaded", true),      flag("v", "version", true),
             flag("vd", "vendor", true),     flag("av", "apiVersion", true),
             flag("p", "path", true),        flag("n", "name", true),
             flag("c", "command", true),     flag("dn", "dependNode", true),
             flag("ls", "listPlugins", true)};
  // The name is optional for the parser because of -listPlugins; info itself demands one for the
  // other queries.
  i.objects = {ArgType::String, 0, 1};
  i.handler = [&app](const ParsedCall& c, mel::Interpreter&) { return info(app, c); };
  app.addCommand(std::move(i));
}

}  // namespace host
