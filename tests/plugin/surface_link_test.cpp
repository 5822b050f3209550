// Surface links: the link list of a parent, and the cache's link operations by path and by
// name: the child leaving the cache, a parent cached on first use, linking twice, unlinking,
// the existence query after the parent's record is gone, and a mesh linked to itself.
#include <gtest/gtest.h>

#include <maya/MFnDependencyNode.h>

#include "data/KPMultiSurfaceLink.h"
#include "data/STPSMeshStack.h"
#include "kelpra_fixture.h"

namespace {

using kelpra_test::KelpraFixture;

// gtest builds a new fixture object for each test, so every test starts with its own cache. The
// tests act on that cache by node name or by DAG path, then check the result from several sides:
// the records, the attribute on the node and the MEL global.
class LinkTest : public KelpraFixture {
 protected:
  STPSMeshStack cache;

  static MString name(const MDagPath& p) { return p.partialPathName(); }
  // Asks the node itself, not the cache, and looks only for the attribute's presence, not its
  // value.
  static bool stamped(const MDagPath& p) {
    return MFnDependencyNode(p.node()).hasAttribute("KelpraSculptID");
  }
  // The pointer refers to an element of cache.meshes, so look the record up again after a call
  // that changes the cache. Null means the path has no record.
  const STPSMeshData* recordOf(const MDagPath& p) const {
    for (const auto& r : cache.meshes)
      if (r.dagPath == p) return &r;
    return nullptr;
  }
};

TEST_F(LinkTest, AListHoldsEachPairOnceInTheOrderMade) {
  MDagPath a = makeGrid(1, 1), b = makeGrid(1, 1), c = makeGrid(1, 1);
  KPMultiSurfaceLink links;
  EXPECT_TRUE(links.add(a, b));
  EXPECT_TRUE(links.add(a, c));
  EXPECT_EQ(links.add(a, b), MS::kNotImplemented) << "a pair is held once";
  EXPECT_TRUE(links.add(b, a)) << "the other direction is another link";
  ASSERT_EQ(links.size(), 3u);

  // 99 is no valid position in a list of three, so reading 1 afterwards proves the call wrote it.
  unsigned index = 99;
  EXPECT_TRUE(links.linkExistsIndex(a, c, &index));
  EXPECT_EQ(index, 1u);
  EXPECT_FALSE(links.linkExistsIndex(c, a, &index));
  EXPECT_EQ(index, 1u) << "a miss leaves the index";

  // From (a,b), (a,c), (b,a) this leaves (a,c), (b,a), which the checks on links[0] and links[1]
  // confirm.
  links.remove(a, b);
  links.remove(c, a);  // not held: nothing happens
  links.remove(7u);    // past the end: nothing happens
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].childPath, c);
  EXPECT_EQ(links[1].parentPath, b);
  links.remove(0u);
  EXPECT_EQ(links[0].childPath, a) << "later links move down";
}

