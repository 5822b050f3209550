// The active selection and object arguments of plug-in commands.
#include <maya/MArgDatabase.h>

#include "app/Application.h"
#include "app/PluginCommands.h"
#include "scene/Node.h"

namespace host {

MStatus checkSelectionObjects(const MArgDatabase& db) {
  MStringArray names;
  db.getObjects(names);
  for (unsigned int i = 0; i < names.length(); ++i)
    if (Application::current().scene().findAll(names[i].asStdString()).empty())
      return MStatus(MS::kFailure, MString("No object matches name: ") + names[i]);
  return MStatus();
}

}  // namespace host

MStatus MGlobal::clearSelectionList() {
  host::Application* app = host::Application::currentOrNull();
  if (!app) return MStatus(MS::kFailure, "no application is running");
  app->selection().clear();
  return MStatus();
}

MStatus MGlobal::select(const MObject& object, ListAdjustment mode) {
  host::Application* app = host::Application::currentOrNull();
  if (!app) return MStatus(MS::kFailure, "no application is running");
  host::Node* node = host::objectAs<host::Node>(object);
  if (!node || !node->inScene()) return MStatus(MS::kInvalidParameter, "select: not a node in the scene");
  app->selection().adjust({host::selectionItemFor(object)}, mode);
  return MStatus();
}

MStatus MGlobal::select(const MDagPath& path, const MObject& component, ListAdjustment mode) {
  host::Application* app = host::Application::currentOrNull();
  if (!app) return MStatus(MS::kFailure, "no application is running");
  if (!path.isValid()) return MStatus(MS::kInvalidParameter, "select: invalid DAG path");
  host::SelectionItem item;
  item.node = path.node();
  item.path = path;
  item.component = component;
  app->selection().adjust({item}, mode);
  return MStatus();
}
