// Scene commands from MEL: each row runs a set-up and a command in a fresh application and
// compares the command's result (or its error) with what an artist expects.
#include <gtest/gtest.h>

#include <string>

#include "mesh/Mesh.h"
#include "mesh/Primitives.h"
#include "plugin_texts.h"
#include "scene/MeshAccess.h"
#include "scenecmd_fixture.h"

namespace {

// Runs MEL scene commands and compares the printed result or error with the expected text. Most
// tests are tables for runRows, which opens a new Session per row, runs the set-up and then the
// command, so names and selection start afresh. The later tests keep one Session over several
// steps, because they compare the scene before and after a failure, a replaced mesh, a change of
// parent or a repeated script. Command order matters within a session: a newly created object is
// left selected, and commands given no names act on the selection.
struct Row {
  const char* setup;
  const char* command;
  const char* expected;  // the result as text, or "error: " and a fragment of the error
};

void runRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    scenecmd_test::Session s;
    if (*row.setup) s.ok(row.setup);
    const std::string got = s.run(row.command);
    const std::string expected = row.expected;
    // The marker is 7 characters long, and the rest is searched for anywhere in the result, as a
    // message may name the attribute first: "error: is locked" looks for "is locked". Other rows
    // must match in full, so an empty expected text means an empty result.
    if (expected.rfind("error: ", 0) == 0)
      EXPECT_NE(got.find(expected.substr(7)), std::string::npos)
          << row.setup << " | " << row.command
          << "\n  expected an error with: " << expected.substr(7) << "\n  got: " << got;
    else
      EXPECT_EQ(got, expected) << row.setup << " | " << row.command;
  }
}

// Nine vertices one unit apart, numbered along x and then from z = 1 towards z = -1: vtx[0] is
// (-1, 0, 1), vtx[4] the centre and vtx[8] (1, 0, -1).
const char* kPlane = "polyPlane -w 2 -h 2 -sx 2 -sy 2";

// Transform and shape take the same number, and a name in use gets the next one, so a second box
// becomes box1 with boxShape1. A name with a blank is refused, not altered.
TEST(SceneCommands, PrimitivesAreNamedSizedAndChecked) {
  // The sphere has 3 rings of 8 vertices and 2 poles, 26 in all; the cube's 3 × 3 × 3 grid less
  // its inner point gives 26 too. -ax is a direction, so -3 0 0 does not enlarge the plane, and 0
  // 0 0 is refused because it points nowhere.
  runRows({
      {"", "polyPlane", "pPlane1 pPlaneShape1"},
      {"polyPlane", "polyPlane", "pPlane2 pPlaneShape2"},
      {"", "polyCube -n box", "box boxShape"},
      {"polyCube -n box", "polyCube -n box", "box1 boxShape1"},
      {"", "polySphere -r 2 -sx 8 -sy 4; polyEvaluate -v pSphere1", "26"},
      {"", "polyCube -sx 2 -sy 2 -sz 2; polyEvaluate -v", "26"},
      {"", "polyPlane -sx 3 -sy 2; polyEvaluate -f -triangle pPlane1", "6 12"},
      {"", "polyPlane -w 4 -h 2 -sx 1 -sy 1; pointPosition pPlane1.vtx[0]", "-2 0 1"},
      {"", "polyPlane -w 2 -h 2 -sx 1 -sy 1 -ax 0 0 1; pointPosition pPlane1.vtx[0]", "-1 -1 0"},
      {"", "polyPlane -w 2 -h 2 -sx 1 -sy 1 -ax -3 0 0; pointPosition pPlane1.vtx[0]", "0 -1 1"},
      {"", "polyPlane -ax 0 0 0", "error: polyPlane: -axis must be a non-zero direction"},
      {"", "polyPlane -w 0", "error: polyPlane: -width must be a positive number"},
      {"", "polyPlane -sx 100000", "error: polyPlane: -subdivisionsX must be between 1 and"},
      {"", "polySphere -sx 2", "error: -subdivisionsX must be between 3 and"},
      {"", "polyCube -n \"two words\"", "error: Invalid object name: two words"},
  });
}