TEST_F(LinkTest, LinkingCachesTheParentTakesTheChildOutAndHoldsTheLinkOnce) {
  MDagPath parent = makeGrid(2, 2), child = makeGrid(2, 2), other = makeGrid(1, 1);
  cache.add(child);
  cache.add(other);
  // Without this precondition, finding the attribute after linking would prove nothing.
  ASSERT_FALSE(stamped(parent));
  MString p = name(parent), c = name(child);

  ASSERT_TRUE(cache.createNewSurfaceLink(p, c));
  EXPECT_TRUE(stamped(parent)) << "the parent is cached with a new identifier on its node";
  EXPECT_EQ(recordOf(child), nullptr) << "the child left the cache";
  // Must stop the test on failure, because the parent's record is dereferenced further down.
  ASSERT_NE(recordOf(parent), nullptr);
  EXPECT_EQ(cache.meshes[std::size_t(cache.currentIndex)].dagPath, parent) << "newly added";
  // The child and other were cached first; the child drops out and the parent goes to the end,
  // leaving other, parent.
  EXPECT_EQ(
      globalStrings("$gKPAllCachedMeshes"),
      (std::vector<std::string>{other.fullPathName().asChar(), parent.fullPathName().asChar()}));
  EXPECT_TRUE(cache.surfaceLinkExists(p, c));
  EXPECT_FALSE(cache.surfaceLinkExists(c, p));

  EXPECT_EQ(cache.createNewSurfaceLink(p, c), MS::kNotImplemented);
  EXPECT_EQ(recordOf(parent)->surfaceLinks.size(), 1u) << "linking twice leaves one link";

  // Unlinking: the by-name form checks first, the by-path form succeeds either way.
  MString o = name(other), missing = "noSuchNode";
  // The other mesh is cached but was never linked to this parent.
  EXPECT_EQ(cache.removeSurfaceLink(p, o), MS::kNotFound);
  EXPECT_TRUE(cache.removeSurfaceLink(p, c));
  EXPECT_FALSE(cache.surfaceLinkExists(p, c));
  // The link is already gone, but the parent still has a record, and that is enough for success
  // here.
  EXPECT_TRUE(cache.removeSurfaceLink(parent, child));
  EXPECT_FALSE(cache.removeSurfaceLink(child, parent)) << "the child's node is not cached now";
  EXPECT_FALSE(cache.createNewSurfaceLink(missing, c));
  EXPECT_FALSE(cache.createNewSurfaceLink(p, missing));
  EXPECT_FALSE(cache.surfaceLinkExists(missing, c));
}

TEST_F(LinkTest, TheQueryAnswersFalseOnceTheParentsRecordIsGone) {
  MDagPath parent = makeGrid(1, 1), child = makeGrid(1, 1);
  MString p = name(parent), c = name(child);
  ASSERT_TRUE(cache.createNewSurfaceLink(p, c));
  ASSERT_TRUE(cache.remove(parent));
  EXPECT_FALSE(cache.surfaceLinkExists(p, c));
  // Unlike the repeated unlink in the test above, the parent has no record here, so the by-path
  // form fails too.
  EXPECT_EQ(cache.removeSurfaceLink(parent, child), MS::kNotFound)
      << "its identifier has no record";
}

// Taking the child out would take the parent's own record: refused, the cache as it was.
TEST_F(LinkTest, AMeshLinkedToItselfIsRefusedAndChangesNothing) {
  MDagPath mesh = makeGrid(1, 1), other = makeGrid(1, 1);
  cache.add(mesh);
  // Adding a second mesh last puts currentIndex at 1, so a refused link that moved the selection
  // or dropped a record would show.
  cache.add(other);
  MDagPath transform;
  // The transform's path differs from the shape's, so comparing the two paths alone would not
  // reveal the self-link.
  ASSERT_TRUE(MDagPath::getAPathTo(mesh.transform(), transform));
  const struct {
    const char* what;
    MDagPath parent, child;
  } cases[] = {
      {"the same shape", mesh, mesh},
      {"its transform and its shape", transform, mesh},
      {"its shape and its transform", mesh, transform},
  };
  // The cases share one cache without a reset, so each refusal must leave it intact for the next.
  for (const auto& k : cases) {
    MDagPath parent = k.parent, child = k.child;
    const MStatus status = cache.createNewSurfaceLink(parent, child);
    EXPECT_EQ(status, MS::kInvalidParameter) << k.what;
    EXPECT_EQ(status.errorString(), "A mesh cannot be linked to itself") << k.what;
    ASSERT_EQ(cache.meshes.size(), 2u) << k.what;
    EXPECT_EQ(cache.meshes[0].dagPath, mesh) << k.what;
    EXPECT_TRUE(cache.meshes[0].surfaceLinks.empty()) << k.what;
    EXPECT_EQ(cache.currentIndex, 1) << k.what;
  }
  MString byName = name(mesh);
  EXPECT_EQ(cache.createNewSurfaceLink(byName, byName), MS::kInvalidParameter);
  EXPECT_EQ(cache.meshes.size(), 2u);
}

}  // namespace
