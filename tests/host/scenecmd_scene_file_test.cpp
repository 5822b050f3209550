// Scene files: a scene saved and opened in another application comes back equal (names,
// hierarchy, transforms, meshes bit for bit with their UVs and explicit normals, dynamic
// attributes with their flags and values, locks, script nodes, connections); bad files fail naming the file and line and
// leave the current scene as it was; saves never damage the previous file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include "app/commands/scene/SceneFiles.h"
#include "core/SafeFileWrite.h"
#include "mesh/Mesh.h"
#include "scene/MeshAccess.h"
#include "scenecmd_fixture.h"

namespace fs = std::filesystem;

namespace {

using scenecmd_test::Session;

// A file that cannot be opened reads as an empty string, so a missing file shows up as a failed
// comparison. Binary mode keeps the bytes as they are on disk, which the byte-for-byte tests and
// the damaged copies need.
std::string readText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The stream is a temporary, closed at the end of the statement, so the text is out of the
// stream's buffer before the caller's next step reads or opens the file. Old content is truncated.
void writeText(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// The path goes in without escaping, so it must not contain a quote or a backslash.
std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

// The mesh data files beside a scene file.
std::vector<fs::path> dataFiles(const fs::path& dir) {
  // Directory order is unspecified: callers rely on the number of files, or compare two of them in
  // a way where order does not matter. A folder that does not exist throws.
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".kmesh") out.push_back(e.path());
  return out;
}

// A scene with something of every kind a scene file keeps. "ball" (a 24 x 24 sphere) is large
// enough for the mesh data file; "ground" stays in the text.
void buildScene(Session& s) {
  // The offsets 0.1, 0.3, 0.30000001 and -1e-7 have no exact binary form, so a save that wrote too
  // few digits would change the positions and fail the bitwise comparison.
  s.ok(
      "polyPlane -w 2 -h 2 -sx 2 -sy 2 -n ground; move -r 0 0.1 0.3 ground.vtx[4];"
      "polySphere -n ball -sx 24 -sy 24; move -r 0.30000001 -1e-7 0 ball.vtx[7];"
      "createNode transform -n grp; parent ball grp; xform -t 1 2 3 -ro 10 20 30 grp;"
      "setAttr ground.sx 2.5");
  s.ok(
      "addAttr -ln weight -sn wt -at double -dv 0.5 -min 0 -max 1 -k true groundShape;"
      "setAttr groundShape.wt 0.1;"
      "addAttr -ln flag -at bool -h true groundShape; setAttr groundShape.flag 1;"
      "addAttr -ln count -at long -s false groundShape; setAttr groundShape.count 7;"
      "addAttr -ln label -dt \"string\" -uaf ground;"
      "setAttr -type \"string\" ground.label \"a \\\"quoted\\\" \\\\ name\\nnext\";"
      "addAttr -ln ids -dt Int32Array ground; setAttr -type Int32Array ground.ids 3 5 -2 9;"
      "addAttr -ln weights -dt doubleArray ground;"
      "setAttr -type doubleArray ground.weights 2 0.1 1e-300;"
      "addAttr -ln offset -at double3 ground; setAttr ground.offset 1 2 3;"
      "addAttr -ln link -at message ground;"
      "addAttr -ln samples -at double -m ground; setAttr ground.samples[3] 2.5;"
      "setAttr -lock true ground.label; lockNode -lock true grp;");
  // width gets its value before its lock for the same reason. ground.tx is set after the
  // connection is made, so the ball.ty taken in the snapshot is a driven value, 0.7.
  s.ok(
      "scriptNode -st 1 -name \"STHeightMapUI\";"
      "addAttr -s true -at short -k false -shortName \"w\" -longName \"width\" STHeightMapUI;"
      "setAttr STHeightMapUI.width 640; setAttr -lock true STHeightMapUI.width;"
      "connectAttr ground.tx ball.ty; setAttr ground.tx 0.7");
}

// Plugs whose values must come back as they were.
const char* kPlugs[] = {"ground.tx",
                        "ground.sx",
                        "grp.tx",
                        "grp.rz",
                        "groundShape.wt",
                        "groundShape.flag",
                        "ground.label",
                        "ground.ids",
                        "ground.weights",
                        "ground.offset",
                        "ground.samples[3]",
                        "STHeightMapUI.width",
                        "STHeightMapUI.scriptType",
                        "ball.ty"};

// Has to outlive the session it was taken from: savedScene ends its session before the tests
// compare. Meshes are therefore copies, and attributes are held by shared pointers.
struct Snapshot {
  std::string names;
  std::vector<std::string> values;
  std::vector<host::Mesh> meshes;  // ground, ball
  std::vector<std::shared_ptr<host::Attribute>>
      attributes;  // ground's and groundShape's dynamic ones
};

// Nodes come back parents first, so their names are compared as a set.
std::string sortedNames(Session& s) {
  // Names are split at white space and sorted, then joined again, so two scenes can be compared as
  // one string.
  std::istringstream in(s.ok("ls -l"));
  std::vector<std::string> names{std::istream_iterator<std::string>(in), {}};
  std::sort(names.begin(), names.end());
  std::string out;
  for (const auto& n : names) out += n + " ";
  return out;
}

// Values are kept as the text getAttr prints, in the order of kPlugs, so two snapshots can be
// compared entry by entry.
Snapshot snapshot(Session& s) {
  Snapshot out;
  out.names = sortedNames(s);
  for (const char* plug : kPlugs) out.values.push_back(s.ok(std::string("getAttr ") + plug));
  for (const char* shape : {"groundShape", "ballShape"}) {
    auto node = s.app.scene().find(shape);
    // EXPECT, not ASSERT, because gtest's ASSERT macros need a function returning void. A missing
    // shape leaves the mesh list short, so a caller should check its size before indexing.
    EXPECT_TRUE(node) << shape;
    if (node) out.meshes.push_back(*host::meshOf(MObject(node)));
  }
  // The attributes of ground come first, then those of groundShape. The round-trip test pairs them
  // by index, so their order on the node has to survive the file as well.
  for (const char* n : {"ground", "groundShape"})
    if (auto node = s.app.scene().find(n))
      for (const auto& a : node->dynamicAttributes()) out.attributes.push_back(a);
  return out;
}

// Stops at a different vertex count, because the memcmp below reads as many bytes from b as a has.
// The ASSERT leaves this helper only; the calling test goes on.
void expectSameMesh(const host::Mesh& a, const host::Mesh& b) {
  ASSERT_EQ(a.numVertices(), b.numVertices());
  const auto pa = a.positions(), pb = b.positions();
  // Compares bits rather than values, so even 0.0 against -0.0 counts as a difference.
  EXPECT_EQ(std::memcmp(pa.data(), pb.data(), pa.size() * sizeof(pa[0])), 0) << "positions";
  // The form of std::equal with four iterators also compares the lengths, so a shorter list gives
  // false instead of being read past its end.
  EXPECT_TRUE(std::equal(a.topology().faceVertexIds().begin(), a.topology().faceVertexIds().end(),
                         b.topology().faceVertexIds().begin(), b.topology().faceVertexIds().end()));
  // The flat list of ids does not show where a face ends: twelve ids could be three quads or four
  // triangles.
  EXPECT_EQ(a.numFaces(), b.numFaces());
  EXPECT_EQ(a.uvs().u, b.uvs().u);
  EXPECT_EQ(a.uvs().v, b.uvs().v);
  EXPECT_EQ(a.uvs().cornerUVs, b.uvs().cornerUVs);
}

// The trace adds the attribute's name to failures, since the caller runs this in a loop over many
// attributes.
void expectSameAttribute(const host::Attribute& a, const host::Attribute& b) {
  SCOPED_TRACE(a.longName);
  EXPECT_EQ(a.longName, b.longName);
  EXPECT_EQ(a.shortName, b.shortName);
  EXPECT_EQ(a.typeText(), b.typeText());
  EXPECT_EQ(a.defaultValue, b.defaultValue);
  EXPECT_EQ(a.minValue, b.minValue);
  EXPECT_EQ(a.maxValue, b.maxValue);
  // Seven flags are compared at once; on a mismatch gtest prints both tuples, which shows the flag
  // that changed.
  EXPECT_EQ(std::make_tuple(a.storable, a.hidden, a.keyable, a.readable, a.writable,
                            a.usedAsFilename, a.array),
            std::make_tuple(b.storable, b.hidden, b.keyable, b.readable, b.writable,
                            b.usedAsFilename, b.array));
}

// A saved copy of the built scene in a folder of its own.
fs::path savedScene(const std::string& folder, Snapshot* before = nullptr) {
  // The session ends when this returns, so whatever a test opens afterwards comes from the files
  // alone. The snapshot is taken before the save, so a save that altered the scene would show up
  // too.
  const fs::path dir = scenecmd_test::tempFolder(folder);
  Session s;
  buildScene(s);
  if (before) *before = snapshot(s);
  s.ok("file -save " + quoted(dir / "scene.mel"));
  return dir / "scene.mel";
}

TEST(SceneFiles, ASavedSceneOpensEqualInAnotherApplication) {
  Snapshot before;
  const fs::path file = savedScene("round_trip", &before);
  // Exactly one data file means that the sphere went out to it while the plane stayed in the text,
  // so the test covers both ways of storing a mesh.
  ASSERT_EQ(dataFiles(file.parent_path()).size(), 1u) << "the sphere goes to the data file";

  Session s;
  // If opening merged into the current scene instead of replacing it, this cube would turn up in
  // the names compared below.
  s.ok("polyCube -n leftover");
  EXPECT_EQ(s.ok("file -open " + quoted(file)), file.string());
  const Snapshot after = snapshot(s);
  EXPECT_EQ(after.names, before.names);
  EXPECT_EQ(after.values, before.values);
  // ASSERT, because the loop below indexes both meshes.
  ASSERT_EQ(after.meshes.size(), 2u);
  for (int i = 0; i < 2; ++i) expectSameMesh(before.meshes[size_t(i)], after.meshes[size_t(i)]);
  ASSERT_EQ(after.attributes.size(), before.attributes.size());
  for (size_t i = 0; i < before.attributes.size(); ++i)
    expectSameAttribute(*before.attributes[i], *after.attributes[i]);

  // A value that is not storable is not kept; locks are; the connection still drives.
  EXPECT_EQ(s.ok("getAttr groundShape.count"), "0");
  // Locks are checked both ways: two plugs that were locked, and ground.tx, which must not have
  // become locked.
  EXPECT_EQ(s.ok("getAttr -lock ground.label"), "1");
  EXPECT_EQ(s.ok("getAttr -lock STHeightMapUI.width"), "1");
  EXPECT_EQ(s.ok("getAttr -lock ground.tx"), "0");
  EXPECT_NE(s.run("delete grp").find("error: "), std::string::npos) << "grp stays locked";
  // 4 differs from the saved 0.7, so ball.ty can only read 4 if the connection was made again, not
  // if just its last value was stored.
  s.ok("setAttr ground.tx 4");
  EXPECT_EQ(s.ok("getAttr ball.ty"), "4");
  // Opening starts a fresh history with nothing selected, and the scene knows its file.
  EXPECT_EQ(s.ok("ls -sl"), "");
  EXPECT_EQ(s.ok("file -sceneName"), file.string());
}

// Sets explicit normals on some vertices of a shape (the others keep their computed ones).
void setNormals(Session& s, const char* shape,
                const std::vector<std::pair<int, host::Vec3f>>& set) {
  const MObject object(s.app.scene().find(shape));
  // Edits a copy of the mesh and hands it back through setMeshOf. The list starts as the current
  // normals of the whole mesh, so the indices in `set` must be existing vertices.
  auto mesh = std::make_shared<host::Mesh>(*host::meshOf(object));
  std::vector<host::Vec3f> normals = mesh->vertexNormals();
  for (const auto& [v, n] : set) normals[std::size_t(v)] = n;
  mesh->setVertexNormals(normals);
  ASSERT_TRUE(host::setMeshOf(object, mesh));
}

TEST(SceneFiles, ExplicitNormalsComeBackAfterASaveAndOpen) {
  const fs::path dir = scenecmd_test::tempFolder("normals");
  // Declared outside the block so that the meshes remain after the saving session has ended.
  std::vector<host::Mesh> before;
  {
    Session s;
    buildScene(s);
    // On the mesh in the text and on the one in the data file.
    setNormals(s, "groundShape", {{0, {0, 0, 1}}, {4, {0.6f, 0.8f, 0}}});
    setNormals(s, "ballShape", {{7, {-1, 0, 0}}});
    for (const char* shape : {"groundShape", "ballShape"})
      before.push_back(*host::meshOf(MObject(s.app.scene().find(shape))));
    s.ok("file -save " + quoted(dir / "scene.mel"));
  }
  // rfind with position 0 can match only at the start, so it returns 0 for a text that begins with
  // this header and npos otherwise. Explicit normals call for header 2; the plain scene at the end
  // must still get header 1.
  EXPECT_EQ(readText(dir / "scene.mel").rfind("//Kelpra scene 2\n", 0), 0u);
  // Opened as a scene, and sourced as a script.
  for (const char* read : {"file -open ", "source "}) {
    SCOPED_TRACE(read);
    Session s;
    s.ok(read + quoted(dir / "scene.mel"));
    // Follows the order in which the shapes were pushed into `before`: ground first, then ball.
    int i = 0;
    for (const char* shape : {"groundShape", "ballShape"}) {
      SCOPED_TRACE(shape);
      const host::Mesh& after = *host::meshOf(MObject(s.app.scene().find(shape)));
      const host::Mesh& was = before[std::size_t(i++)];
      expectSameMesh(was, after);
      for (int v = 0; v < was.numVertices(); ++v) {
        // Comparing the flag for each vertex also catches a computed normal that came back as an
        // explicit one, even where its direction is the same.
        EXPECT_EQ(after.hasExplicitNormal(v), was.hasExplicitNormal(v)) << v;
        const host::Vec3f a = after.vertexNormal(v), b = was.vertexNormal(v);
        // Exact equality, without a tolerance: components such as 0.6f must survive being written
        // and read again.
        EXPECT_TRUE(a.x == b.x && a.y == b.y && a.z == b.z) << v;
      }
    }
  }
  // Without explicit normals a scene is written as before, for the programs that read only that.
  Session plain;
  plain.ok("polyPlane -n plain; file -save " + quoted(dir / "plain.mel"));
  EXPECT_EQ(readText(dir / "plain.mel").rfind("//Kelpra scene 1\n", 0), 0u);
}

// Opening and saving again must lose or reorder nothing, or the second text would differ from the
// first.
TEST(SceneFiles, SavingAnOpenedSceneWritesTheSameFiles) {
  const fs::path file = savedScene("resave");
  const fs::path again = file.parent_path() / "again.mel";
  {
    Session s;
    s.ok("file -open " + quoted(file));
    s.ok("file -save " + quoted(again));
  }
  std::string first = readText(file), second = readText(again);
  const auto data = dataFiles(file.parent_path());
  // One for each scene file, as again.mel gets a data file of its own.
  ASSERT_EQ(data.size(), 2u);
  EXPECT_EQ(readText(data[0]), readText(data[1]));
  // The texts differ only in the data file's name.
  const std::string oldName = "scene.mel.", newName = "again.mel.";
  // Swaps just the leading part of the data file's name, so the rest of that name must be equal
  // for equal mesh data. Only the first occurrence is changed, and replace throws if there is
  // none.
  first.replace(first.find(oldName), oldName.size(), newName);
  EXPECT_EQ(first, second);
}

TEST(SceneFiles, ASourcedSceneFileBuildsTheSameScene) {
  Snapshot before;
  const fs::path file = savedScene("sourced", &before);
  Session s;
  // Runs the file as an ordinary script, which must give the same result as opening it, here in a
  // scene that starts out new.
  s.ok("source " + quoted(file));
  const Snapshot after = snapshot(s);
  EXPECT_EQ(after.names, before.names);
  EXPECT_EQ(after.values, before.values);
  for (int i = 0; i < 2; ++i) expectSameMesh(before.meshes[size_t(i)], after.meshes[size_t(i)]);
}

TEST(SceneFiles, ASecondSaveReplacesTheDataFileOnlyOnceTheTextIsWritten) {
  const fs::path dir = scenecmd_test::tempFolder("second_save");
  Session s;
  s.ok("polySphere -n ball -sx 24 -sy 24; file -save " + quoted(dir / "s.mel"));
  const auto first = dataFiles(dir);
  ASSERT_EQ(first.size(), 1u);
  // Without a path, the save goes to the file of the previous one.
  s.ok("move -r 0 1 0 ball.vtx[3]; file -save");
  const auto second = dataFiles(dir);
  ASSERT_EQ(second.size(), 1u) << "the old data file is removed after the save";
  // Under the same name, writing the new data would overwrite what the old text still refers to
  // before that text is replaced.
  EXPECT_NE(first[0], second[0]) << "new data, new name";
  // The text has to name the data file that is left, not the one that was removed.
  EXPECT_NE(readText(dir / "s.mel").find(second[0].filename().string()), std::string::npos);
}

// --- Bad files ---------------------------------------------------------------------------------

struct BadFile {
  // Shown in the failure trace, to tell which entry of the table failed.
  const char* name;
  // Changes the saved scene file (and its data file) in place; returns the text the error must
  // contain and the line it must name (0: any).
  std::function<std::pair<std::string, int>(const fs::path& file, const fs::path& data)> spoil;
};

int lineOf(const std::string& text, const std::string& piece) {
  const auto at = text.find(piece);
  return at == std::string::npos ? -1
                                 : int(std::count(text.begin(), text.begin() + long(at), '\n')) + 1;
}

// Puts `statement` before the first line that starts with `before`, and counts it in the trailer.
std::pair<std::string, int> insertStatement(const fs::path& file, const std::string& statement,
                                            const std::string& before, const std::string& error) {
  std::string text = readText(file);
  // Searching with the line break in front finds `before` only at the start of a line; the + 1
  // steps past the break. `before` must therefore start some line after the first.
  const auto at = text.find("\n" + before) + 1;
  text.insert(at, statement + "\n");
  // The statement now starts at `at`, so this is its own line number, the one the error has to
  // name.
  const int line = int(std::count(text.begin(), text.begin() + long(at), '\n')) + 1;
  const std::string trailer = "// end of scene: ";
  // The last match is taken, and stoi reads the digits after it. The old number's own length is
  // replaced, so 9 can grow to 10. With the count kept right, the inserted statement is the one
  // thing left to object to.
  const auto end = text.rfind(trailer) + trailer.size();
  const int count = std::stoi(text.substr(end));
  text.replace(end, std::to_string(count).size(), std::to_string(count + 1));
  writeText(file, text);
  return {error, line};
}

std::pair<std::string, int> replaceIn(const fs::path& file, const std::string& from,
                                      const std::string& to, const std::string& error) {
  std::string text = readText(file);
  // `from` must occur in the text, or replace throws. `to` should not occur before that place,
  // since lineOf reports its first occurrence.
  text.replace(text.find(from), from.size(), to);
  writeText(file, text);
  return {error, lineOf(text, to)};
}

const BadFile kBadFiles[] = {
    {"cut short inside a statement",
     [](const fs::path& f, const fs::path&) {
       const std::string text = readText(f);
       // Forty characters on from the command's name is still inside its statement. The line
       // expected is the one where the unfinished statement begins.
       writeText(f, text.substr(0, text.find("polyMeshData") + 40));
       return std::pair<std::string, int>{"cut short", lineOf(text, "polyMeshData")};
     }},
    {"cut short between statements",
     [](const fs::path& f, const fs::path&) {
       const std::string text = readText(f);
       // What remains is a run of whole statements, so the absent trailer is the only sign of the
       // loss. No line is expected.
       writeText(f, text.substr(0, text.rfind("// end of scene")));
       return std::pair<std::string, int>{"cut short", 0};
     }},
    {"a command that fails half-way",
     [](const fs::path& f, const fs::path&) {
       // Well formed, but it names an attribute that ground does not have.
       return insertStatement(f, "setAttr \"ground.noSuchAttribute\" 1;",
                              "createNode transform -name \"grp\"", "noSuchAttribute");
     }},
    {"an unknown node type",
     [](const fs::path& f, const fs::path&) {
       return replaceIn(f, "createNode script", "createNode noSuchType", "noSuchType");
     }},
    {"a node name that is taken",
     [](const fs::path& f, const fs::path&) {
       // The clash has to be an error. If the new node quietly took another name, statements that
       // refer to it by the name in the file would reach the wrong node.
       return insertStatement(f, "createNode transform -name \"ground\" -skipSelect;",
                              "createNode script", "ground is taken");
     }},
    {"the data file missing",
     [](const fs::path& f, const fs::path& d) {
       fs::remove(d);
       // The scene text itself is unchanged here; the line expected is that of the statement that
       // names the data file.
       return std::pair<std::string, int>{"is missing", lineOf(readText(f), "-file")};
     }},
    {"the data file one byte short",
     [](const fs::path& f, const fs::path& d) {
       fs::resize_file(d, fs::file_size(d) - 1);
       return std::pair<std::string, int>{"bytes, ", lineOf(readText(f), "-file")};
     }},
    {"the data file damaged",
     [](const fs::path& f, const fs::path& d) {
       std::string bytes = readText(d);
       // Flipping one bit leaves the size as it was, so this gets past a size check and has to be
       // caught by the checksum.
       bytes[bytes.size() / 2] ^= 0x40;
       writeText(d, bytes);
       return std::pair<std::string, int>{"checksum", lineOf(readText(f), "-file")};
     }},
    {"a data file outside the scene's folder",
     [](const fs::path& f, const fs::path& d) {
       // The error expected is about where the file lies, so a mere "is missing" would not pass.
       return replaceIn(f, "\"" + d.filename().string() + "\"",
                        "\"../" + d.filename().string() + "\"",
                        "must be a file beside the scene file");
     }},
    {"a normal for a vertex the mesh does not have",
     [](const fs::path& f, const fs::path&) {
       // A plane of 2 x 2 faces has 3 x 3 = 9 vertices, numbered 0 to 8.
       return insertStatement(f, "polyMeshNormals -count 1 \"groundShape\" 99 0 0 1;",
                              "createNode script", "groundShape has no vertex 99");
     }},
    {"a normal that is not three numbers",
     [](const fs::path& f, const fs::path&) {
       // 1e999 is beyond the range of a double, whose largest value is about 1.8e308, so it cannot
       // be taken as a finite number.
       return insertStatement(f, "polyMeshNormals -count 1 \"groundShape\" 2 0 1e999 1;",
                              "createNode script", "not a vertex and three numbers");
     }},
    {"normals fewer than their count",
     [](const fs::path& f, const fs::path&) {
       // An entry is a vertex and three components, four numbers, so a count of 2 calls for 8 and
       // this gives 4.
       return insertStatement(f, "polyMeshNormals -count 2 \"groundShape\" 2 0 0 1;",
                              "createNode script", "4 numbers, 8 expected");
     }},
    {"a node that lives only while the program runs",
     [](const fs::path& f, const fs::path&) {
       return insertStatement(f, "createNode camera -name \"spy\" -parent \"ground\";",
                              "createNode script", "exist only while the program runs");
     }},
    {"a system command",
     [](const fs::path& f, const fs::path&) {
       return insertStatement(f, "system \"touch pwned\";", "createNode transform -name \"grp\"",
                              "'system' cannot run from a scene file");
     }},
    {"a source command",
     [](const fs::path& f, const fs::path&) {
       // The message expected is the refusal of the command itself; an error about a file that
       // cannot be found would not pass.
       return insertStatement(f, "source \"other.mel\";", "createNode script",
                              "'source' cannot run");
     }},
    {"a plug-in load",
     [](const fs::path& f, const fs::path&) {
       return insertStatement(f, "loadPlugin \"evil.so\";", "createNode script",
                              "'loadPlugin' cannot run");
     }},
    {"a file write",
     [](const fs::path& f, const fs::path&) {
       return insertStatement(f, "file -save \"/tmp/elsewhere.mel\";", "createNode script",
                              "'file' cannot run");
     }},
    {"a variable",
     [](const fs::path& f, const fs::path&) {
       return insertStatement(f, "$x = `system \"ls\"`;", "createNode script", "cannot start one");
     }},
    {"a command substitution in an argument",
     [](const fs::path& f, const fs::path&) {
       // setAttr is a command scene files do use, so looking at command names alone would let this
       // through: the arguments have to be checked too.
       return insertStatement(f, "setAttr \"ground.tx\" `system \"ls\"`;", "createNode script",
                              "is not allowed in a scene file");
     }},
    {"no scene header",
     [](const fs::path& f, const fs::path&) {
       writeText(f, "createNode transform;\n");
       return std::pair<std::string, int>{"not a Kelpra scene file", 1};
     }},
};

TEST(SceneFiles, BadFilesFailNamingFileAndLineAndLeaveTheSceneAsItWas) {
  const fs::path good = savedScene("bad_source");
  const fs::path goodData = dataFiles(good.parent_path()).at(0);
  for (const auto& c : kBadFiles) {
    SCOPED_TRACE(c.name);
    // copy_file without options fails if its target exists, so each round relies on getting an
    // empty folder here.
    const fs::path dir = scenecmd_test::tempFolder("bad_case");
    // The data file keeps its name because the scene text refers to it by that name.
    const fs::path file = dir / good.filename(), data = dir / goodData.filename();
    fs::copy_file(good, file);
    fs::copy_file(goodData, data);
    const auto [expected, line] = c.spoil(file, data);

    Session s;
    // Gives the current scene a node, an edited vertex and a selection, so that a failed open
    // which disturbed one of them is noticed below.
    s.ok("polyCube -n keep; move -r 0 1 0 keep.vtx[2]; select keep");
    const std::string before = s.ok("ls -l") + "|" + s.ok("pointPosition keep.vtx[2]");
    const std::string error = s.run("file -open " + quoted(file));
    EXPECT_EQ(error.rfind("error: ", 0), 0u) << error;
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    if (line)
      EXPECT_NE(error.find(" line " + std::to_string(line) + ":"), std::string::npos) << error;
    EXPECT_NE(error.find(expected), std::string::npos) << error;
    EXPECT_EQ(s.ok("ls -l") + "|" + s.ok("pointPosition keep.vtx[2]"), before);
    EXPECT_EQ(s.ok("ls -sl"), "keep");
    // This scene was never saved, so its name must still be empty: a failed open may not leave the
    // bad file's path behind.
    EXPECT_EQ(s.ok("file -sceneName"), "");
    EXPECT_FALSE(fs::exists(dir / "pwned"));
  }
}

// --- Safe writes -------------------------------------------------------------------------------

std::vector<std::string> folderEntries(const fs::path& dir) {
  // Lists whatever is in the folder, so a leftover temporary file shows up under any name. Sorting
  // makes up for the unspecified directory order.
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST(SafeFileWrite, AWriteThatFailsHalfWayLeavesTheOldFileAndNoTemporaryFile) {
  const fs::path dir = scenecmd_test::tempFolder("safe_write_full");
  const fs::path file = dir / "scene.mel";
  writeText(file, "old content");
  // A file size limit makes the disk "full" after 4 KB, as ENOSPC would part-way through.
  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  // By default SIGXFSZ ends the process. With the signal ignored, a write over the limit returns
  // an error instead, which is the path under test.
  auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  // Copying the old limits leaves the hard limit alone, so the soft one can be raised again
  // afterwards.
  struct rlimit small = old;
  small.rlim_cur = 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string big(100000, 'x');
  // 4 + 100000 bytes, far over the limit of 4096. The views do not own their text, so `big` has to
  // live until the write is done.
  const std::array<std::string_view, 2> pieces{std::string_view("new "), std::string_view(big)};
  MStatus s = host::writeFileSafely(file, pieces);
  // The limit and the signal handler apply to the whole process, so both are put back before any
  // check can print or return.
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(s);
  EXPECT_NE(s.errorString().asStdString().find("Cannot write " + file.string() + ": "),
            std::string::npos)
      << s.errorString();
  EXPECT_EQ(readText(file), "old content");
  EXPECT_EQ(folderEntries(dir), std::vector<std::string>{"scene.mel"});
}

TEST(SafeFileWrite, ANewFileReplacesTheOldOneWhole) {
  const fs::path dir = scenecmd_test::tempFolder("safe_write_ok");
  const fs::path file = dir / "a.txt";
  writeText(file, "old");
  // An unusual set of permissions (0640), so that the usual defaults for a new file, such as 0644
  // or 0600, would not pass by chance.
  fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  const std::array<std::string_view, 2> pieces{std::string_view("one "), std::string_view("two")};
  ASSERT_TRUE(host::writeFileSafely(file, pieces));
  EXPECT_EQ(readText(file), "one two");
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read)
      << "a replaced file keeps its permissions";
  EXPECT_EQ(folderEntries(dir), std::vector<std::string>{"a.txt"});
}

TEST(SceneFiles, SavesThatCannotBeWrittenFailClearlyAndKeepTheOldFile) {
  const fs::path dir = scenecmd_test::tempFolder("save_fails");
  Session s;
  s.ok("polyPlane -n p");
  s.ok("file -save " + quoted(dir / "s.mel"));
  const std::string old = readText(dir / "s.mel");
  // Changes the scene after the good save, so a later save that did get through would alter the
  // text compared at the end.
  s.ok("move -r 0 1 0 p.vtx[0]");
  EXPECT_NE(
      s.run("file -save " + quoted(dir / "missing" / "s.mel")).find("the folder does not exist"),
      std::string::npos);
  EXPECT_NE(s.run("file -save " + quoted(dir)).find("it is a folder"), std::string::npos);
  if (geteuid() != 0) {  // permissions do not bind the superuser
    // Without write permission on the folder no entry can be created or replaced in it, though
    // s.mel itself stays writable. The failure expected here thus depends on the save making a new
    // file beside the old one.
    fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    const std::string error = s.run("file -save " + quoted(dir / "s.mel"));
    // Restored before the check, so that the folder can be used and removed again whatever the
    // outcome.
    fs::permissions(dir, fs::perms::owner_all);
    EXPECT_NE(error.find("Cannot write " + (dir / "s.mel").string() + ": Permission denied"),
              std::string::npos)
        << error;
  }
  EXPECT_EQ(readText(dir / "s.mel"), old);
  // The failed saves to other paths must not have changed which file the scene belongs to.
  EXPECT_EQ(s.ok("file -sceneName"), (dir / "s.mel").string());
}

// --- Autosave ----------------------------------------------------------------------------------

TEST(Autosave, WritesTheSceneWhenTheIntervalHasPassedAndRemovesItAtANormalEnd) {
  const fs::path prefs = scenecmd_test::tempFolder("autosave_prefs");
  fs::path written;
  {
    // The application gets a preferences folder of the test's own, where the autosave folder is
    // expected to appear.
    host::Application::Options o;
    o.persistPrefs = false;
    o.prefsFolder = prefs;
    host::Application app(o);
    host::mel::ExecuteOptions quiet;
    quiet.reportErrors = false;
    ASSERT_TRUE(app.execute("polySphere -n ball -sx 24 -sy 24", quiet).ok);
    app.optionVars().set(host::kAutosaveIntervalVar, 60.0);
    host::autosaveWhenDue(app);
    EXPECT_FALSE(fs::exists(prefs / "autosave")) << "an hour has not passed";
    // The interval is in minutes, so this is 60 nanoseconds, which has passed by the time of the
    // next call.
    app.optionVars().set(host::kAutosaveIntervalVar, 1e-9);
    host::autosaveWhenDue(app);
    // Copied out because the path is still needed after the application is gone. The process id in
    // the name keeps programs that run at the same time apart.
    written = app.sceneFiles().ownAutosave;
    ASSERT_EQ(written, prefs / "autosave" / ("autosave-" + std::to_string(getpid()) + ".mel"));
    EXPECT_TRUE(fs::exists(written));
    EXPECT_EQ(dataFiles(written.parent_path()).size(), 1u);
    EXPECT_TRUE(host::recoverableAutosaves(app).empty()) << "this program's own autosave";
    app.optionVars().set(host::kAutosaveIntervalVar, 0.0);
    // Removed first, so that a write despite the interval of 0 would be seen.
    fs::remove(written);
    host::autosaveWhenDue(app);
    EXPECT_FALSE(fs::exists(written)) << "0 turns autosave off";
    // Writes whatever the interval says. This puts the file back, so the checks after the block
    // really test its removal when the application ends.
    ASSERT_TRUE(host::autosaveNow(app));
  }
  EXPECT_FALSE(fs::exists(written));
  // The data file has to go along with the text. The folder itself must remain, since listing a
  // missing one would throw.
  EXPECT_TRUE(dataFiles(written.parent_path()).empty());
}

}  // namespace