TEST(SceneCommands, LsListsFiltersAndMatches) {
  const char* scene = "polyPlane; polyCube; createNode network -n net";
  // Results follow creation order, a shape right after its transform, whatever the order of the
  // flags: -type network -type transform still lists net last. A name without a match gives an
  // empty list here, while select and delete report an error.
  runRows({
      {scene, "ls", "pPlane1 pPlaneShape1 pCube1 pCubeShape1 net"},
      {scene, "ls -type mesh", "pPlaneShape1 pCubeShape1"},
      {scene, "ls -type network -type transform", "pPlane1 pCube1 net"},
      {scene, "ls -transforms", "pPlane1 pCube1"},
      {scene, "ls -shapes", "pPlaneShape1 pCubeShape1"},
      {scene, "ls -dag -long", "|pPlane1 |pPlane1|pPlaneShape1 |pCube1 |pCube1|pCubeShape1"},
      {scene, "ls \"*Shape*\"", "pPlaneShape1 pCubeShape1"},
      {scene, "ls -type mesh \"pP*\"", "pPlaneShape1"},
      {scene, "ls -sl", "net"},
      {scene, "ls nosuch", ""},
  });
}

TEST(SceneCommands, SelectAdjustsObjectsAndVertices) {
  const char* scene = "polyPlane; polyCube";
  // Vertices are tracked singly and listed as ranges: 0 to 3 and 5 without 2 leaves [0:1], [3] and
  // [5]. Toggling 2 and 3 against 1 and 2 drops 2 and adds 3. Shape and transform names reach the
  // same mesh. The default plane has 11 × 11 = 121 vertices, so 121 is the first index out of
  // range. The pattern p*1 matches shapes too, hence -transforms in that row.
  runRows({
      {scene, "select pPlane1; select -add pCube1; ls -sl", "pPlane1 pCube1"},
      {scene, "select pCube1; select -af pPlane1; ls -sl", "pPlane1 pCube1"},
      {scene, "select pPlane1 pCube1; select -d pPlane1; ls -sl", "pCube1"},
      {scene, "select pPlane1; select -tgl pPlane1 pCube1; ls -sl", "pCube1"},
      {scene, "select -cl; ls -sl", ""},
      {scene, "select -all; ls -sl", "pPlane1 pCube1"},
      {scene, "select \"p*1\"; ls -sl -transforms", "pPlane1 pCube1"},
      {scene, "select pPlane1.vtx[0:3] pPlane1.vtx[5]; select -d pPlane1.vtx[2]; ls -sl",
       "pPlane1.vtx[0:1] pPlane1.vtx[3] pPlane1.vtx[5]"},
      {scene, "select pPlaneShape1.vtx[1:2]; select -tgl pPlane1.vtx[2:3]; ls -sl -fl",
       "pPlane1.vtx[1] pPlane1.vtx[3]"},
      {scene, "select pCube1.vtx[*]; ls -sl", "pCube1.vtx[0:7]"},
      {scene, "select pPlane1 bogus", "error: select: No object matches name: bogus"},
      {scene, "select pPlane1.vtx[121]", "error: pPlane1 has 121 vertices"},
      {scene, "select pPlane1.vtx[3:1]", "error: Bad vertex index in pPlane1.vtx[3:1]"},
      {scene, "select pPlane1.vtx[-1]", "error: Bad vertex index"},
      {"createNode transform -n grp", "select grp.vtx[0]", "error: grp is not a mesh"},
  });
}

