// Opening a scene file. The text is read into plain statements and checked as a whole (its
// frame, its commands, its mesh data files) before the scene changes; the statements then run
// on a cleared scene, and any failure puts the previous scene back.
#include <algorithm>
#include <charconv>
#include <cstring>
#include <fstream>
#include <map>
#include <set>

#include <kelpra/Limits.h>

#include "app/Application.h"
#include "app/commands/scene/MeshDataStatement.h"
#include "app/commands/scene/SceneCommandSupport.h"
#include "app/commands/scene/SceneFiles.h"
#include "scene/NodeTypes.h"
#include "scene/SceneStatements.h"
#include "scene/SceneWriter.h"

namespace host {

namespace {

constexpr std::uintmax_t kMaxSceneFileBytes = kelpra::limits::kSceneFileBytes;

// The commands a scene file may hold. Anything else (system, source, loadPlugin, file, eval,
// procs ...) is refused before the first statement runs.
const std::set<std::string, std::less<>> kSceneCommands = {
    "createNode", "addAttr",      "setAttr",        "connectAttr",
    "lockNode",   "polyMeshData", "polyMeshNormals"};

// The whole content of a file of at most `limit` bytes; nothing with the reason otherwise.
std::optional<std::string> readFileBytes(const std::filesystem::path& path, std::uintmax_t limit,
                                         std::string& error) {
  // The error_code forms keep the filesystem calls from throwing, so problems come back as text in
  // `error`.
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = std::filesystem::exists(path, ec) ? "it is not a file" : "it does not exist";
    return std::nullopt;
  }
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // `ec` is tested first because a failed file_size returns the largest possible number, which
  // would otherwise be reported as the file's size.
  if (ec || size > limit) {
    error = ec ? ec.message() : "it is too large (" + std::to_string(size) + " bytes)";
    return std::nullopt;
  }
  std::ifstream in(path, std::ios::binary);
  std::string bytes(size, '\0');
  // A read that ends early also fails, so a file that shrank after its size was taken is refused.
  // An empty file gives an empty string, not a failure.
  if (!in || !in.read(bytes.data(), std::streamsize(size))) {
    error = "it cannot be read";
    return std::nullopt;
  }
  return bytes;
}

// Opens one file, once. readAndCheck fills statements_ and dataFiles_ without touching the scene,
// and run then works from those alone and does not go back to the disk.
class SceneLoader {
 public:
  SceneLoader(Application& app, std::filesystem::path file) : app_(app), file_(std::move(file)) {}

  MStatus open() {
    if (auto s = readAndCheck(); !s) return s;
    return run();
  }

 private:
  MStatus errorAt(int line, const std::string& text) const {
    return MStatus(
        MS::kFailure,
        MString(file_.string() + (line ? " line " + std::to_string(line) : "") + ": " + text));
  }

  // --- Before anything changes ---------------------------------------------------------------
  MStatus readAndCheck() {
    std::string error;
    auto text = readFileBytes(file_, kMaxSceneFileBytes, error);
    if (!text) return errorAt(0, "cannot open the scene file: " + error);
    auto statements = readSceneStatements(*text, &error);
    if (!statements) return MStatus(MS::kFailure, MString(file_.string() + " " + error));
    statements_ = std::move(*statements);
    // Must follow the assignment above, because the trailer is compared with the number of
    // statements read.
    if (auto s = checkFrame(*text); !s) return s;
    for (const auto& st : statements_)
      if (!kSceneCommands.count(st.command))
        return errorAt(st.line, "'" + st.command +
                                    "' cannot run from a scene file, which holds only createNode, "
                                    "addAttr, setAttr, connectAttr, lockNode, polyMeshData and "
                                    "polyMeshNormals");
    return checkMeshData();
  }

