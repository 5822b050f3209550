// The commands scene files and autosave add beside `file`:
//   polyMeshData ... SHAPE [NUMBERS]   (the statement scene files give a mesh's geometry with)
//   lockNode -lock true pPlane1;       (nodes that cannot be renamed, moved or deleted)
//   autosave -now;   autosave -recover;   autosave -discard;   autosave -list;
#include <charconv>
#include <fstream>
#include <map>

#include "app/commands/scene/MeshDataStatement.h"
#include "app/commands/scene/SceneCommandSupport.h"
#include "app/commands/scene/SceneFiles.h"
#include "mel/State.h"
#include "mesh/Mesh.h"
#include "scene/MeshAccess.h"
#include "scene/MeshData.h"

namespace host {

namespace {

using namespace scenecmd;
using mel::Value;

// A script value as the statement argument it was written as.
void appendArgs(const Value& v, std::vector<SceneArg>& out) {
  // Arrays are flattened in order, nested ones too, so {0, 1, 0} gives the same arguments as three
  // separate numbers. An empty array adds nothing.
  if (v.isArray()) {
    for (std::size_t i = 0; i < v.arraySize(); ++i) appendArgs(v.element(i), out);
    return;
  }
  SceneArg a;
  if (v.isNumber()) {
    // to_chars writes the shortest text that reads back as the same value, whatever the locale, so
    // coordinates survive the trip through text. It adds no terminator, hence the assign up to
    // `end`.
    char buf[32];
    auto [end, ec] = v.type() == mel::Type::Int ? std::to_chars(buf, buf + 32, v.asInt())
                                                : std::to_chars(buf, buf + 32, v.asFloat());
    a.kind = SceneArg::Kind::Number;
    a.text.assign(buf, end);
  } else {
    a.text = v.asString();
    // A string counts as a flag only when a letter follows the dash: "-file" becomes the flag
    // "file", while "-5" and a lone "-" stay strings.
    const bool flag = a.text.size() > 1 && a.text[0] == '-' &&
                      std::isalpha(static_cast<unsigned char>(a.text[1]));
    a.kind = flag ? SceneArg::Kind::Flag : SceneArg::Kind::String;
    if (flag) a.text.erase(0, 1);
  }
  out.push_back(std::move(a));
}

// polyMeshData run as a script (a scene file sourced): the data file is looked up beside the
// running script.
CommandResult meshDataCommand(Application& app, const std::vector<Value>& values,
                              mel::Interpreter& interp) {
  std::vector<SceneArg> args;
  for (const auto& v : values) appendArgs(v, args);
  std::filesystem::path folder = interp.state().frame().scriptFolder;
  // Lives for this one statement. Map entries do not move when others are added, so the pointers
  // `bytes` hands out stay valid until the function returns.
  std::map<std::string, std::string> cache;
  MeshDataSource source;
  source.folder = folder;
  source.bytes = [&](const std::string& name, std::string& error) -> const std::string* {
    if (auto it = cache.find(name); it != cache.end()) return &it->second;
    std::ifstream in(folder / name, std::ios::binary);
    if (!in) {
      error = "the mesh data file " + (folder / name).string() + " cannot be read";
      return nullptr;
    }
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return &(cache[name] = std::move(bytes));
  };
  std::shared_ptr<const Mesh> before;
  std::shared_ptr<MeshShape> shape;
  // The callback lets every node through and serves to learn the target: it keeps the shape and
  // its present mesh for the undo step. That works only if it is called before the geometry is
  // replaced.
  MStatus s = runMeshData(app, args, source, [&](const Node& n) {
    // shared_from_this on a const node would give a pointer to const, which recordMeshChange does
    // not take, hence the cast.
    shape = std::dynamic_pointer_cast<MeshShape>(const_cast<Node&>(n).shared_from_this());
    if (shape) before = shape->geometry()->mesh;
    return true;
  });
  // A failed statement returns here, so it leaves no undo step.
  if (!s) return CommandResult::failure(s.errorString().asStdString());
  if (shape) recordMeshChange(app, "polyMeshData", shape, before, shape->geometry()->mesh);
  return CommandResult::success();
}

// polyMeshNormals run as a script, as polyMeshData is.
CommandResult meshNormalsCommand(Application& app, const std::vector<Value>& values) {
  std::vector<SceneArg> args;
  for (const auto& v : values) appendArgs(v, args);
  std::shared_ptr<const Mesh> before;
  std::shared_ptr<MeshShape> shape;
  // Captures the target and its old mesh as meshDataCommand does. Normals are undone by swapping
  // the whole mesh, not vertex by vertex.
  MStatus s = runMeshNormals(app, args, [&](const Node& n) {
    shape = std::dynamic_pointer_cast<MeshShape>(const_cast<Node&>(n).shared_from_this());
    if (shape) before = shape->geometry()->mesh;
    return true;
  });
  if (!s) return CommandResult::failure(s.errorString().asStdString());
  if (shape) recordMeshChange(app, "polyMeshNormals", shape, before, shape->geometry()->mesh);
  return CommandResult::success();
}

// Locks or unlocks the named nodes, or the selected ones when no name is given. A plain call
// without -lock locks.
CommandResult lockNode(Application& app, const ParsedCall& call) {
  std::vector<std::shared_ptr<Node>> nodes;
  std::string error;
  if (!nodesOf(app, call, true, nodes, &error)) return fail("lockNode", error);
  // nodesOf can succeed with no nodes, when nothing is named and nothing is selected.
  if (nodes.empty()) return fail("lockNode", "Name the nodes to lock, or select them");
  const bool lock = call.boolValue("lock", true);
  // Keeps each node's own former state: if one of two nodes was already locked, undo unlocks only
  // the other. The shared pointers also keep the nodes alive while the step is in the queue.
  std::vector<std::pair<std::shared_ptr<Node>, bool>> before;
  for (const auto& n : nodes) {
    before.push_back({n, n->locked});
    n->locked = lock;
  }
  recordStep(
      app, "lockNode",
      [before] {
        for (const auto& [n, was] : before) n->locked = was;
      },
      [before, lock] {
        for (const auto& b : before) b.first->locked = lock;
      });
  return CommandResult::success();
}

// The modes exclude each other, so they are counted first: `autosave` alone gives 0 and `autosave
// -now -list` gives 2, and both are refused before anything is done.
CommandResult autosaveCommand(Application& app, const ParsedCall& call) {
  const int modes = int(call.has("now")) + int(call.has("recover")) + int(call.has("discard")) +
                    int(call.has("list"));
  if (modes != 1) return fail("autosave", "Give one of -now, -recover, -discard or -list");
  if (call.has("now")) {
    if (auto s = autosaveNow(app); !s) return fail("autosave", s.errorString().asStdString());
    // Read after autosaveNow, since the path is empty until an autosave has been written.
    return CommandResult::success(Value(app.sceneFiles().ownAutosave.string()));
  }
  if (call.has("recover")) {
    std::filesystem::path recovered;
    if (auto s = recoverAutosave(app, &recovered); !s)
      return fail("autosave", s.errorString().asStdString());
    return CommandResult::success(Value(recovered.string()));
  }
  if (call.has("discard")) {
    discardAutosaves(app);
    return CommandResult::success();
  }
  // Only -list is left here. The result is an array of paths, newest first, and is empty when
  // there is nothing to recover.
  std::vector<std::string> files;
  for (const auto& c : recoverableAutosaves(app)) files.push_back(c.file.string());
  return CommandResult::success(Value(files));
}

}  // namespace

void installSceneFileCommands(Application& app) {
  mel::CommandSpec mesh;
  mesh.name = "polyMeshData";
  mesh.undoable = true;
  // A raw command gets its values unparsed, because the statement code reads the flags and the
  // long run of numbers itself. SceneLoader::tableCommand refuses raw commands, so opened scene
  // files reach runMeshData directly and not through this handler.
  mesh.raw = [&app](const std::vector<mel::Value>& args, mel::Interpreter& interp) {
    return meshDataCommand(app, args, interp);
  };
  app.addCommand(std::move(mesh));

  mel::CommandSpec normals;
  normals.name = "polyMeshNormals";
  normals.undoable = true;
  normals.raw = [&app](const std::vector<mel::Value>& args, mel::Interpreter&) {
    return meshNormalsCommand(app, args);
  };
  app.addCommand(std::move(normals));

  mel::CommandSpec lock;
  lock.name = "lockNode";
  lock.undoable = true;
  lock.flags = {scenecmd::flag("l", "lock", {mel::ArgType::Bool})};
  // No objects is a valid call, as lockNode then falls back to the selection.
  lock.objects = {mel::ArgType::String, 0, -1};
  lock.handler = [&app](const mel::ParsedCall& call, mel::Interpreter&) {
    return lockNode(app, call);
  };
  app.addCommand(std::move(lock));

  mel::CommandSpec autosave;
  autosave.name = "autosave";
  autosave.flags = {scenecmd::flag("now", "now"), scenecmd::flag("rec", "recover"),
                    scenecmd::flag("dis", "discard"), scenecmd::flag("ls", "list")};
  autosave.objects = {mel::ArgType::String, 0, 0};
  autosave.handler = [&app](const mel::ParsedCall& call, mel::Interpreter&) {
    return autosaveCommand(app, call);
  };
  app.addCommand(std::move(autosave));
}

}  // namespace host