// The refusals guard the hierarchy: a node cannot go below itself, a shape can neither be a parent
// nor stand at the top, and a network node cannot be placed under a parent. createNode mesh makes
// a transform along with the shape.
TEST(SceneCommands, RenameParentCreateAndDelete) {
  // Cube and group stand at different places, so local and world positions part once the cube is
  // below grp. grp is also left selected, yet parent pCube1 alone fails: the selection does not
  // stand in for the new parent.
  const char* scene =
      "polyPlane; polyCube; xform -t 0 2 0 pCube1; createNode transform -n grp; xform -t 1 0 0 grp";
  // Keeping the world position gives the cube a local x of 0 - 1 = -1; with -r the local (0, 2, 0)
  // stays and the world x becomes 0 + 1 = 1. The last name given to parent is the new parent, and
  // the result lists the children. Renaming a transform renames its shape too unless -is is given.
  runRows({
      {"polyPlane", "rename pPlane1 ground; ls -dag", "ground groundShape"},
      {"polyPlane", "rename -is pPlane1 ground; ls -dag", "ground pPlaneShape1"},
      {"polyPlane; polyCube", "rename pCube1 pPlane1", "pPlane2"},
      {"polyPlane", "rename ground", "ground"},
      {"polyPlane", "rename pPlane1 \"1abc\"", "error: Invalid node name: 1abc"},
      {"polyPlane", "rename nothing x", "error: rename: No object matches name: nothing"},
      // Parenting keeps the world position unless asked to keep the local one.
      {scene, "parent pCube1 grp; xform -q -t pCube1", "-1 2 0"},
      {scene, "parent pCube1 grp; xform -q -ws -t pCube1", "0 2 0"},
      {scene, "parent -r pCube1 grp; xform -q -ws -t pCube1", "1 2 0"},
      {scene, "parent pCube1 grp; parent -w pCube1; listRelatives -p pCube1", ""},
      {scene, "parent pCube1 grp; parent -w pCube1; xform -q -t pCube1", "0 2 0"},
      {scene, "parent pCube1 pPlane1 grp", "pCube1 pPlane1"},
      {scene, "parent grp grp", "error: Cannot parent grp below itself"},
      {scene, "parent pCube1 pPlaneShape1", "error: parent: pPlaneShape1 is not a transform"},
      {scene, "parent -w pCubeShape1", "error: needs a transform above it"},
      {scene, "parent pCube1", "error: parent: Name the objects and then their new parent"},
      {"", "createNode transform -n grp", "grp"},
      {"",
       "createNode transform -n grp; createNode transform -n child -p grp; listRelatives -f -c grp",
       "|grp|child"},
      {"", "createNode mesh; ls -dag", "polySurface1 polySurfaceShape1"},
      {"", "createNode nosuch", "error: Unknown node type: nosuch"},
      {"createNode transform -n grp", "createNode network -p grp",
       "error: network is not a DAG node"},
      {"", "createNode transform -p nowhere", "error: createNode: No object matches name: nowhere"},
      {scene, "delete pPlane1; ls -dag", "pCube1 pCubeShape1 grp"},
      {scene, "select pCube1 grp; delete; ls -dag", "pPlane1 pPlaneShape1"},
      {scene, "delete \"p*\"; ls -dag", "grp"},
      {scene, "delete nope", "error: delete: No object matches name: nope"},
      {scene, "delete pPlane1.vtx[0]",
       "error: delete: pPlane1.vtx[0] is a component; give the object"},
      {scene, "select -cl; delete", "error: delete: Nothing to delete"},
  });
}

