// The plug-in's Qt library, KelpraPluginQt.so beside the plug-in: the tablet filter KPQtEvent is
// a Qt object, so it lives there, and loading the plug-in loads no Qt. KPTabletFilter loads the
// library when the first manipulator node is made and makes each node's filter through this
// table. The library's entry point is the C function kKPQtEventLibraryEntry names.
#pragma once

class KPQtEvent;
class KelpraManipNode;

struct KPQtEventLibrary {
  // A new filter, installed on the host's main window by its constructor.
  KPQtEvent* (*create)();
  void (*destroy)(KPQtEvent* filter);
  void (*setNode)(KPQtEvent* filter, KelpraManipNode* node);
  bool (*tabletDown)(const KPQtEvent* filter);
  // Takes the filter off the main window; it stays alive until destroyed.
  void (*removeFromWindow)(KPQtEvent* filter);
};

using KPQtEventLibraryEntry = const KPQtEventLibrary* (*)();
inline constexpr const char* kKPQtEventLibraryEntry = "kelpraPluginQtEvents";
inline constexpr const char* kKPQtEventLibraryFile = "KelpraPluginQt.so";
