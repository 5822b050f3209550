// The mesh cache: identifiers stamped on mesh nodes, adding the same mesh again, meshes from an
// earlier scene and duplicates, removal and the current record, the published MEL arrays,
// picking under the cursor, the linked-child marker, and the stack-wide history steps.
#include <gtest/gtest.h>

#include <maya/MFnData.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnNumericAttribute.h>
#include <maya/MFnNumericData.h>
#include <maya/MFnTypedAttribute.h>
#include <maya/MGlobal.h>
#include <maya/MPlug.h>
#include <maya/MSelectionList.h>

#include "data/STPSMeshStack.h"
#include "kelpra_fixture.h"
#include "util/VTMelString.h"

namespace {

using kelpra_test::KelpraFixture;

class CacheTest : public KelpraFixture {
 protected:
  // gtest builds a new fixture for each test, so the cache starts empty and the first mesh added
  // gets index 0.
  STPSMeshStack cache;

  static MString idOnNode(const MDagPath& path) {
    MFnDependencyNode node(path.node());
    // A node without the attribute gives a text of its own, so a missing attribute is not mistaken
    // for one holding an empty string.
    if (!node.hasAttribute("KelpraSculptID")) return "<none>";
    return node.findPlug("KelpraSculptID", true).asString();
  }

  // Gives the node a string attribute "KelpraSculptID" holding `text`, as a saved scene or a
  // duplicate would carry it.
  static void stamp(const MDagPath& path, const MString& text) {
    // The attribute is created just when it is missing, so a node that already has it can be
    // stamped again with another text.
    MFnDependencyNode node(path.node());
    if (!node.hasAttribute("KelpraSculptID")) {
      MFnTypedAttribute typed;
      node.addAttribute(
          typed.create("KelpraSculptID", "kpId", MFnData::kString, MObject::kNullObj));
    }
    // A fatal assert returns from this helper alone, and it needs a void function. The calling
    // test carries on after a failure here.
    ASSERT_TRUE(node.findPlug("KelpraSculptID", true).setValue(text));
  }