  // The header line (either version), and the trailer with the statement count that shows the
  // file is whole.
  MStatus checkFrame(const std::string& text) const {
    const auto startsWith = [&text](const char* header) {
      // The newline is part of the comparison, so a first line that merely begins with a header
      // does not pass. A text shorter than the header compares as unequal.
      return text.compare(0, std::strlen(header) + 1, std::string(header) + "\n") == 0;
    };
    if (!startsWith(kSceneFileHeader) && !startsWith(kSceneFileHeaderWithNormals))
      return errorAt(1, "not a Kelpra scene file (the first line is not \"" +
                            std::string(kSceneFileHeader) + "\" or \"" +
                            kSceneFileHeaderWithNormals + "\")");
    // A file with 12 statements must end in the trailer text followed by "12 statements", so
    // statements lost from the middle are noticed as well as a missing end.
    const std::string trailer =
        kSceneFileTrailer + std::to_string(statements_.size()) + " statements";
    // Blank space after the trailer is ignored. In "a\nb\n" the last character that counts is at 2
    // and the newline before it at 1, so the line compared is "b".
    std::size_t end = text.find_last_not_of(" \t\r\n");
    std::size_t start = text.rfind('\n', end);
    start = start == std::string::npos ? 0 : start + 1;
    if (end == std::string::npos || text.compare(start, end + 1 - start, trailer) != 0) {
      const int lines = int(std::count(text.begin(), text.end(), '\n')) + 1;
      return errorAt(lines,
                     "the scene file is cut short (its last line is not \"" + trailer + "\")");
    }
    return MS::kSuccess;
  }

  // Every data file named is there, beside the scene file, and exactly as long as its blocks.
  MStatus checkMeshData() {
    struct Use {
      int line;
      std::uint64_t end;
    };
    // One entry per data file: the first line that names it, for messages, and the furthest end of
    // its blocks. Blocks ending at 100 and 250 call for a file of 250 bytes.
    std::map<std::string, Use> uses;
    for (const auto& st : statements_) {
      if (st.command != "polyMeshData") continue;
      std::string name;
      std::uint64_t end = 0;
      if (auto s = meshDataFileOf(st.args, name, end); !s)
        return errorAt(st.line, s.errorString().asStdString());
      if (name.empty()) continue;
      // insert leaves an existing entry alone, so the line stays that of the first use and only
      // the end can grow.
      auto [it, fresh] = uses.insert({name, {st.line, end}});
      if (!fresh) it->second.end = std::max(it->second.end, end);
    }
    for (const auto& [name, use] : uses) {
      std::string error;
      // The limit given is the largest possible value, so only the comparison with use.end below
      // judges the length.
      auto bytes = readFileBytes(file_.parent_path() / name, std::uintmax_t(-1), error);
      if (!bytes) return errorAt(use.line, "the mesh data file " + name + " is missing: " + error);
      if (bytes->size() != use.end)
        return errorAt(use.line, "the mesh data file " + name + " has " +
                                     std::to_string(bytes->size()) + " bytes, " +
                                     std::to_string(use.end) + " expected");
      // The content is kept so that the statements later use the very bytes checked here, even if
      // the file changes on disk meanwhile.
      dataFiles_[name] = std::move(*bytes);
    }
    return MS::kSuccess;
  }

