// Progress of long work (file reads and writes, picture conversion, mesh gathering) and the
// user's wish to cancel it. The work reports through a ProgressTask; whoever shows it or may stop
// it (the window's progress dialog, `kelpra`'s interrupt) installs a ProgressListener. With no
// listener a report costs a pointer test and the work can never be cancelled.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace host {

// Shows progress. Called on the thread that runs the work (the main thread); update() may run
// the event loop so a Cancel button can be clicked.
class ProgressListener {
 public:
  virtual ~ProgressListener() = default;
  // Work starts; cancellable says whether asking to cancel can stop it.
  virtual void begin(std::string_view title, bool cancellable) = 0;
  // fraction: 0 .. 1 done; status: what is being done now (may be empty). Returns true when the
  // user asked to cancel.
  virtual bool update(double fraction, std::string_view status) = 0;
  // The work ended, cancelled or not.
  virtual void end() = 0;
};

// Installs a listener (null: none) and returns the previous one. The caller keeps ownership.
ProgressListener* setProgressListener(ProgressListener* listener);
ProgressListener* progressListener();
// Whether any task is running (for the idle work, such as autosave, that must wait for it).
bool progressActive();

// One piece of long work, reported from its start to its destruction. Tasks nest: a task begun
// while another runs reports as part of it, and cancelling stops both.
class ProgressTask {
 public:
  // total: the units of work (lines, rows, vertices), at least 1 is assumed.
  ProgressTask(std::string_view title, std::uint64_t total, bool cancellable = true);
  ~ProgressTask();
  ProgressTask(const ProgressTask&) = delete;
  ProgressTask& operator=(const ProgressTask&) = delete;

  // `done` of total units are done. Returns false once the work is to stop. Call it every
  // many units (a few thousand at least), not per element.
  bool report(std::uint64_t done, std::string_view status = {});
  // Whether the user asked to cancel this work (only ever for a cancellable task).
  bool cancelled() const;
  // Changes the units of work (for work whose size is learnt on the way).
  void setTotal(std::uint64_t total) { total_ = total ? total : 1; }

 private:
  ProgressListener* listener_;
  std::uint64_t total_;
  bool cancellable_;
};

// The text a cancelled piece of work reports: "WHAT cancelled".
std::string cancelledText(std::string_view what);

}  // namespace host