  // The shortest path that is still unique, used where the tests address a record by name instead
  // of by path.
  static MString name(const MDagPath& p) { return p.partialPathName(); }
};

TEST_F(CacheTest, AddingStampsTheIdentifierAndTakesTheFirstSnapshot) {
  MDagPath path = makeGrid(2, 2);
  // add returns the index of the record in the cache, not a status, so it is compared with a
  // number.
  EXPECT_EQ(cache.add(path), 0);
  ASSERT_EQ(cache.meshes.size(), 1u);
  const STPSMeshData& record = cache.meshes[0];
  EXPECT_EQ(idOnNode(path), VTGuidToText(record.sculptID));
  EXPECT_EQ(record.numVertices, 9);
  // Adding already puts one entry in the history, which gives a later step back something to
  // return to.
  EXPECT_EQ(record.history.entries.size(), 1u);

  MFnDependencyNode node(path.node());
  // attribute() accepts a short name as well as a long one, so a non-null result proves the short
  // name exists.
  MObject attr = node.attribute("kpId");
  EXPECT_FALSE(attr.isNull()) << "the short name is kpId";

  EXPECT_EQ(globalStrings("$gKPAllCachedMeshes"),
            std::vector<std::string>{path.fullPathName().asStdString()});
  EXPECT_EQ(globalStrings("$gKPAllCachedGUIDs"),
            std::vector<std::string>{idOnNode(path).asStdString()});
  EXPECT_EQ(globalStrings("$gKPSculptMeshes"),
            std::vector<std::string>{path.fullPathName().asStdString()});
}

TEST_F(CacheTest, TheSameMeshTwiceIsOneRecordRefreshedOnlyWhenItsCountChanged) {
  MDagPath first = makeGrid(2, 2), second = makeGrid(1, 1);
  cache.add(first);
  // The second mesh becomes the current record at index 1, which lets the repeated add below show
  // that it moves the current index back to 0.
  EXPECT_EQ(cache.add(second), 1);
  const MString id = idOnNode(first);

  // Only the host mesh is moved. The vertex count is still 9, so adding again selects the existing
  // record without reading the points.
  MFnMesh(first).setPoint(0, MPoint(0.0, 5.0, 0.0));
  EXPECT_EQ(cache.add(first), 0);
  EXPECT_EQ(cache.currentIndex, 0);
  EXPECT_EQ(cache.meshes.size(), 2u);
  EXPECT_EQ(idOnNode(first), id) << "the identifier stays";
  EXPECT_EQ(cache.meshes[0].points[0].y, 0.0) << "a move alone does not refresh the record";

  // The count goes from 9 to 16. This time the repeated add gathers the record anew, in place:
  // same index, same number of records.
  reshape(first, 3, 3);
  EXPECT_EQ(cache.add(first), 0);
  EXPECT_EQ(cache.meshes[0].numVertices, 16);
  EXPECT_EQ(cache.meshes.size(), 2u);
}

TEST_F(CacheTest, AnIdentifierFromAnEarlierSceneIsReplaced) {
  MDagPath path = makeGrid(1, 1);
  const MString foreign = "0f8fad5b-d9cb-469f-a165-70867728950e";
  // The stamped text is a well-formed identifier, but no record in this cache has it. The mesh
  // therefore counts as new, and the node's text is overwritten with the new record's identifier.
  stamp(path, foreign);
  cache.add(path);
  ASSERT_EQ(cache.meshes.size(), 1u);
  EXPECT_NE(idOnNode(path), foreign);
  EXPECT_EQ(idOnNode(path), VTGuidToText(cache.meshes[0].sculptID));

  MDagPath garbage = makeGrid(1, 1);
  stamp(garbage, "not an identifier");
  EXPECT_EQ(cache.add(garbage), 1) << "a text that is no identifier finds nothing";
  EXPECT_EQ(idOnNode(garbage), VTGuidToText(cache.meshes[1].sculptID));
}

TEST_F(CacheTest, ADuplicateOfACachedMeshFindsTheRecordOfTheOriginal) {
  MDagPath original = makeGrid(1, 1), copy = makeGrid(1, 1);
  cache.add(original);
  // The copy carries the same identifier as the original, and the lookup goes by that text. The
  // original's index comes back, no record is made for the copy, and the stored path still points
  // at the original.
  stamp(copy, idOnNode(original));
  EXPECT_EQ(cache.add(copy), 0);
  EXPECT_EQ(cache.meshes.size(), 1u);
  EXPECT_TRUE(cache.meshes[0].dagPath == original);
}

TEST_F(CacheTest, RemovalsAndTheCurrentRecord) {
  MDagPath a = makeGrid(1, 1), b = makeGrid(1, 1), c = makeGrid(1, 1);

  // The only record, by path: the cache is empty, current 0.
  cache.add(a);
  EXPECT_TRUE(cache.remove(a));
  EXPECT_TRUE(cache.meshes.empty());
  EXPECT_EQ(cache.currentIndex, 0);
  // Removing a mesh that is not listed gives kNotFound for a path and for a name alike, even on an
  // empty cache.
  EXPECT_EQ(cache.remove(a), MS::kNotFound);
  EXPECT_EQ(cache.remove(name(a)), MS::kNotFound);

  // The current record, by name: the previous one becomes current.
  cache.add(a);
  cache.add(b);
  cache.add(c);
  // Each add makes its record current, so the last of three is at index 2.
  EXPECT_EQ(cache.currentIndex, 2);
  EXPECT_TRUE(cache.remove(name(c)));
  EXPECT_EQ(cache.currentIndex, 1);

  // Record 0 while current: stays 0.
  cache.currentIndex = 0;
  // The full path works as a name too. Removing a moves b down to slot 0, and the index stays at 0
  // because it cannot go lower.
  EXPECT_TRUE(cache.remove(a.fullPathName()));
  EXPECT_EQ(cache.currentIndex, 0);
  ASSERT_EQ(cache.meshes.size(), 1u);
  EXPECT_TRUE(cache.meshes[0].dagPath == b);

  // A record before the current one, by name: the index stays, so the next record is current.
  cache.clear();
  cache.add(a);
  cache.add(b);
  cache.add(c);
  cache.currentIndex = 1;
  // The list a, b, c with current 1 becomes b, c. The index is still 1, so the current record
  // changes from b to c. A caller holding the index across such a removal ends up on another mesh.
  EXPECT_TRUE(cache.remove(name(a)));
  EXPECT_EQ(cache.currentIndex, 1);
  EXPECT_TRUE(cache.meshes[1].dagPath == c);

  // A path listed twice in a row: the first of the two goes.
  cache.clear();
  cache.add(a);
  // Pushing onto the vector directly goes around add, which would have found the existing record,
  // so the same path is listed twice. The list is then a, a, b with b current at index 2.
  cache.meshes.push_back(cache.meshes[0]);
  cache.add(b);
  EXPECT_EQ(cache.count(a), 2);
  EXPECT_TRUE(cache.remove(a));
  EXPECT_EQ(cache.count(a), 1);
  EXPECT_EQ(cache.meshes.size(), 2u);
  // After the removal the list is a, b. The index drops from 2 to 1, so b is still current.
  EXPECT_EQ(cache.currentIndex, 1);
}

TEST_F(CacheTest, RenameReplacesTheRecordByOneOfTheNewMesh) {
  MDagPath a = makeGrid(1, 1), b = makeGrid(2, 1);
  cache.add(a);
  // An unknown old name fails with kNotFound, and the cache keeps its one record for the next
  // call.
  EXPECT_EQ(cache.rename("noSuchMesh", name(b)), MS::kNotFound);
  EXPECT_TRUE(
      cache.rename(name(a), MFnDagNode(b.transform()).name()));  // a transform names its shape
  ASSERT_EQ(cache.meshes.size(), 1u);
  EXPECT_TRUE(cache.meshes[0].dagPath == b);
  // The removal comes before the new name is looked up, and the call still reports success.
  // Callers cannot tell from the status that the record was lost.
  EXPECT_TRUE(cache.rename(name(b), "nothingByThisName"));
  EXPECT_TRUE(cache.meshes.empty())
      << "the old record goes even when the new name resolves to nothing";
}

TEST_F(CacheTest, TheSculptListHasNoGapsForMeshesThatAreGone) {
  MDagPath a = makeGrid(1, 1), b = makeGrid(1, 1), c = makeGrid(1, 1);
  cache.add(a);
  cache.add(b);
  cache.add(c);
  deleteNode(b);
  cache.refreshGlobalSculptList();
  // The two cache-wide arrays keep an entry for the deleted mesh, so their indices still match the
  // cache. The sculpt list leaves it out and closes up: 3 records give 2 entries.
  EXPECT_EQ(globalStrings("$gKPAllCachedMeshes").size(), 3u);
  EXPECT_EQ(globalStrings("$gKPAllCachedGUIDs").size(), 3u);
  EXPECT_EQ(
      globalStrings("$gKPSculptMeshes"),
      (std::vector<std::string>{a.fullPathName().asStdString(), c.fullPathName().asStdString()}));
  // One missing mesh out of three does not make this false, while the empty cache below does.
  EXPECT_TRUE(cache.surfacesExist());

  cache.clear();
  EXPECT_TRUE(globalStrings("$gKPAllCachedMeshes").empty());
  EXPECT_FALSE(cache.surfacesExist());
  // With no records there is nothing to write back, and this is told apart from an ordinary
  // failure by its own status code.
  EXPECT_EQ(cache.refreshSurfaces(), MS::kNotImplemented);
  EXPECT_EQ(cache.getCurrentPtr(), nullptr);
}

// Writing the cache back at the end of a stroke must not put a mesh's older positions over an
// edit made to it since the cache last read it; the next update reads the edit.
TEST_F(CacheTest, WritingBackKeepsEditsMadeToAnotherCachedMeshSinceItWasRead) {
  MDagPath stroked = makeGrid(2, 2), other = makeGrid(2, 2);
  // The order matters for the indices below: other is record 0 and stroked is record 1.
  cache.add(other);
  cache.add(stroked);
  // Vertex 4 is the centre of the 3 x 3 vertex grid. Record 0 still has it at y = 0, so writing
  // that record back would pull the mesh down from 3 to 0.
  MFnMesh(other).setPoint(4, MPoint(1.0, 3.0, 1.0));  // a move made outside the tool
  STPSMeshData& record = cache.meshes[1];
  MPoint lifted = record.worldPoints[4];
  lifted.y = 2.0;
  // The move goes through moveVertex, which also tells the record that this vertex changed. Record
  // 0 has no such move when the cache is written back.
  record.moveVertex(4, lifted);

  ASSERT_TRUE(cache.refreshSurfaces());
  MPoint p;
  MFnMesh(stroked).getPoint(4, p);
  EXPECT_EQ(p.y, 2.0) << "the stroke reached its mesh";
  MFnMesh(other).getPoint(4, p);
  EXPECT_EQ(p.y, 3.0) << "the other mesh keeps its edit";
  // Writing back did not read the outside edit into record 0. It takes an update to bring y = 3
  // in.
  ASSERT_TRUE(cache.meshes[0].updateMeshData());
  EXPECT_EQ(cache.meshes[0].points[4].y, 3.0);
}

TEST_F(CacheTest, TheCurrentRecordIsRegatheredWhenItsCountChangedAndNullWhenGone) {
  MDagPath path = makeGrid(1, 1);
  cache.add(path);
  reshape(path, 2, 2);
  // Asking for the current record can itself gather the mesh again, here from 4 to 9 vertices.
  // Pointers or sizes taken from its arrays before the call may no longer hold.
  STPSMeshData* current = cache.getCurrentPtr();
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->numVertices, 9);
  deleteNode(path);
  EXPECT_EQ(cache.getCurrentPtr(), nullptr);
  // Index 0 still has a record, but its mesh is gone; index 5 lies outside the cache. Both give
  // the same failure code.
  EXPECT_EQ(cache.updateMeshInStack(0), MS::kFailure);
  EXPECT_EQ(cache.updateMeshInStack(5), MS::kFailure);
}

