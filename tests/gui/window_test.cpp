// The window driven as an artist drives it: a left drag sculpts exactly as viewStroke does,
// Alt-drags navigate without sculpting, Ctrl+Z undoes the stroke, a pen's eraser end reaches
// the tool, and windowSnapshot grabs the window.
#include <gtest/gtest.h>

#include <maya/MDagPath.h>
#include <maya/MFnMesh.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>

#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtGui/QTabletEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QTextEdit>
#include <QtWidgets/QToolBar>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "GuiSession.h"
#include "HeightMapRequest.h"
#include "MainWindow.h"
#include "ScriptEditor.h"
#include "SettingsPanel.h"
#include "Startup.h"
#include "ViewportWidget.h"
#include "WindowCommands.h"
#include "app/Application.h"
#include "core/Messages.h"
#include "render/QtApplication.h"
#include "view/ViewState.h"
#include "view/Viewport.h"

namespace {

using host::gui::MainWindow;
using host::gui::ViewportWidget;

std::filesystem::path tempFolder() { return guitest::tempFolder("gui_window_test"); }
guitest::Session& session() { return guitest::session("gui_window_test"); }

class WindowTest : public ::testing::Test {
 protected:
  // The scene must exist before the view and the setting variables are set, and the undo queue is
  // flushed last so that these commands leave no step behind. The appended -iv flag works only as
  // long as kStraightAtTheSphere ends in an optionVar command.
  void SetUp() override {
    ASSERT_TRUE(run("file -new -f"));
    ASSERT_TRUE(host::gui::openStartScene(app(), ""));
    // Straight at the sphere; the brush as the demo sets it: linear falloff, half strength.
    ASSERT_TRUE(
        run(std::string(guitest::kStraightAtTheSphere) + " -iv KPOption_tabletAssignEraserTool 1"));
    app().undoQueue().flush();  // each case starts with nothing to undo
    QApplication::processEvents();
  }

  host::Application& app() { return *session().app; }
  MainWindow& window() { return *session().window; }
  ViewportWidget& viewport() { return window().viewport(); }
  bool run(const std::string& mel) { return app().execute(mel).ok; }

  // Copies the mesh's vertex positions, so a result stays as it was when later strokes change the
  // mesh. The name picks the transform, hence extendToShape before MFnMesh, and getPoints without
  // a space argument gives object space.
  std::vector<MPoint> points() {
    MSelectionList list;
    EXPECT_TRUE(list.add("sphere"));
    MDagPath path;
    list.getDagPath(0, path);
    path.extendToShape();
    MPointArray array;
    MFnMesh(path).getPoints(array);
    std::vector<MPoint> out;
    for (unsigned i = 0; i < array.length(); ++i) out.push_back(array[i]);
    return out;
  }

  QPoint centre() { return {viewport().width() / 2, viewport().height() / 2}; }

  // sendEvent handles the event before it returns, so a test can read the mesh right after a drag
  // without running the event loop. For a move, button is NoButton and only buttons tells what is
  // held, as Qt itself reports it.
  void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons buttons,
             Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QMouseEvent event(type, at, viewport().mapToGlobal(at), button, buttons, modifiers);
    QApplication::sendEvent(&viewport(), &event);
  }

  // Press, a move a pixel, release: what viewStroke sends along the same pixels.
  void drag(QPoint from, QPoint to, Qt::MouseButton button = Qt::LeftButton,
            Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    mouse(QEvent::MouseButtonPress, from, button, button, modifiers);
    // Moves run only to the right and stay on the row of from. A drag from x 100 to 103 sends a
    // press at 100, moves at 101, 102 and 103, and a release at 103; with to left of from there
    // would be no moves at all.
    for (int x = from.x() + 1; x <= to.x(); ++x)
      mouse(QEvent::MouseMove, {x, from.y()}, Qt::NoButton, button, modifiers);
    mouse(QEvent::MouseButtonRelease, to, button, Qt::NoButton, modifiers);
  }

