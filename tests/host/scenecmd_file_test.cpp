// The file command with OBJ files: export in world space, import back with ids kept, a new
// scene, and clear errors that leave files and scene alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "mesh/ObjFile.h"
#include "scenecmd_fixture.h"

namespace fs = std::filesystem;

namespace {

std::string readText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The quotes keep a path with spaces, such as one ending in "tri mesh.obj", together as one MEL
// argument.
std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

TEST(SceneFile, ExportWritesThePlaneInWorldSpace) {
  const fs::path dir = scenecmd_test::tempFolder("export");
  scenecmd_test::Session s;
  s.ok("polyPlane -w 2 -h 2 -sx 2 -sy 2");
  EXPECT_EQ(s.ok("file -export " + quoted(dir / "p.obj") + " pPlane1"), (dir / "p.obj").string());
  auto read = host::readObjFile((dir / "p.obj").string());
  ASSERT_TRUE(read.mesh) << read.error;
  ASSERT_EQ(read.mesh->numVertices(), 9);
  EXPECT_EQ(read.mesh->position(0), (host::Vec3f{-1, 0, 1}));
  EXPECT_EQ(read.mesh->numFaces(), 4);
  EXPECT_TRUE(read.mesh->hasUVs());

  // Moved, the object is written where it stands; the shape names the same mesh.
  s.ok("xform -t 0 3 0 pPlane1; move -r 0 0 1 pPlane1.vtx[8]");
  s.ok("file -f -export -type \"OBJexport\" " + quoted(dir / "moved.obj") + " pPlaneShape1");
  auto moved = host::readObjFile((dir / "moved.obj").string());
  ASSERT_TRUE(moved.mesh);
  EXPECT_EQ(moved.mesh->position(0), (host::Vec3f{-1, 3, 1}));
  // Vertex 8 starts at (1, 0, -1); the vertex move adds 1 to z and the transform adds 3 to y.
  EXPECT_EQ(moved.mesh->position(8), (host::Vec3f{1, 3, 0}));
}

TEST(SceneFile, ExportWithoutObjectsTakesEveryMeshOrTheSelection) {
  const fs::path dir = scenecmd_test::tempFolder("export_all");
  scenecmd_test::Session s;
  s.ok("polyPlane -sx 1 -sy 1; polyCube; xform -t 5 0 0 pCube1");
  // polyCube has left the cube selected, yet -export without names takes the plane as well; -es is
  // what limits the file to the selection.
  s.ok("file -export " + quoted(dir / "all.obj"));
  auto all = host::readObjFile((dir / "all.obj").string());
  ASSERT_TRUE(all.mesh) << all.error;
  EXPECT_EQ(all.mesh->numVertices(), 4 + 8);
  EXPECT_EQ(all.mesh->numFaces(), 1 + 6);
  // The plane's vertices take indices 0 to 3, so the cube starts at 4: -0.5 + 5 = 4.5.
  EXPECT_EQ(all.mesh->position(4).x, 4.5f);  // the cube's first vertex, moved with it

  s.ok("select pCube1; file -es " + quoted(dir / "sel.obj"));
  auto selected = host::readObjFile((dir / "sel.obj").string());
  ASSERT_TRUE(selected.mesh);
  EXPECT_EQ(selected.mesh->numVertices(), 8);
}

TEST(SceneFile, ImportMakesAnUndoableObjectWithTheFileMesh) {
  const fs::path dir = scenecmd_test::tempFolder("import");
  {
    // The enclosing block closes the stream, so the text is on disk before the import opens the
    // file.
    std::ofstream out(dir / "tri mesh.obj");
    // OBJ counts vertices from 1, so the face 1 2 4 3 goes round the square and the fourth vertex
    // becomes vtx[3].
    out << "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nf 1 2 4 3\n";
  }
  scenecmd_test::Session s;
  // The node's name comes from the file's, with the space turned into an underscore to make it
  // valid.
  EXPECT_EQ(s.ok("file -import -rnn " + quoted(dir / "tri mesh.obj")),
            "|tri_mesh |tri_mesh|tri_meshShape");
  EXPECT_EQ(s.ok("ls -sl"), "tri_mesh");
  EXPECT_EQ(s.ok("polyEvaluate -v -f tri_mesh"), "4 1");
  EXPECT_EQ(s.ok("pointPosition tri_mesh.vtx[3]"), "1 1 0");
  // One undo has to take away transform and shape together, and redo must bring both back under
  // the same names.
  s.ok("undo");
  EXPECT_EQ(s.ok("ls -dag"), "");
  s.ok("redo");
  EXPECT_EQ(s.ok("ls -dag"), "tri_mesh tri_meshShape");
}

TEST(SceneFile, BadFilesAndPathsGiveErrorsAndChangeNothing) {
  const fs::path dir = scenecmd_test::tempFolder("errors");
  {
    std::ofstream out(dir / "broken.obj");
    // The face asks for vertex 7 where the file has 2.
    out << "v 0 0 0\nv 1 0 0\nf 1 2 7\n";
  }
  {
    std::ofstream out(dir / "keep.obj");
    // Known text in an existing file: an export that opened it for writing before checking its
    // arguments would leave it empty.
    out << "v 9 9 9\n";
  }
  scenecmd_test::Session s;
  s.ok("polyPlane");
  const struct {
    std::string command, error;
  } cases[] = {
      {"file -import " + quoted(dir / "broken.obj"), "Cannot import"},
      {"file -import " + quoted(dir / "missing.obj"), "Cannot import"},
      {"file -export " + quoted(dir / "no" / "such" / "folder.obj") + " pPlane1", "Cannot write"},
      {"file -export " + quoted(dir / "keep.obj") + " nope", "No object matches name: nope"},
      {"createNode transform -n empty; file -export " + quoted(dir / "keep.obj") + " empty",
       "No mesh to export"},
      {"file -export -type \"FBX\" " + quoted(dir / "keep.obj") + " pPlane1", "Only OBJ files"},
      {"file -import -export " + quoted(dir / "keep.obj"), "Give one of"},
      {"file -export", "Give a file name"},
  };
  for (const auto& c : cases) {
    const std::string got = s.run(c.command);
    EXPECT_NE(got.find(c.error), std::string::npos) << c.command << " → " << got;
  }
  // The rows share one session, and `empty` is made by the first half of the "No mesh to export"
  // row, which succeeds before the export fails.
  EXPECT_EQ(s.ok("ls -dag"), "pPlane1 pPlaneShape1 empty");
  EXPECT_EQ(readText(dir / "keep.obj"), "v 9 9 9\n");
}

TEST(SceneFile, NewSceneEmptiesTheSceneUndoably) {
  scenecmd_test::Session s;
  s.ok("polyPlane; polyCube; createNode network -n net; select pCube1");
  s.ok("file -new -f");
  EXPECT_EQ(s.ok("ls"), "");
  EXPECT_EQ(s.ok("ls -sl"), "");
  s.ok("polySphere");  // names start again
  EXPECT_EQ(s.ok("ls -dag"), "pSphere1 pSphereShape1");
  // The first undo removes the sphere and the second takes back `file -new`, which has to restore
  // the nodes, their order and the selection in one step.
  s.ok("undo; undo");
  EXPECT_EQ(s.ok("ls"), "pPlane1 pPlaneShape1 pCube1 pCubeShape1 net");
  EXPECT_EQ(s.ok("ls -sl"), "pCube1");
  EXPECT_NE(s.run("file -new \"x.mb\"").find("-new takes no file name"), std::string::npos);
}

}  // namespace
