// Mesh buffers kept across frames: after an edit, a frame drawn from the kept buffers equals,
// pixel for pixel, a frame drawn from buffers built anew, and only what the edit touched is sent.
#include <maya/MSelectionList.h>

#include <functional>
#include <string>

#include "mesh/Mesh.h"
#include "mesh/Primitives.h"
#include "render/MeshBufferCache.h"
#include "render/OffscreenGl.h"
#include "render/ViewRender.h"
#include "scene/MeshAccess.h"
#include "view_fixture.h"

namespace {

using host::Mesh;
using host::Vec3f;
using host::render::Frame;
using host::render::FrameOptions;
using host::render::FrameReport;
using host::render::MeshBufferCache;

// Draws one scene along two paths and compares the pictures for equality. The `cached` path goes
// through `cache_`, which lives for a whole test, while `fresh` passes no cache. Edits are made in
// place on the scene's mesh and then announced, and the next cached frame has to pick them up. A
// test therefore draws a cached frame first, as the baseline that later frames update. The frame
// report adds what a picture cannot show: whether buffers were rebuilt, how many bytes were sent
// and how many triangles were drawn.
class RenderBuffersTest : public view_test::ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    run("viewSize 160 120; viewCamera -position 0 0 10 -aim 0 0 0 -fov 30;");
  }
  void TearDown() override {
    // The kept buffers belong to the offscreen context: released while it is current.
    host::render::OffscreenGl& gl = host::render::OffscreenGl::instance();
    // The clear is skipped if the context cannot be made current. `cache_` itself is destroyed
    // with the fixture, after this method has returned.
    if (gl.makeCurrent(1, 1)) cache_.clear();
    gl.doneCurrent();
    ViewFixture::TearDown();
  }

  // Returns a value, so gtest's ASSERT macros cannot be used here. A failed lookup is recorded and
  // the object is returned anyway, which is why `edit` checks the mesh pointer before using it.
  MObject shape(const std::string& name) {
    MSelectionList list;
    EXPECT_TRUE(list.add(name.c_str()));
    MObject object;
    EXPECT_TRUE(list.getDependNode(0, object));
    return object;
  }

  // `meshEdited` has to follow `fn`, since it reports a change already made to the mesh. A failed
  // ASSERT leaves only this method; the calling test goes on.
  void edit(const std::string& name, const std::function<void(Mesh&)>& fn) {
    const MObject object = shape(name);
    Mesh* mesh = host::editMeshOf(object);
    ASSERT_NE(mesh, nullptr);
    fn(*mesh);
    host::meshEdited(object);
  }

  // A call is not a neutral look at the scene: it brings `cache_` up to date, so a second call
  // after the same edit has nothing left to send.
  Frame cached(const FrameOptions& options = {}, FrameReport* report = nullptr) {
    Frame frame;
    EXPECT_TRUE(host::render::renderActiveView(options, cache_, frame, report));
    return frame;
  }
  // Static, so it cannot touch `cache_`: a reference picture can be taken between an edit and the
  // cached frame without using up the update under test.
  static Frame fresh(const FrameOptions& options = {}) {
    Frame frame;
    EXPECT_TRUE(host::render::renderActiveView(options, frame));
    return frame;
  }

  // gtest makes a new fixture object for each test, so this starts empty there, but it carries
  // over between the cases looped over inside one test.
  MeshBufferCache cache_;
};

// Pushes the vertices within `radius` of the front pole (0, 0, r) of a sphere outwards.
void pushFront(Mesh& mesh, float radius, float amount) {
  for (int v = 0; v < mesh.numVertices(); ++v) {
    Vec3f p = mesh.position(v);
    const float dx = p.x, dy = p.y, r = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    // The distance is measured across x and y only, so without the z check the matching patch at
    // the back would move too. Requiring z above zero also keeps `r` from being zero in the
    // division below.
    if (p.z <= 0 || dx * dx + dy * dy > radius * radius) continue;
    // Moves the vertex out by `amount` along its own direction: with r = 2 and amount = 0.15, s is
    // 1.075 and the new distance is 2.15.
    const float s = 1.0f + amount / r;
    mesh.setPosition(v, {p.x * s, p.y * s, p.z * s});
  }
}

Vec3f scaled(const Vec3f& p, float s) { return {p.x * s, p.y * s, p.z * s}; }

// The vertex nearest the front of the mesh.
int frontVertex(const Mesh& mesh) {
  // The strict comparison below keeps the lowest index on a tie, as can happen on the flat front
  // of a box. A mesh without vertices also gives 0, which is then no valid index.
  int best = 0;
  for (int v = 1; v < mesh.numVertices(); ++v)
    if (mesh.position(v).z > mesh.position(best).z) best = v;
  return best;
}