  void tablet(QEvent::Type type, QPoint at, QTabletEvent::PointerType pointer) {
    const Qt::MouseButton button = type == QEvent::TabletMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons = type == QEvent::TabletRelease ? Qt::NoButton : Qt::LeftButton;
    QTabletEvent event(type, at, viewport().mapToGlobal(at), QTabletEvent::Stylus, pointer, 1.0, 0,
                       0, 0, 0, 0, Qt::NoModifier, 1, button, buttons);
    QApplication::sendEvent(&viewport(), &event);
  }

  void penStroke(QPoint from, QPoint to, QTabletEvent::PointerType pointer) {
    tablet(QEvent::TabletPress, from, pointer);
    for (int x = from.x() + 1; x <= to.x(); ++x) tablet(QEvent::TabletMove, {x, from.y()}, pointer);
    tablet(QEvent::TabletRelease, to, pointer);
  }

  // The viewStroke text for the same drag, in port pixels.
  std::string viewStrokeFor(QPoint from, QPoint to, const std::string& flags = "") {
    const auto a = viewport().pointerAt(from, Qt::NoModifier);
    const auto b = viewport().pointerAt(to, Qt::NoModifier);
    return "viewStroke " + flags + " " + std::to_string(a.x) + " " + std::to_string(a.y) + " " +
           std::to_string(b.x) + " " + std::to_string(b.y);
  }
};

// Measures outward movement as growing distance from the origin, MPoint(), which fits a sphere
// centred there. A vertex going from 1.0 to 1.2 gives 0.2; one pulled in to 0.9 gives -0.1 and is
// ignored, since the result starts at 0. Both lists must have the same length.
double largestRise(const std::vector<MPoint>& before, const std::vector<MPoint>& after) {
  double rise = 0;
  for (size_t i = 0; i < before.size(); ++i)
    rise = std::max(rise, after[i].distanceTo(MPoint()) - before[i].distanceTo(MPoint()));
  return rise;
}

// A failing ASSERT leaves only this helper, not the calling test. The sizes are checked first
// because the loop indexes both lists with the length of a.
void expectSame(const std::vector<MPoint>& a, const std::vector<MPoint>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i)
    ASSERT_TRUE(a[i].isEquivalent(b[i], 1e-9)) << "vertex " << i;
}