TEST(SceneCommands, QueriesOfTheHierarchy) {
  // A vertex belongs to the shape, so nodeType pPlane1.vtx[2] is mesh although the transform is
  // named. objExists answers 0 for a missing node, attribute or vertex, where nodeType fails. The
  // default 10 × 10 plane has 11 · 11 = 121 vertices, 2 · 10 · 11 = 220 edges and 100 faces.
  runRows({
      {"polyPlane", "listRelatives pPlane1", "pPlaneShape1"},
      {"polyPlane", "listRelatives -s -f pPlane1", "|pPlane1|pPlaneShape1"},
      {"polyPlane", "listRelatives -p pPlaneShape1", "pPlane1"},
      {"polyPlane; createNode transform -n g -p pPlane1", "listRelatives -type transform pPlane1",
       "g"},
      {"polyPlane; createNode transform -n g -p pPlane1", "listRelatives -ad pPlane1",
       "pPlaneShape1 g"},
      {"polyPlane; select pPlane1", "listRelatives", "pPlaneShape1"},
      {"polyPlane", "nodeType pPlaneShape1", "mesh"},
      {"polyPlane", "nodeType pPlane1.tx", "transform"},
      {"polyPlane", "nodeType pPlane1.vtx[2]", "mesh"},
      {"polyPlane", "nodeType -api pPlane1", "kTransform"},
      {"polyPlane", "nodeType nosuch", "error: nodeType: No object matches name: nosuch"},
      {"polyPlane", "objExists pPlane1", "1"},
      {"polyPlane", "objExists nope", "0"},
      {"polyPlane", "objExists pPlane1.tx", "1"},
      {"polyPlane", "objExists pPlane1.nope", "0"},
      {"polyPlane", "objExists pPlane1.vtx[3]", "1"},
      {"polyPlane", "objExists pPlane1.vtx[999]", "0"},
      {"polyPlane", "objExists \"pPl*\"", "1"},
      {"polyPlane", "polyEvaluate -v -e -f pPlane1", "121 220 100"},
      {"createNode transform -n g", "polyEvaluate -v g", "error: polyEvaluate: g is not a mesh"},
  });
}

// Numbers are fitted to the attribute's type: 3.9 becomes 3 in a short, 5 becomes 1 in a bool.
// Locking the compound t also locks its child tx. Within one setAttr the unlock comes before the
// value, so -lock false with a 3 succeeds on a locked channel.
TEST(SceneCommands, AttributesAreAddedSetAndRead) {
  // The first number after -type Int32Array is the count: 3 4 5 6 stores 4, 5 and 6, and 3 4 5
  // fails because only two follow. 2147483648 is one past the largest element and is refused, not
  // wrapped round. A count of 1e300 is reported as given, so it must be compared before it is
  // turned into an integer or a size.
  runRows({
      {"polyPlane", "setAttr pPlane1.tx 2.5; getAttr pPlane1.tx", "2.5"},
      {"polyPlane", "setAttr pPlane1.t 1 2 3; getAttr pPlane1.translate", "1 2 3"},
      {"polyPlane", "getAttr pPlane1.visibility", "1"},
      {"polyPlane", "getAttr -type pPlane1.tx", "double"},
      {"polyPlane", "addAttr -ln count -at long -dv 7 pPlane1; getAttr pPlane1.count", "7"},
      {"polyPlane", "addAttr -ln w -at short pPlane1; setAttr pPlane1.w 3.9; getAttr pPlane1.w",
       "3"},
      {"polyPlane", "addAttr -ln on -at bool pPlane1; setAttr pPlane1.on 5; getAttr pPlane1.on",
       "1"},
      {"polyPlane", "addAttr -sn f -at float pPlane1; getAttr -type pPlane1.f", "float"},
      {"polyPlane",
       "addAttr -ln ids -dt Int32Array pPlane1; setAttr pPlane1.ids -type Int32Array 3 4 5 6; "
       "getAttr pPlane1.ids",
       "4 5 6"},
      {"polyPlane",
       "addAttr -ln ids -dt Int32Array pPlane1; setAttr -type Int32Array pPlane1.ids 2 7 8; "
       "getAttr -size pPlane1.ids",
       "2"},
      {"polyPlane", "addAttr -ln ids -dt Int32Array pPlane1; getAttr -type pPlane1.ids",
       "Int32Array"},
      {"polyPlane",
       "addAttr -ln ids -dt Int32Array pPlane1; setAttr -type Int32Array pPlane1.ids 3 4 5",
       "error: 3 elements announced, 2 given"},
      {"polyPlane",
       "addAttr -ln ids -dt Int32Array pPlane1; setAttr -type Int32Array pPlane1.ids 1 2.5",
       "error: Not a 32-bit integer"},
      {"polyPlane",
       "addAttr -ln ids -dt Int32Array pPlane1; "
       "setAttr -type Int32Array pPlane1.ids 2 -2147483648 2147483647; getAttr pPlane1.ids",
       "-2147483648 2147483647"},
      {"polyPlane",
       "addAttr -ln ids -dt Int32Array pPlane1; setAttr -type Int32Array pPlane1.ids 1 2147483648",
       "error: Not a 32-bit integer"},
      {"polyPlane",
       "addAttr -ln ids -dt Int32Array pPlane1; setAttr -type Int32Array pPlane1.ids 1e300 1",
       "error: 1e+300 elements announced, 1 given"},
      {"polyPlane",
       "addAttr -ln label -dt \"string\" pPlane1; setAttr -type \"string\" pPlane1.label \"a b\"; "
       "getAttr pPlane1.label",
       "a b"},
      {"polyPlane", "addAttr -ln label -dt \"string\" pPlane1; setAttr pPlane1.label x",
       "error: Use -type \"string\""},
      {"polyPlane", "setAttr -type \"string\" pPlane1.tx x",
       "error: pPlane1.translateX is not a string attribute"},
      {"polyPlane", "addAttr -ln tx -at double pPlane1", "error: addAttr: "},
      {"polyPlane", "addAttr -ln 9x -at double pPlane1", "error: Invalid attribute name: 9x"},
      {"polyPlane", "addAttr -ln a -at vector pPlane1", "error: Unknown -attributeType vector"},
      {"polyPlane", "addAttr -at short pPlane1", "error: Give the attribute a name"},
      {"polyPlane", "setAttr -lock true pPlane1.tx; setAttr pPlane1.tx 3",
       "error: is locked and cannot be changed"},
      {"polyPlane",
       "setAttr -lock true pPlane1.tx; setAttr -lock false pPlane1.tx 3; getAttr pPlane1.tx", "3"},
      {"polyPlane", "setAttr -lock on pPlane1.tx; getAttr -lock pPlane1.tx", "1"},
      {"polyPlane", "setAttr -lock on pPlane1.t; setAttr pPlane1.tx 1", "error: is locked"},
      {"polyPlane", "setAttr pPlane1.tx abc", "error: Not a number for pPlane1.translateX: abc"},
      {"polyPlane", "setAttr pPlane1.t 1 2", "error: Give 3 values for pPlane1.translate"},
      {"polyPlane", "setAttr pPlane1.tx", "error: Give a value for pPlane1.translateX"},
      {"polyPlane", "getAttr pPlane1.nope", "error: No attribute 'nope' on pPlane1"},
      {"polyPlane", "getAttr nope.tx", "error: No object matches name: nope"},
      {"polyPlane", "getAttr pPlane1", "error: Give an attribute as node.attribute"},
      {"", "scriptNode -st 1 -n ui; getAttr ui.scriptType", "1"},
      {"", "scriptNode -bs \"print 1\" -n s; getAttr s.before", "print 1"},
      {"", "scriptNode -n ui; scriptNode -n ui", "ui1"},
  });
}