  // --- Running -------------------------------------------------------------------------------
  MStatus run() {
    const auto selection = scenecmd::SelectionState::of(app_);
    DeletionRecord record;
    std::vector<std::shared_ptr<Node>> doomed;
    for (const auto& n : app_.scene().nodes())
      if (isSavedInScenes(*n)) doomed.push_back(n);
    // Keeps the single edits of the opening out of the undo queue. Both ways out of the function
    // must pop it again, or recording would stay off.
    app_.undoQueue().pushSuppress();
    MStatus s = app_.scene().deleteNodes(doomed, &record);
    if (!s) {
      app_.undoQueue().popSuppress();
      return errorAt(0, "the current scene cannot be cleared: " + s.errorString().asStdString());
    }
    // Taken after the deletion and before the first statement, so every node found later that is
    // not in this set was made by the file.
    for (const auto& n : app_.scene().nodes()) kept_.insert(n.get());
    app_.selection().clear();
    for (const auto& st : statements_) {
      s = statement(st);
      if (!s) break;
    }
    // Runs while recording is still suppressed, so the clean-up adds no undo steps either.
    if (!s) rollBack(record, selection);
    app_.undoQueue().popSuppress();
    if (!s) return s;
    // Older steps refer to nodes of the scene that was replaced. After a failure the queue is left
    // alone, because that scene is back.
    app_.undoQueue().flush();
    app_.selection().clear();
    app_.sceneFiles().sceneFile = file_;
    return MS::kSuccess;
  }

  // Deletes what the file made before restoring the old nodes, so their names are free again. The
  // selection comes last because its items may refer to restored nodes.
  void rollBack(const DeletionRecord& record, const scenecmd::SelectionState& selection) {
    std::vector<std::shared_ptr<Node>> created;
    for (const auto& n : app_.scene().nodes())
      if (!kept_.count(n.get())) created.push_back(n);
    // The file may have locked some of its nodes with lockNode, and locked nodes cannot be
    // deleted.
    for (const auto& n : created) n->locked = false;
    app_.scene().deleteNodes(created);
    app_.scene().restore(record);
    selection.apply(app_);
  }

  bool fromFile(const Node& n) const { return !kept_.count(&n); }

  // The two mesh statements call their functions directly, with fromFile as the permission test.
  // All others go through the interpreter's command table.
  MStatus statement(const SceneStatement& st) {
    if (st.command == "polyMeshData") {
      MeshDataSource source;
      source.folder = file_.parent_path();
      source.bytes = [this](const std::string& name, std::string& error) -> const std::string* {
        auto it = dataFiles_.find(name);
        if (it == dataFiles_.end()) error = "the mesh data file " + name + " was not checked";
        return it == dataFiles_.end() ? nullptr : &it->second;
      };
      MStatus s = runMeshData(app_, st.args, source, [this](const Node& n) { return fromFile(n); });
      return s ? s : errorAt(st.line, s.errorString().asStdString());
    }
    if (st.command == "polyMeshNormals") {
      MStatus s = runMeshNormals(app_, st.args, [this](const Node& n) { return fromFile(n); });
      return s ? s : errorAt(st.line, s.errorString().asStdString());
    }
    return tableCommand(st);
  }

  // Turns a statement argument into what parseCall expects. The dash the reader removed is put
  // back on flags, and only they are marked maybeFlag, so a quoted string such as "-x" stays a
  // value.
  static mel::CommandArg argOf(const SceneArg& a) {
    mel::CommandArg c;
    switch (a.kind) {
      case SceneArg::Kind::Flag:
        c.value = mel::Value("-" + a.text);
        c.maybeFlag = true;
        c.text = "-" + a.text;
        break;
      case SceneArg::Kind::String: c.value = mel::Value(a.text); break;
      case SceneArg::Kind::Number: c.value = numberValue(a.text); break;
      case SceneArg::Kind::Word:
        c.value = mel::Value(a.text);
        c.text = a.text;
        break;
    }
    return c;
  }

