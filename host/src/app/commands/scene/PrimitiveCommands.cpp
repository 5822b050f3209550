// Primitive meshes: polyPlane, polyCube and polySphere. Each makes a transform ("pPlane1") with a
// mesh shape ("pPlaneShape1"), selects it and returns both names.
//   polyPlane -w 2 -h 2 -sx 2 -sy 2;   polyCube -w 1 -h 2 -d 3 -n box;   polySphere -r 0.5 -sx 8 -sy 6;
#include <maya/MQuaternion.h>
#include <maya/MVector.h>

#include <kelpra/Limits.h>

#include <cmath>

#include "app/commands/AppCommands.h"
#include "app/commands/scene/SceneCommandSupport.h"
#include "mesh/Mesh.h"
#include "mesh/Primitives.h"
#include "scene/MeshAccess.h"

namespace host {

namespace {

using namespace scenecmd;
using mel::Value;

// Bounds that keep a typing slip from asking for billions of vertices.
constexpr int kMaxSubdivisions = 4096;
// Held as a double because buildMesh works out vertex counts in floating point. It is needed
// beside kMaxSubdivisions, since two counts that are each in range can still ask for 4097 × 4097 =
// 16785409 vertices.
constexpr double kMaxVertices = double(kelpra::limits::kMeshVertices);

// `command` is both the name scripts call and the key buildMesh branches on.
struct Primitive {
  const char* command;
  const char* baseName;  // "pPlane" → pPlane1 / pPlaneShape1
};

// Reads a size flag into `out`, with `fallback` when the flag is absent. Zero, negative, infinite
// and NaN values fail with a message. `out` is written even then, so callers must go by the return
// value.
bool sizeOk(const ParsedCall& call, const char* flagName, double fallback, double& out,
            std::string& error) {
  out = call.floatValue(flagName, fallback);
  if (std::isfinite(out) && out > 0.0) return true;
  error = std::string("-") + flagName + " must be a positive number";
  return false;
}

// The range includes both ends. `low` comes from the caller: 1 for planes and cubes, 3 and 2 for
// the two directions of a sphere.
bool countOk(const ParsedCall& call, const char* flagName, int fallback, int low, int& out,
             std::string& error) {
  out = call.intValue(flagName, fallback);
  if (out >= low && out <= kMaxSubdivisions) return true;
  error = std::string("-") + flagName + " must be between " + std::to_string(low) + " and " +
          std::to_string(kMaxSubdivisions);
  return false;
}

// Makes the mesh the call asks for; nothing (with the reason) for bad sizes.
std::optional<Mesh> buildMesh(const std::string& command, const ParsedCall& call,
                              std::string& error) {
  // These start without values. Each branch fills the ones it uses through sizeOk and countOk, and
  // returns at the first check that fails, before any is read.
  double w, h, d, r;
  int sx, sy, sz;
  if (command == "polyPlane") {
    if (!sizeOk(call, "width", 1, w, error) || !sizeOk(call, "height", 1, h, error) ||
        !countOk(call, "subdivisionsX", 10, 1, sx, error) ||
        !countOk(call, "subdivisionsY", 10, 1, sy, error))
      return std::nullopt;
    // A row of sx cells has sx + 1 vertices, so the default 10 by 10 plane counts 11 × 11 = 121.
    if ((sx + 1.0) * (sy + 1.0) > kMaxVertices)
      return error = "too many subdivisions", std::nullopt;
    return makePlane(w, h, sx, sy);
  }
  if (command == "polyCube") {
    if (!sizeOk(call, "width", 1, w, error) || !sizeOk(call, "height", 1, h, error) ||
        !sizeOk(call, "depth", 1, d, error) || !countOk(call, "subdivisionsX", 1, 1, sx, error) ||
        !countOk(call, "subdivisionsY", 1, 1, sy, error) ||
        !countOk(call, "subdivisionsZ", 1, 1, sz, error))
      return std::nullopt;
    // Counts a separate grid for each of the six faces, so vertices on shared edges count once per
    // face: with one subdivision each way this gives 2 × (4 + 4 + 4) = 24, though a cube has 8
    // corners.
    if (2.0 * ((sx + 1.0) * (sy + 1.0) + (sy + 1.0) * (sz + 1.0) + (sx + 1.0) * (sz + 1.0)) >
        kMaxVertices)
      return error = "too many subdivisions", std::nullopt;
    return makeCube(w, h, d, sx, sy, sz);
  }
  // Every command other than the two above is built as a sphere, so a new row in kPrimitives needs
  // its own branch before this point.
  if (!sizeOk(call, "radius", 1, r, error) || !countOk(call, "subdivisionsX", 20, 3, sx, error) ||
      !countOk(call, "subdivisionsY", 20, 2, sy, error))
    return std::nullopt;
  if (double(sx) * sy > kMaxVertices) return error = "too many subdivisions", std::nullopt;
  return makeSphere(r, sx, sy);
}

// Turns a primitive made around +Y so that +Y points along `axis` (the -axis flag). Turns onto
// a main axis swap coordinates exactly, so a plane facing Z stays exactly flat.
bool orient(Mesh& mesh, const MVector& axis, std::string& error) {
  // Without this check a zero axis such as 0 0 0 would be divided by its length and fill the
  // points with NaN.
  const double length = axis.length();
  if (!std::isfinite(length) || length < 1e-12)
    return error = "-axis must be a non-zero direction", false;
  // Only the direction counts: -axis 0 0 2 becomes 0 0 1 and finds its row in the table below.
  const MVector to = axis / length;
  using Turn = Vec3f (*)(const Vec3f&);
  struct MainAxis {
    MVector direction;
    Turn turn;
  };
  // Each turn is a true rotation, not a mirroring, so faces keep their winding. To check a row,
  // put in +Y: for the Z row (0, 1, 0) becomes (0, 0, 1).
  static const MainAxis kMainAxes[] = {
      {{0, 1, 0}, [](const Vec3f& p) { return p; }},
      {{0, -1, 0},
       [](const Vec3f& p) {
         // A half turn about X. Negating y alone would mirror the mesh and turn its faces inside
         // out.
         return Vec3f{p.x, -p.y, -p.z};
       }},
      {{1, 0, 0},
       [](const Vec3f& p) {
         return Vec3f{p.y, -p.x, p.z};
       }},
      {{-1, 0, 0},
       [](const Vec3f& p) {
         return Vec3f{-p.y, p.x, p.z};
       }},
      {{0, 0, 1},
       [](const Vec3f& p) {
         return Vec3f{p.x, -p.z, p.y};
       }},
      {{0, 0, -1},
       [](const Vec3f& p) {
         return Vec3f{p.x, p.z, -p.y};
       }},
  };
  std::vector<Vec3f> points = mesh.positions();
  Turn exact = nullptr;
  // The match is exact, so an axis merely close to a main one keeps its small tilt and takes the
  // quaternion path.
  for (const MainAxis& a : kMainAxes)
    if (to.x == a.direction.x && to.y == a.direction.y && to.z == a.direction.z) exact = a.turn;
  if (exact) {
    for (Vec3f& p : points) p = exact(p);
  } else {
    const MQuaternion turn(MVector(0, 1, 0), to);
    for (Vec3f& p : points) {
      const MVector q = MVector(p.x, p.y, p.z).rotateBy(turn);
      p = {float(q.x), float(q.y), float(q.z)};
    }
  }
  // The points keep their number and order, so the faces' vertex indices still fit them.
  mesh.setPositions(points);
  return true;
}

// Everything the call can get wrong in its sizes, axis or name is refused before the scene is
// touched. Selection and undo come last, once both nodes exist.
CommandResult makePrimitive(Application& app, const Primitive& what, const ParsedCall& call) {
  std::string error;
  auto mesh = buildMesh(what.command, call, error);
  if (!mesh) return fail(what.command, error);
  // orient runs only when the flag is given, because the fallback 0 0 0 would be refused as an
  // axis.
  if (call.has("axis") &&
      !orient(*mesh,
              MVector(call.floatValue("axis", 0, 0), call.floatValue("axis", 0, 1),
                      call.floatValue("axis", 0, 2)),
              error))
    return fail(what.command, error);
  const std::string requested = call.stringValue("name", std::string(what.baseName) + "#");
  if (!Scene::isValidName(requested))
    return fail(what.command, "Invalid object name: " + requested);
  // Must be taken before the selection changes below, so undo can bring back what was selected.
  const auto before = SelectionState::of(app);
  MStatus s;
  auto transform = app.scene().createNode("transform", requested, nullptr, &s);
  if (!transform) return fail(what.command, s.errorString().asStdString());
  MObject shape = createMeshShape(std::make_shared<Mesh>(std::move(*mesh)), MObject(transform), &s);
  if (shape.isNull()) {
    // No undo step exists yet, so the transform has to be removed here or a failed command would
    // leave it behind without a shape.
    app.scene().deleteNodes({transform});
    return fail(what.command, s.errorString().asStdString());
  }
  // The new selection must be in place before recordCreation, which takes the current one as the
  // state after the command. Recording the transform is enough, as undo deletes its subtree and
  // the shape with it.
  app.selection().clear();
  app.selection().adjust({selectionItemFor(MObject(transform))}, MGlobal::kAddToList);
  recordCreation(app, what.command, {transform}, before);
  auto* shapeNode = objectAs<Node>(shape);
  return CommandResult::success(
      Value(std::vector<std::string>{transform->name(), shapeNode->name()}));
}

}  // namespace

void app::installPrimitiveCommands(Application& app) {
  static const Primitive kPrimitives[] = {
      {"polyPlane", "pPlane"}, {"polyCube", "pCube"}, {"polySphere", "pSphere"}};
  for (const Primitive& p : kPrimitives) {
    mel::CommandSpec spec;
    spec.name = p.command;
    spec.undoable = true;
    spec.objects.max = 0;
    // buildMesh and makePrimitive look flags up by their long names, so a long name changed here
    // must change there too.
    spec.flags = {flag("n", "name", {ArgType::String}),
                  flag("ch", "constructionHistory", {ArgType::Bool}),
                  flag("cuv", "createUVs", {ArgType::Int}),
                  flag("ax", "axis", {ArgType::Float, ArgType::Float, ArgType::Float})};
    const std::string command = p.command;
    if (command == "polySphere") {
      spec.flags.push_back(flag("r", "radius", {ArgType::Float}));
    } else {
      spec.flags.push_back(flag("w", "width", {ArgType::Float}));
      spec.flags.push_back(flag("h", "height", {ArgType::Float}));
    }
    if (command == "polyCube") spec.flags.push_back(flag("d", "depth", {ArgType::Float}));
    spec.flags.push_back(flag("sx", "subdivisionsX", {ArgType::Int}));
    spec.flags.push_back(flag("sy", "subdivisionsY", {ArgType::Int}));
    if (command == "polyCube") spec.flags.push_back(flag("sz", "subdivisionsZ", {ArgType::Int}));
    // The handler keeps this pointer after the loop ends, so it must point into the static table
    // and not at a local copy.
    const Primitive* what = &p;
    spec.handler = [&app, what](const ParsedCall& call, mel::Interpreter&) {
      return makePrimitive(app, *what, call);
    };
    app.addCommand(std::move(spec));
  }
}

}  // namespace host
