// What plug-ins register besides commands and node types: context commands with their tool
// commands, and draw override creators by draw classification.
#pragma once

#include <maya/MDrawRegistry.h>
#include <maya/MFnPlugin.h>

#include <functional>
#include <string>
#include <vector>

namespace host {

struct Plugin;

struct ContextCommandEntry {
  std::string name;
  MCreatorFunction creator = nullptr;      // makes an MPxContextCommand
  std::string toolCommandName;             // may be empty
  MCreatorFunction toolCreator = nullptr;  // makes an MPxToolCommand
  MCreateSyntaxFunction toolSyntax = nullptr;
  Plugin* owner = nullptr;  // null for host registrations
};

// Context commands by name. Listeners let the view install and remove the MEL side of a context
// command (creating contexts, -e, -q) as entries come and go.
class ContextCommandRegistry {
 public:
  using Listener = std::function<void(const ContextCommandEntry&)>;

  bool add(ContextCommandEntry entry);   // false when the name is taken
  bool remove(const std::string& name);  // false when there is none
  const ContextCommandEntry* find(const std::string& name) const;
  // The entry whose tool command is `toolCommandName`.
  const ContextCommandEntry* findByToolCommand(const std::string& toolCommandName) const;
  std::vector<std::string> names() const;
  std::vector<ContextCommandEntry> ownedBy(const Plugin* owner) const;

  // Called after an entry was added / before it is removed.
  void onAdded(Listener l) { added_.push_back(std::move(l)); }
  void onRemoving(Listener l) { removing_.push_back(std::move(l)); }

 private:
  std::vector<ContextCommandEntry> entries_;
  std::vector<Listener> added_, removing_;
};

struct DrawOverrideEntry {
  std::string classification;  // "drawdb/geometry/KelpraManipNode"
  std::string registrantId;
  MHWRender::MDrawRegistry::DrawOverrideCreator creator = nullptr;
  Plugin* owner = nullptr;
};

class DrawOverrideRegistry {
 public:
  bool add(DrawOverrideEntry entry);  // false when the pair is taken
  bool remove(const std::string& classification, const std::string& registrantId);
  // The first creator registered for a node's draw classification (the classification string
  // of its type), or null.
  const DrawOverrideEntry* find(const std::string& classification) const;
  const std::vector<DrawOverrideEntry>& entries() const { return entries_; }
  std::vector<DrawOverrideEntry> ownedBy(const Plugin* owner) const;

 private:
  std::vector<DrawOverrideEntry> entries_;
};

}  // namespace host