TEST_F(CacheTest, PickingUnderTheCursor) {
  MDagPath cached = makeGrid(1, 1), other = makeGrid(1, 1), stranger = makeGrid(1, 1);
  cache.add(cached);
  cache.add(other);
  STPos<short> pos(10, 20);

  // The host's own picker over empty space: null, status untouched, the user's selection cleared.
  MGlobal::select(cached.transform(), MGlobal::kReplaceList);
  // The status starts with a code that a pick would not be expected to set, so the check can tell
  // "left alone" from both success and failure.
  MStatus untouched(MS::kInvalidParameter);
  EXPECT_EQ(cache.getMeshUnderCursor(pos, &untouched), nullptr);
  EXPECT_EQ(untouched, MS::kInvalidParameter);
  MSelectionList afterPick;
  MGlobal::getActiveSelectionList(afterPick);
  EXPECT_EQ(afterPick.length(), 0u);

  // A pick that fails leaves the user's selection in place: it is not taken for a pick.
  app.setScreenPicker([](short, short, MGlobal::ListAdjustment, MGlobal::SelectionMethod) {
    return MStatus(MS::kNotImplemented, "no view");
  });
  MGlobal::select(cached.transform(), MGlobal::kReplaceList);
  EXPECT_EQ(cache.getMeshUnderCursor(pos, &untouched), nullptr);
  EXPECT_EQ(untouched, MS::kInvalidParameter);
  MGlobal::getActiveSelectionList(afterPick);
  EXPECT_EQ(afterPick.length(), 0u);

  // The picker below captures this path by reference, so assigning target redirects the following
  // picks. While it is empty its length is 0 and the picker selects nothing.
  MDagPath target;
  app.setScreenPicker([&](short, short, MGlobal::ListAdjustment, MGlobal::SelectionMethod) {
    MGlobal::clearSelectionList();
    // The picker selects the transform, not the shape, so the cache must get from there to the
    // mesh before it can match a record.
    if (target.length() > 0) MGlobal::select(target.transform(), MGlobal::kReplaceList);
    return MStatus();
  });

  // Empty space: null, status untouched, the user's selection cleared.
  MGlobal::select(stranger.transform(), MGlobal::kReplaceList);
  MStatus status(MS::kInvalidParameter);
  EXPECT_EQ(cache.getMeshUnderCursor(pos, &status), nullptr);
  EXPECT_EQ(status, MS::kInvalidParameter);
  MSelectionList selection;
  MGlobal::getActiveSelectionList(selection);
  EXPECT_EQ(selection.length(), 0u);

  // A cached mesh (picked by its transform) becomes current.
  target = cached;
  STPSMeshData* picked = cache.getMeshUnderCursor(pos, &status);
  ASSERT_NE(picked, nullptr);
  EXPECT_TRUE(status);
  // The current index was 1 after the two adds, so a 0 here comes from the pick itself.
  EXPECT_EQ(cache.currentIndex, 0);
  EXPECT_TRUE(picked->dagPath == cached);

  // A mesh the cache never saw.
  target = stranger;
  EXPECT_EQ(cache.getMeshUnderCursor(pos, &status), nullptr);
  // A null result has two meanings, and the status separates them: over empty space it is left
  // unchanged, over a mesh that is not in the cache it becomes kFailure.
  EXPECT_EQ(status, MS::kFailure);

  // A mesh carrying an identifier no record has.
  stamp(stranger, "0f8fad5b-d9cb-469f-a165-70867728950e");
  // The previous pick left kFailure behind. Resetting it proves that this call sets the failure
  // again.
  status = MS::kSuccess;
  EXPECT_EQ(cache.getMeshUnderCursor(pos, &status), nullptr);
  EXPECT_EQ(status, MS::kFailure);
  // Neither of the failed picks moved the current record away from 0.
  EXPECT_EQ(cache.currentIndex, 0);
}