TEST(SceneCommands, ConnectionsCarryValues) {
  const char* scene = "polyPlane; polyCube";
  // A driven attribute takes its value from its source, so setAttr on it fails and a second source
  // needs -f to replace the first. In the disconnect row the link is gone before tx becomes 4, so
  // ty is still 0.
  runRows({
      {scene, "connectAttr pPlane1.tx pCube1.ty; setAttr pPlane1.tx 4; getAttr pCube1.ty", "4"},
      {scene, "connectAttr pPlane1.tx pCube1.ty; connectAttr pPlane1.ty pCube1.ty",
       "error: already has an incoming connection"},
      {scene,
       "connectAttr pPlane1.tx pCube1.ty; connectAttr -f pPlane1.tz pCube1.ty; setAttr pPlane1.tz "
       "6; getAttr pCube1.ty",
       "6"},
      {scene,
       "connectAttr pPlane1.tx pCube1.ty; disconnectAttr pPlane1.tx pCube1.ty; setAttr pPlane1.tx "
       "4; getAttr pCube1.ty",
       "0"},
      {scene, "disconnectAttr pPlane1.tx pCube1.ty", "error: disconnectAttr: "},
      {scene, "connectAttr pPlane1.tx pCube1.nope", "error: No attribute 'nope' on pCube1"},
      {scene, "connectAttr pPlane1.tx pCube1.ty; setAttr pCube1.ty 3",
       "error: has an incoming connection"},
  });
}

