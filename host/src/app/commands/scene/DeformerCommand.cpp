// deformer: puts a deformer of a registered deformer type on a mesh.
//   deformer -type KPRorAred pPlane2;   deformer -type KPRorAred -n follow pPlane2;
#include "app/commands/AppCommands.h"
#include "app/commands/scene/SceneCommandSupport.h"
#include "scene/Deformers.h"

namespace host {

namespace {

using namespace scenecmd;

// Checks everything it can before touching the scene, then runs `attach` once for the command
// itself and hands the same closure to redo. That way the first run and each redo take the same
// path.
CommandResult deformer(Application& app, const ParsedCall& call) {
  if (!call.has("type")) return fail("deformer", "Give the deformer type with -type");
  const std::string type = call.stringValue("type");
  const std::string name = call.stringValue("name");
  // The name is tested here because `attach` ignores the result of its rename; a bad name found
  // there would go unreported.
  if (!name.empty() && !Scene::isValidName(name))
    return fail("deformer", "Invalid node name: " + name);
  std::vector<std::shared_ptr<Node>> nodes;
  std::string error;
  if (!nodesOf(app, call, true, nodes, &error)) return fail("deformer", error);
  // The command takes at most one object, but with none given the nodes come from the selection,
  // which can hold several or none.
  if (nodes.size() != 1) return fail("deformer", "Name one mesh to deform, or select it");
  const MDagPath path = pathOf(nodes[0]);
  if (!path.isValid()) return fail("deformer", nodes[0]->name() + " is not a mesh");

  // One record is shared by `attach`, which fills it, and by undo, which reads it to know what to
  // remove. Each redo fills it again for the undo that may follow.
  auto record = std::make_shared<DeformerRecord>();
  // Puts the deformer on (again, for redo) with the requested name.
  auto attach = [&app, type, name, path, record](MStatus* status) {
    MObject made = addDeformer(type, path, record.get(), status);
    if (!made.isNull() && !name.empty()) app.scene().rename(*record->deformer, name);
    return made;
  };
  MStatus s;
  if (attach(&s).isNull()) return fail("deformer", s.errorString().asStdString());
  // The name is read back from the node, because `name` is empty when -name was not given.
  const std::string madeName = record->deformer->name();
  recordStep(
      app, "deformer", [record] { removeDeformer(*record); },
      [attach] {
        // Redo has no one to report a failure to, so the status is dropped.
        MStatus ignored;
        attach(&ignored);
      });
  return CommandResult::success(mel::Value(std::vector<std::string>{madeName}));
}

}  // namespace

void app::installDeformerCommand(Application& app) {
  mel::CommandSpec spec;
  spec.name = "deformer";
  spec.undoable = true;
  spec.flags = {flag("typ", "type", {ArgType::String}), flag("n", "name", {ArgType::String})};
  spec.objects = {ArgType::String, 0, 1};
  spec.handler = [&app](const ParsedCall& call, mel::Interpreter&) { return deformer(app, call); };
  app.addCommand(std::move(spec));
}

}  // namespace host
