// A manipulator node's tablet filter, made through the plug-in's Qt library.
#include "ui/KPTabletFilter.h"

#include <maya/MGlobal.h>
#include <maya/MString.h>

#include <dlfcn.h>

#include <string>

#include "ui/KPQtEventLibrary.h"

// Defined when the Qt library's code is linked into the program itself (the tests do that).
extern "C" const KPQtEventLibrary* kelpraPluginQtEvents() __attribute__((weak));

namespace {

// The Qt library's file, in the folder of the library this code is in.
std::string libraryBesideThisOne() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&libraryBesideThisOne), &info) || !info.dli_fname)
    return kKPQtEventLibraryFile;
  const std::string self = info.dli_fname;
  const auto slash = self.rfind('/');
  return (slash == std::string::npos ? std::string() : self.substr(0, slash + 1)) +
         kKPQtEventLibraryFile;
}

const KPQtEventLibrary* load() {
  if (kelpraPluginQtEvents) return kelpraPluginQtEvents();
  const std::string path = libraryBesideThisOne();
  // Kept loaded: Qt objects of it may outlive a node.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  const char* why = library ? nullptr : dlerror();
  auto entry = library
                   ? reinterpret_cast<KPQtEventLibraryEntry>(dlsym(library, kKPQtEventLibraryEntry))
                   : nullptr;
  if (!entry) {
    MGlobal::displayWarning(MString("Kelpra: no tablet readings, the plug-in's Qt library could "
                                    "not be loaded: ") +
                            (why ? why : (path + " has no entry point").c_str()));
    return nullptr;
  }
  return entry();
}

// Loaded once per load of the plug-in; a failure is reported once.
const KPQtEventLibrary* library() {
  static const KPQtEventLibrary* const loaded = load();
  return loaded;
}

}  // namespace

KPTabletFilter::KPTabletFilter() : library_(library()) {
  if (library_) filter_ = library_->create();
}

KPTabletFilter::~KPTabletFilter() {
  if (filter_) library_->destroy(filter_);
}

void KPTabletFilter::setNode(KelpraManipNode* node) {
  if (filter_) library_->setNode(filter_, node);
}

bool KPTabletFilter::tabletDown() const { return filter_ && library_->tabletDown(filter_); }

void KPTabletFilter::removeFromWindow() {
  if (filter_) library_->removeFromWindow(filter_);
}