// Vertices are moved and read in world space unless -os or -local is given, while xform -t on a
// transform is relative to its parent unless -ws is given. A locked or driven channel stops the
// edit of a transform, yet the plane's vertices still move when its tx is locked. Parenting is
// stopped by a locked scale channel even though the group has only been translated.
TEST(SceneCommands, VerticesAndTransformsMove) {
  // With the plane at z = 5, moving vtx[0] to the world origin gives it a local z of 0 - 5 = -5.
  // Under a scale of 2, a world step of 1 is a local step of 0.5, and an object step of 1 is a
  // world step of 2. Relative rotation adds, 45 + 45 = 90, but relative scale multiplies, 2 · 2 =
  // 4. A child set to world x = 5 below a group at 1 gets 5 - 1 = 4.
  runRows({
      {kPlane, "pointPosition pPlane1.vtx[0]", "-1 0 1"},
      {kPlane, "move -r 0 1 0 pPlane1.vtx[4]; pointPosition pPlane1.vtx[4]", "0 1 0"},
      {kPlane, "move -r 0 1 0 pPlane1.vtx[0:2]; pointPosition pPlane1.vtx[2]", "1 1 1"},
      {kPlane, "move -r 0 0.6 0 pPlane1.vtx[4]; pointPosition pPlane1.vtx[4]", "0 0.6 0"},
      {kPlane, "xform -t 0 0 5 pPlane1; pointPosition pPlane1.vtx[0]", "-1 0 6"},
      {kPlane, "xform -t 0 0 5 pPlane1; pointPosition -local pPlane1.vtx[0]", "-1 0 1"},
      {kPlane,
       "xform -t 0 0 5 pPlane1; move -a 0 0 0 pPlane1.vtx[0]; pointPosition -local pPlane1.vtx[0]",
       "0 0 -5"},
      {kPlane,
       "xform -t 0 0 5 pPlane1; move -a -os 0 0 0 pPlane1.vtx[0]; pointPosition pPlane1.vtx[0]",
       "0 0 5"},
      {kPlane,
       "xform -s 2 2 2 pPlane1; move -r 1 0 0 pPlane1.vtx[4]; pointPosition -local pPlane1.vtx[4]",
       "0.5 0 0"},
      {kPlane,
       "xform -s 2 2 2 pPlane1; move -r -os 1 0 0 pPlane1.vtx[4]; pointPosition pPlane1.vtx[4]",
       "2 0 0"},
      {kPlane, "select pPlane1.vtx[8]; move -r 0 2 0; pointPosition pPlane1.vtx[8]", "1 2 -1"},
      {kPlane, "xform -q -t pPlane1.vtx[0:1]", "-1 0 1 0 0 1"},
      {kPlane, "xform -r -t 0 1 0 pPlane1.vtx[0]; pointPosition pPlane1.vtx[0]", "-1 1 1"},
      {kPlane, "move -r 1 0 0 pPlane1; xform -q -t pPlane1", "1 0 0"},
      {kPlane, "move -r 1 0 0 pPlane1; move 0 3 0 pPlane1; xform -q -t pPlane1", "0 3 0"},
      {kPlane, "xform -r -t 1 0 0 pPlane1; xform -r -t 1 0 0 pPlane1; xform -q -t pPlane1",
       "2 0 0"},
      {kPlane, "xform -ro 0 45 0 pPlane1; xform -r -ro 0 45 0 pPlane1; xform -q -ro pPlane1",
       "0 90 0"},
      {kPlane, "xform -s 2 2 2 pPlane1; xform -r -s 2 1 1 pPlane1; xform -q -s pPlane1", "4 2 2"},
      {"createNode transform -n g; xform -t 1 0 0 g; createNode transform -n c -p g; xform -t 0 1 "
       "0 c",
       "xform -q -ws -t c", "1 1 0"},
      {"createNode transform -n g; xform -t 1 0 0 g; createNode transform -n c -p g",
       "xform -ws -t 5 5 5 c; xform -q -t c", "4 5 5"},
      {kPlane, "pointPosition pPlane1.vtx[0:1]", "error: Give a single vertex"},
      {kPlane, "pointPosition pPlane1", "error: Not a vertex component"},
      {kPlane, "move 1 2 pPlane1", "error: move: Give three numbers"},
      {kPlane, "move -r 0 1 0 pPlane1.vtx[9]", "error: pPlane1 has 9 vertices"},
      {kPlane, "select -cl; move 0 1 0", "error: Nothing to move"},
      {"createNode network -n n", "move 0 1 0 n", "error: n is not a transform"},
      {kPlane, "xform -q pPlane1", "error: Give -translation, -rotation, -scale or -matrix"},
      // Locked or driven channels stay where they are.
      {kPlane, "setAttr -lock true pPlane1.tx; move 1 0 0 pPlane1",
       "error: 'pPlane1.translateX' is locked"},
      {kPlane, "setAttr -lock true pPlane1.ry; xform -ro 0 1 0 pPlane1",
       "error: 'pPlane1.rotateY' is locked"},
      {kPlane, "setAttr -lock true pPlane1.t; xform -t 0 1 0 pPlane1",
       "error: 'pPlane1.translate' is locked"},
      {kPlane,
       "setAttr -lock true pPlane1.tx; move -r 0 1 0 pPlane1.vtx[0]; pointPosition pPlane1.vtx[0]",
       "-1 1 1"},
      {"polyCube; createNode transform -n g; xform -t 1 0 0 g; setAttr -lock true pCube1.sz",
       "parent pCube1 g", "error: 'pCube1.scaleZ' is locked"},
      {"polyCube; createNode transform -n g; connectAttr g.tx pCube1.tz", "xform -t 0 0 1 pCube1",
       "error: pCube1.translateZ has an incoming connection"},
  });
}

