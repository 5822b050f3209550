// The tools of the view: every tool context the host knows by name, with the context command
// object that made it, and the one active tool that receives the pointer events.
#pragma once

#include <maya/MStatus.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class MPxContext;
class MPxContextCommand;
class MPxToolCommand;

namespace host {
struct Plugin;
}

namespace host::view {

// The name of the host's selection tool, the active tool at start.
inline constexpr const char* kSelectToolName = "selectSuperContext";

struct ToolEntry {
  std::string name;
  std::string commandName;  // the context command that made it; empty for host tools
  Plugin* owner = nullptr;  // the plug-in of that command; null for host tools
  std::unique_ptr<MPxContextCommand> command;
  std::unique_ptr<MPxContext> context;

  ToolEntry();
  // Deletes the context's manipulator nodes, the context, its unfinalized tool commands, then
  // the command object.
  ~ToolEntry();
  ToolEntry(const ToolEntry&) = delete;
  ToolEntry& operator=(const ToolEntry&) = delete;
};

class PointerState;

class Tools {
 public:
  // `pointer` (which must outlive the tools) says where a tool comes on.
  explicit Tools(const PointerState& pointer);
  ~Tools();
  Tools(const Tools&) = delete;
  Tools& operator=(const Tools&) = delete;

  // The active tool (never null: the selection tool when nothing else is set).
  MPxContext& current();
  ToolEntry& currentEntry();
  const std::string& currentName() const { return current_; }

  ToolEntry* find(const std::string& name);
  bool contains(const std::string& name) const;
  // `base` followed by the smallest number >= 1 that makes an unused name ("KelpraContext1").
  std::string uniqueName(const std::string& base) const;
  // Takes a context under `entry.name` (which must be unused and not empty). The context's
  // tool commands come from `makeToolCommand` (may be empty) and are tracked for clean-up.
  ToolEntry& add(std::unique_ptr<ToolEntry> entry,
                 std::function<MPxToolCommand*()> makeToolCommand);

  // Makes `name` the active tool: the old tool's toolOffCleanup, then the new one's toolOnSetup.
  // kNotFound (nothing changes) for an unknown name. Setting the active tool again re-runs both.
  MStatus setTool(const std::string& name);

  // Removes every context made by the context command `commandName` (before its plug-in goes):
  // an active one is switched off first and the selection tool becomes active.
  void removeMadeBy(const std::string& commandName);

  std::vector<std::string> names() const;

  // A tool command was destroyed (by the undo queue or by a context going): no context keeps it.
  void forgetToolCommand(MPxToolCommand* command);

 private:
  const PointerState& pointer_;
  std::vector<std::unique_ptr<ToolEntry>> entries_;
  std::string current_;
};

// Counts a plug-in's code as running while it lives, so the plug-in is not unloaded underneath.
class RunningGuard {
 public:
  explicit RunningGuard(Plugin* owner);
  ~RunningGuard();
  RunningGuard(const RunningGuard&) = delete;
  RunningGuard& operator=(const RunningGuard&) = delete;

 private:
  Plugin* owner_;
};

}  // namespace host::view
