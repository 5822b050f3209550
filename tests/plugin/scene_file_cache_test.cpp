// A cached mesh saved in a scene file and opened again: the node keeps the identifier text,
// and a cache of a new run treats it as a mesh from a scene saved earlier (a new record with a
// new identifier written over the old one).
#include <gtest/gtest.h>

#include <maya/MFnDependencyNode.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>

#include <filesystem>

#include "data/STPSMeshStack.h"
#include "kelpra_fixture.h"

namespace {

using kelpra_test::KelpraFixture;

MString idOnNode(const MDagPath& path) {
  MFnDependencyNode node(path.node());
  if (!node.hasAttribute("KelpraSculptID")) return "<none>";
  return node.findPlug("KelpraSculptID", true).asString();
}

MDagPath pathNamed(const char* name) {
  MSelectionList list;
  list.add(name);
  MDagPath path;
  list.getDagPath(0, path);
  return path;
}

class SceneFileCacheTest : public KelpraFixture {};

TEST_F(SceneFileCacheTest, AnOpenedCachedMeshGetsANewIdentifierInANewCache) {
  const char* base = std::getenv("KELPRA_TEST_TMP");
  const std::filesystem::path dir =
      std::filesystem::path(base ? base : "/tmp") / "plugin_scene_file_cache";
  std::filesystem::create_directories(dir);
  const std::string file = (dir / "cached.mel").string();

  STPSMeshStack cache;
  MDagPath grid = makeGrid(3, 3);
  run("rename " + std::string(MDagPath(grid).partialPathName().asChar()) + " sculpted");
  cache.add(pathNamed("sculpted"));
  const MString saved = idOnNode(pathNamed("sculpted"));
  ASSERT_EQ(saved.length(), 36u);
  run("file -save \"" + file + "\"; file -open \"" + file + "\"");

  const MDagPath opened = pathNamed("sculpted");
  ASSERT_TRUE(opened.isValid());
  EXPECT_EQ(idOnNode(opened), saved) << "the identifier is stored with the scene";
  MFnDependencyNode node(opened.node());
  MObject attr = node.attribute("KelpraSculptID");
  ASSERT_FALSE(attr.isNull());
  EXPECT_EQ(host::objectAs<host::Attribute>(attr)->hidden, true);

  STPSMeshStack newRun;
  EXPECT_EQ(newRun.add(opened), 0);
  ASSERT_EQ(newRun.meshes.size(), 1u);
  EXPECT_NE(idOnNode(opened), saved);
  EXPECT_EQ(idOnNode(opened), VTGuidToText(newRun.meshes[0].sculptID));
}

}  // namespace