struct EditCase {
  const char* name;
  const char* scene;                  // MEL making the shape "ballShape"
  std::function<void(Mesh&)> before;  // an edit drawn once before the one compared, or null
  std::function<void(Mesh&)> edit;
  // Used for the cached and the fresh frames of a case alike, so a difference between them comes
  // from the buffers and not from the settings.
  FrameOptions options;
  bool rebuilds;  // the edit is one the buffers rebuild for
};

TEST_F(RenderBuffersTest, AFrameFromKeptBuffersAfterAnEditEqualsAFreshOne) {
  const char* sphere = "polySphere -r 2 -sx 48 -sy 24 -n ball;";
  FrameOptions wire;
  wire.wireframe = true;
  const EditCase cases[] = {
      {"a few vertices pushed out a little",
       sphere,
       nullptr,
       [](Mesh& m) { pushFront(m, 0.5f, 0.15f); },
       {},
       false},
      {"a vertex pulled into a spike (hard corners)",
       sphere,
       nullptr,
       [](Mesh& m) {
         const int v = frontVertex(m);
         m.setPosition(v, scaled(m.position(v), 1.6f));
       },
       {},
       false},
      {"a spike pushed back (hard corners smooth again)",
       sphere,
       [](Mesh& m) {
         const int v = frontVertex(m);
         m.setPosition(v, scaled(m.position(v), 1.6f));
       },
       [](Mesh& m) {
         // Finds the vertex `before` pulled out, because scaling the largest z by 1.6 leaves it
         // the largest. Scaling by 1/1.6 brings it back, up to float rounding.
         const int v = frontVertex(m);
         m.setPosition(v, scaled(m.position(v), (1.0f / 1.6f)));
       },
       {},
       false},
      {"explicit normals on some vertices",
       sphere,
       nullptr,
       [](Mesh& m) {
         std::vector<Vec3f> normals = m.vertexNormals();
         // Only vertices 0, 7, 14 and so on get a new normal. The others are written back as they
         // were read.
         for (int v = 0; v < m.numVertices(); v += 7) normals[v] = {0.0f, 1.0f, 0.0f};
         m.setVertexNormals(normals);
       },
       {},
       true},
      {"explicit normals changed again",
       sphere,
       [](Mesh& m) {
         std::vector<Vec3f> normals = m.vertexNormals();
         for (int v = 0; v < m.numVertices(); v += 7) normals[v] = {0.0f, 1.0f, 0.0f};
         m.setVertexNormals(normals);
       },
       [](Mesh& m) {
         std::vector<Vec3f> normals = m.vertexNormals();
         // The mesh already has explicit normals from `before`, so this case expects an update in
         // place, while the case that introduces them expects a rebuild.
         normals[frontVertex(m)] = {1.0f, 0.0f, 0.0f};
         m.setVertexNormals(normals);
       },
       {},
       false},
      {"a box corner moved (every corner hard)",
       "polyCube -w 3 -h 3 -d 3 -sx 12 -sy 12 -sz 12 -n ball; setAttr ball.rotateY 30; setAttr "
       "ball.rotateX 20;",
       nullptr,
       [](Mesh& m) {
         const int v = frontVertex(m);
         m.setPosition(v, scaled(m.position(v), 1.3f));
       },
       {},
       false},
      {"wireframe over moved vertices", sphere, nullptr, [](Mesh& m) { pushFront(m, 0.8f, 0.3f); },
       wire, false},
      {"the faces replaced",
       sphere,
       nullptr,
       [](Mesh& m) { m = host::makeSphere(2.0, 12, 6); },
       {},
       true},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    run("file -new -f;");
    run(c.scene);
    // The -n flag names the transform, but `edit` needs the node holding the mesh, so the shape's
    // name is looked up.
    const std::string shapeName = run("listRelatives -s ball").asStringArray().at(0);
    const FrameReport first = [&] {
      FrameReport report;
      cached(c.options, &report);
      return report;
    }();
    // `cache_` is not cleared between cases. The new scene's ball must therefore not be mistaken
    // for the previous case's shape of the same name.
    EXPECT_TRUE(first.buffers.rebuilt);
    if (c.before) {
      edit(shapeName, c.before);
      cached(c.options);
    }
    const Frame unedited = fresh(c.options);
    edit(shapeName, c.edit);
    FrameReport report;
    const Frame kept = cached(c.options, &report);
    const Frame built = fresh(c.options);
    // Without this, an edit that changed no pixel would let stale buffers pass the comparison
    // below.
    ASSERT_NE(built.rgba, unedited.rgba) << "the edit must show";
    EXPECT_EQ(kept.rgba, built.rgba);
    EXPECT_EQ(report.buffers.rebuilt, c.rebuilds);
    // An update must send under a twentieth of the first build: if that sent 1,000,000 bytes,
    // fewer than 50,000 are allowed.
    if (!c.rebuilds) EXPECT_LT(report.buffers.bytes * 20, first.buffers.bytes);
  }
}

