// Moving things: xform, move, pointPosition and polyEvaluate.
//   xform -t 1 2 3 pPlane1;  xform -ws -t 0 1 0 pPlane1;  xform -r -ro 0 45 0 pPlane1;  xform -q -ws -t pPlane1;
//   move -r 0 0.5 0 pPlane1.vtx[4];  move -a -os 1 0 1 pPlane1.vtx[0:2];  move 0 3 0 pCube1;
//   pointPosition -local pPlane1.vtx[3];  polyEvaluate -v pPlane1;  polyEvaluate -f -triangle pPlane1;
#include <maya/MMatrix.h>
#include <maya/MPoint.h>
#include <maya/MVector.h>

#include "app/commands/AppCommands.h"
#include "app/commands/scene/SceneCommandSupport.h"
#include "mesh/Mesh.h"
#include "scene/BuiltInTypes.h"
#include "scene/MeshAccess.h"

namespace host {

namespace {

using namespace scenecmd;
using mel::Value;

// Lets scripts place transforms and mesh vertices and read positions, matrices and mesh counts
// back. A handler turns its arguments into targets, which split into vertex components and
// transforms, and the two editing commands finish their checks before changing anything. Edits are
// written to the scene straight away and then recorded as before and after states for undo and
// redo. Points are row vectors: p * world goes from local to world space, p * inverse goes back,
// and a matrix keeps its translation in row 3.
MObject handleOf(const std::shared_ptr<MeshShape>& shape) {
  return MObject(std::static_pointer_cast<Node>(shape));
}

// The parent's world matrix of a DAG node (identity below the world).
MMatrix parentWorldMatrix(const DagNode& node) {
  DagNode* parent = node.parent();
  if (!parent || parent->isWorld()) return MMatrix();
  // The parent comes as a raw pointer, while worldMatrix takes a shared one, so shared_from_this
  // supplies it.
  return worldMatrix(std::static_pointer_cast<Node>(parent->shared_from_this()));
}

// A direction given in world space, in the space of `m`'s rows (translation ignored).
MVector directionInto(const MMatrix& inverse, const MVector& v) { return v * inverse; }

// The state of one transform around an edit. The first index picks the channel (0, 1 or 2) and the
// second picks x, y or z; the shared pointer keeps the node alive for as long as an undo step
// holds the edit.
struct TransformEdit {
  std::shared_ptr<TransformNode> node;
  double before[3][3], after[3][3];  // translate, rotate, scale
};

void readTrs(const TransformNode& n, double out[3][3]) {
  n.vector3("translate", out[0]);
  n.vector3("rotate", out[1]);
  n.vector3("scale", out[2]);
}

void writeTrs(TransformNode& n, const double v[3][3]) {
  n.setVector3("translate", v[0]);
  n.setVector3("rotate", v[1]);
  n.setVector3("scale", v[2]);
}

// Expects the `after` values to be in the nodes already. Both lambdas capture the edits by value,
// so the step stays valid once the caller's vector is gone.
void recordTransforms(Application& app, const std::string& what,
                      const std::vector<TransformEdit>& edits) {
  recordStep(
      app, what,
      [edits] {
        for (const auto& e : edits) writeTrs(*e.node, e.before);
      },
      [edits] {
        for (const auto& e : edits) writeTrs(*e.node, e.after);
      });
}

// Transforms among the targets (shapes stand for their transform); fails for anything else.
bool transformsOf(const std::vector<std::shared_ptr<Node>>& nodes,
                  std::vector<std::shared_ptr<TransformNode>>& out, std::string& error) {
  for (const auto& n : nodes) {
    auto dag = std::dynamic_pointer_cast<DagNode>(n);
    // A shape has no translate, rotate or scale of its own to edit here, so its parent transform
    // takes its place.
    if (dag && dag->isShape() && dag->parent() && dag->parent()->isTransform())
      dag = std::static_pointer_cast<DagNode>(dag->parent()->shared_from_this());
    auto t = std::dynamic_pointer_cast<TransformNode>(dag);
    // Nodes outside the DAG end here too: the first cast gives null, and casting null gives null
    // again. The comma expression sets the error and returns false.
    if (!t) return error = n->name() + " is not a transform", false;
    // Naming both a transform and its shape yields one entry. Without this, a relative move by 1
    // would shift the object by 2.
    if (std::find(out.begin(), out.end(), t) == out.end()) out.push_back(t);
  }
  return true;
}

// Moves the vertices of components: to `point` (absolute) or by `delta` (relative), in world
// space unless `objectSpace`. One undo step per command; every shape is checked first.
bool moveVertices(Application& app, const std::vector<VertexComponent>& components,
                  const MVector& value, bool relative, bool objectSpace, const std::string& what,
                  std::string& error) {
  // This pass only looks, so a refusal on the last shape still leaves the earlier ones untouched.
  for (const auto& c : components)
    if (c.shape->inputs.count(keyOf(meshAttributes().inMesh.get())))
      return error = c.shape->name() + " is driven by its input; its vertices cannot be moved here",
             false;
  for (const auto& c : components) {
    const MObject handle = handleOf(c.shape);
    Mesh* mesh = editMeshOf(handle);
    if (!mesh) continue;
    // A full copy taken before the loop below, because the positions are changed in place.
    auto before = std::make_shared<const Mesh>(*mesh);
    const MMatrix world = worldMatrix(c.shape);
    const MMatrix inverse = world.inverse();
    // A delta is a direction and must not pick up the shape's translation. Under a transform
    // scaled by 2, a world delta of (0, 2, 0) becomes (0, 1, 0) in the mesh's own space.
    const MVector localDelta = objectSpace ? value : directionInto(inverse, value);
    // An absolute target is a point, so here the translation does count.
    const MPoint localPoint = objectSpace ? MPoint(value) : MPoint(value) * inverse;
    for (int v : c.vertices) {
      const Vec3f p = mesh->position(v);
      // In absolute mode all listed vertices land on the same point: `move -a -os 1 0 1` on
      // vtx[0:2] puts all three at (1, 0, 1).
      MPoint q = relative ? MPoint(p.x + localDelta.x, p.y + localDelta.y, p.z + localDelta.z)
                          : localPoint;
      // Divides by w so that x, y and z can be stored without it.
      q.cartesianize();
      mesh->setPosition(v, Vec3f{float(q.x), float(q.y), float(q.z)});
    }
    // Called once per shape, after its last vertex is written; the copy for redo is taken after
    // that, so it holds the finished positions.
    meshEdited(handle);
    recordMeshChange(app, what, c.shape, before, std::make_shared<const Mesh>(*mesh));
  }
  return true;
}

// The first transform whose `channel` cannot change, as an error; empty when all can.
std::string blockedAmong(const std::vector<std::shared_ptr<TransformNode>>& nodes,
                         const char* channel) {
  for (const auto& t : nodes)
    if (std::string why = blockedChannel(*t, channel); !why.empty()) return why;
  return {};
}

// Moves transforms: their world position to `value` (absolute) or by it (relative).
void moveTransforms(Application& app, const std::vector<std::shared_ptr<TransformNode>>& nodes,
                    const MVector& value, bool relative, bool objectSpace,
                    const std::string& what) {
  std::vector<TransformEdit> edits;
  for (const auto& t : nodes) {
    TransformEdit e{t, {}, {}};
    readTrs(*t, e.before);
    // writeTrs writes all three channels, so `after` starts as a copy of the current values;
    // otherwise a move would also zero rotation and scale.
    readTrs(*t, e.after);
    // Read inside the loop, after earlier nodes have been written, so a parent listed before its
    // child already has its new translation at this point.
    const MMatrix parentInverse = parentWorldMatrix(*t).inverse();
    MVector v = value;
    if (!objectSpace)
      v = relative ? directionInto(parentInverse, value) : MVector(MPoint(value) * parentInverse);
    for (int i = 0; i < 3; ++i) e.after[0][i] = relative ? e.before[0][i] + v[i] : v[i];
    writeTrs(*t, e.after);
    edits.push_back(e);
  }
  recordTransforms(app, what, edits);
}

// The three numbers at the start of the objects; the rest are the names.
bool splitVector(const ParsedCall& call, MVector& v, std::vector<Value>& names,
                 std::string& error) {
  // Counting stops at three, so a fourth number would land among the names. `move 0 3 0 pCube1`
  // gives the vector (0, 3, 0) and the single name pCube1.
  size_t count = 0;
  while (count < call.objects.size() && count < 3 && call.objects[count].isNumber()) ++count;
  if (count != 3) return error = "Give three numbers: x y z", false;
  v = MVector(call.objects[0].asFloat(), call.objects[1].asFloat(), call.objects[2].asFloat());
  names.assign(call.objects.begin() + 3, call.objects.end());
  return true;
}

// Vertices and transforms may be mixed in one call. Work is done in world space unless
// -objectSpace is given, and values are absolute unless -relative is given.
CommandResult move(Application& app, const ParsedCall& call) {
  MVector v;
  std::vector<Value> names;
  std::string error;
  if (!splitVector(call, v, names, error)) return fail("move", error);
  Targets targets;
  if (!targetsOf(app, names, targets, &error)) return fail("move", error);
  std::vector<std::shared_ptr<TransformNode>> transforms;
  if (!transformsOf(targets.nodes, transforms, error)) return fail("move", error);
  if (targets.components.empty() && transforms.empty())
    return fail("move", "Nothing to move: name objects or select them");
  // Has to come before moveVertices, or a blocked transform would make the command fail with the
  // vertices already moved.
  if (std::string why = blockedAmong(transforms, "translate"); !why.empty())
    return fail("move", why);
  const bool relative = call.has("relative");
  const bool objectSpace = call.has("objectSpace");
  // Vertices go first because this step can still refuse; moveTransforms has no failure to report.
  if (!moveVertices(app, targets.components, v, relative, objectSpace, "move", error))
    return fail("move", error);
  if (!transforms.empty()) moveTransforms(app, transforms, v, relative, objectSpace, "move");
  return CommandResult::success();
}

Value vectorValue(const double v[3]) { return Value(std::vector<double>{v[0], v[1], v[2]}); }

// Answers one kind of value per call. If several flags are given, the first one tested below wins:
// translation, rotation, scale, then matrix.
CommandResult xformQuery(Application& app, const ParsedCall& call, const Targets& targets) {
  const bool world = call.has("worldSpace");
  if (!targets.components.empty()) {
    if (!call.has("translation"))
      return fail("xform", "Components can only be queried for -translation");
    // One flat list with three numbers per vertex, in component order, so two vertices give six
    // numbers.
    std::vector<double> out;
    for (const auto& c : targets.components) {
      const Mesh* mesh = meshOf(handleOf(c.shape));
      const MMatrix m = world ? worldMatrix(c.shape) : MMatrix();
      for (int v : c.vertices) {
        const Vec3f p = mesh->position(v);
        MPoint q = MPoint(shortestDouble(p.x), shortestDouble(p.y), shortestDouble(p.z)) * m;
        out.insert(out.end(), {q.x, q.y, q.z});
      }
    }
    return CommandResult::success(Value(out));
  }
  std::vector<std::shared_ptr<TransformNode>> transforms;
  std::string error;
  if (!transformsOf(targets.nodes, transforms, error)) return fail("xform", error);
  // Duplicates were merged above, so a transform named together with its shape still counts as one
  // object.
  if (transforms.size() != 1) return fail("xform", "Query one object");
  const auto& t = transforms[0];
  double trs[3][3];
  readTrs(*t, trs);
  if (call.has("translation")) {
    if (!world) return CommandResult::success(vectorValue(trs[0]));
    const MMatrix m = worldMatrix(t);
    // Row 3 is the world position. A child at translate (0, 1, 0) below an unrotated, unscaled
    // parent at (0, 5, 0) gives (0, 6, 0).
    const double p[3] = {m(3, 0), m(3, 1), m(3, 2)};
    return CommandResult::success(vectorValue(p));
  }
  // Rotation and scale are the node's own channel values, with or without -worldSpace.
  if (call.has("rotation")) return CommandResult::success(vectorValue(trs[1]));
  if (call.has("scale")) return CommandResult::success(vectorValue(trs[2]));
  if (call.has("matrix")) {
    // World is local * parentWorld, so multiplying by the parent's inverse on the right leaves the
    // local matrix.
    const MMatrix m = world ? worldMatrix(t) : worldMatrix(t) * parentWorldMatrix(*t).inverse();
    std::vector<double> out;
    // Row by row, sixteen numbers; the translation ends up at indices 12 to 14.
    for (int r = 0; r < 4; ++r)
      for (int c = 0; c < 4; ++c) out.push_back(m(r, c));
    return CommandResult::success(Value(out));
  }
  return fail("xform", "Give -translation, -rotation, -scale or -matrix to query");
}

// Sets or queries channels. Unlike move, it works in object space unless -worldSpace is given.
CommandResult xform(Application& app, const ParsedCall& call) {
  Targets targets;
  std::string error;
  if (!targetsOf(app, call.objects, targets, &error)) return fail("xform", error);
  if (targets.components.empty() && targets.nodes.empty())
    return fail("xform", "Name objects or select them");
  // Queries leave before the blocked-channel checks, so a channel that cannot change can still be
  // read.
  if (call.isQuery()) return xformQuery(app, call, targets);
  const bool relative = call.has("relative");
  const bool world = call.has("worldSpace");
  auto vec = [&](const char* f) {
    return MVector(call.floatValue(f, 0, 0), call.floatValue(f, 0, 1), call.floatValue(f, 0, 2));
  };
  std::vector<std::shared_ptr<TransformNode>> transforms;
  if (!transformsOf(targets.nodes, transforms, error)) return fail("xform", error);
  // Pairs each flag's long name with the attribute it edits; the two differ for translation and
  // rotation.
  const std::pair<const char*, const char*> channels[] = {
      {"translation", "translate"}, {"rotation", "rotate"}, {"scale", "scale"}};
  // Checks only the channels this call will write, and does so before any vertex or transform is
  // touched.
  for (const auto& [flagName, channel] : channels)
    if (call.has(flagName))
      if (std::string why = blockedAmong(transforms, channel); !why.empty())
        return fail("xform", why);
  if (!targets.components.empty()) {
    if (call.has("rotation") || call.has("scale"))
      return fail("xform", "Components can only be given -translation");
    if (call.has("translation") && !moveVertices(app, targets.components, vec("translation"),
                                                 relative, !world, "xform", error))
      return fail("xform", error);
  }
  if (transforms.empty()) return CommandResult::success();
  if (call.has("translation"))
    moveTransforms(app, transforms, vec("translation"), relative, !world, "xform");
  if (call.has("rotation") || call.has("scale")) {
    std::vector<TransformEdit> edits;
    for (const auto& t : transforms) {
      TransformEdit e{t, {}, {}};
      // Read after moveTransforms has run, so both states here already contain the new
      // translation, and undoing this step alone leaves the move in place.
      readTrs(*t, e.before);
      readTrs(*t, e.after);
      if (call.has("rotation")) {
        const MVector r = vec("rotation");
        // Relative rotation adds the angles channel by channel: (0, 10, 0) with `-r -ro 0 45 0`
        // becomes (0, 55, 0).
        for (int i = 0; i < 3; ++i) e.after[1][i] = relative ? e.before[1][i] + r[i] : r[i];
      }
      if (call.has("scale")) {
        const MVector s = vec("scale");
        // Relative scale multiplies instead of adding: a scale of 2 with a factor of 3 becomes 6,
        // and a factor of 1 changes nothing.
        for (int i = 0; i < 3; ++i) e.after[2][i] = relative ? e.before[2][i] * s[i] : s[i];
      }
      writeTrs(*t, e.after);
      edits.push_back(e);
    }
    recordTransforms(app, "xform", edits);
  }
  return CommandResult::success();
}

// Gives the position in world space unless -local is set. Reading objects[0] relies on the command
// being registered with exactly one object.
CommandResult pointPosition(Application& app, const ParsedCall& call) {
  std::string error;
  const std::string name = call.objects[0].asString();
  auto c = parseVertexComponent(app.scene(), name, &error);
  if (!c) return fail("pointPosition", error);
  // A range such as vtx[0:2] parses as a component but is refused here, since the result is a
  // single point.
  if (c->vertices.size() != 1) return fail("pointPosition", "Give a single vertex: " + name);
  const Vec3f p = meshOf(handleOf(c->shape))->position(c->vertices[0]);
  MPoint q(shortestDouble(p.x), shortestDouble(p.y), shortestDouble(p.z));
  if (!call.has("local")) q = q * worldMatrix(c->shape);
  return CommandResult::success(Value(std::vector<double>{q.x, q.y, q.z}));
}

// The result type depends on the flags: one gives an integer, several give an integer array, and
// none gives a line of text with all the counts.
CommandResult polyEvaluate(Application& app, const ParsedCall& call) {
  std::vector<std::shared_ptr<Node>> nodes;
  std::string error;
  if (!nodesOf(app, call, true, nodes, &error)) return fail("polyEvaluate", error);
  if (nodes.size() != 1) return fail("polyEvaluate", "Name one mesh, or select it");
  auto shape = meshShapeOf(nodes[0]);
  if (!shape) return fail("polyEvaluate", nodes[0]->name() + " is not a mesh");
  const Mesh& mesh = *meshOf(handleOf(shape));
  struct Count {
    const char* flag;
    int value;
  };
  // These names must match the long flag names registered for the command, or a flag would find no
  // count.
  const Count counts[] = {{"vertex", mesh.numVertices()},
                          {"edge", mesh.numEdges()},
                          {"face", mesh.numFaces()},
                          {"triangle", mesh.numTriangles()},
                          {"uvcoord", mesh.numUVs()}};
  std::vector<int> asked;
  // The outer loop runs over the call's flags, so the answers follow their order there and not the
  // table's.
  for (const auto& f : call.flags)
    for (const Count& c : counts)
      if (f.name == c.flag) asked.push_back(c.value);
  if (asked.size() == 1) return CommandResult::success(Value(asked[0]));
  if (!asked.empty()) return CommandResult::success(Value(asked));
  // For a single quad with four UVs this reads "vertex: 4, edge: 4, face: 1, triangle: 2, uvcoord:
  // 4".
  std::string all;
  for (const Count& c : counts)
    all += std::string(all.empty() ? "" : ", ") + c.flag + ": " + std::to_string(c.value);
  return CommandResult::success(Value(all));
}

}  // namespace

// Registers the commands. The handlers hold the application by reference, so it must outlive them.
void app::installTransformCommands(Application& app) {
  mel::CommandSpec mv;
  mv.name = "move";
  mv.undoable = true;
  mv.flags = {flag("r", "relative"), flag("a", "absolute"), flag("os", "objectSpace"),
              flag("ws", "worldSpace")};
  // Numbers and names share one argument list, hence Any; the three required entries are x, y and
  // z, which splitVector checks.
  mv.objects = {ArgType::Any, 3, -1};
  mv.handler = [&app](const ParsedCall& call, mel::Interpreter&) { return move(app, call); };
  app.addCommand(std::move(mv));

  mel::CommandSpec xf;
  xf.name = "xform";
  xf.undoable = true;
  xf.queryMode = true;
  const std::vector<ArgType> three = {ArgType::Float, ArgType::Float, ArgType::Float};
  xf.flags = {flag("t", "translation", three, true),
              flag("ro", "rotation", three, true),
              flag("s", "scale", three, true),
              flag("m", "matrix", {}, true),
              flag("ws", "worldSpace", {}, true),
              flag("os", "objectSpace", {}, true),
              flag("r", "relative"),
              flag("a", "absolute")};
  xf.objects = {ArgType::String, 0, -1};
  xf.handler = [&app](const ParsedCall& call, mel::Interpreter&) { return xform(app, call); };
  app.addCommand(std::move(xf));

  mel::CommandSpec pp;
  pp.name = "pointPosition";
  // Neither this command nor polyEvaluate is marked undoable, as both only read the scene.
  pp.flags = {flag("l", "local"), flag("w", "world")};
  pp.objects = {ArgType::String, 1, 1};
  pp.handler = [&app](const ParsedCall& call, mel::Interpreter&) {
    return pointPosition(app, call);
  };
  app.addCommand(std::move(pp));

  mel::CommandSpec pe;
  pe.name = "polyEvaluate";
  pe.flags = {flag("v", "vertex"), flag("e", "edge"), flag("f", "face"), flag("t", "triangle"),
              flag("uv", "uvcoord")};
  pe.objects = {ArgType::String, 0, 1};
  pe.handler = [&app](const ParsedCall& call, mel::Interpreter&) {
    return polyEvaluate(app, call);
  };
  app.addCommand(std::move(pe));
}

}  // namespace host
