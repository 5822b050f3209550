// EGL set-up of the offscreen context.
#include "render/OffscreenGl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#define GL_GLEXT_PROTOTYPES
#include <GL/gl.h>
#include <GL/glext.h>
#include <QtGui/QOpenGLContext>

#include <cstdio>
#include <cstring>

namespace host::render {
namespace {

// Reads eglGetError, which reports the thread's most recent EGL call and then resets, so call this
// straight after the failing call, before any other EGL call.
MStatus eglFailure(const char* what) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%04x", unsigned(eglGetError()));
  return MStatus(MS::kFailure, std::string(what) + " failed (EGL error " + code + ")");
}

// Matches whole names in a space-separated list, since strstr alone would accept a prefix of a
// longer name. Looking for EGL_KHR_image in "EGL_KHR_image_base EGL_KHR_image", the first hit is
// followed by '_' and passed over; the second ends the string and counts. A null list holds
// nothing.
bool hasExtension(const char* list, const char* name) {
  if (!list) return false;
  const std::size_t n = std::strlen(name);
  for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

EGLDisplay openDisplay() {
  // Asked without a display, EGL lists its client extensions, or returns null if it cannot, which
  // then falls through to the default display.
  const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
  if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (getPlatformDisplay) {
      EGLDisplay display =
          getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
      if (display != EGL_NO_DISPLAY) return display;
    }
  }
  return eglGetDisplay(EGL_DEFAULT_DISPLAY);
}

}  // namespace

OffscreenGl& OffscreenGl::instance() {
  static OffscreenGl gl;
  return gl;
}

MStatus OffscreenGl::initialize() {
  EGLDisplay display = openDisplay();
  if (display == EGL_NO_DISPLAY) return MStatus(MS::kFailure, "no EGL display");
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return eglFailure("eglInitialize");
  // EGL starts each thread on OpenGL ES, so desktop OpenGL has to be bound before
  // eglCreateContext.
  if (!eglBindAPI(EGL_OPENGL_API)) return eglFailure("eglBindAPI(OpenGL)");
  const EGLint attributes[] = {EGL_SURFACE_TYPE,
                               EGL_PBUFFER_BIT,
                               EGL_RENDERABLE_TYPE,
                               EGL_OPENGL_BIT,
                               EGL_RED_SIZE,
                               8,
                               EGL_GREEN_SIZE,
                               8,
                               EGL_BLUE_SIZE,
                               8,
                               EGL_ALPHA_SIZE,
                               8,
                               EGL_DEPTH_SIZE,
                               24,
                               EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  // eglChooseConfig also succeeds when nothing matches, hence the separate test of the count.
  if (!eglChooseConfig(display, attributes, &config, 1, &count) || count < 1)
    return MStatus(MS::kFailure, "no EGL configuration with an RGBA pbuffer and a depth buffer");
  EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
  if (context == EGL_NO_CONTEXT) return eglFailure("eglCreateContext");
  // The members are set only once every step has succeeded, so after a failure display_ stays null
  // and doneCurrent does nothing.
  display_ = display;
  config_ = config;
  context_ = context;
  return MS::kSuccess;
}

MStatus OffscreenGl::makeCurrent(int width, int height) {
  if (!initialized_) {
    // Set before the attempt, so a failure is kept in failure_ and reported again by each later
    // call.
    initialized_ = true;
    failure_ = initialize();
  }
  if (!failure_)
    return MStatus(MS::kFailure, "no offscreen OpenGL: " + failure_.errorString().asStdString());
  if (width < 1 || height < 1)
    return MStatus(MS::kInvalidParameter, "the drawing surface must be at least 1 x 1 pixels");
  // Made once, whatever size is asked for. If creation fails, surface_ stays null and the next
  // call tries again.
  if (!surface_) {
    const EGLint size[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
    EGLSurface surface = eglCreatePbufferSurface(display_, config_, size);
    if (surface == EGL_NO_SURFACE) return eglFailure("eglCreatePbufferSurface");
    surface_ = surface;
  }
  if (QOpenGLContext* window = QOpenGLContext::currentContext()) window->doneCurrent();
  if (!eglMakeCurrent(display_, surface_, surface_, context_)) return eglFailure("eglMakeCurrent");
  return sizeFramebuffer(width, height);
}

// Needs the context current. The GL names are made once; storage is reallocated only when the size
// changes.
MStatus OffscreenGl::sizeFramebuffer(int width, int height) {
  if (!framebuffer_) {
    glGenFramebuffers(1, &framebuffer_);
    glGenRenderbuffers(1, &colour_);
    glGenRenderbuffers(1, &depth_);
  }
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
  if (width != width_ || height != height_) {
    // The formats a window's view draws into: 8-bit RGBA, 24-bit depth with stencil.
    glBindRenderbuffer(GL_RENDERBUFFER, colour_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, depth_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
    // Forgets the old size before the check. Requested sizes are at least 1, so after a failure
    // even the same size is allocated anew.
    width_ = height_ = 0;
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
      return MStatus(MS::kFailure, "no offscreen framebuffer of " + std::to_string(width) + " x " +
                                       std::to_string(height) + " pixels");
    width_ = width;
    height_ = height;
  }
  return MS::kSuccess;
}

void OffscreenGl::doneCurrent() {
  // Before initialization both the current context and context_ can be null and compare equal, so
  // display_ is tested first.
  if (display_ && eglGetCurrentContext() == context_)
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

std::vector<std::uint8_t> OffscreenGl::readPixels() const {
  std::vector<std::uint8_t> pixels(std::size_t(width_) * std::size_t(height_) * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);  // whatever a plug-in draw left bound
  // Rows must be tightly packed to fit the vector: at width 3 a row is 12 bytes, but an alignment
  // of 8 would pad it to 16.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

}  // namespace host::render
