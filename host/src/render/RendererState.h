// Host-side state of the Viewport 2.0 renderer: the drawing API it reports and the geometry
// redraw requests nodes have made.
#pragma once

#include <maya/MObject.h>
#include <maya/MViewport2Renderer.h>

#include <cstdint>

namespace host::render {

// The API MRenderer reports (kOpenGL unless a test pretends otherwise).
void setReportedDrawApi(MHWRender::DrawAPI api);
MHWRender::DrawAPI reportedDrawApi();

// setGeometryDrawDirty requests for `node` since the process started.
std::uint64_t geometryDirtyRequests(const MObject& node);

}  // namespace host::render
