// Undo and redo of every scene-changing command: one step each, undo gives back exactly the
// scene before (nodes, hierarchy, values, locks, connections, meshes, selection), redo the scene
// after.
#include <gtest/gtest.h>

#include <maya/MPxDeformerNode.h>

#include <sstream>
#include <string>

#include "mesh/Mesh.h"
#include "scene/DagNode.h"
#include "scene/Graph.h"
#include "scene/MeshAccess.h"
#include "scene/MeshData.h"
#include "scene/NodeTypes.h"
#include "scenecmd_fixture.h"

namespace {

// A deformer that leaves the mesh as it is; enough to test the command's wiring.
class KeepDeformer : public MPxDeformerNode {
 public:
  static void* creator() { return new KeepDeformer; }
  // Adds no attributes of its own; the type has just what it inherits.
  static MStatus initialize() { return MS::kSuccess; }
  // Success without touching the iterator leaves the points as they came in.
  MStatus deform(MDataBlock&, MItGeometry&, const MMatrix&, unsigned int) override {
    return MS::kSuccess;
  }
};

// Value types not listed here print nothing, so a change in one of them would not show in a
// fingerprint.
void printValue(std::ostream& out, const host::Value& v) {
  if (auto* d = std::get_if<double>(&v))
    out << *d;
  else if (auto* s = std::get_if<std::string>(&v))
    out << '"' << *s << '"';
  else if (auto* m = std::get_if<host::Matrix16>(&v))
    for (double x : *m) out << x << ',';
  else if (auto* o = std::get_if<std::shared_ptr<host::Object>>(&v)) {
    // Prints the contents and not the pointer, because undo may put back a different object with
    // equal values. An empty pointer makes the cast give null and prints nothing.
    if (auto* ints = dynamic_cast<host::IntArrayDataObject*>(o->get()))
      for (int x : ints->values) out << x << ',';
  }
}

// Everything about the scene a user could observe, as text.
std::string fingerprint(scenecmd_test::Session& s) {
  // Nodes, children and attributes are written in the order the scene holds them, so undo and redo
  // must restore that order as well as the values.
  std::ostringstream out;
  for (const auto& n : s.app.scene().nodes()) {
    out << n->name() << " (" << n->typeName() << ")";
    if (n->isDag()) {
      const auto& dag = static_cast<const host::DagNode&>(*n);
      out << " under " << (dag.parent() ? dag.parent()->name() : "-") << " children";
      for (const auto& c : dag.children()) out << ' ' << c->name();
    }
    out << '\n';
    for (const auto& a : n->allAttributes()) {
      host::PlugKey key = host::keyOf(a.get());
      // Arrays are written by their existing indices, so an element that undo leaves behind shows
      // even if its value is the default. With vals[3] set, the line lists index 3 alone; after
      // setting vals[1] it lists both.
      if (key.isArrayPlug() && key.indices.size() == 1) {
        out << "  " << a->longName << "[]";
        for (int i : n->existingIndices(key)) {
          out << ' ' << i << ':';
          if (a->kind != host::AttributeKind::compound)
            printValue(out, n->storedValue(host::elementKey(key, i)));
        }
        out << '\n';
        continue;
      }
      if (!key.isAddressable() || key.isArrayPlug() || a->kind == host::AttributeKind::compound)
        continue;
      out << "  " << a->longName << '=';
      printValue(out, n->storedValue(key));
      if (n->isPlugLockedItself(key)) out << " locked";
      out << '\n';
    }
    for (const auto& c : host::connectionsOf(*n)) {
      // The connection holds its source node weakly. A source that no longer exists prints "?" and
      // so makes the texts differ.
      auto src = c.source.node.lock();
      out << "  link " << (src ? src->name() : "?") << '.' << host::keyText(c.source.key) << " -> "
          << host::keyText(c.destination.key) << '\n';
    }
    // Null for a node without a mesh. Only positions are written, not faces or UVs.
    if (const host::Mesh* mesh = host::meshOf(MObject(n))) {
      out << "  mesh " << mesh->numVertices() << ':';
      for (const auto& p : mesh->positions()) out << ' ' << p.x << ',' << p.y << ',' << p.z;
      out << '\n';
    }
  }
  // This runs a command between the steps under test, so ls must record no undo step and must not
  // drop the steps waiting for redo. QueriesRecordNothing checks the first of these.
  out << "selected: " << s.ok("ls -sl -long");
  return out.str();
}

struct Row {
  // Run before the first fingerprint; empty for a command that starts from a new scene. It may
  // hold several commands, each with its own undo step.
  const char* setup;
  const char* command;
};

const char* kPlane = "polyPlane -w 2 -h 2 -sx 2 -sy 2";
const char* kGroup =
    "polyPlane; polyCube; xform -t 0 2 0 pCube1; createNode transform -n grp; xform -t 1 0 0 grp";
const char* kLinked =
    "polyPlane; polyCube; polySphere; connectAttr pPlane1.tx pCube1.ty; select pCube1";

class SceneUndo : public ::testing::Test {};

// A session whose application knows the test's deformer type.
struct Session : scenecmd_test::Session {
  // Each session has its own application, so the type is registered anew each time. EXPECT is used
  // because ASSERT returns from the function, which a constructor does not allow.
  Session() {
    EXPECT_TRUE(app.nodeTypes().registerPluginType("scenecmdKeep", MTypeId(0x7f1e1),
                                                   KeepDeformer::creator, KeepDeformer::initialize,
                                                   MPxNode::kDeformerNode));
  }
};

TEST_F(SceneUndo, EachCommandIsOneStepThatUndoAndRedoRestoreExactly) {
  const Row rows[] = {
      {"", kPlane},
      {"polyPlane", "polyCube -n box -w 2"},
      {"", "polySphere -r 2 -sx 6 -sy 4"},
      {"polyPlane", "createNode transform -n grp"},
      {"polyPlane", "createNode mesh"},
      {"polyPlane", "createNode transform -p pPlane1"},
      {"polyPlane; polyCube", "select pPlane1"},
      {"polyPlane; select pPlane1", "select -cl"},
      {"polyPlane; select pPlane1", "select -add pPlane1.vtx[0:4]"},
      {kLinked, "delete pPlane1"},
      {kLinked, "delete \"p*\""},
      {"polyPlane", "rename pPlane1 ground"},
      {kGroup, "parent pCube1 grp"},
      {kGroup, "parent -r pCube1 pPlane1 grp"},
      {"createNode transform -n grp; polyCube; parent pCube1 grp", "parent -w pCube1"},
      {"polyPlane", "setAttr pPlane1.t 1 2 3"},
      {"polyPlane", "setAttr -lock true pPlane1.tx"},
      {"polyPlane; setAttr -lock true pPlane1.t", "setAttr -lock false pPlane1.t 4 5 6"},
      {"polyPlane; addAttr -ln ids -dt Int32Array pPlane1; setAttr -type Int32Array pPlane1.ids 2 "
       "1 2",
       "setAttr -type Int32Array pPlane1.ids 3 7 8 9"},
      {"polyPlane; addAttr -ln note -dt \"string\" pPlane1",
       "setAttr -type \"string\" pPlane1.note hello"},
      {"polyPlane; polyCube", "addAttr -ln extra -at short -dv 3 pPlane1 pCube1"},
      {"createNode network -n n; addAttr -ln vals -at double -m n; setAttr n.vals[3] 2",
       "setAttr n.vals[1] 5"},
      {"createNode network -n n; addAttr -ln vals -at double -m n; setAttr n.vals[3] 2",
       "setAttr n.vals[3] 4"},
      {"", "createNode scenecmdKeep -n keep"},
      {"polyPlane; polyCube", "connectAttr pPlane1.tx pCube1.ty"},
      {kLinked, "connectAttr -f pSphere1.tx pCube1.ty"},
      {kLinked, "disconnectAttr pPlane1.tx pCube1.ty"},
      {kPlane, "move -r 0 1 0 pPlane1.vtx[0:4]"},
      {kPlane, "xform -t 1 2 3 -ro 0 45 0 -s 2 2 2 pPlane1"},
      {kPlane, "move -a 0 3 0 pPlane1"},
      {kPlane, "xform -ws -t 0 1 0 pPlane1.vtx[2]"},
      {"", "scriptNode -st 1 -n ui"},
      {kLinked, "file -new -f"},
      {kPlane, "deformer -type scenecmdKeep -n keep pPlane1"},
  };
  for (const Row& row : rows) {
    // A new session for each row, so names such as pPlane1 start from 1 again and no history
    // carries over.
    Session s;
    if (*row.setup) s.ok(row.setup);
    const std::string before = fingerprint(s);
    // Counted after the setup, so only the steps of the command itself are measured.
    const size_t steps = s.app.undoQueue().undoCount();
    s.ok(row.command);
    const std::string after = fingerprint(s);
    // A command without effect would pass all the undo checks below, so such a row has to fail
    // here.
    EXPECT_NE(after, before) << row.command << " changed nothing";
    EXPECT_EQ(s.app.undoQueue().undoCount(), steps + 1) << row.command;
    // The second cycle shows that what redo rebuilt can itself be undone and redone, which needs
    // references to recreated nodes to remain valid.
    for (int cycle = 0; cycle < 2; ++cycle) {
      s.ok("undo");
      EXPECT_EQ(fingerprint(s), before)
          << row.setup << " | " << row.command << ": undo " << cycle + 1;
      s.ok("redo");
      EXPECT_EQ(fingerprint(s), after)
          << row.setup << " | " << row.command << ": redo " << cycle + 1;
    }
  }
}

// Queries change nothing and leave no undo step.
TEST_F(SceneUndo, QueriesRecordNothing) {
  Session s;
  s.ok(kPlane);
  const size_t steps = s.app.undoQueue().undoCount();
  for (const char* query : {"ls -sl", "getAttr pPlane1.tx", "objExists pPlane1", "nodeType pPlane1",
                            "listRelatives pPlane1", "xform -q -t pPlane1",
                            "pointPosition pPlane1.vtx[0]", "polyEvaluate -v pPlane1"})
    s.ok(query);
  // One check after all the queries is enough, because any recorded step would raise the count.
  EXPECT_EQ(s.app.undoQueue().undoCount(), steps);
}

// Undo of a deformer takes it off again; the shape shows its own mesh and has no Orig copy.
TEST_F(SceneUndo, DeformerCommandWiresTheShape) {
  Session s;
  s.ok(kPlane);
  EXPECT_EQ(s.ok("deformer -type scenecmdKeep pPlane1"), "scenecmdKeep1");
  // The deformer adds a second shape, the Orig copy, beside the one that shows the result.
  EXPECT_EQ(s.ok("listRelatives -s pPlane1"), "pPlaneShape1 pPlaneShape1Orig");
  EXPECT_EQ(s.ok("nodeType scenecmdKeep1"), "scenecmdKeep");
  // The shape's points now come from its input, so editing them directly is refused. The refused
  // command must leave no undo step, because the undo below has to reach the deformer command.
  EXPECT_NE(s.run("move -r 0 1 0 pPlane1.vtx[0]").find("driven by its input"), std::string::npos);
  s.ok("undo");
  EXPECT_EQ(s.ok("listRelatives -s pPlane1"), "pPlaneShape1");
  EXPECT_EQ(s.ok("objExists scenecmdKeep1"), "0");
  // The remaining cases are errors: a type that exists but does not deform, an object that does
  // not exist, and no type given.
  EXPECT_NE(s.run("deformer -type transform pPlane1").find("is not a deformer type"),
            std::string::npos);
  EXPECT_NE(s.run("deformer -type scenecmdKeep nope").find("No object matches name: nope"),
            std::string::npos);
  EXPECT_NE(s.run("deformer pPlane1").find("Give the deformer type"), std::string::npos);
}

}  // namespace