// A failing command leaves the scene as it was: nothing half made, nothing half moved.
TEST(SceneCommands, FailuresChangeNothing) {
  scenecmd_test::Session s;
  s.ok(kPlane);
  // Selection and translation are moved off their defaults, so a failed command that reset them
  // would show.
  s.ok("polyCube; select pPlane1; setAttr pPlane1.tx 1");
  const std::string scene = "ls -dag -long";
  const std::string before = s.ok(scene) + "|" + s.ok("ls -sl") + "|" + s.ok("getAttr pPlane1.t");
  // Names the step that undo would take next; a failed command that left a step would change it.
  const std::string undoSteps = s.ok("undoInfo -q -undoName");
  // Several of these give a valid target before the bad one, such as vtx[0] before vtx[99], so a
  // command that edits while still checking its arguments leaves a trace. They share one session,
  // so that trace also fails the later checks.
  for (const char* bad :
       {"select pCube1 nope", "move -r 0 1 0 pPlane1.vtx[0] pPlane1.vtx[99]", "delete pCube1 nope",
        "parent pCube1 pPlane1 nope", "setAttr pPlane1.t 1 2 x", "polyPlane -sx 0",
        "rename pPlane1 \"a b\"", "addAttr -ln tx -at double pCube1 pPlane1",
        "file -import \"/nonexistent/x.obj\""}) {
    EXPECT_EQ(s.run(bad).rfind("error: ", 0), 0u) << bad;
    EXPECT_EQ(s.ok(scene) + "|" + s.ok("ls -sl") + "|" + s.ok("getAttr pPlane1.t"), before) << bad;
    // Points are not part of the text compared above. The local position is used because the plane
    // stands at x = 1, which would make the world position (0, 0, 1).
    EXPECT_EQ(s.ok("pointPosition -local pPlane1.vtx[0]"), "-1 0 1") << bad;
    EXPECT_EQ(s.ok("undoInfo -q -undoName"), undoSteps) << bad << " left an undo step";
  }
}

