// What draw overrides and Viewport 2.0 handlers ask of the frame and the renderer.
#include <maya/M3dView.h>
#include <maya/MDrawContext.h>
#include <maya/MViewport2Renderer.h>

#include <functional>

#include "draw/RendererState.h"
#include "view_fixture.h"

namespace {

using MHWRender::MFrameContext;

// Checks the matrices, viewport size and renderer state that plug-in drawing code can query. One
// context is built from hand-made matrices and compared with products worked out here, another is
// default-constructed and compared with what the active view reports. The renderer test changes
// the reported drawing API, which is state outside the fixture, and so has to set it back.
void expectMatrixNear(const MMatrix& a, const MMatrix& b, const char* what) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(a.matrix[r][c], b.matrix[r][c], 1e-9) << what << " [" << r << "][" << c << "]";
}

// Relies on a new MMatrix being the identity. Maya multiplies row vectors from the left, so the
// offset sits in the last row.
MMatrix translation(double x, double y, double z) {
  MMatrix m;
  m.matrix[3][0] = x;
  m.matrix[3][1] = y;
  m.matrix[3][2] = z;
  return m;
}

class RenderFrameContextTest : public view_test::ViewFixture {};

TEST_F(RenderFrameContextTest, EveryMatrixTypeIsItsProductInItsVariant) {
  MMatrix world = translation(1, 2, 3);
  world.matrix[0][1] = 0.5;  // not symmetric, so a transpose shows
  MMatrix view = translation(0, 0, -10);
  view.matrix[1][0] = -0.25;
  // Perspective-like, with the last column taken from z, yet still invertible as the inverse
  // variants need: its determinant is 2 × (1 × 0 − (−1) × (−0.2)) = −0.4.
  MMatrix projection;
  projection.matrix[0][0] = 2.0;
  projection.matrix[2][3] = -1.0;
  projection.matrix[3][2] = -0.2;
  projection.matrix[3][3] = 0.0;
  const MHWRender::MDrawContext context(world, view, projection, 320, 200);

  // Products read left to right in the order a row vector meets them: world, then view, then
  // projection. Swapping the factors would give different matrices.
  const struct {
    MFrameContext::MatrixType first;
    MMatrix product;
  } products[] = {{MFrameContext::kWorldMtx, world},
                  {MFrameContext::kViewMtx, view},
                  {MFrameContext::kProjectionMtx, projection},
                  {MFrameContext::kViewProjMtx, view * projection},
                  {MFrameContext::kWorldViewMtx, world * view},
                  {MFrameContext::kWorldViewProjMtx, world * view * projection}};
  for (const auto& p : products) {
    // The order must match the enum, where the plain matrix is followed by its transpose, its
    // inverse and its transposed inverse; `p.first + v` below steps through those four values.
    const std::function<MMatrix(const MMatrix&)> variants[] = {
        [](const MMatrix& m) { return m; }, [](const MMatrix& m) { return m.transpose(); },
        [](const MMatrix& m) { return m.inverse(); },
        [](const MMatrix& m) { return m.inverse().transpose(); }};
    for (int v = 0; v < 4; ++v) {
      MStatus status;
      const MMatrix got = context.getMatrix(MFrameContext::MatrixType(p.first + v), &status);
      EXPECT_TRUE(status);
      expectMatrixNear(got, variants[v](p.product),
                       ("type " + std::to_string(p.first + v)).c_str());
    }
  }
  // The origin starts at -1 because the expected value is 0: a call that left x and y untouched
  // would otherwise pass.
  int x = -1, y = -1, w = 0, h = 0;
  EXPECT_TRUE(context.getViewportDimensions(x, y, w, h));
  EXPECT_EQ((std::vector<int>{x, y, w, h}), (std::vector<int>{0, 0, 320, 200}));

  MStatus status;
  context.getMatrix(MFrameContext::MatrixType(99), &status);
  EXPECT_EQ(status.statusCode(), MS::kInvalidParameter);
}

TEST_F(RenderFrameContextTest, AFrameMadeByTheHostForEventsDescribesTheActiveView) {
  run("viewSize 300 150; viewCamera -position 4 5 6 -aim 0 0 0 -fov 40;");
  // Constructed after the view's size and camera are set, and given no matrices of its own.
  const MFrameContext frame;
  MMatrix view, projection;
  M3dView::active3dView().modelViewMatrix(view);
  M3dView::active3dView().projectionMatrix(projection);
  // Comparing world-view with the view matrix alone means that the world part must be the identity
  // here.
  expectMatrixNear(frame.getMatrix(MFrameContext::kWorldViewMtx), view, "world-view");
  expectMatrixNear(frame.getMatrix(MFrameContext::kProjectionMtx), projection, "projection");
  int x, y, w, h;
  frame.getViewportDimensions(x, y, w, h);
  EXPECT_EQ(w, 300);
  EXPECT_EQ(h, 150);
}

TEST_F(RenderFrameContextTest, RendererReportsItsApiAndCountsRedrawRequests) {
  MHWRender::MRenderer* renderer = MHWRender::MRenderer::theRenderer(true);
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer, MHWRender::MRenderer::theRenderer(false));
  EXPECT_TRUE(renderer->drawAPIIsOpenGL());
  host::render::setReportedDrawApi(MHWRender::kDirectX11);
  EXPECT_FALSE(renderer->drawAPIIsOpenGL());
  // Put back by hand, because this fixture has no teardown of its own to restore it for later
  // tests.
  host::render::setReportedDrawApi(MHWRender::kOpenGL);

  const MObject node(scene().createNode("transform"));
  EXPECT_TRUE(renderer->setGeometryDrawDirty(node, true));
  // Called through the class this time, without the optional flag. Both forms must add to the same
  // node's count, giving 2 below.
  EXPECT_TRUE(MHWRender::MRenderer::setGeometryDrawDirty(node));
  EXPECT_EQ(host::render::geometryDirtyRequests(node), 2u);
  EXPECT_FALSE(renderer->setGeometryDrawDirty(MObject()));
}

}  // namespace
