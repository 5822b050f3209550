// file: OBJ import and export, a new (empty) scene, and scene files saved and opened.
//   file -save "/work/head.mel";   file -save;   file -open "/work/head.mel";   file -sceneName;
//   file -import "/data/head.obj";   file -import -rnn "a.obj";   file -new -f;
//   file -export "/tmp/p.obj" pPlane1;   file -f -export -type "OBJexport" "/tmp/all.obj";
//   file -es "/tmp/sel.obj";   (exports the selection)
#include <maya/MMatrix.h>
#include <maya/MPoint.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "app/commands/AppCommands.h"
#include "app/commands/scene/SceneCommandSupport.h"
#include "app/commands/scene/SceneFiles.h"
#include "core/Messages.h"
#include "core/ParallelJobs.h"
#include "core/Progress.h"
#include "mesh/Mesh.h"
#include "mesh/ObjFile.h"
#include "scene/MeshAccess.h"

namespace host {

namespace {

using namespace scenecmd;
using mel::Value;

// A node name made from a file name: "head scan.obj" → "head_scan"; "3d.obj" → "_3d".
std::string nameFromFile(const std::string& path) {
  // A path with no file name, such as "/data/", gives an empty stem, so the test two steps on must
  // come before stem[0] is read.
  std::string stem = std::filesystem::path(path).stem().string();
  // Works byte by byte, so a multi-byte UTF-8 letter turns into several underscores in the default
  // C locale. The cast matters because isalnum is undefined for negative char values.
  for (char& c : stem)
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') c = '_';
  if (stem.empty()) return "polySurface#";
  if (std::isdigit(static_cast<unsigned char>(stem[0]))) stem = "_" + stem;
  return stem;
}

// Reads the whole file before touching the scene, so a cancelled or failed read leaves no nodes
// behind. The result is the path, or with -returnNewNodes the full names of the transform and then
// the shape.
CommandResult importObj(Application& app, const ParsedCall& call, const std::string& path) {
  ObjReadResult read;
  {
    // The inner block ends the progress task as soon as reading is done, before warnings are shown
    // and nodes are made.
    ProgressTask progress("Importing " + path, 1);
    read = readObjFile(path, &progress);
  }
  // Tested before read.mesh, so stopping the import is reported as a cancellation and not as a
  // broken file.
  if (read.cancelled) return fail("file", cancelledText("Import of " + path));
  if (!read.mesh) return fail("file", "Cannot import " + path + ": " + read.error);
  for (const auto& w : read.warnings) emitMessage(MessageKind::Warning, path + ": " + w);
  // Taken before any node exists, so the undo step recorded below gets the selection as it was
  // before the import.
  const auto before = SelectionState::of(app);
  MStatus s;
  auto transform = app.scene().createNode("transform", nameFromFile(path), nullptr, &s);
  if (!transform) return fail("file", s.errorString().asStdString());
  // The mesh is moved out of read here, so read.mesh must not be used after this call.
  MObject shape =
      createMeshShape(std::make_shared<Mesh>(std::move(*read.mesh)), MObject(transform), &s);
  // The transform is already in the scene at this point and no undo step covers it yet, so it has
  // to be removed by hand.
  if (shape.isNull()) {
    app.scene().deleteNodes({transform});
    return fail("file", s.errorString().asStdString());
  }
  app.selection().clear();
  app.selection().adjust({selectionItemFor(MObject(transform))}, MGlobal::kAddToList);
  recordCreation(app, "file -import", {transform}, before);
  if (call.has("returnNewNodes")) {
    auto* shapeNode = objectAs<Node>(shape);
    return CommandResult::success(
        Value(std::vector<std::string>{Scene::fullPathName(static_cast<DagNode&>(*transform)),
                                       Scene::fullPathName(static_cast<DagNode&>(*shapeNode))}));
  }
  return CommandResult::success(Value(path));
}

// The mesh shapes a node stands for: itself, or every non-intermediate mesh shape below it.
void collectMeshes(const std::shared_ptr<Node>& node,
                   std::vector<std::shared_ptr<MeshShape>>& out) {
  // A mesh shape ends the descent whether or not it is taken; an intermediate one is just left
  // out.
  if (auto shape = std::dynamic_pointer_cast<MeshShape>(node)) {
    // The search keeps a shape from being written twice when, say, both a group and a mesh inside
    // it are named. The first find fixes its place in the output.
    if (!shape->isIntermediate() && std::find(out.begin(), out.end(), shape) == out.end())
      out.push_back(shape);
    return;
  }
  if (auto dag = std::dynamic_pointer_cast<DagNode>(node))
    for (const auto& child : dag->children()) collectMeshes(child, out);
}

// The positions of mesh in world space (blocks of them side by side).
std::vector<Vec3f> worldPoints(const Mesh& mesh, const MMatrix& world) {
  // Each job handles up to 32768 vertices and writes only its own range of points, so the jobs
  // need no lock.
  constexpr std::size_t kBlock = 1 << 15;
  std::vector<Vec3f> points(std::size_t(mesh.numVertices()));
  // Division rounded up: 70000 vertices give (70000 + 32767) / 32768 = 3 jobs, the last covering
  // 65536 to 69999. An empty mesh gives 0 jobs.
  runJobs((points.size() + kBlock - 1) / kBlock,
          [&](std::size_t block) {
            const std::size_t end = std::min(points.size(), (block + 1) * kBlock);
            for (std::size_t i = block * kBlock; i < end; ++i) {
              const Vec3f p = mesh.position(int(i));
              // Points are row vectors, so the matrix stands on the right. The product is in
              // doubles and is divided by w before it is narrowed to float.
              MPoint q = MPoint(p.x, p.y, p.z) * world;
              q.cartesianize();
              points[i] = {float(q.x), float(q.y), float(q.z)};
            }
          },
          nullptr, [](std::size_t) { return 0; });
  return points;
}

// The meshes in world space as one mesh; UVs are kept when every mesh has them. Normals are
// those computed from the world positions.
std::optional<Mesh> combinedWorldMesh(const std::vector<std::shared_ptr<MeshShape>>& shapes,
                                      std::string& error) {
  // The two lists run in parallel: a shape without a mesh is skipped in both, so one index fits
  // either.
  std::vector<const Mesh*> meshes;
  std::vector<MMatrix> worlds;
  for (const auto& shape : shapes)
    if (const Mesh* mesh = meshOf(MObject(std::static_pointer_cast<Node>(shape)))) {
      meshes.push_back(mesh);
      worlds.push_back(worldMatrix(shape));
    }
  if (meshes.size() == 1) {
    // A copy shares the shape's topology, UVs and computed normals; positions the transform
    // moves are written over its own, so an unmoved mesh keeps its normals.
    Mesh out(*meshes[0]);
    // Explicit normals belong to the shape's own space and would not match positions that the
    // transform has rotated or scaled.
    out.clearExplicitNormals();
    out.setPositions(worldPoints(*meshes[0], worlds[0]));
    return out;
  }
  std::vector<Vec3f> points;
  std::vector<int> counts, ids, corners;
  std::vector<float> u, v;
  // All or nothing: corners needs one entry for each entry of ids, so a single mesh without UVs
  // drops them for the whole result.
  const bool uvs =
      std::all_of(meshes.begin(), meshes.end(), [](const Mesh* m) { return m->hasUVs(); });
  for (std::size_t s = 0; s < meshes.size(); ++s) {
    const Mesh* mesh = meshes[s];
    // Both offsets are read before this mesh's data is appended. If the first mesh has 8 vertices
    // and 14 UVs, vertex 0 of the second becomes 8 and its UV 0 becomes 14.
    const int firstPoint = static_cast<int>(points.size());
    const int firstUV = static_cast<int>(u.size());
    const std::vector<Vec3f> world = worldPoints(*mesh, worlds[s]);
    points.insert(points.end(), world.begin(), world.end());
    for (int f = 0; f < mesh->numFaces(); ++f) {
      const auto face = mesh->faceVertices(f);
      counts.push_back(static_cast<int>(face.size()));
      for (size_t k = 0; k < face.size(); ++k) {
        ids.push_back(face[k] + firstPoint);
        if (uvs) corners.push_back(mesh->faceVertexUV(f, static_cast<int>(k)) + firstUV);
      }
    }
    // Must be done before the next mesh starts, since that mesh takes its firstUV from the size of
    // u.
    if (uvs) {
      u.insert(u.end(), mesh->uvs().u.begin(), mesh->uvs().u.end());
      v.insert(v.end(), mesh->uvs().v.begin(), mesh->uvs().v.end());
    }
  }
  auto mesh = Mesh::create(points, counts, ids, &error);
  // With no face corners there is nothing to assign UVs to, so setUVs is skipped.
  if (mesh && uvs && !corners.empty())
    mesh->setUVs(std::move(u), std::move(v), std::move(corners), &error);
  return mesh;
}

// Picks what to write in this order: the nodes named after the path, else the selection for
// -exportSelected, else everything under the world node. The file is written only after the meshes
// are gathered and combined.
CommandResult exportObj(Application& app, const ParsedCall& call, const std::string& path,
                        const std::vector<Value>& names) {
  const std::string type = call.stringValue("type", "OBJexport");
  if (type != "OBJexport" && type != "OBJ")
    return fail("file", "Only OBJ files can be written, not " + type);
  std::vector<std::shared_ptr<Node>> nodes;
  std::string error;
  if (!names.empty()) {
    for (const auto& n : names) {
      // One unknown name ends the export before anything is written, so a partial set is not
      // exported.
      auto node = findNode(app.scene(), n.asString(), &error);
      if (!node) return fail("file", error);
      nodes.push_back(node);
    }
  } else if (call.has("exportSelected")) {
    // Selected items that do not resolve to a Node are passed over without an error.
    for (const auto& item : app.selection().items())
      if (auto n = sharedObjectAs<Node>(item.node)) nodes.push_back(n);
  } else {
    nodes.push_back(app.scene().world());
  }
  std::vector<std::shared_ptr<MeshShape>> shapes;
  // The same list is passed for each node, so duplicates are also caught between nodes whose
  // hierarchies overlap.
  for (const auto& n : nodes) collectMeshes(n, shapes);
  if (shapes.empty()) return fail("file", "No mesh to export to " + path);
  // Begun before the meshes are combined, so the dialog's delay counts that work too.
  ProgressTask progress("Exporting " + path, 1);
  auto mesh = combinedWorldMesh(shapes, error);
  if (!mesh) return fail("file", "Cannot export to " + path + ": " + error);
  // The writer returns false for a cancellation as well as for an error, so the progress task is
  // asked which of them it was.
  if (!writeObjFile(*mesh, path, &error, &progress)) {
    if (progress.cancelled()) return fail("file", cancelledText("Export to " + path));
    return fail("file", error);
  }
  return CommandResult::success(Value(path));
}

// Everything an artist made goes; the view's camera and the tool's manipulators stay.
CommandResult newScene(Application& app) {
  std::vector<std::shared_ptr<Node>> doomed;
  for (const auto& n : app.scene().nodes()) {
    if (n->hasFn(MFn::kManipulator) || n->hasFn(MFn::kCamera)) continue;
    // A camera hangs below a transform, so a transform with a camera as a direct child is kept
    // along with it.
    if (n->hasFn(MFn::kTransform)) {
      const auto& kids = static_cast<const DagNode&>(*n).children();
      if (std::any_of(kids.begin(), kids.end(),
                      [](const auto& c) { return c->hasFn(MFn::kCamera); }))
        continue;
    }
    doomed.push_back(n);
  }
  const auto before = SelectionState::of(app);
  // Shared by the undo and redo steps: redo fills the same record again, so a following undo
  // restores from the latest deletion.
  auto record = std::make_shared<DeletionRecord>();
  MStatus s = app.scene().deleteNodes(doomed, record.get());
  if (!s) return fail("file", s.errorString().asStdString());
  app.selection().clear();
  // The closures below capture by copy, and capturing app itself would copy the Application, so
  // they hold pointers instead.
  Scene* scene = &app.scene();
  Application* a = &app;
  // The deletion has already happened by now; the first closure undoes it and the second repeats
  // it. Their copy of doomed keeps the nodes alive through its shared pointers.
  recordStep(
      app, "file -new",
      [=] {
        scene->restore(*record);
        before.apply(*a);
      },
      [=] {
        scene->deleteNodes(doomed, record.get());
        a->selection().clear();
      });
  return CommandResult::success();
}

// file -save [PATH], file -open PATH, file -sceneName.
CommandResult sceneFile(Application& app, const ParsedCall& call) {
  // Answered before the arguments are looked at; the result is an empty string while the scene has
  // no file.
  if (call.has("sceneName"))
    return CommandResult::success(Value(app.sceneFiles().sceneFile.string()));
  if (call.objects.size() > 1) return fail("file", "Give one scene file name");
  // Without a name, both -save and -open fall back to the current scene file.
  std::filesystem::path path = call.objects.empty()
                                   ? app.sceneFiles().sceneFile
                                   : std::filesystem::path(call.objects[0].asString());
  if (path.empty())
    return fail("file", call.has("save") ? "The scene has no file yet: give a file name"
                                         : "Give a file name");
  // The caller has made sure that exactly one mode is given, so anything other than -save here is
  // -open.
  MStatus s = call.has("save") ? saveScene(app, path) : openScene(app, path);
  if (!s) return fail("file", s.errorString().asStdString());
  // Read back from the application and not from path, so the result is the file name that the save
  // or open left in place.
  return CommandResult::success(Value(app.sceneFiles().sceneFile.string()));
}

// Checks that exactly one mode is asked for and passes the call on. Scene file modes and -new are
// dealt with first, because the code after them requires a file name.
CommandResult file(Application& app, const ParsedCall& call) {
  // The three export flags count as one mode, so "file -export -exportSelected" passes, while
  // "file -import -new" adds up to 2 and is refused.
  const int modes = int(call.has("import")) +
                    int(call.has("export") || call.has("exportSelected") || call.has("exportAll")) +
                    int(call.has("new")) + int(call.has("save")) + int(call.has("open")) +
                    int(call.has("sceneName"));
  if (modes != 1)
    return fail("file",
                "Give one of -import, -export, -exportSelected, -new, -save, -open or -sceneName");
  if (call.has("save") || call.has("open") || call.has("sceneName")) return sceneFile(app, call);
  if (call.has("new")) {
    if (!call.objects.empty()) return fail("file", "-new takes no file name");
    // Once the name is cleared, a bare -save is refused until the scene has a file again.
    app.sceneFiles().sceneFile.clear();
    return newScene(app);
  }
  if (call.objects.empty()) return fail("file", "Give a file name");
  const std::string path = call.objects[0].asString();
  if (path.empty()) return fail("file", "Give a file name");
  if (call.has("import")) {
    if (call.objects.size() > 1) return fail("file", "-import takes one file name");
    return importObj(app, call, path);
  }
  // The first object is the path and the rest are node names: -export "/tmp/p.obj" pPlane1 passes
  // on just pPlane1.
  return exportObj(app, call, path,
                   std::vector<Value>(call.objects.begin() + 1, call.objects.end()));
}

}  // namespace

void app::installFileCommand(Application& app) {
  mel::CommandSpec spec;
  spec.name = "file";
  spec.undoable = true;
  // The handlers look flags up by the long name, so renaming one here means changing the matching
  // call.has or stringValue.
  spec.flags = {flag("i", "import"),
                flag("ex", "export"),
                flag("es", "exportSelected"),
                flag("ea", "exportAll"),
                flag("new", "new"),
                flag("s", "save"),
                flag("o", "open"),
                flag("sn", "sceneName"),
                flag("f", "force"),
                flag("typ", "type", {ArgType::String}),
                flag("op", "options", {ArgType::String}),
                flag("rnn", "returnNewNodes"),
                flag("pr", "preserveReferences")};
  // The number of objects is left open here because it depends on the mode; the handlers check it
  // themselves.
  spec.objects = {ArgType::String, 0, -1};
  // The handler holds app by reference, so app must outlive the command.
  spec.handler = [&app](const ParsedCall& call, mel::Interpreter&) { return file(app, call); };
  app.addCommand(std::move(spec));
}

}  // namespace host
