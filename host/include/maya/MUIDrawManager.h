// MHWRender::MUIDrawManager: collects the simple shapes a tool or manipulator draws over the
// Viewport 2.0 scene. The view hands one to the context with every pointer event.
#pragma once

namespace MHWRender {

class MUIDrawManager {
public:
    MUIDrawManager() = default;
    MUIDrawManager(const MUIDrawManager&) = delete;
    MUIDrawManager& operator=(const MUIDrawManager&) = delete;
    virtual ~MUIDrawManager() = default;
};

}  // namespace MHWRender
