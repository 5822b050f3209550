// Loading of the picture module: from the folder of the host library (where the build puts it),
// or from $KELPRA_IMAGEIO_MODULE. A program that links the module's code in directly uses that.
#include "image/PictureCodec.h"

#include <dlfcn.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace host::detail {

namespace {

using Entry = const PictureCodec* (*)();

std::string moduleNextToThisLibrary() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&pictureCodec), &info) || !info.dli_fname)
    return "KelpraImageIO.so";
  std::string path = info.dli_fname;
  const auto slash = path.rfind('/');
  return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) +
         "KelpraImageIO.so";
}

const PictureCodec* load(std::string& error) {
  if (auto entry = reinterpret_cast<Entry>(dlsym(RTLD_DEFAULT, "kelpraPictureCodec")))
    return entry();
  const char* configured = std::getenv("KELPRA_IMAGEIO_MODULE");
  const std::string path = configured && *configured ? configured : moduleNextToThisLibrary();
  void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!module) {
    const char* why = dlerror();
    error = "the picture library module could not be loaded: " + std::string(why ? why : path);
    return nullptr;
  }
  auto entry = reinterpret_cast<Entry>(dlsym(module, "kelpraPictureCodec"));
  if (!entry) {
    error = "the picture library module " + path + " has no kelpraPictureCodec entry point";
    return nullptr;
  }
  return entry();
}

}  // namespace

const PictureCodec* pictureCodec(std::string& error) {
  static std::once_flag once;
  static const PictureCodec* codec = nullptr;
  static std::string loadError;
  std::call_once(once, [] { codec = load(loadError); });
  if (!codec) error = loadError;
  return codec;
}

}  // namespace host::detail
