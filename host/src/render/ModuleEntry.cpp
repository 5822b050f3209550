// The render library's entry point: what the host library calls once it has loaded it.
#include <dlfcn.h>

#include "draw/RenderModule.h"
#include "render/PngWriter.h"
#include "render/QtApplication.h"
#include "render/TabletEvents.h"
#include "render/ViewRender.h"

namespace host::render {
namespace {

MStatus snapshot(const std::string& path, bool viewport2, bool wireframe) {
  FrameOptions options;
  options.viewport2 = viewport2;
  options.wireframe = wireframe;
  Frame frame;
  MStatus status = renderActiveView(options, frame);
  if (status) status = writePng(frame, path);
  return status;
}

// OpenGL's functions come from the library this one links (glvnd's libOpenGL, which dispatches
// to the current context), whichever way this library was loaded.
void* glProcedure(const char* name) {
  static void* const opengl = dlopen("libOpenGL.so.0", RTLD_NOW | RTLD_NOLOAD);
  return opengl ? dlsym(opengl, name) : nullptr;
}

const RenderModule kModule{
    mainWindow, hasMainWindow, sendTabletEvent, sendMouseEvent, snapshot, glProcedure,
};

}  // namespace
}  // namespace host::render

extern "C" __attribute__((visibility("default"))) const host::render::RenderModule*
kelpraRenderModule() {
  // From the library's first use on, Qt never writes to the terminal behind the host's back.
  host::render::forwardQtMessages();
  return &host::render::kModule;
}
