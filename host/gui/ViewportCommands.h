// MEL command of the window's 3-D view:
//   windowViewport [-viewport2 BOOL] [-wireframe BOOL]     how frames are drawn (repaints)
//   windowViewport -q -viewport2 | -wireframe               the current setting
//   windowViewport -q -frameTime                            the last frame's milliseconds:
//                                                           total, meshes, buffers, feedback
//   windowViewport -q -frames                               frames drawn so far
#pragma once

namespace host {
class Application;
}

namespace host::gui {

class ViewportWidget;

// Adds the command to `app`; `viewport` must outlive the application's use of it.
void installViewportCommands(Application& app, ViewportWidget& viewport);

}  // namespace host::gui