TEST_F(CacheTest, TheHostsPickerFindsTheCachedMeshUnderTheCursor) {
  MDagPath grid = makeGrid(10, 10);
  cache.add(makeGrid(1, 1));
  cache.add(grid);
  cache.currentIndex = 0;
  // The camera looks straight down from 50 units above (5, 0, 5), the middle of the 10 x 10 grid.
  // Half the 45 degree view spans about 50 * tan(22.5) = 20.7 units there, so the grid covers the
  // centre of the view but not its corner. The small grid reaches just from 0 to 1 and is not
  // under the centre.
  run("viewCamera -position 5 50 5 -aim 5 0 5 -up 0 0 -1 -fov 45");
  STPos<short> centre(320, 240), corner(2, 2);
  MStatus status;
  STPSMeshData* picked = cache.getMeshUnderCursor(centre, &status);
  ASSERT_NE(picked, nullptr);
  EXPECT_TRUE(status);
  EXPECT_TRUE(picked->dagPath == grid);
  EXPECT_EQ(cache.currentIndex, 1);
  // A miss returns null but keeps the record chosen by the earlier pick as current.
  EXPECT_EQ(cache.getMeshUnderCursor(corner, &status), nullptr);
  EXPECT_EQ(cache.currentIndex, 1);
}

TEST_F(CacheTest, TheLinkedChildMarkerIsTheAttributeTheOptionVariableNames) {
  MDagPath plain = makeGrid(1, 1), marked = makeGrid(1, 1);
  // Adds a boolean attribute under one name, used as both long and short name, and then sets its
  // value. The default is off, so the value has to be set explicitly.
  auto addMarker = [](const MDagPath& p, const char* attrName, bool value) {
    MFnDependencyNode node(p.node());
    MFnNumericAttribute numeric;
    node.addAttribute(numeric.create(attrName, attrName, MFnNumericData::kBoolean, 0.0));
    node.findPlug(attrName, true).setValue(value);
  };
  addMarker(marked, "isRorArededChild", true);
  EXPECT_FALSE(cache.isLinkedChild(plain));
  EXPECT_TRUE(cache.isLinkedChild(marked));

  // The option variable is read on each call, so changing it takes effect at once on a cache that
  // already exists.
  MGlobal::setOptionVarValue("KPNameRef_isLinkedChildAttr", MString("followsParent"));
  EXPECT_FALSE(cache.isLinkedChild(marked)) << "the default name is no longer read";
  addMarker(plain, "followsParent", true);
  EXPECT_TRUE(cache.isLinkedChild(plain));
  // The attribute being present is not enough; its value must be true.
  addMarker(marked, "followsParent", false);
  EXPECT_FALSE(cache.isLinkedChild(marked));
}

