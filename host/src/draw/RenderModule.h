// The render library (libKelpraRender.so): OpenGL drawing, offscreen pictures and the Qt
// application with its main window. Batch runs seldom need any of it, and Qt and OpenGL cost
// every program a noticeable start-up, so the host library loads it on first use: when a view
// is drawn, when the main window is asked for, or when an OpenGL call is made through the host.
// A program that links the render library (the window program, the tests) uses it directly.
#pragma once

#include <maya/MStatus.h>

#include <string>

class QWidget;

namespace host::view {
class Viewport;
struct PointerInput;
struct TabletSample;
}  // namespace host::view

namespace host::render {

// What the render library offers the host library.
struct RenderModule {
  // The main window, made with the Qt application on first call (see render/QtApplication.h).
  QWidget* (*mainWindow)();
  // Whether the main window has been made.
  bool (*hasMainWindow)();
  // A pointer sample sent to the main window as a Qt tablet event, and as a mouse event.
  void (*sendTabletEvent)(const view::Viewport& view, const view::PointerInput& input,
                          const view::TabletSample& sample);
  void (*sendMouseEvent)(const view::Viewport& view, const view::PointerInput& input);
  // Draws the active view offscreen and writes it to `path` as PNG.
  MStatus (*snapshot)(const std::string& path, bool viewport2, bool wireframe);
  // The OpenGL function `name`, or null.
  void* (*glProcedure)(const char* name);
};

// The render library, loaded on the first call; null when it cannot be loaded, with the reason
// in `error`. It is looked for in the folder of the host library, or at $KELPRA_RENDER_LIBRARY.
const RenderModule* renderModule(std::string& error);
const RenderModule* renderModule();
// The render library if it is loaded already (never loads it).
const RenderModule* loadedRenderModule();

}  // namespace host::render

// The render library's entry point.
extern "C" const host::render::RenderModule* kelpraRenderModule();
