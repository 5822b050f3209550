// MHWRender::MDrawContext: the frame context of one draw call, handed to a draw override's
// callback while the host draws that override's node.
#pragma once

#include <maya/MFrameContext.h>

namespace MHWRender {

class MDrawContext : public MFrameContext {
 public:
  using MFrameContext::MFrameContext;
};

}  // namespace MHWRender
