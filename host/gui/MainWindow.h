// The window an artist sculpts in, built into the host's main window (the widget the plug-in's
// event filters watch): menus, the 3-D view, the tool settings panel, and a status line with the tool's help.
#pragma once

#include <QtCore/QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class QAction;
class QLabel;
class QListWidget;
class QWidget;

namespace host {
class Application;
class ProgressListener;
}  // namespace host

namespace host::gui {

class ProgressDialog;
class ScriptEditor;
class SettingsPanel;
class ViewportWidget;

class MainWindow {
 public:
  // Fills `window` (the host's main window) with the window's parts.
  // Long work shows its progress in the window's progress dialog while the window lives.
  MainWindow(Application& app, QWidget& window);
  ~MainWindow();
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  QWidget& window() { return window_; }
  ViewportWidget& viewport() { return *viewport_; }
  SettingsPanel& settings() { return *settings_; }
  ScriptEditor& scriptEditor() { return *editor_; }
  ProgressDialog& progress() { return *progress_; }
  // The undo queue as shown: the steps that can be undone, oldest first, then the one redo redoes.
  QStringList undoQueueLines() const;

  // Runs MEL typed or picked in the window: one undo step a command, the view repainted after.
  bool run(const std::string& mel);
  // Shows the active tool's help line and cursor.
  void updateToolStatus();
  // After scripts ran: the tool's status, the settings' values and the view brought up to date.
  void refresh();
  // When a run that did not end normally left an autosave newer than its scene, asks (without
  // blocking) whether to recover or discard it.
  void offerAutosaveRecovery();

 private:
  void buildMenus();
  void buildFileMenu();
  // The shelf items the plug-in's install scripts define ("label|icon|command" each).
  QWidget* buildShelf();
  // Runs MEL with a file name the user picked, passed in a variable and never pasted into it.
  void runWithFile(const char* mel, const QString& file);
  // Shows the undo queue anew when it changed since it was last shown.
  void updateUndoQueue();
  // The last frame's time in the status line, with the parts it was spent in.
  void showFrameTime();

  Application& app_;
  QWidget& window_;
  ViewportWidget* viewport_ = nullptr;
  SettingsPanel* settings_ = nullptr;
  ScriptEditor* editor_ = nullptr;
  QListWidget* undoList_ = nullptr;
  std::optional<std::uint64_t> shownUndoChange_;  // the queue's change count the list shows
  QLabel* help_ = nullptr;
  std::unique_ptr<ProgressDialog> progress_;
  ProgressListener* previousProgress_ = nullptr;
  QLabel* frameTime_ = nullptr;
  QAction* viewport2_ = nullptr;  // View menu toggles
  QAction* wireframe_ = nullptr;
};

}  // namespace host::gui
