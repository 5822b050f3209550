// Tablet readings of viewEvent reach event filters on MQtUtil::mainWindow() as real
// QTabletEvents, before the tool sees the pointer event, and go on to the window unless a filter
// keeps them.
#include <maya/MGlobal.h>
#include <maya/MQtUtil.h>

#include <QtCore/QObject>
#include <QtGui/QTabletEvent>

#include <optional>
#include <string>
#include <vector>

#include "view_fixture.h"

namespace {

const std::string kRecorder = std::string(KELPRA_TEST_PLUGIN_DIR) + "/view_recorder.so";

// The type is Qt's own event number: 87 is TabletMove, 92 TabletPress and 93 TabletRelease, as
// used in the expected lists.
struct Reading {
  int type;
  double pressure;
  int xTilt, yTilt, pointerType;
  bool operator==(const Reading&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Reading& r) {
  return os << "{" << r.type << " " << r.pressure << " " << r.xTilt << " " << r.yTilt << " "
            << r.pointerType << "}";
}

// Records the tablet events it sees; optionally swallows one type, optionally notes each event
// in the recorder tool's log so the order against the tool's events shows.
class TabletFilter : public QObject {
 public:
  // The default swallow type None never equals a tablet type, so by default nothing is kept back.
  // The class needs no removal code: Qt drops a filter object when it is destroyed.
  explicit TabletFilter(QEvent::Type swallow = QEvent::None, bool noteInLog = false)
      : swallow_(swallow), noteInLog_(noteInLog) {
    MQtUtil::mainWindow()->installEventFilter(this);
  }

  bool eventFilter(QObject* watched, QEvent* event) override {
    const QEvent::Type type = event->type();
    if (type != QEvent::TabletPress && type != QEvent::TabletMove && type != QEvent::TabletRelease)
      return false;
    EXPECT_EQ(watched, MQtUtil::mainWindow());
    const auto* tablet = static_cast<QTabletEvent*>(event);
    // Recorded before the decision to swallow, so a filter also lists the events it keeps from the
    // window.
    readings.push_back({int(type), tablet->pressure(), tablet->xTilt(), tablet->yTilt(),
                        int(tablet->pointerType())});
    // The command runs inside the filter, so its note stands in the log before anything the tool
    // logs for the same sample.
    if (noteInLog_)
      MGlobal::executeCommand("recorderCtx -e -note tablet" +
                              MString(std::to_string(type).c_str()));
    return type == swallow_;
  }

  std::vector<Reading> readings;

 private:
  QEvent::Type swallow_;
  bool noteInLog_;
};

class RenderTabletTest : public view_test::ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    // A fatal failure in SetUp skips the test body, so the tests can use the window without
    // checking it.
    ASSERT_NE(MQtUtil::mainWindow(), nullptr);
    // Installed before the tests' filters, so it runs after them: it sees what they let through
    // to the window.
    atTheWindow_.emplace();
  }

  std::vector<int> received() {
    std::vector<int> out;
    for (const Reading& r : atTheWindow_->readings) out.push_back(r.type);
    return out;
  }

 private:
  // Optional so that the filter is built in SetUp, once the window is known to exist, and not
  // together with the fixture object.
  std::optional<TabletFilter> atTheWindow_;
};

TEST_F(RenderTabletTest, FiltersSeePressMoveReleaseAsSentAndTheWindowGetsEach) {
  // Qt calls the newest filter first, so the order is second, first, then the fixture's. Equal
  // lists show that none of them stops or alters an event.
  TabletFilter first, second;
  // The -tablet flag takes pressure, x tilt, y tilt and pointer type. Drag, hold and the move
  // after the release all become TabletMove, hence three 87s below.
  run("viewEvent -press 10 20 -tablet 0.25 10 -20 1;"
      "viewEvent -drag 12 22 -tablet 0.5 30 40 1;"
      "viewEvent -hold 12 22 -tablet 0.75 -90 90 2;"
      "viewEvent -release 12 22 -tablet 0 0 0 3;"
      "viewEvent -move 14 24 -tablet 0 5 6 1;");
  const std::vector<Reading> expected = {{92, 0.25, 10, -20, 1},
                                         {87, 0.5, 30, 40, 1},
                                         {87, 0.75, -90, 90, 2},
                                         {93, 0.0, 0, 0, 3},
                                         {87, 0.0, 5, 6, 1}};
  EXPECT_EQ(first.readings, expected);
  EXPECT_EQ(second.readings, expected);
  EXPECT_EQ(received(), (std::vector<int>{92, 87, 87, 93, 87}));
}

TEST_F(RenderTabletTest, EventsWithoutTabletOrWithABadReadingSendNothing) {
  TabletFilter filter;
  run("viewEvent -press 10 20; viewEvent -release 10 20;");
  // Pressure 1.5 is above the limit of 1; in the next line the pressure is good and pointer type 7
  // is the bad value.
  fails("viewEvent -press 10 20 -tablet 1.5 0 0 1");
  fails("viewEvent -press 10 20 -tablet 0.5 0 0 7");
  EXPECT_TRUE(filter.readings.empty());
  EXPECT_TRUE(received().empty());
}

TEST_F(RenderTabletTest, AnEventAFilterKeepsDoesNotReachTheWindow) {
  TabletFilter keepsMoves(QEvent::TabletMove);
  run("viewEvent -press 1 1 -tablet 1 0 0 1; viewEvent -drag 2 2 -tablet 1 0 0 1; viewEvent "
      "-release 2 2 -tablet 1 0 0 1;");
  // The filter saw all three events, but the move ended there: the window lists press and release
  // alone.
  EXPECT_EQ(keepsMoves.readings.size(), 3u);
  EXPECT_EQ(received(), (std::vector<int>{92, 93}));
}

TEST_F(RenderTabletTest, TheTabletEventArrivesBeforeThePointerEventItBelongsTo) {
  // The log is cleared last, once the tool is current, so it starts empty for the events below.
  run("loadPlugin \"" + kRecorder +
      "\"; recorderCtx rec; setToolTo rec; recorderCtx -e -clear rec;");
  TabletFilter noting(QEvent::None, true);
  run("viewEvent -press 10 20 -tablet 0.5 0 0 1; viewEvent -drag 11 20 -tablet 0.5 0 0 1;"
      "viewEvent -release 11 20 -tablet 0.5 0 0 1;");
  const std::vector<std::string> log = run("recorderCtx -q -log rec").asStringArray();
  // Each note must come directly before the pointer line of its own sample. No tablet note
  // precedes the closing timed entry.
  const std::vector<std::string> expected = {"note tablet92 with context",
                                             "press 10 20 none",
                                             "note tablet87 with context",
                                             "drag 11 20 none",
                                             "note tablet93 with context",
                                             "release 11 20 none",
                                             "timed"};
  EXPECT_EQ(log, expected);
}

}  // namespace
