// MHWRender::MFrameContext: what a Viewport 2.0 draw or event handler may ask about the frame
// being drawn. The view hands one to the context with every pointer event.
#pragma once

namespace MHWRender {

class MFrameContext {
public:
    MFrameContext() = default;
    MFrameContext(const MFrameContext&) = delete;
    MFrameContext& operator=(const MFrameContext&) = delete;
    virtual ~MFrameContext() = default;
};

}  // namespace MHWRender
