// The tool settings panel driven as an artist drives it: every setting has its control, a change
// writes its option variable in the tool's form, a curve edited with the mouse writes the ramp
// entry text and the next stroke uses it, the mask actions reach the tool, and variables that a
// script changes show in the panel.
#include <gtest/gtest.h>

#include <maya/MDagPath.h>
#include <maya/MFnMesh.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>

#include <QtGui/QImage>
#include <QtGui/QMouseEvent>
#include <QtTest/QTest>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QDoubleSpinBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QSpinBox>
#include <QtWidgets/QToolButton>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CurveEditor.h"
#include "CurveView.h"
#include "GuiSession.h"
#include "MainWindow.h"
#include "SettingControls.h"
#include "SettingRows.h"
#include "SettingsPanel.h"
#include "Startup.h"
#include "ViewportWidget.h"
#include "WindowCommands.h"
#include "app/Application.h"
#include "render/QtApplication.h"

namespace {

using host::gui::CurveEditor;
using host::gui::CurveView;
using host::gui::MainWindow;
using host::gui::SettingKind;
using host::gui::SettingRow;

// Both helpers pass the same name, so the pictures a test writes land beside the session's "prefs"
// folder.
std::filesystem::path tempFolder() { return guitest::tempFolder("gui_settings_panel_test"); }
guitest::Session& session() { return guitest::session("gui_settings_panel_test"); }

class PanelTest : public ::testing::Test {
 protected:
  // The session outlives each test, so the scene, the shared brush, the undo queue and the panel
  // are brought back to a known state here before every test.
  void SetUp() override {
    ASSERT_TRUE(run("file -new -f"));
    ASSERT_TRUE(host::gui::openStartScene(app(), ""));
    // The shared text ends inside its optionVar command, with no semicolon, so the flags added
    // here continue that command and need their leading space. The stencil mesh is removed
    // separately, as an earlier test may have left a name there.
    ASSERT_TRUE(run(std::string(guitest::kStraightAtTheSphere) +
                    " -iv KPOption_useValueEnvelope 0 -iv KPOption_useRadiusEnvelope 0;"
                    "optionVar -remove KPOption_stencilPolyNode"));
    // With the set-up's own commands out of the queue, a test's "undo" can take back only what
    // that test did.
    app().undoQueue().flush();
    // The variables were set behind the panel's back, so its controls are loaded now rather than
    // whenever its own watch next runs.
    panel().reload();
    QApplication::processEvents();
  }

  host::Application& app() { return *session().app; }
  MainWindow& window() { return *session().window; }
  host::gui::SettingsPanel& panel() { return window().settings(); }
  bool run(const std::string& mel) { return app().execute(mel).ok; }

  template <class W>
  W* control(const std::string& name) {
    // Controls carry their variable's full name as object name. The result is null both when no
    // widget has the name and when it is not a W; the check records that failure but does not stop
    // the test.
    auto* found = window().window().findChild<W*>(QString::fromStdString("KPOption_" + name));
    EXPECT_NE(found, nullptr) << name;
    return found;
  }
  // Reads the application's store and not the control, so a test sees what was really written,
  // with its type.
  const host::OptionValue* held(const std::string& name) {
    return app().optionVars().find("KPOption_" + name);
  }

  std::vector<MPoint> points() {
    MSelectionList list;
    EXPECT_TRUE(list.add("sphere"));
    MDagPath path;
    list.getDagPath(0, path);
    // "sphere" names the transform, while MFnMesh works on the shape below it.
    path.extendToShape();
    MPointArray array;
    MFnMesh(path).getPoints(array);
    return std::vector<MPoint>(&array[0], &array[0] + array.length());
  }