// The drag gives the reference result. It is undone before the same path is sent as viewStroke,
// because a second stroke on top of the first would end up elsewhere; the keys then take that
// stroke back and bring it again.
TEST_F(WindowTest, LeftDragSculptsAsViewStrokeAndCtrlZRestores) {
  const std::vector<MPoint> rest = points();
  const QPoint from = centre() - QPoint(30, 0), to = centre() + QPoint(30, 0);
  drag(from, to);
  const std::vector<MPoint> dragged = points();
  // Without a visible rise the comparisons below would pass on a mesh that never moved.
  EXPECT_GT(largestRise(rest, dragged), 0.05);

  const auto undoKey = [&] { QTest::keyClick(&window().window(), Qt::Key_Z, Qt::ControlModifier); };
  const auto redoKey = [&] {
    QTest::keyClick(&window().window(), Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  };
  {
    SCOPED_TRACE("Ctrl+Z after the drag");
    undoKey();
    expectSame(points(), rest);
  }
  {
    SCOPED_TRACE("the same stroke through viewStroke");
    ASSERT_TRUE(run(viewStrokeFor(from, to)));
    expectSame(points(), dragged);
  }
  {
    SCOPED_TRACE("Ctrl+Z, then Ctrl+Shift+Z");
    undoKey();
    expectSame(points(), rest);
    redoKey();
    expectSame(points(), dragged);
  }
}

TEST_F(WindowTest, AltDragsNavigateWithoutSculpting) {
  const std::vector<MPoint> rest = points();
  // The lambda returns the camera by value, so start and tumbled keep the state of their moment
  // while later drags move the view.
  const auto camera = [&] { return host::view::ViewState::of(app()).activeViewport()->camera(); };
  const host::view::Camera start = camera();
  // The tumble must shift the eye, the middle-button drag the aim point. The right-button drag is
  // only held to leaving the mesh and the undo queue alone.
  drag(centre(), centre() + QPoint(40, 0), Qt::LeftButton, Qt::AltModifier);
  const host::view::Camera tumbled = camera();
  EXPECT_GT(std::abs(tumbled.position.x - start.position.x), 1.0);
  drag(centre(), centre() + QPoint(40, 0), Qt::MiddleButton, Qt::AltModifier);
  EXPECT_NE(camera().aim.x, tumbled.aim.x);
  drag(centre(), centre() + QPoint(40, 0), Qt::RightButton, Qt::AltModifier);
  expectSame(points(), rest);
  // SetUp emptied the queue, so a 1 here means that none of the three drags recorded a step.
  EXPECT_EQ(app().execute("undoInfo -q -undoQueueEmpty").value.asInt(), 1);
}

TEST_F(WindowTest, PenEraserEndSelectsTheEraserMode) {
  const std::vector<MPoint> rest = points();
  const QPoint from = centre() - QPoint(30, 0), to = centre() + QPoint(30, 0);
  // The eraser end smooths (mode 1); a pen with the same reading pushes.
  ASSERT_TRUE(run("optionVar -iv KPOption_tabletAssignEraserTool 1"));
  // Each stroke starts from the rest shape, which is why an undo stands between them. The eraser
  // stroke must match the command given an eraser reading, and must raise the sphere less than
  // half as much as the pen does.
  penStroke(from, to, QTabletEvent::Eraser);
  const std::vector<MPoint> erased = points();
  ASSERT_TRUE(run("undo"));
  ASSERT_TRUE(run(viewStrokeFor(from, to, "-tablet 1 0 0 3")));
  expectSame(points(), erased);
  ASSERT_TRUE(run("undo"));
  penStroke(from, to, QTabletEvent::Pen);
  const std::vector<MPoint> pushed = points();
  EXPECT_GT(largestRise(rest, pushed), 0.05);
  EXPECT_LT(largestRise(rest, erased), largestRise(rest, pushed) / 2);
}

// How many vertices a stroke moved.
int movedCount(const std::vector<MPoint>& before, const std::vector<MPoint>& after) {
  int moved = 0;
  for (size_t i = 0; i < before.size(); ++i) moved += !before[i].isEquivalent(after[i], 1e-9);
  return moved;
}

TEST_F(WindowTest, SettingsPanelWritesItsVariableAndTheNextPressUsesIt) {
  // SetUp changed the variables by command, so the panel reads the store again before its widgets
  // are relied on.
  window().settings().reload();
  const std::vector<MPoint> rest = points();
  const QPoint from = centre() - QPoint(10, 0), to = centre() + QPoint(10, 0);
  drag(from, to);
  const int movedAtFirst = movedCount(rest, points());
  ASSERT_GT(movedAtFirst, 0);
  ASSERT_TRUE(run("undo"));

  auto* radius = window().window().findChild<QDoubleSpinBox*>("KPOption_radius");
  ASSERT_NE(radius, nullptr);
  EXPECT_DOUBLE_EQ(radius->value(), 1.5);  // what the variable held
  // setValue emits the spin box's change signal, as typing would, and the variable must hold the
  // number right away. Going from 1.5 to 3.0 gives a brush disc of about four times the area, so
  // more than twice the vertices is a loose bound.
  radius->setValue(3.0);
  EXPECT_DOUBLE_EQ(app().execute("optionVar -q KPOption_radius").value.asFloat(), 3.0);
  drag(from, to);
  EXPECT_GT(movedCount(rest, points()), 2 * movedAtFirst);

  // Symmetry and the brush choice write integers.
  auto* mirrorX = window().window().findChild<QCheckBox*>("KPOption_reflectAxisX");
  ASSERT_NE(mirrorX, nullptr);
  mirrorX->setChecked(true);
  EXPECT_EQ(app().execute("optionVar -q KPOption_reflectAxisX").value.asInt(), 1);
  auto* brush = window().window().findChild<QComboBox*>("KPOption_mode");
  ASSERT_NE(brush, nullptr);
  brush->setCurrentIndex(1);
  EXPECT_EQ(app().execute("optionVar -q KPOption_mode").value.asInt(), 1);
}

TEST_F(WindowTest, ScriptEditorRunsInputRecallsItAndColoursProblems) {
  host::gui::ScriptEditor& editor = window().scriptEditor();
  editor.output().clear();
  // The angle brackets must reach the output as text, so the HTML below is expected to hold them
  // in escaped form; unescaped they would have been taken for a tag.
  editor.input().setPlainText("warning \"look <here>\"; print \"done\\n\";");
  editor.runInput();
  editor.input().setPlainText("nosuchcommand");
  editor.runInput();
  const QString shown = editor.output().toHtml();
  EXPECT_TRUE(shown.contains("// Warning: look &lt;here&gt;")) << shown.toStdString();
  EXPECT_TRUE(shown.contains("done"));
  EXPECT_TRUE(shown.contains("#c08000"));
  EXPECT_TRUE(shown.contains("#d02020"));  // the error of the unknown command
  EXPECT_TRUE(editor.input().toPlainText().isEmpty());
  // Up walks back through what was run: nosuchcommand first, then the warning line. Down returns
  // to the newer one.
  QTest::keyClick(&editor.input(), Qt::Key_Up);
  EXPECT_EQ(editor.input().toPlainText(), "nosuchcommand");
  QTest::keyClick(&editor.input(), Qt::Key_Up);
  QTest::keyClick(&editor.input(), Qt::Key_Down);
  EXPECT_EQ(editor.input().toPlainText(), "nosuchcommand");
}

TEST_F(WindowTest, UndoQueueShowsTheStrokesAndWhatRedoWouldRedo) {
  drag(centre() - QPoint(10, 0), centre() + QPoint(10, 0));
  // The whole drag, with its press, 20 moves and release, makes a single step, and undoing it
  // keeps the line under a redo mark.
  EXPECT_EQ(window().undoQueueLines(), QStringList{"KelpraToolCmd"});
  QTest::keyClick(&window().window(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(window().undoQueueLines(), QStringList{"(redo) KelpraToolCmd"});
  auto* shown = window().window().findChild<QListWidget*>("undoQueue");
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->count(), 1);
  EXPECT_EQ(shown->item(0)->text(), "(redo) KelpraToolCmd");
}

TEST_F(WindowTest, TheUndoQueueListIsRebuiltWhenTheQueueChangesNotPerPointerSample) {
  drag(centre() - QPoint(10, 0), centre() + QPoint(10, 0));
  auto* shown = window().window().findChild<QListWidget*>("undoQueue");
  ASSERT_NE(shown, nullptr);
  ASSERT_EQ(shown->count(), 1);
  shown->item(0)->setData(Qt::UserRole, 7);  // a mark that a rebuilt list would not carry
  const QPoint from = centre() - QPoint(10, 8);
  mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int x = 1; x <= 20; ++x)
    mouse(QEvent::MouseMove, from + QPoint(x, 0), Qt::NoButton, Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(shown->count(), 1);
  EXPECT_EQ(shown->item(0)->data(Qt::UserRole).toInt(), 7) << "the samples rebuilt the list";
  mouse(QEvent::MouseButtonRelease, from + QPoint(20, 0), Qt::LeftButton, Qt::NoButton);
  // No events are processed after the release, so the list has to be brought up to date while the
  // release is being handled.
  ASSERT_EQ(shown->count(), 2) << "the stroke's step shows once the stroke ends";
  EXPECT_EQ(shown->item(1)->text(), "KelpraToolCmd");
  // A change made straight on the queue shows at the next refresh.
  app().undoQueue().flush();
  window().refresh();
  EXPECT_EQ(shown->count(), 0);
}

TEST_F(WindowTest, HeightMapRequestsRunWithNamesThatMelCannotMisread) {
  using host::gui::HeightMapRequest;
  // Quotes, a semicolon and a dollar in the name are only a file name.
  const std::string file = (tempFolder() / "odd \"name\"; $x.pgm").string();
  // Removed first, so that the existence check below proves that this run wrote the file.
  std::filesystem::remove(file);
  // Four subdivisions a side give 5 by 5 vertices numbered row by row, so vtx[12] is the centre: 2
  // * 5 + 2. It is raised by 0.5, and the 5 by 5 picture matches the vertex grid.
  ASSERT_TRUE(run("polyPlane -w 4 -h 4 -sx 4 -sy 4 -n ground; move -r 0 0.5 0 ground.vtx[12];"));
  HeightMapRequest save;
  save.file = file;
  save.mesh = "ground";
  save.width = save.height = 5;
  ASSERT_TRUE(host::gui::runHeightMap(app(), save));
  ASSERT_TRUE(std::filesystem::exists(file));

  ASSERT_TRUE(run("polyPlane -w 4 -h 4 -sx 4 -sy 4 -n flat;"));
  HeightMapRequest open;
  open.kind = HeightMapRequest::Kind::Import;
  open.file = file;
  open.mesh = "flat";
  ASSERT_TRUE(host::gui::runHeightMap(app(), open));
  // The flat plane starts at height 0, so a centre above 0.1 can only come from the picture; $p[1]
  // is the y of the position.
  EXPECT_GT(app().execute("float $p[] = `pointPosition flat.vtx[12]`; $p[1]").value.asFloat(), 0.1);

  host::ScopedMessageCapture capture;
  open.mesh = "noSuchMesh";
  EXPECT_FALSE(host::gui::runHeightMap(app(), open));
}

TEST_F(WindowTest, ShelfItemsPickTheToolInTheirModeOnTheCachedMesh) {
  auto* shelf = window().window().findChild<QToolBar*>("shelf");
  ASSERT_NE(shelf, nullptr);
  QStringList labels;
  for (QAction* action : shelf->actions()) labels << action->text();
  EXPECT_EQ(labels, (QStringList{"Kelpra", "Push", "Smooth", "Bulge", "Flatten", "Pinch", "Grab",
                                 "Mask", "Smear"}));
  ASSERT_TRUE(run("setToolTo selectSuperContext"));
  shelf->actions().at(2)->trigger();  // Smooth
  EXPECT_EQ(app().execute("optionVar -q KPOption_mode").value.asInt(), 1);
  EXPECT_EQ(app().execute("contextInfo -class `currentCtx`").value.asString(), "KelpraTool");
  // The tool picked is the one holding the sphere: a drag sculpts at once.
  const std::vector<MPoint> rest = points();
  // Back to mode 0 by the variable alone, as smoothing would hardly raise the sphere enough to
  // tell that the drag reached it.
  ASSERT_TRUE(run("optionVar -iv KPOption_mode 0"));
  drag(centre() - QPoint(10, 0), centre() + QPoint(10, 0));
  EXPECT_GT(largestRise(rest, points()), 0.01);
}

TEST_F(WindowTest, WindowSnapshotWritesTheWholeWindow) {
  const std::string file = (tempFolder() / "window.png").string();
  std::filesystem::remove(file);
  ASSERT_TRUE(run("windowSnapshot -file \"" + file + "\""));
  const QImage picture(QString::fromStdString(file));
  ASSERT_FALSE(picture.isNull());
  EXPECT_EQ(picture.size(), window().window().size());
  // The sphere is drawn in the middle of the view: not the background colour at its corner.
  const QPoint middle = viewport().mapTo(&window().window(), centre());
  // Both points are mapped from the viewport to the window, because the picture covers the window
  // with its panels and not just the view.
  EXPECT_NE(picture.pixel(middle),
            picture.pixel(viewport().mapTo(&window().window(), QPoint(2, 2))));

  host::ScopedMessageCapture capture;
  EXPECT_FALSE(run("windowSnapshot"));
  EXPECT_FALSE(run("windowSnapshot -file /no/such/folder/w.png"));
}

}  // namespace

int main(int argc, char** argv) { return guitest::runGuiTests(argc, argv); }