TEST_F(CacheTest, StackWideHistoryStepsEveryExistingMesh) {
  // With no records, all three stack-wide calls fail instead of reporting an empty success.
  EXPECT_EQ(cache.pushAllMeshStackHistory(), MS::kFailure);
  EXPECT_EQ(cache.applyPrevMeshStackHistory(), MS::kFailure);
  EXPECT_EQ(cache.applyNextMeshStackHistory(), MS::kFailure);

  MDagPath a = makeGrid(1, 1), b = makeGrid(1, 1), gone = makeGrid(1, 1);
  cache.add(a);
  cache.add(b);
  cache.add(gone);
  deleteNode(gone);
  // The deleted mesh does not turn the result into a failure. Its history stays one entry shorter
  // than the others, so history lengths can differ between records.
  EXPECT_TRUE(cache.pushAllMeshStackHistory());
  EXPECT_EQ(cache.meshes[0].history.entries.size(), 2u);
  EXPECT_EQ(cache.meshes[1].history.entries.size(), 2u);
  EXPECT_EQ(cache.meshes[2].history.entries.size(), 1u)
      << "a mesh no longer in the scene is skipped";

  // These edits are made after the push, so no snapshot holds the heights 2 and 3 yet; the ones
  // taken so far are flat.
  MFnMesh(a).setPoint(1, MPoint(1.0, 2.0, 0.0));
  MFnMesh(b).setPoint(1, MPoint(1.0, 3.0, 0.0));
  EXPECT_TRUE(cache.applyPrevMeshStackHistory());
  MPoint pa, pb;
  MFnMesh(a).getPoint(1, pa);
  MFnMesh(b).getPoint(1, pb);
  EXPECT_EQ(pa.y, 0.0);
  EXPECT_EQ(pb.y, 0.0);
  // Stepping forward brings back 2 and 3, although they were never pushed. Stepping back must
  // therefore have stored the live positions first, or the unsaved edits would be lost.
  EXPECT_TRUE(cache.applyNextMeshStackHistory());
  MFnMesh(a).getPoint(1, pa);
  MFnMesh(b).getPoint(1, pb);
  EXPECT_EQ(pa.y, 2.0);
  EXPECT_EQ(pb.y, 3.0);
}

