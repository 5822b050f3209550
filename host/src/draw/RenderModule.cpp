// Loading of the render library: linked into the program already, from the folder of the host
// library (where the build puts it), or from $KELPRA_RENDER_LIBRARY.
#include "draw/RenderModule.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace host::render {
namespace {

using Entry = const RenderModule* (*)();

constexpr const char* kLibrary = "libKelpraRender.so";

std::string libraryNextToThisOne() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&libraryNextToThisOne), &info) || !info.dli_fname)
    return kLibrary;
  std::string path = info.dli_fname;
  const auto slash = path.rfind('/');
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + kLibrary;
}

const RenderModule* load(std::string& error) {
  if (auto entry = reinterpret_cast<Entry>(dlsym(RTLD_DEFAULT, "kelpraRenderModule")))
    return entry();
  const char* configured = std::getenv("KELPRA_RENDER_LIBRARY");
  const std::string path = configured && *configured ? configured : libraryNextToThisOne();
  // Never closed: Qt and the OpenGL drivers cannot be unloaded.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    const char* why = dlerror();
    error = "the render library could not be loaded: " + std::string(why ? why : path);
    return nullptr;
  }
  auto entry = reinterpret_cast<Entry>(dlsym(library, "kelpraRenderModule"));
  if (!entry) {
    error = "the render library " + path + " has no kelpraRenderModule entry point";
    return nullptr;
  }
  return entry();
}

std::atomic<const RenderModule*> loaded{nullptr};

}  // namespace

const RenderModule* renderModule(std::string& error) {
  static std::once_flag once;
  static std::string loadError;
  std::call_once(once, [] { loaded = load(loadError); });
  const RenderModule* module = loaded;
  if (!module) error = loadError;
  return module;
}

const RenderModule* renderModule() {
  std::string ignored;
  return renderModule(ignored);
}

const RenderModule* loadedRenderModule() {
  if (const RenderModule* module = loaded) return module;
  // A program that links the render library has it without loading.
  static const bool linked = dlsym(RTLD_DEFAULT, "kelpraRenderModule") != nullptr;
  return linked ? renderModule() : nullptr;
}

}  // namespace host::render
