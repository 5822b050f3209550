// The host's tool contexts by name and the active tool.
#include "view/Tools.h"

#include <maya/MEvent.h>
#include <maya/MPxContext.h>
#include <maya/MPxContextCommand.h>
#include <maya/MPxToolCommand.h>

#include <algorithm>
#include <cassert>
#include <iterator>

#include "app/PluginManager.h"
#include "view/ContextState.h"
#include "view/Manipulators.h"
#include "view/PointerState.h"
#include "view/SelectTool.h"

namespace host::view {

ToolEntry::ToolEntry() = default;

ToolEntry::~ToolEntry() {
  if (!context) return;
  context->deleteManipulators();
  // Destroyed commands leave the list (forgetToolCommand), so every pointer in it is alive; the
  // finalized ones belong to the undo queue. Each is taken out before it is deleted.
  auto& pending = context->hostState().toolCommands;
  while (!pending.empty()) {
    MPxToolCommand* command = pending.back();
    pending.pop_back();
    if (!command->isFinalized()) delete command;
  }
  context.reset();
  command.reset();
}

Tools::Tools(const PointerState& pointer) : pointer_(pointer) {
  auto select = std::make_unique<ToolEntry>();
  select->name = kSelectToolName;
  select->context = std::make_unique<SelectTool>();
  select->context->hostState().name = kSelectToolName;
  entries_.push_back(std::move(select));
  current_ = kSelectToolName;
}

Tools::~Tools() {
  // Emptied first, so that commands deleted by the entries find a consistent list.
  std::vector<std::unique_ptr<ToolEntry>> doomed;
  doomed.swap(entries_);
  doomed.clear();
}

ToolEntry& Tools::currentEntry() {
  ToolEntry* entry = find(current_);
  assert(entry && "the active tool is always registered");
  return *entry;
}

MPxContext& Tools::current() {
  ToolEntry* entry = find(current_);
  assert(entry && "the active tool is always registered");
  return *entry->context;
}

ToolEntry* Tools::find(const std::string& name) {
  for (auto& entry : entries_)
    if (entry->name == name) return entry.get();
  return nullptr;
}

bool Tools::contains(const std::string& name) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [&](const auto& entry) { return entry->name == name; });
}

std::string Tools::uniqueName(const std::string& base) const {
  for (int n = 1;; ++n) {
    std::string candidate = base + std::to_string(n);
    if (!contains(candidate)) return candidate;
  }
}

ToolEntry& Tools::add(std::unique_ptr<ToolEntry> entry,
                      std::function<MPxToolCommand*()> makeToolCommand) {
  assert(entry && entry->context && !entry->name.empty() && !contains(entry->name));
  ContextState& state = entry->context->hostState();
  state.name = entry->name;
  if (makeToolCommand) {
    // Commands are tracked while they exist, so that abandoned ones do not outlive the context.
    state.makeToolCommand = [&state, make = std::move(makeToolCommand)]() -> MPxToolCommand* {
      MPxToolCommand* command = make();
      if (command) state.toolCommands.push_back(command);
      return command;
    };
  }
  entries_.push_back(std::move(entry));
  return *entries_.back();
}

MStatus Tools::setTool(const std::string& name) {
  ToolEntry* next = find(name);
  if (!next) return MStatus(MS::kNotFound, "no tool context named \"" + name + "\"");
  current().toolOffCleanup();
  current_ = name;
  // The tool comes on where the pointer last was, with no button or key held.
  const PointerPosition at = pointer_.lastPosition();
  MEvent event(at.x, at.y, 0, 0);
  next->context->toolOnSetup(event);
  return MS::kSuccess;
}

void Tools::removeMadeBy(const std::string& commandName) {
  if (commandName.empty()) return;
  ToolEntry* active = find(current_);
  if (active && active->commandName == commandName) setTool(kSelectToolName);
  // Taken out of the list before they are destroyed: their destructors run plug-in code and
  // delete tool commands, which reaches forgetToolCommand.
  std::vector<std::unique_ptr<ToolEntry>> removed;
  auto keep = std::stable_partition(entries_.begin(), entries_.end(),
                                    [&](const auto& e) { return e->commandName != commandName; });
  std::move(keep, entries_.end(), std::back_inserter(removed));
  entries_.erase(keep, entries_.end());
  removed.clear();
}

void Tools::forgetToolCommand(MPxToolCommand* command) {
  for (const auto& entry : entries_) {
    if (!entry || !entry->context) continue;
    auto& list = entry->context->hostState().toolCommands;
    list.erase(std::remove(list.begin(), list.end(), command), list.end());
  }
}

std::vector<std::string> Tools::names() const {
  std::vector<std::string> out;
  for (const auto& entry : entries_) out.push_back(entry->name);
  return out;
}

RunningGuard::RunningGuard(Plugin* owner) : owner_(owner) {
  if (owner_) ++owner_->running;
}

RunningGuard::~RunningGuard() {
  if (owner_) --owner_->running;
}

}  // namespace host::view