// Selected vertices the mesh has since lost (its geometry replaced through the API) are skipped.
TEST(SceneCommands, MovingSelectedVerticesTheMeshNoLongerHas) {
  scenecmd_test::Session s;
  s.ok(kPlane);
  s.ok("select pPlane1.vtx[0] pPlane1.vtx[8]");
  auto shape = s.app.scene().find("pPlaneShape1");
  ASSERT_TRUE(shape);
  // The new plane has a single face and four vertices. Index 0 is still the corner (-1, 0, 1),
  // while the selected index 8 no longer exists.
  ASSERT_TRUE(
      host::setMeshOf(MObject(shape), std::make_shared<host::Mesh>(host::makePlane(2, 2, 1, 1))));
  s.ok("move -r 0 1 0");
  EXPECT_EQ(s.ok("pointPosition pPlane1.vtx[0]"), "-1 1 1");
  EXPECT_EQ(s.ok("polyEvaluate -v pPlane1"), "4");
}

// Parenting below a rotated, scaled and moved group keeps every vertex where it was in the world.
TEST(SceneCommands, ParentKeepsWorldPositionsBelowARotatedGroup) {
  scenecmd_test::Session s;
  s.ok(
      "polyCube; xform -t 1 0 0 -ro 30 0 0 -s 1 2 1 pCube1; createNode transform -n g; xform -ro 0 "
      "90 0 -t 0 0 3 -s 2 2 2 g");
  auto positions = [&] {
    std::vector<double> all;
    for (int v = 0; v < 8; ++v) {
      // Takes the numbers from the result itself, so the 1e-6 comparison does not depend on how
      // MEL prints floats.
      host::mel::ExecuteResult r =
          s.app.execute("pointPosition pCube1.vtx[" + std::to_string(v) + "]");
      for (double x : r.value.asFloatArray()) all.push_back(x);
    }
    return all;
  };
  const auto before = positions();
  // The cube needs a new local transform that undoes the group's. Its origin (1, 0, 0) less the
  // group's offset is (1, 0, -3); turned back by 90 degrees about y it is (3, 0, 1), and halved
  // for the scale (1.5, 0, 0.5). The group scales the three axes equally, so no shear arises.
  s.ok("parent pCube1 g");
  EXPECT_EQ(s.ok("listRelatives -p pCube1"), "g");
  const auto after = positions();
  ASSERT_EQ(after.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(after[i], before[i], 1e-6) << i;
}

// The height-map command's query script, as the plug-in sends it, run twice: the second run
// finds the node and only unlocks, sets and locks again.
TEST(SceneCommands, HeightMapQueryScriptRunsAsSent) {
  auto script = [](int width, const std::string& file) {
    // 480, 16 and 1 are the same in both runs; width and file differ, so the values read back tell
    // which run wrote last.
    return plugin_texts::heightMapQueryScript(width, 480, 16, 1, file);
  };
  scenecmd_test::Session s;
  s.ok(script(640, "/data/first.pgm"));
  s.ok(script(1024, "/data/second.tif"));
  // A single name means the second run made no copy; scriptNode with a name in use would have
  // added a numbered one.
  EXPECT_EQ(s.ok("ls -type script"), "STHeightMapUI");
  EXPECT_EQ(s.ok("getAttr STHeightMapUI.w"), "1024");
  EXPECT_EQ(s.ok("getAttr STHeightMapUI.height"), "480");
  EXPECT_EQ(s.ok("getAttr STHeightMapUI.bd"), "16");
  EXPECT_EQ(s.ok("getAttr STHeightMapUI.channels"), "1");
  EXPECT_EQ(s.ok("getAttr STHeightMapUI.fileName"), "/data/second.tif");
  EXPECT_EQ(s.ok("getAttr STHeightMapUI.scriptType"), "1");
  EXPECT_EQ(s.ok("getAttr -lock STHeightMapUI.fn"), "1");
  EXPECT_NE(s.run("setAttr STHeightMapUI.w 3").find("is locked"), std::string::npos);
}

}  // namespace
