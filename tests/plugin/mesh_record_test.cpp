// The sculpt mesh record: gathering from a real mesh, the changed-count branch and the mask over
// a vertex-count change, mask operations, change detection, write-back, identifiers.
#include <gtest/gtest.h>

#include <maya/MFnDependencyNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnTransform.h>

#include <cstring>

#include "data/STPSMeshData.h"
#include "data/STPSMeshStack.h"
#include "kelpra_fixture.h"

namespace {

using kelpra_test::KelpraFixture;

class RecordTest : public KelpraFixture {
 protected:
  // Builds a record the way the tests need it: only the path is set beforehand, and gatherMeshInfo
  // derives the rest from the mesh. A failed gathering is reported but does not stop the caller,
  // which then works on whatever the record holds.
  STPSMeshData gathered(const MDagPath& path) {
    STPSMeshData record;
    record.dagPath = path;
    EXPECT_TRUE(STPSMeshStack::gatherMeshInfo(record));
    return record;
  }
};

TEST_F(RecordTest, GatheringANewRecordFillsEveryPerVertexArray) {
  MDagPath path = makeGrid(3, 2);  // 4 x 3 vertices
  MFnTransform(path.transform()).setTranslation(MVector(10.0, 0.0, -5.0), MSpace::kTransform);
  STPSMeshData record = gathered(path);

  // A grid of 3 x 2 faces has (3 + 1) * (2 + 1) = 12 vertices. The asserts below stop the test
  // early, because the later lines index into the arrays by vertex id.
  const unsigned n = 12;
  ASSERT_EQ(record.numVertices, int(n));
  ASSERT_EQ(record.points.length(), n);
  EXPECT_EQ(record.worldPoints.length(), n);
  EXPECT_EQ(record.vertices.size(), n);
  EXPECT_EQ(record.vertexDisplacements.size(), n);
  EXPECT_EQ(record.accumulation.length(), n);
  EXPECT_EQ(record.connectedVertices.size(), n);
  EXPECT_EQ(record.maskBits, std::vector<bool>(n, false));
  EXPECT_EQ(record.maskWeights, std::vector<double>(n, 1.0));
  EXPECT_TRUE(record.touched.written().empty());
  // Ids run along x first, four to a row, so vertex 5 is row 1, column 1, at (1, 0, 1) in object
  // space. The translation (10, 0, -5) puts it at (11, 0, -4) in the world.
  EXPECT_EQ(record.points[5], MPoint(1.0, 0.0, 1.0));
  EXPECT_EQ(record.worldPoints[5], MPoint(11.0, 0.0, -4.0));
  // Before a vertex is moved, its previous world point is its current one.
  EXPECT_EQ(record.prevWorldPoint(5), record.worldPoints[5]);
  EXPECT_EQ(record.inclusiveMatrix * record.inclusiveMatrixInverse, MMatrix());

  // A corner has two neighbours, an inner vertex four.
  EXPECT_EQ(record.connectedVertices[0].size(), 2u);
  EXPECT_EQ(record.connectedVertices[5].size(), 4u);
  // Unmasked means weight 1.0 with the bit off; accumulation, by contrast, starts at 0.
  for (unsigned i = 0; i < n; ++i) EXPECT_EQ(record.accumulation[i], 0.0);
  EXPECT_EQ(record.vertices[3].numCenters, 0);
  EXPECT_EQ(record.vertices[3].stencilValue, 1.0);
}

TEST_F(RecordTest, TheMaskIsKeptForTheVertexIdsBothCountsShare) {
  MDagPath path = makeGrid(3, 2);  // 12 vertices
  STPSMeshData record = gathered(path);
  record.maskWeights[2] = 0.25;
  record.maskBits[2] = true;
  record.maskWeights[11] = 0.0;
  record.maskBits[11] = true;

  // Growing from 12 to 20 vertices must go through updateMeshData without losing the two masked
  // ids, 2 and 11. The ids from 12 on are new and take the unmasked default.
  reshape(path, 4, 3);  // 20 vertices
  ASSERT_TRUE(record.updateMeshData());
  ASSERT_EQ(record.numVertices, 20);
  ASSERT_EQ(record.maskWeights.size(), 20u);
  EXPECT_EQ(record.maskWeights[2], 0.25);
  EXPECT_TRUE(record.maskBits[2]);
  EXPECT_EQ(record.maskWeights[11], 0.0);
  for (unsigned i = 12; i < 20; ++i) {
    EXPECT_EQ(record.maskWeights[i], 1.0) << i;
    EXPECT_FALSE(record.maskBits[i]) << i;
  }
  EXPECT_EQ(record.connectedVertices.size(), 20u) << "the neighbour lists follow the new count";

  // Shrinking to 4 vertices cuts the mask to ids 0 to 3. Vertex 2 still has its 0.25 after both
  // changes, while the mask on vertex 11 goes with the vertex.
  reshape(path, 1, 1);  // 4 vertices
  ASSERT_TRUE(record.updateMeshData());
  EXPECT_EQ(record.maskWeights, (std::vector<double>{1.0, 1.0, 0.25, 1.0}));
  EXPECT_EQ(record.maskBits, (std::vector<bool>{false, false, true, false}));
}

TEST_F(RecordTest, InvertAndClearTheMask) {
  STPSMeshData record = gathered(makeGrid(1, 1));  // 4 vertices
  record.maskWeights = {0.0, 1.0, 0.25, 0.5};
  record.maskBits = {true, false, true, true};
  record.invertMask();
  EXPECT_EQ(record.maskWeights, (std::vector<double>{1.0, 0.0, 0.75, 0.5}));
  // Each weight w becomes 1 - w, and the bits follow the new weights instead of being flipped: a
  // bit is set where the weight is below 1. Vertex 2 goes from 0.25 to 0.75 and stays marked,
  // where flipping would have unmarked it.
  EXPECT_EQ(record.maskBits, (std::vector<bool>{false, true, true, true}));
  record.invertMask();
  EXPECT_EQ(record.maskWeights, (std::vector<double>{0.0, 1.0, 0.25, 0.5}));

  // Clearing takes its length from the vertex count, not from the arrays. Arrays that are too
  // short (2) or too long (7) for the 4 vertices both come out with 4 entries.
  for (std::size_t length : {2u, 7u}) {
    record.maskWeights.assign(length, 0.5);
    record.maskBits.assign(length, true);
    record.clearMask();
    EXPECT_EQ(record.maskWeights, std::vector<double>(4, 1.0)) << length;
    EXPECT_EQ(record.maskBits, std::vector<bool>(4, false)) << length;
  }

  // A record that was not gathered has no vertices, and inverting must cope with the empty arrays
  // without adding entries.
  STPSMeshData empty;
  empty.invertMask();
  EXPECT_TRUE(empty.maskWeights.empty());
}

TEST_F(RecordTest, ChangeDetectionCountsVerticesNotPositions) {
  MDagPath path = makeGrid(2, 2);
  STPSMeshData record = gathered(path);
  EXPECT_FALSE(record.surfaceHasChanged());
  // The edit goes to the host mesh behind the record's back. The count stays 9, so callers that
  // care about moved points cannot rely on surfaceHasChanged.
  MFnMesh(path).setPoint(0, MPoint(0.0, 3.0, 0.0));
  EXPECT_FALSE(record.surfaceHasChanged()) << "a move alone is not a change";
  reshape(path, 3, 2);
  EXPECT_TRUE(record.surfaceHasChanged());
  EXPECT_TRUE(record.surfaceExists());
  deleteNode(path);
  EXPECT_FALSE(record.surfaceExists());
}

TEST_F(RecordTest, AMeshWithoutVerticesFailsTheUpdateAndKeepsTheWorldArrays) {
  MDagPath path = makeGrid(1, 1);
  STPSMeshData record = gathered(path);
  const MPoint world = record.worldPoints[3];
  // Swaps in a mesh with no vertices under the same node, so the path stays valid and the failure
  // comes from the empty geometry.
  ASSERT_TRUE(host::setMeshOf(path.node(), std::make_shared<host::Mesh>()));
  EXPECT_FALSE(record.updateMeshData());
  EXPECT_EQ(record.points.length(), 0u);
  EXPECT_EQ(record.numVertices, 0);
  // The object-space points and the count already follow the empty mesh, but the world arrays
  // still have 4 entries. After a failed update the two lengths can differ, so numVertices is no
  // bound for worldPoints.
  ASSERT_EQ(record.worldPoints.length(), 4u);
  EXPECT_EQ(record.worldPoints[3], world);
  EXPECT_EQ(record.prevWorldPoint(3), world);
  // With no object points to convert, the call fails and leaves the old world points alone instead
  // of emptying them.
  EXPECT_FALSE(record.convertPointsToWorldSpace());
  EXPECT_EQ(record.worldPoints.length(), 4u);
}

TEST_F(RecordTest, GatheringSomethingThatIsNotAMeshFailsAndLeavesTheRecord) {
  MDagPath path = makeGrid(1, 1);
  STPSMeshData record;
  MDagPath transformOnly;
  MFnDagNode transform(path.transform());
  // A transform whose shape is gone is no mesh.
  deleteNode(path);
  ASSERT_TRUE(MDagPath::getAPathTo(path.transform(), transformOnly));
  record.dagPath = transformOnly;
  // A one-entry mask serves as a marker: if the failed gathering had resized or reset the arrays,
  // the 0.5 would be gone.
  record.maskWeights = {0.5};
  EXPECT_FALSE(STPSMeshStack::gatherMeshInfo(record));
  EXPECT_EQ(record.numVertices, 0);
  EXPECT_EQ(record.maskWeights, std::vector<double>{0.5});
  EXPECT_EQ(record.points.length(), 0u);
}

TEST_F(RecordTest, RefreshSurfaceWritesThePointsBack) {
  MDagPath path = makeGrid(1, 1);
  STPSMeshData record = gathered(path);
  // moveVertex takes a world position. This grid has no translation, so the same numbers are
  // expected back from the mesh in object space.
  record.moveVertex(3, MPoint(1.0, 4.0, 1.0));
  record.accumulation.set(3, 2.0);
  EXPECT_TRUE(record.refreshSurface());
  MPoint p;
  MFnMesh(path).getPoint(3, p);
  EXPECT_EQ(p, MPoint(1.0, 4.0, 1.0));
  EXPECT_EQ(record.worldPoints[3], MPoint(1.0, 4.0, 1.0));
  EXPECT_EQ(record.accumulation[3], 0.0) << "the update after writing resets the accumulation";
}

// After a stroke's edits and whatever else changed the host mesh, an update must leave the record
// exactly as a fresh gathering of the same mesh would: positions bit for bit, and every
// per-vertex mark back at its default, however few entries the update itself visited.
TEST_F(RecordTest, AnUpdateAfterAStrokeEqualsAFreshGathering) {
  struct Case {
    const char* name;
    bool outsideEdit;    // a host edit of an unmoved vertex before the update
    bool moveTransform;  // the transform moves before the update
    bool writeBack;      // refreshSurface instead of updateMeshData
  };
  const Case cases[] = {
      {"stroke, then written back", false, false, true},
      {"stroke, not written back", false, false, false},
      {"host edit of another vertex", true, false, false},
      {"transform moved", false, true, true},
  };
  for (const Case& c : cases) {
    MDagPath path = makeGrid(4, 3);  // 20 vertices
    MFnTransform(path.transform()).setTranslation(MVector(0.5, 2.0, -1.0), MSpace::kTransform);
    STPSMeshData record = gathered(path);
    // The start position must be copied before the moves, since moveVertex changes worldPoints[6].
    // It is (1.5, 2, 0): grid point (1, 0, 1) plus the translation.
    const MPoint before = record.worldPoints[6];

    // A stroke: a vertex moved to a position no float holds, marks and a brush record.
    record.moveVertex(6, MPoint(1.1, 2.3, -0.7));
    // A second move of the same vertex shows that the previous point is saved once per stroke, not
    // once per move.
    record.moveVertex(6, MPoint(1.3, 2.4, -0.6));
    EXPECT_EQ(record.prevWorldPoint(6), before) << c.name << ": the first move keeps the start";
    record.touched.set(6, true);
    record.accumulation.set(6, 0.4);
    // Vertex 9 gets marks but is not moved. An update that reset just the moved vertices would
    // leave its accumulation and brush record behind.
    record.accumulation.set(9, -0.2);
    record.vertices.edit(9).numCenters = 2;
    record.vertices.edit(9).falloffs[1] = 0.5f;
    record.vertexDisplacements.set(6, MVector(1.0, 0.0, 0.0));

    // Vertex 13 is untouched by the stroke, so the record has no trace of this edit. The update
    // must find it by reading the mesh.
    if (c.outsideEdit) MFnMesh(path).setPoint(13, MPoint(7.0, 7.0, 7.0));
    if (c.moveTransform)
      MFnTransform(path.transform()).setTranslation(MVector(3.0, 0.0, 0.0), MSpace::kTransform);
    // Without the write-back the mesh still has its old position for vertex 6, so the update drops
    // the stroke from the record. With it, the stroke is in the mesh and the record has to match
    // what the mesh stored.
    ASSERT_TRUE(c.writeBack ? record.refreshSurface() : record.updateMeshData()) << c.name;

    const STPSMeshData fresh = gathered(path);
    ASSERT_EQ(record.points.length(), fresh.points.length()) << c.name;
    for (unsigned i = 0; i < fresh.points.length(); ++i) {
      // Comparing bytes is stricter than comparing values: it also tells 0.0 from -0.0. In the
      // case where the transform moves, the world points of unmoved vertices change too, for
      // instance vertex 0 from (0.5, 2, -1) to (3, 0, 0).
      EXPECT_EQ(std::memcmp(&record.points[i], &fresh.points[i], sizeof(MPoint)), 0)
          << c.name << ": point " << i;
      EXPECT_EQ(std::memcmp(&record.worldPoints[i], &fresh.worldPoints[i], sizeof(MPoint)), 0)
          << c.name << ": world point " << i;
      EXPECT_EQ(record.prevWorldPoint(i), record.worldPoints[i]) << c.name << ": " << i;
      EXPECT_FALSE(record.touched[i]) << c.name << ": " << i;
      EXPECT_EQ(record.accumulation[i], 0.0) << c.name << ": " << i;
      EXPECT_EQ(record.vertices[i].numCenters, 0) << c.name << ": " << i;
      EXPECT_EQ(record.vertices[i].falloffs[1], 0.0f) << c.name << ": " << i;
    }
    // The lists of written, edited and moved vertices must be emptied along with the values, or
    // the next update would start with entries of a finished stroke.
    EXPECT_TRUE(record.touched.written().empty()) << c.name;
    EXPECT_TRUE(record.vertices.editedVertices().empty()) << c.name;
    EXPECT_TRUE(record.movedVertices().empty()) << c.name;
    // Displacements belong to one dab: an update with the same count leaves them.
    EXPECT_EQ(record.vertexDisplacements[6], MVector(1.0, 0.0, 0.0)) << c.name;
  }
}

TEST_F(RecordTest, NewRecordsGetDistinctRandomIdentifiersWithAParsableText) {
  STPSMeshData a, b;
  EXPECT_FALSE(VTGuidEqual(a.sculptID, b.sculptID));
  const MString text = VTGuidToText(a.sculptID);
  ASSERT_EQ(text.length(), 36u);
  EXPECT_EQ(text.asStdString()[8], '-');
  // In the 8-4-4-4-12 layout the third group starts at index 14, and its first digit is the
  // version.
  EXPECT_EQ(text.asStdString()[14], '4') << "a random (version 4) identifier";

  unsigned char parsed[16] = {};
  ASSERT_TRUE(STPSMeshData::getGUIDFromMString(text, parsed));
  EXPECT_TRUE(VTGuidEqual(parsed, a.sculptID));
  // Parsing accepts capital hex digits as well, so both spellings give the same 16 bytes.
  ASSERT_TRUE(STPSMeshData::getGUIDFromMString(text.toUpperCase(), parsed));
  EXPECT_TRUE(VTGuidEqual(parsed, a.sculptID));

  // The bad texts are empty, too short, 16 digits without dashes, the right length with a non-hex
  // letter, and one digit too long.
  for (const char* bad : {"", "x", "0123456789abcdef", "g1234567-89ab-cdef-0123-456789abcdef",
                          "01234567-89ab-cdef-0123-456789abcdef0"}) {
    // Byte 0 starts as 7 so that a parser writing its output before rejecting the text is noticed.
    unsigned char untouched[16] = {7};
    EXPECT_FALSE(STPSMeshData::getGUIDFromMString(bad, untouched)) << bad;
    EXPECT_EQ(untouched[0], 7) << bad;
  }
}

}  // namespace