// Names and identifiers go into the published MEL as string literals: whatever a text holds,
// MEL reads back exactly that text and nothing else runs.
TEST_F(CacheTest, MelQuotingKeepsAnyTextInsideItsLiteral) {
  const char* texts[] = {
      "|pPlane1|pPlaneShape1",
      "a\"; optionVar -iv \"kelpraInjected\" 1; string $x = \"",
      "back\\slash\\",
      "line\nbreak\ttab\rreturn",
      "",
  };
  for (const char* text : texts) {
    // Runs the quoted text through the real interpreter. The second text holds a quote that would
    // end the literal early if left unescaped, and the rest would then run and create the option
    // variable checked below.
    run("global string $kpQuoted; $kpQuoted = " + VTMelQuote(text).asStdString() + ";");
    EXPECT_EQ(app.interpreter().global("$kpQuoted")->asString(), text) << text;
  }
  EXPECT_FALSE(MGlobal::optionVarExists("kelpraInjected"));
  EXPECT_EQ(VTMelQuote("plain"), "\"plain\"");

  MDagPath path = makeGrid(1, 1);
  cache.add(path);
  const std::string name = path.fullPathName().asStdString();
  const std::string id = VTGuidToText(cache.meshes[0].sculptID).asStdString();
  // Each array is declared and cleared before it is filled, so entries of an earlier, longer list
  // do not survive. The assignments come in the order path, identifier, sculpt list, and this test
  // fixes the exact spacing as well.
  EXPECT_EQ(cache.globalSculptListCommand().asStdString(),
            "global string $gKPSculptMeshes[]; clear($gKPSculptMeshes); "
            "global string $gKPAllCachedMeshes[]; clear($gKPAllCachedMeshes); "
            "global string $gKPAllCachedGUIDs[]; clear($gKPAllCachedGUIDs); "
            "$gKPAllCachedMeshes[0] = \"" +
                name + "\"; $gKPAllCachedGUIDs[0] = \"" + id + "\"; $gKPSculptMeshes[0] = \"" +
                name + "\"; ");
}

}  // namespace
