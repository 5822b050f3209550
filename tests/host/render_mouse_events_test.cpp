// Pointer samples reach the Qt main window as mouse events too, after the tablet event of a
// sample that carries a reading; viewStroke -tablet gives every sample of a stroke one reading.
#include <maya/MQtUtil.h>

#include <QtCore/QObject>
#include <QtGui/QMouseEvent>
#include <QtGui/QTabletEvent>

#include <string>
#include <vector>

#include "view_fixture.h"

namespace {

// Compared field by field with exact equality. That works for the doubles because the readings
// used, 0.5 and 0.25, have exact binary forms.
struct Seen {
  int type;
  int x, y;  // Qt's widget position, rows from the top
  bool synthesized;
  double pressure;  // tablet events only
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{" << s.type << " " << s.x << "," << s.y << " " << s.synthesized << " "
            << s.pressure << "}";
}

// Records the mouse and tablet events the main window gets, in order.
class Recorder : public QObject {
 public:
  // The main window must already exist. The destructor takes the filter off again, so a Recorder
  // sees just the events sent during its own lifetime.
  Recorder() { MQtUtil::mainWindow()->installEventFilter(this); }
  ~Recorder() override { MQtUtil::mainWindow()->removeEventFilter(this); }

  bool eventFilter(QObject*, QEvent* event) override {
    switch (event->type()) {
      case QEvent::MouseButtonPress:
      case QEvent::MouseMove:
      case QEvent::MouseButtonRelease: {
        const auto* m = static_cast<QMouseEvent*>(event);
        // source() separates a mouse event made from a pen sample from one sent on its own;
        // pressure stays 0 because a mouse event carries none.
        seen.push_back({int(event->type()), int(m->localPos().x()), int(m->localPos().y()),
                        m->source() != Qt::MouseEventNotSynthesized, 0.0});
        break;
      }
      case QEvent::TabletPress:
      case QEvent::TabletMove:
      case QEvent::TabletRelease: {
        const auto* t = static_cast<QTabletEvent*>(event);
        seen.push_back(
            {int(event->type()), int(t->posF().x()), int(t->posF().y()), false, t->pressure()});
        break;
      }
      default: break;
    }
    // Returning false lets the event travel on, so recording does not change what the window gets.
    return false;
  }

  std::vector<Seen> seen;
};

class RenderMouseEventsTest : public view_test::ViewFixture {};

constexpr int kPress = QEvent::MouseButtonPress, kMove = QEvent::MouseMove,
              kRelease = QEvent::MouseButtonRelease;

TEST_F(RenderMouseEventsTest, EverySampleReachesTheWindowAsAMouseEvent) {
  Recorder recorder;
  run("viewEvent -press 10 20; viewEvent -drag 11 20; viewEvent -hold 11 20;"
      "viewEvent -release 11 20; viewEvent -move 12 30;");
  // The command counts y from the bottom and Qt from the top: in this 480-row window 20 becomes
  // 480 - 20 = 460 and 30 becomes 450. Drag, hold and plain move all arrive as MouseMove, the hold
  // with an unchanged position.
  const std::vector<Seen> expected = {{kPress, 10, 460, false, 0.0},
                                      {kMove, 11, 460, false, 0.0},
                                      {kMove, 11, 460, false, 0.0},
                                      {kRelease, 11, 460, false, 0.0},
                                      {kMove, 12, 450, false, 0.0}};
  EXPECT_EQ(recorder.seen, expected);
}

TEST_F(RenderMouseEventsTest, APenSampleIsATabletEventThenAMouseEventMadeFromIt) {
  Recorder recorder;
  run("viewEvent -press 10 20 -tablet 0.5 0 0 3");
  const std::vector<Seen> expected = {{QEvent::TabletPress, 10, 460, false, 0.5},
                                      {kPress, 10, 460, true, 0.0}};
  EXPECT_EQ(recorder.seen, expected);
}

TEST_F(RenderMouseEventsTest, StrokeCarriesItsTabletReadingOnEverySample) {
  Recorder recorder;
  // The stroke's result is its sample count: press, two moves and release make 4, matching the
  // four tablet events checked below.
  EXPECT_EQ(run("viewStroke -tablet 0.25 10 -5 1 0 0 2 0").asInt(), 4);
  // Qt numbers the tablet types 87, 92 and 93, far above mouse press, release and move at 2, 3 and
  // 5, so one comparison picks out the tablet events.
  std::vector<int> tabletTypes;
  for (const Seen& s : recorder.seen)
    if (s.type >= QEvent::TabletMove) {
      tabletTypes.push_back(s.type);
      EXPECT_EQ(s.pressure, 0.25);
    }
  EXPECT_EQ(tabletTypes, (std::vector<int>{QEvent::TabletPress, QEvent::TabletMove,
                                           QEvent::TabletMove, QEvent::TabletRelease}));

  // Without this the events of the good stroke would still be listed and the emptiness check would
  // fail.
  recorder.seen.clear();
  EXPECT_NE(fails("viewStroke -tablet 2 0 0 1 0 0 2 0").find("the pressure must lie in 0..1"),
            std::string::npos);
  EXPECT_TRUE(recorder.seen.empty()) << "a bad reading sends nothing";
}

}  // namespace