TEST_F(RenderBuffersTest, AnUnchangedMeshSendsNothingAndShapesNoLongerDrawnLeaveTheCache) {
  run("polySphere -r 2 -n ball; polyCube -n box; move 3 0 0 box;");
  FrameReport report;
  cached({}, &report);
  EXPECT_TRUE(report.buffers.rebuilt);
  EXPECT_EQ(cache_.size(), 2u);
  cached({}, &report);
  EXPECT_EQ(report.buffers.bytes, 0u);
  EXPECT_FALSE(report.buffers.rebuilt);

  run("setAttr ball.visibility 0;");
  cached();
  EXPECT_EQ(cache_.size(), 1u);
  run("delete box;");
  cached();
  EXPECT_EQ(cache_.size(), 0u);
  run("setAttr ball.visibility 1;");
  cached({}, &report);
  // Hiding the ball dropped its entry, so showing it again needs a full build although the mesh
  // itself did not change.
  EXPECT_TRUE(report.buffers.rebuilt);
  EXPECT_EQ(cached().rgba, fresh().rgba);
}

TEST_F(RenderBuffersTest, ManyEditsBetweenFramesStayEqualToAFreshFrame) {
  // Edits landing between frames add up: the kept buffers follow every one of them.
  run("polySphere -r 2 -sx 40 -sy 20 -n ball;");
  const std::string shapeName = run("listRelatives -s ball").asStringArray().at(0);
  cached();
  for (int frame = 0; frame < 6; ++frame) {
    for (int dab = 0; dab < 3; ++dab)
      edit(shapeName, [&](Mesh& m) {
        // Frame 2, dab 1 starts at (74 + 11) % 60 = 25 and goes on to 86, 147 and so on. The three
        // starts within a frame differ and are below the step of 61, so the dabs touch separate
        // vertices. Even frames push outwards and odd ones pull inwards.
        for (int v = (frame * 37 + dab * 11) % 60; v < m.numVertices(); v += 61)
          m.setPosition(v, scaled(m.position(v), (frame % 2 ? 0.93f : 1.12f)));
      });
    FrameReport report;
    const Frame kept = cached({}, &report);
    EXPECT_FALSE(report.buffers.rebuilt);
    EXPECT_EQ(kept.rgba, fresh().rgba) << "frame " << frame;
  }
}

TEST_F(RenderBuffersTest, RunsOfTrianglesOutsideTheViewAreSkippedAndThePictureIsTheSame) {
  // The count is 400 × 2 triangles at the poles plus 198 bands of 400 quads, two triangles each:
  // 800 + 158,400 = 159,200.
  run("polySphere -r 2 -sx 400 -sy 200 -n ball;");  // 159,200 triangles, 20 runs
  struct View {
    const char* name;
    const char* camera;
    bool skips;
  };
  const View views[] = {
      {"a close look at the front", "viewCamera -position 0.4 0.3 3 -aim 0.4 0.3 0 -fov 20;", true},
      {"from inside, most of the mesh behind the eye",
       "viewCamera -position 0 0 1 -aim 0 0.3 2 -fov 60;", true},
      {"the whole sphere", "viewCamera -position 0 0 10 -aim 0 0 0 -fov 30;", false},
  };
  FrameOptions everything;
  everything.cullOutsideView = false;
  for (const View& v : views) {
    SCOPED_TRACE(v.name);
    run(v.camera);
    FrameReport culled, whole;
    const Frame skipping = cached({}, &culled);
    // Drawn from the same cache and camera as the frame before it, so culling is the only
    // difference between the two.
    const Frame drawingAll = cached(everything, &whole);
    EXPECT_EQ(whole.triangles, 159200u);
    EXPECT_EQ(skipping.rgba, drawingAll.rgba);
    if (v.skips)
      EXPECT_LT(culled.triangles * 2, whole.triangles);
    else
      EXPECT_EQ(culled.triangles, whole.triangles);
  }
  // Runs are bounded anew when their vertices move: the bottom pole, in a run out of view,
  // pulled into view shows.
  run("viewCamera -position 0.4 0.3 3 -aim 0.4 0.3 0 -fov 20;");
  const std::string shapeName = run("listRelatives -s ball").asStringArray().at(0);
  const Frame before = cached();
  edit(shapeName, [](Mesh& m) {
    int bottom = 0;
    for (int v = 1; v < m.numVertices(); ++v)
      if (m.position(v).y < m.position(bottom).y) bottom = v;
    // The camera looks along z from (0.4, 0.3, 3), so this point lies on its line of sight, half a
    // unit in front of the eye.
    m.setPosition(bottom, {0.4f, 0.3f, 2.5f});
  });
  const Frame kept = cached();
  // Shows that the moved vertex really came into view; the two equalities below would also hold if
  // nothing visible had changed.
  EXPECT_NE(kept.rgba, before.rgba);
  EXPECT_EQ(kept.rgba, cached(everything).rgba);
  EXPECT_EQ(kept.rgba, fresh().rgba);
}

}  // namespace