  // The whole text must be used up: "3" is an int, "3.5" stops at the point and becomes a double,
  // and 3000000000 does not fit an int and becomes a double too. from_chars takes no plus sign, so
  // it is skipped and "+3" gives 3.0.
  static mel::Value numberValue(const std::string& text) {
    int i = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), i);
    if (ec == std::errc() && end == text.data() + text.size()) return mel::Value(i);
    double d = 0;
    const char* begin = text.data() + (text[0] == '+' ? 1 : 0);
    auto [dend, dec] = std::from_chars(begin, text.data() + text.size(), d);
    if (dec == std::errc() && dend == text.data() + text.size()) return mel::Value(d);
    return mel::Value(text);
  }

  MStatus tableCommand(const SceneStatement& st) {
    auto spec = app_.interpreter().commands().find(st.command);
    if (!spec || spec->isRaw())
      return errorAt(st.line, "the command " + st.command + " is missing");
    std::vector<mel::CommandArg> args;
    for (const auto& a : st.args) args.push_back(argOf(a));
    mel::ParsedCall call;
    if (auto error = mel::parseCall(*spec, args, call))
      return errorAt(st.line, st.command + ": " + *error);
    // Has to come before the handler runs, as afterwards the foreign node would already be
    // changed.
    if (auto s = checkTargets(st, call); !s) return s;
    auto result = spec->handler(call, app_.interpreter());
    if (!result.ok) return errorAt(st.line, result.error);
    if (st.command == "createNode") return checkCreatedName(st, call, result.value);
    return MS::kSuccess;
  }

  // A scene file changes only the nodes it creates, never what the scene kept (cameras, tool
  // nodes), and never what happens to be selected.
  MStatus checkTargets(const SceneStatement& st, const mel::ParsedCall& call) const {
    auto ownNode = [&](const std::string& name, bool plug) -> MStatus {
      std::shared_ptr<Node> node;
      if (plug) {
        MPlug p = app_.scene().findPlug(name);
        if (!p.isNull()) node = plugNode(p);
      } else {
        node = app_.scene().find(name);
      }
      // A name that finds no node passes, which leaves the handler to deal with it.
      if (node && !fromFile(*node))
        return errorAt(st.line, name + " is not a node of this scene file");
      return MS::kSuccess;
    };
    const bool plugs = st.command == "setAttr" || st.command == "connectAttr";
    if (st.command == "createNode") {
      const std::string type = call.objects.empty() ? std::string() : call.objects[0].asString();
      if (auto t = app_.nodeTypes().find(type); t && !t->savedInScenes)
        return errorAt(st.line, "nodes of type " + type +
                                    " exist only while the program runs; a scene file cannot "
                                    "create them");
      return call.has("parent") ? ownNode(call.stringValue("parent"), false) : MStatus();
    }
    if (call.objects.empty())
      return errorAt(st.line, st.command + " must name the node it changes");
    // The first object of setAttr is the plug and the rest are values, so only that one is looked
    // up. For connectAttr both ends are checked, so a file cannot connect to a kept node even as
    // the source.
    std::size_t count = st.command == "setAttr" ? 1 : call.objects.size();
    for (std::size_t i = 0; i < count && i < call.objects.size(); ++i)
      if (auto s = ownNode(call.objects[i].asString(), plugs); !s) return s;
    return MS::kSuccess;
  }

  // Later statements refer to nodes by name. If createNode settled on another name because the
  // wanted one was taken, they would miss the new node or reach the wrong one, so this counts as a
  // failure.
  MStatus checkCreatedName(const SceneStatement& st, const mel::ParsedCall& call,
                           const mel::Value& made) const {
    const std::string wanted = call.stringValue("name");
    if (!wanted.empty() && made.asString() != wanted)
      return errorAt(st.line, "the node name " + wanted + " is taken in this scene");
    return MS::kSuccess;
  }

  Application& app_;
  std::filesystem::path file_;
  std::vector<SceneStatement> statements_;
  std::map<std::string, std::string> dataFiles_;
  // Raw pointers used only for comparison, never to reach the node.
  std::set<const Node*> kept_;
};

}  // namespace

MStatus openScene(Application& app, const std::filesystem::path& path) {
  std::error_code ec;
  // An absolute path keeps the remembered scene file valid if the working directory changes later,
  // and gives a bare name like head.mel a parent folder in which to find its data files.
  std::filesystem::path file = std::filesystem::absolute(path, ec);
  if (ec) file = path;
  return SceneLoader(app, file).open();
}

}  // namespace host
