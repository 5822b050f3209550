// Connection commands: connectAttr and disconnectAttr.
//   connectAttr pPlane1.tx pCube1.tx;   connectAttr -f a.outMesh b.inMesh;   disconnectAttr a.tx b.tx;
#include "app/commands/AppCommands.h"
#include "app/commands/scene/SceneCommandSupport.h"
#include "scene/Graph.h"

namespace host {

namespace {

using namespace scenecmd;

// Looks up both plug names and stops at the first that fails, passing the scene's own error text
// back through `error`. It indexes two objects without checking the count, so the command spec
// must keep requiring exactly two.
bool findBoth(Application& app, const ParsedCall& call, MPlug& src, MPlug& dst,
              std::string& error) {
  MStatus s;
  src = app.scene().findPlug(call.objects[0].asString(), &s);
  // The comma expression stores the message first and then yields false, so the caller sees both
  // from one return statement.
  if (src.isNull()) return error = s.errorString().asStdString(), false;
  dst = app.scene().findPlug(call.objects[1].asString(), &s);
  if (dst.isNull()) return error = s.errorString().asStdString(), false;
  return true;
}

// Both ends of a connection by node and key, so undo survives the plugs' handles.
struct Ends {
  // Holding shared pointers keeps both nodes alive for as long as the undo step exists. The plugs
  // themselves are built afresh by srcPlug and dstPlug each time a closure runs.
  std::shared_ptr<Node> srcNode, dstNode;
  PlugKey src, dst;
  MPlug srcPlug() const { return makePlug(srcNode, src); }
  MPlug dstPlug() const { return makePlug(dstNode, dst); }
};

// Connects first and records afterwards, so a refused connection leaves no undo step behind. With
// -force, the connection that had to give way is kept as well, because undo has to bring it back.
CommandResult connectAttr(Application& app, const ParsedCall& call) {
  MPlug src, dst;
  std::string error;
  if (!findBoth(app, call, src, dst, error)) return fail("connectAttr", error);
  Connection replaced;
  MStatus s = connectPlugs(src, dst, call.has("force"), &replaced);
  if (!s) return fail("connectAttr", s.errorString().asStdString());
  Ends ends{plugNode(src), plugNode(dst), plugKey(src), plugKey(dst)};
  // The replaced connection goes into shared storage, so copies of the undo closure refer to one
  // object instead of each copying it.
  auto old = std::make_shared<Connection>(replaced);
  recordStep(
      app, "connectAttr",
      [ends, old] {
        // The new connection is removed before the old one returns, since both end at the same
        // destination plug.
        disconnectPlugs(ends.srcPlug(), ends.dstPlug());
        // The source node is held weakly. If nothing was replaced, or that node is gone, the lock
        // gives null and undo only disconnects.
        if (old->source.node.lock()) reconnect({*old});
      },
      [ends] { connectPlugs(ends.srcPlug(), ends.dstPlug(), true); });
  return CommandResult::success(mel::Value("Connected " + src.name().asStdString() + " to " +
                                           dst.name().asStdString() + "."));
}

CommandResult disconnectAttr(Application& app, const ParsedCall& call) {
  MPlug src, dst;
  std::string error;
  if (!findBoth(app, call, src, dst, error)) return fail("disconnectAttr", error);
  MStatus s = disconnectPlugs(src, dst);
  if (!s) return fail("disconnectAttr", s.errorString().asStdString());
  Ends ends{plugNode(src), plugNode(dst), plugKey(src), plugKey(dst)};
  // Undo and redo are connectAttr's pair swapped round. Undo connects with force on, so an input
  // that holds something else by then does not stop it.
  recordStep(
      app, "disconnectAttr", [ends] { connectPlugs(ends.srcPlug(), ends.dstPlug(), true); },
      [ends] { disconnectPlugs(ends.srcPlug(), ends.dstPlug()); });
  return CommandResult::success();
}

}  // namespace

// The handlers capture `app` by reference, so the application must outlive the commands registered
// with it.
void app::installConnectionCommands(Application& app) {
  mel::CommandSpec connect;
  connect.name = "connectAttr";
  connect.undoable = true;
  connect.flags = {flag("f", "force")};
  // Minimum and maximum are both two; findBoth relies on this when it reads objects[0] and
  // objects[1].
  connect.objects = {ArgType::String, 2, 2};
  connect.handler = [&app](const ParsedCall& call, mel::Interpreter&) {
    return connectAttr(app, call);
  };
  app.addCommand(std::move(connect));

  mel::CommandSpec disconnect;
  disconnect.name = "disconnectAttr";
  disconnect.undoable = true;
  disconnect.objects = {ArgType::String, 2, 2};
  disconnect.handler = [&app](const ParsedCall& call, mel::Interpreter&) {
    return disconnectAttr(app, call);
  };
  app.addCommand(std::move(disconnect));
}

}  // namespace host
