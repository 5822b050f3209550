// The main window's parts and menus.
#include "MainWindow.h"

#include <maya/MCursor.h>
#include <maya/MPxContext.h>

#include <QtWidgets/QFileDialog>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QMessageBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QToolBar>
#include <QtWidgets/QVBoxLayout>
#include <QtWidgets/QWidget>

#include "HeightMapDialog.h"
#include "Navigation.h"
#include "ProgressDialog.h"
#include "ScriptEditor.h"
#include "SettingsPanel.h"
#include "ViewportCommands.h"
#include "ViewportWidget.h"
#include "app/Application.h"
#include "app/commands/scene/SceneFiles.h"
#include "view/CameraNode.h"
#include "view/ContextState.h"
#include "view/Tools.h"
#include "view/ViewState.h"
#include "view/Viewport.h"

namespace host::gui {
namespace {

// Builds the sculpting window from Qt widgets and connects them to the host application. MEL from
// the shelf, the script editor and the Edit menu goes through run, which executes it and then
// calls refresh, so the tool status, undo list, settings and view follow whatever the script
// changed. Between commands, callbacks from the viewport keep the status line and the undo list
// current. The order of construction matters: the menu builders fetch the menu bar from the
// window's layout, and refresh uses widgets and actions that must exist by then.
Qt::CursorShape shapeOf(const MCursor& cursor) {
  switch (cursor.kind()) {
    case MCursor::kCrossHairCursor:
    case MCursor::kDoubleCrossHairCursor: return Qt::CrossCursor;
    case MCursor::kEditCursor: return Qt::IBeamCursor;
    case MCursor::kPencilCursor: return Qt::PointingHandCursor;
    case MCursor::kHandCursor: return Qt::OpenHandCursor;
    // Breaks out rather than returning, so that the default kind and a kind not listed above share
    // the arrow below.
    case MCursor::kDefaultCursor: break;
  }
  return Qt::ArrowCursor;
}

}  // namespace

// The raw widget pointers kept here do not own anything: each widget sits under window_ in Qt's
// parent tree and is deleted with it.
MainWindow::MainWindow(Application& app, QWidget& window) : app_(app), window_(window) {
  auto* layout = new QVBoxLayout(&window_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(buildShelf());
  auto* middle = new QHBoxLayout;
  viewport_ = new ViewportWidget(app_, &window_);
  middle->addWidget(viewport_, 1);
  settings_ = new SettingsPanel(app_, &window_);
  middle->addWidget(settings_);
  // Spare height is shared 4 to 1 between this row and the bottom tabs, so the view and settings
  // get four fifths of it.
  layout->addLayout(middle, 4);
  auto* bottom = new QTabWidget(&window_);
  editor_ = new ScriptEditor([this](const std::string& mel) { return run(mel); }, bottom);
  bottom->addTab(editor_, "Script editor");
  undoList_ = new QListWidget(bottom);
  undoList_->setObjectName("undoQueue");
  bottom->addTab(undoList_, "Undo queue");
  layout->addWidget(bottom, 1);
  auto* status = new QStatusBar(&window_);
  help_ = new QLabel(status);
  status->addWidget(help_, 1);
  frameTime_ = new QLabel(status);
  frameTime_->setObjectName("frameTime");
  status->addPermanentWidget(frameTime_);
  layout->addWidget(status);
  // Must come before buildMenus, which reads the bar back from the layout and would get null.
  layout->setMenuBar(new QMenuBar(&window_));
  buildMenus();
  // Lighter than refresh, which would also reload the settings panel and request another repaint
  // for each sample.
  viewport_->setAfterSample([this] {
    updateToolStatus();
    updateUndoQueue();
  });
  viewport_->setAfterFrame([this] { showFrameTime(); });
  installViewportCommands(app_, *viewport_);
  window_.resize(1280, 800);
  // The listener in place before this window is kept so that the destructor can hand reports back
  // to it.
  progress_ = std::make_unique<ProgressDialog>(window_);
  previousProgress_ = setProgressListener(progress_.get());
}

// The body runs before the members are destroyed, so progress_ has stopped being the listener by
// the time its dialog goes away. With several windows this restores the right listener only if
// they are destroyed in reverse order of creation.
MainWindow::~MainWindow() { setProgressListener(previousProgress_); }

void MainWindow::showFrameTime() {
  const render::FrameReport& f = viewport_->lastFrame();
  frameTime_->setText(QString("Frame %1 ms (meshes %2, of which buffers %3; tool %4)")
                          .arg(f.totalMs, 0, 'f', 1)
                          .arg(f.meshesMs, 0, 'f', 1)
                          .arg(f.buffersMs, 0, 'f', 1)
                          .arg(f.feedbackMs, 0, 'f', 1));
}

// The result speaks for the given MEL alone, not for the idle commands run after it. The refresh
// happens on failure too, since a script may have changed the scene before it stopped.
bool MainWindow::run(const std::string& mel) {
  const bool ok = app_.execute(mel).ok;
  // Runs before refresh so that what the idle commands change is shown as well.
  app_.runIdleCommands();
  refresh();
  return ok;
}

void MainWindow::refresh() {
  updateToolStatus();
  updateUndoQueue();
  settings_->reload();
  // setChecked emits toggled, while the menu slots are connected to triggered, so copying the
  // viewport's options into the ticks does not set those options again.
  viewport2_->setChecked(viewport_->frameOptions().viewport2);
  wireframe_->setChecked(viewport_->frameOptions().wireframe);
  viewport_->update();
}

QStringList MainWindow::undoQueueLines() const {
  QStringList lines;
  for (const std::string& step : app_.undoQueue().undoDescriptions())
    lines << QString::fromStdString(step);
  // An empty description adds no line. With undo steps "move" and "paint" and a redo of "smooth",
  // the lines are move, paint, (redo) smooth.
  if (const std::string redo = app_.undoQueue().redoDescription(); !redo.empty())
    lines << QString::fromStdString("(redo) " + redo);
  return lines;
}

void MainWindow::updateUndoQueue() {
  // Pointer samples and redraws come far more often than strokes end or steps are undone.
  const std::uint64_t change = app_.undoQueue().changeCount();
  // shownUndoChange_ starts without a value, which equals no count, so the first call fills the
  // list even when the count is 0.
  if (shownUndoChange_ == change) return;
  shownUndoChange_ = change;
  undoList_->clear();
  undoList_->addItems(undoQueueLines());
  // The newest steps and the redo line are at the bottom.
  undoList_->scrollToBottom();
}

// A cancelled file dialog gives an empty name, and then nothing runs. The value is set first; the
// global declaration put before the command then makes it visible in that script's scope.
void MainWindow::runWithFile(const char* mel, const QString& file) {
  if (file.isEmpty()) return;
  app_.interpreter().setGlobal("$gKelpraGuiFile", mel::Value(file.toStdString()));
  run(std::string("global string $gKelpraGuiFile; ") + mel);
}

QWidget* MainWindow::buildShelf() {
  auto* shelf = new QToolBar("Shelf", &window_);
  shelf->setObjectName("shelf");
  shelf->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  // Calls execute rather than run because the constructor builds the shelf before settings_ and
  // viewport_ are set, and run would end in refresh, which dereferences both.
  const auto items = app_.execute("global string $gKPShelfItems[]; $gKPShelfItems", {},
                                  Application::UndoMode::Off);
  // A failed query leaves the shelf empty, and the window is still built.
  if (!items.ok) return shelf;
  for (const std::string& item : items.value.asStringArray()) {
    const QStringList parts = QString::fromStdString(item).split('|');
    // "Smooth|smooth.png|doSmooth" makes a button; an item with a missing part, or with a "|"
    // inside its command, does not split into three and is skipped.
    if (parts.size() != 3) continue;
    // Copied into the slot by value, since parts is gone after this pass of the loop.
    const std::string command = parts[2].toStdString();
    QAction* action =
        shelf->addAction(QIcon(parts[1]), parts[0], [this, command] { run(command); });
    action->setToolTip("Kelpra " + parts[0]);
  }
  return shelf;
}

void MainWindow::buildFileMenu() {
  // The cast holds because the constructor installed a QMenuBar here.
  auto* bar = static_cast<QMenuBar*>(window_.layout()->menuBar());
  QMenu* file = bar->addMenu("&File");
  file->addAction("&New scene", [this] { run("file -new -f"); })->setShortcut(QKeySequence::New);
  file->addAction("&Open scene...",
                  [this] {
                    runWithFile(
                        "file -open $gKelpraGuiFile;",
                        QFileDialog::getOpenFileName(&window_, "Open scene", {}, "Scenes (*.mel)"));
                  })
      ->setShortcut(QKeySequence::Open);
  file->addAction("&Save scene",
                  [this] {
                    // Asked at each click, so a scene that has gained a name since the last save
                    // is saved without a dialog.
                    const auto named =
                        app_.execute("file -sceneName", {}, Application::UndoMode::Off).value;
                    if (named.asString().empty())
                      runWithFile("file -save $gKelpraGuiFile;",
                                  QFileDialog::getSaveFileName(&window_, "Save scene", {},
                                                               "Scenes (*.mel)"));
                    else
                      run("file -save;");
                  })
      ->setShortcut(QKeySequence::Save);
  file->addAction("Save scene &as...", [this] {
    runWithFile("file -save $gKelpraGuiFile;",
                QFileDialog::getSaveFileName(&window_, "Save scene as", {}, "Scenes (*.mel)"));
  });
  file->addAction("&Recover autosave", [this] { run("autosave -recover;"); });
  file->addSeparator();
  file->addAction("&Import OBJ...", [this] {
    runWithFile("file -import $gKelpraGuiFile;",
                QFileDialog::getOpenFileName(&window_, "Import OBJ", {}, "OBJ (*.obj)"));
  });
  file->addAction("&Export selection as OBJ...", [this] {
    runWithFile("file -f -exportSelected -type \"OBJexport\" $gKelpraGuiFile;",
                QFileDialog::getSaveFileName(&window_, "Export OBJ", {}, "OBJ (*.obj)"));
  });
  file->addSeparator();
  // The inner slot captures kind by value because it outlives both this helper and buildFileMenu.
  const auto heightMap = [this, file](const char* label, HeightMapRequest::Kind kind) {
    file->addAction(label, [this, kind] {
      const auto selected =
          app_.execute("ls -sl -transforms", {}, Application::UndoMode::Off).value;
      const auto names = selected.asStringArray();
      // Proposes the first selected transform, or an empty name when nothing is selected.
      if (auto request = askHeightMap(&window_, kind, names.empty() ? "" : names.front())) {
        runHeightMap(app_, *request);
        // runHeightMap does not pass through run, so the window is brought up to date here,
        // whether or not the request succeeded.
        refresh();
      }
    });
  };
  heightMap("Export &height map...", HeightMapRequest::Kind::Export);
  heightMap("Import height &map...", HeightMapRequest::Kind::Import);
  heightMap("&Convert picture...", HeightMapRequest::Kind::Convert);
  file->addSeparator();
  file->addAction("&Quit", [this] { run("quit"); })->setShortcut(QKeySequence::Quit);
}

void MainWindow::offerAutosaveRecovery() {
  const auto candidates = recoverableAutosaves(app_);
  if (candidates.empty()) return;
  // Not modal: a scripted start-up goes on, and the artist answers when ready.
  auto* box = new QMessageBox(QMessageBox::Question, "Recover autosave",
                              "An autosave newer than its scene was left by a run that did not "
                              "end normally. Recover it?",
                              QMessageBox::NoButton, &window_);
  QPushButton* recover = box->addButton("Recover", QMessageBox::AcceptRole);
  QPushButton* discard = box->addButton("Discard", QMessageBox::DestructiveRole);
  box->addButton("Later", QMessageBox::RejectRole);
  // Nobody keeps a pointer to the box, so closing it has to free it.
  box->setAttribute(Qt::WA_DeleteOnClose);
  // Later matches neither button and leaves the autosave in place, to be offered again.
  QObject::connect(box, &QMessageBox::buttonClicked, [this, recover, discard](QAbstractButton* b) {
    if (b == recover) run("autosave -recover;");
    if (b == discard) run("autosave -discard;");
  });
  box->setModal(false);
  box->show();
}

// Reads the current tool afresh on each call, so a tool switch needs no notification of its own.
void MainWindow::updateToolStatus() {
  const view::ContextState& tool = view::ViewState::of(app_).tools().current().hostState();
  help_->setText(QString::fromStdString(tool.helpString));
  viewport_->setCursor(shapeOf(tool.cursor));
}

void MainWindow::buildMenus() {
  auto* bar = static_cast<QMenuBar*>(window_.layout()->menuBar());
  buildFileMenu();
  QMenu* edit = bar->addMenu("&Edit");
  edit->addAction("&Undo", [this] { run("undo"); })->setShortcut(QKeySequence::Undo);
  edit->addAction("&Redo", [this] { run("redo"); })->setShortcut(QKeySequence("Ctrl+Shift+Z"));
  QMenu* view = bar->addMenu("&View");
  const auto presetAction = [this, view](const char* label, ViewPreset which) {
    view->addAction(label, [this, which] {
      // Looked up at click time, so the preset applies to the viewport that is active then.
      view::Viewport& port = *view::ViewState::of(app_).activeViewport();
      // The camera node is synchronised only when setCamera returns true. No MEL runs here, so the
      // repaint is requested separately below.
      if (port.setCamera(preset(port.camera(), which))) view::syncCameraNode(port);
      viewport_->update();
    });
  };
  presetAction("&Front", ViewPreset::Front);
  presetAction("&Side", ViewPreset::Side);
  presetAction("&Top", ViewPreset::Top);
  presetAction("&Perspective", ViewPreset::Perspective);
  view->addSeparator();
  view->addAction("&Frame All", [this] { viewport_->frameAll(); });
  view->addSeparator();
  // Tool feedback through the draw overrides, as Viewport 2.0 draws it, or the legacy draws.
  viewport2_ = view->addAction("&Viewport 2.0", [this](bool on) { viewport_->setViewport2(on); });
  viewport2_->setObjectName("viewport2");
  // Being checkable is what makes each click flip the tick and pass the new state to the slot as
  // on.
  viewport2_->setCheckable(true);
  wireframe_ = view->addAction("&Wireframe", [this](bool on) { viewport_->setWireframe(on); });
  wireframe_->setObjectName("wireframe");
  wireframe_->setCheckable(true);
}

}  // namespace host::gui