  // A left drag across the middle of the view, a pixel a move.
  void stroke() {
    host::gui::ViewportWidget& view = window().viewport();
    // The drag is centred: in a view 800 pixels wide it goes from x 380 to 420, with one press, 40
    // moves and a release.
    const QPoint from(view.width() / 2 - 20, view.height() / 2), to = from + QPoint(40, 0);
    const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButton button,
                          Qt::MouseButtons buttons) {
      // `button` is the one that changed and `buttons` those still down: a move has no change but
      // the left one held, and the release leaves none held.
      QMouseEvent event(type, at, view.mapToGlobal(at), button, buttons, Qt::NoModifier);
      // sendEvent delivers before it returns, so the view has handled the whole stroke when
      // stroke() ends and points() can be read at once.
      QApplication::sendEvent(&view, &event);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    for (int x = from.x() + 1; x <= to.x(); ++x)
      send(QEvent::MouseMove, {x, from.y()}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
  }

  // Waits for the panel's own watch, not more than two seconds.
  bool waitFor(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      // qWait runs the event loop while it waits; a plain sleep would keep the panel's watch from
      // ever firing.
      QTest::qWait(20);
    }
    return true;
  }
};

// Sends one event straight to the curve view, at a position in the widget's own coordinates, as
// toWidget() gives them. A release reports no button held; the other types report `button` as
// held.
void mouse(CurveView& view, QEvent::Type type, QPointF at, Qt::MouseButton button) {
  const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
  QMouseEvent event(type, at, view.mapToGlobal(at.toPoint()), button,
                    type == QEvent::MouseMove ? Qt::MouseButtons(button) : buttons, Qt::NoModifier);
  QApplication::sendEvent(&view, &event);
}

// The move halfway makes the drag arrive in two steps, as from a hand, so the point has to follow
// from a place it was already moved to.
void dragPoint(CurveView& view, QPointF from, QPointF to) {
  mouse(view, QEvent::MouseButtonPress, from, Qt::LeftButton);
  mouse(view, QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
  mouse(view, QEvent::MouseMove, to, Qt::LeftButton);
  mouse(view, QEvent::MouseButtonRelease, to, Qt::LeftButton);
}

// Counts by index, so `after` must have at least as many points as `before`. Changes within 1e-9
// count as not moved.
int movedCount(const std::vector<MPoint>& before, const std::vector<MPoint>& after) {
  int moved = 0;
  for (size_t i = 0; i < before.size(); ++i) moved += !before[i].isEquivalent(after[i], 1e-9);
  return moved;
}

// The sizes are compared first because the loop indexes both lists. A failed ASSERT leaves only
// this function, and the calling test carries on.
void expectSame(const std::vector<MPoint>& a, const std::vector<MPoint>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i)
    ASSERT_TRUE(a[i].isEquivalent(b[i], 1e-9)) << "vertex " << i;
}

TEST_F(PanelTest, EverySettingHasAControlOfItsKind) {
  for (const SettingRow& row : host::gui::settingRows()) {
    SCOPED_TRACE(row.name);
    QWidget* widget = control<QWidget>(row.name);
    ASSERT_NE(widget, nullptr);
    const char* expected = "";
    switch (row.kind) {
      case SettingKind::Float: expected = "QDoubleSpinBox"; break;
      case SettingKind::Int: expected = "QSpinBox"; break;
      case SettingKind::Bool: expected = "QCheckBox"; break;
      case SettingKind::Choice: expected = "QComboBox"; break;
      case SettingKind::Colour: expected = "QPushButton"; break;
      // A ramp has no standard Qt class to ask for, so this check is loose; the casts after the
      // loop pin the three curves to CurveEditor.
      case SettingKind::Ramp: expected = "QWidget"; break;
      case SettingKind::PictureFile: expected = "QLineEdit"; break;
      case SettingKind::MeshName: expected = "QComboBox"; break;
    }
    // inherits() also accepts subclasses, so a control derived from the expected Qt class passes.
    EXPECT_TRUE(widget->inherits(expected)) << widget->metaObject()->className();
    // control() searches the whole window, so being inside the panel has to be checked separately.
    EXPECT_TRUE(panel().isAncestorOf(widget));
  }
  EXPECT_NE(dynamic_cast<CurveEditor*>(control<QWidget>("fallOffRamp")), nullptr);
  EXPECT_NE(dynamic_cast<CurveEditor*>(control<QWidget>("valueEnvelope")), nullptr);
  EXPECT_NE(dynamic_cast<CurveEditor*>(control<QWidget>("radiusEnvelope")), nullptr);
}

TEST_F(PanelTest, ControlsWriteTheirVariablesInTheToolsForm) {
  // With vertexColorR gone, its case can pass only if the button writes it. The plane gives the
  // mesh list a second name to choose beside the sphere.
  ASSERT_TRUE(run("optionVar -remove KPOption_vertexColorR; polyPlane -n stencilPlane"));
  panel().reload();
  struct Case {
    const char* name;
    std::function<void()> change;
    host::OptionValue expected;
  };
  // Each case names a variable, makes the change through its control and gives the value expected
  // in the store. The literal's type matters: 1 is an int, 1.0 a double.
  const Case cases[] = {
      {"spacing", [&] { control<QDoubleSpinBox>("spacing")->setValue(0.25); }, 0.25},
      {"centerNormalStackSize", [&] { control<QSpinBox>("centerNormalStackSize")->setValue(4); },
       4},
      {"useMask", [&] { control<QCheckBox>("useMask")->setChecked(true); }, 1},
      {"valueEnvelopeMode",
       [&] {
         // Entries are picked by the text an artist reads, so their order in the list may change
         // without breaking the case.
         auto* box = control<QComboBox>("valueEnvelopeMode");
         box->setCurrentIndex(box->findText("Distance travelled"));
       },
       0},
      {"tabletPressureModeRadius",
       [&] {
         auto* box = control<QComboBox>("tabletPressureModeRadius");
         box->setCurrentIndex(box->findText("Multiply"));
       },
       0},
      {"vertexColorR",
       [&] {
         // One button stands for three variables. The case checks the red one, and the lines after
         // the loop check that green became 0.0 and blue 1.0.
         auto* button = dynamic_cast<host::gui::ColourButton*>(control<QWidget>("vertexColor"));
         ASSERT_NE(button, nullptr);
         button->setColour(QColor::fromRgbF(1, 0, 1));
       },
       1.0},
      {"stencilPolyNode",
       [&] {
         auto* box = dynamic_cast<host::gui::MeshNameBox*>(control<QWidget>("stencilPolyNode"));
         ASSERT_NE(box, nullptr);
         // The names are gathered anew so that the plane made above can be found in the box.
         box->listMeshes();
         ASSERT_GE(box->findText("sphere"), 0) << "the scene's meshes are offered";
         const int plane = box->findText("stencilPlane");
         ASSERT_GE(plane, 0);
         box->setCurrentIndex(plane);
         // Qt sends activated() only for a user's choice, not for setCurrentIndex(), so the test
         // sends it as a click on the entry would.
         emit box->activated(plane);
       },
       std::string("stencilPlane")},
      {"valueEnvelope",
       [&] {
         auto* editor = dynamic_cast<CurveEditor*>(control<QWidget>("valueEnvelope"));
         ASSERT_NE(editor, nullptr);
         // The entry's fields are index, position, value and interpolation, while the text puts
         // value before position: value 1 at position 0 becomes "0.5,0,1" once the value is set to
         // 0.5.
         editor->view().setEntries({{0, 0.0f, 1.0f, 1}});
         // The value box edits the selected point, so a point must be selected first.
         editor->view().select(0);
         editor->value().setValue(0.5);
       },
       std::string("0.5,0,1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.change();
    const host::OptionValue* value = held(c.name);
    ASSERT_NE(value, nullptr);
    // The comparison covers the type held as well as the number, hence the variant index in the
    // message.
    EXPECT_EQ(*value, c.expected) << "held as variant " << value->index();
  }
  EXPECT_EQ(*held("vertexColorG"), host::OptionValue(0.0));
  EXPECT_EQ(*held("vertexColorB"), host::OptionValue(1.0));
}

TEST_F(PanelTest, ADraggedCurveWritesTheRampTextAndTheNextStrokeUsesIt) {
  auto* editor = dynamic_cast<CurveEditor*>(control<QWidget>("fallOffRamp"));
  ASSERT_NE(editor, nullptr);
  CurveView& view = editor->view();
  ASSERT_EQ(view.entries().size(), 2u);  // the text the test set: 1 at the centre, 0 at the rim

  // `rest` and `falling` are the references: the untouched mesh, and the stroke with the original
  // falloff. The undo puts the mesh back so that every stroke here starts from the same shape.
  const std::vector<MPoint> rest = points();
  stroke();
  const std::vector<MPoint> falling = points();
  ASSERT_TRUE(run("undo"));

  // The rim's point dragged past the top edge stays at the top: a flat brush.
  dragPoint(view, view.toWidget(1, 0), view.toWidget(1, 1) + QPointF(20, -40));
  // The drag ends 20 pixels right of and 40 above the corner, and the point is held at position 1
  // and value 1. Only the second entry's value changes, from 0 to 1.
  EXPECT_EQ(std::get<std::string>(*held("fallOffRamp")), "1,0,1,1,1,1");
  stroke();
  const std::vector<MPoint> flat = points();
  // Without this, two strokes that did nothing would pass as the same below.
  EXPECT_GT(movedCount(rest, flat), 0);
  ASSERT_TRUE(run("undo"));
  // The same text set by a script gives the same stroke; the old one a different one.
  ASSERT_TRUE(run("optionVar -sv KPOption_fallOffRamp \"1,0,1,1,1,1\""));
  stroke();
  expectSame(points(), flat);
  bool differs = false;
  // One differing vertex is enough, so the loop stops at the first.
  for (size_t i = 0; i < flat.size() && !differs; ++i)
    differs = !flat[i].isEquivalent(falling[i], 1e-9);
  EXPECT_TRUE(differs) << "the dragged curve changed nothing";
}

TEST_F(PanelTest, CurvePointsAreAddedRetimedAndRemoved) {
  auto* editor = dynamic_cast<CurveEditor*>(control<QWidget>("fallOffRamp"));
  ASSERT_NE(editor, nullptr);
  CurveView& view = editor->view();
  const auto text = [&] { return std::get<std::string>(*held("fallOffRamp")); };

  // toWidget() takes position, then value. The new point goes to the end of the text although it
  // lies between the other two, which is why it is selected as index 2.
  mouse(view, QEvent::MouseButtonDblClick, view.toWidget(0.5f, 0.25f), Qt::LeftButton);
  EXPECT_EQ(text(), "1,0,1,0.25,0.5,1,0,1,1");
  ASSERT_EQ(view.selected(), 2);
  editor->interpolation().setCurrentIndex(editor->interpolation().findText("Smooth"));
  EXPECT_EQ(text(), "1,0,1,0.25,0.5,2,0,1,1");
  // The point stays selected after its interpolation changed, so this box still acts on it: only
  // its position in the text changes.
  editor->position().setValue(0.75);
  EXPECT_EQ(text(), "1,0,1,0.25,0.75,2,0,1,1");

  // A right press removes the point under it, here at its new position 0.75, and the two original
  // entries remain.
  mouse(view, QEvent::MouseButtonPress, view.toWidget(0.75f, 0.25f), Qt::RightButton);
  EXPECT_EQ(text(), "1,0,1,0,1,1");
  mouse(view, QEvent::MouseButtonPress, view.toWidget(0, 1), Qt::RightButton);
  EXPECT_EQ(text(), "0,1,1");
  // The last point stays: the tool always has a curve.
  mouse(view, QEvent::MouseButtonPress, view.toWidget(1, 0), Qt::RightButton);
  EXPECT_EQ(text(), "0,1,1");
  // The Delete key is a second way to remove a point, so the rule for the last one is tried there
  // too.
  view.select(0);
  QTest::keyClick(&view, Qt::Key_Delete);
  EXPECT_EQ(text(), "0,1,1");

  // A shape replaces the curve.
  QAction* soft = nullptr;
  for (QAction* action : editor->shapes().menu()->actions())
    if (action->text() == "Soft") soft = action;
  ASSERT_NE(soft, nullptr);
  // trigger() does what choosing the menu entry does. Both points are replaced, so interpolation 2
  // appears on each.
  soft->trigger();
  EXPECT_EQ(text(), "1,0,2,0,1,2");
  EXPECT_EQ(view.entries().size(), 2u);
}

TEST_F(PanelTest, ScriptChangesShowInThePanelAndLoadingWritesNothing) {
  // A missing variable shows whether loading writes: the control must show the default while the
  // store still lacks the name.
  ASSERT_TRUE(run("optionVar -remove KPOption_smoothScale"));
  panel().reload();
  EXPECT_FALSE(app().optionVars().exists("KPOption_smoothScale"));
  EXPECT_NEAR(control<QDoubleSpinBox>("smoothScale")->value(), 0.4, 1e-9);  // the tool's default

  // Run as a script runs, without the window's own refresh.
  ASSERT_TRUE(app()
                  .execute("optionVar -fv KPOption_radius 7 -iv KPOption_vectorType 42"
                           " -iv KPOption_reflectAxisZ 1 -sv KPOption_radiusEnvelope \"0.5,0.2,2\"")
                  .ok);
  auto* radius = control<QDoubleSpinBox>("radius");
  // Only the radius is waited for. The checks after it rely on the panel having loaded the other
  // changes of the same command by then.
  EXPECT_TRUE(waitFor([&] { return radius->value() == 7.0; }));
  EXPECT_EQ(control<QComboBox>("vectorType")->currentText(), "Face normal");
  EXPECT_TRUE(control<QCheckBox>("reflectAxisZ")->isChecked());
  auto* envelope = dynamic_cast<CurveEditor*>(control<QWidget>("radiusEnvelope"));
  // The text "0.5,0.2,2" is a single entry: value 0.5, position 0.2, interpolation 2.
  ASSERT_EQ(envelope->view().entries().size(), 1u);
  EXPECT_EQ(envelope->view().entries()[0].interpolation, 2);
  // Showing a value the choices cannot hold rewrote nothing.
  EXPECT_EQ(*held("vectorType"), host::OptionValue(42));
  // The panel finds no difference left to load, even though its choice box cannot show 42 as such.
  EXPECT_FALSE(panel().reloadChanged());
}

TEST_F(PanelTest, MaskButtonsInvertAndClearTheSculptedMeshsMask) {
  // Masking is on from the start, so the first stroke also shows that an empty mask holds nothing
  // back.
  ASSERT_TRUE(run("optionVar -iv KPOption_useMask 1"));
  const std::vector<MPoint> rest = points();
  stroke();
  const std::vector<MPoint> unmasked = points();
  ASSERT_GT(movedCount(rest, unmasked), 0);
  ASSERT_TRUE(run("undo"));

  auto* invert = window().window().findChild<QPushButton*>("mask-invert");
  auto* clear = window().window().findChild<QPushButton*>("mask-clear");
  ASSERT_NE(invert, nullptr);
  ASSERT_NE(clear, nullptr);
  invert->click();  // an empty mask inverted holds every vertex
  stroke();
  // The held stroke moved no vertex, so no undo is needed before the next one: it starts from
  // `rest` again and can be compared with `unmasked`.
  EXPECT_EQ(movedCount(rest, points()), 0);
  clear->click();
  stroke();
  expectSame(points(), unmasked);
}

TEST_F(PanelTest, StencilPickersReachTheTool) {
  const std::string picture = (tempFolder() / "white.png").string();
  QImage white(8, 8, QImage::Format_RGB32);
  white.fill(Qt::white);
  ASSERT_TRUE(white.save(QString::fromStdString(picture)));
  // A stencil mesh out of the view's way: no ray meets it, so the stencil holds every vertex.
  ASSERT_TRUE(run("polyPlane -w 2 -h 2 -n farPlane; move 500 0 0 farPlane;"));
  const std::vector<MPoint> rest = points();

  control<QCheckBox>("useStencil")->setChecked(true);
  auto* file = control<QLineEdit>("stencilImageFile");
  file->setText(QString::fromStdString(picture));
  // setText() does not send editingFinished(), which Qt sends when the artist presses Enter or
  // leaves the field, so the test sends it.
  emit file->editingFinished();
  auto* mesh = dynamic_cast<host::gui::MeshNameBox*>(control<QWidget>("stencilPolyNode"));
  ASSERT_NE(mesh, nullptr);
  mesh->listMeshes();
  const int far = mesh->findText("farPlane");
  ASSERT_GE(far, 0);
  mesh->setCurrentIndex(far);
  emit mesh->activated(far);
  EXPECT_EQ(std::get<std::string>(*held("stencilImageFile")), picture);
  stroke();
  EXPECT_EQ(movedCount(rest, points()), 0);

  // The picture and the mesh stay chosen and only the switch changes, so movement now shows that
  // the stencil, not a stroke that missed, held the vertices before.
  control<QCheckBox>("useStencil")->setChecked(false);
  stroke();
  EXPECT_GT(movedCount(rest, points()), 0);
}

}  // namespace

// The first test's SetUp makes the session, by which time runGuiTests has made the QApplication it
// needs.
int main(int argc, char** argv) { return guitest::runGuiTests(argc, argv); }
