// The plug-in's Qt library: the table through which the plug-in makes its tablet filters.
#include "ui/KPQtEventLibrary.h"

#include "ui/KPQtEvent.h"

namespace {

KPQtEvent* create() { return new KPQtEvent; }
void destroy(KPQtEvent* filter) { delete filter; }
void setNode(KPQtEvent* filter, KelpraManipNode* node) { filter->node = node; }
bool tabletDown(const KPQtEvent* filter) { return filter->tabletDown; }
void removeFromWindow(KPQtEvent* filter) {
  if (filter->mainWindow) filter->mainWindow->removeEventFilter(filter);
}

const KPQtEventLibrary kLibrary{create, destroy, setNode, tabletDown, removeFromWindow};

}  // namespace

extern "C" __attribute__((visibility("default"))) const KPQtEventLibrary* kelpraPluginQtEvents() {
  return &kLibrary;
}
