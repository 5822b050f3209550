// The manipulator node: its three ramps cleared and loaded from ramp entry strings, and the
// tablet filter it carries recording pen and mouse readings from the host's main window.
#include <gtest/gtest.h>

#include <maya/MFloatArray.h>
#include <maya/MIntArray.h>
#include <maya/MQtUtil.h>
#include <maya/MRampAttribute.h>

#include <QtCore/QObject>
#include <QtGui/QTabletEvent>

#include <string>
#include <vector>

#include "data/KPManipReadings.h"
#include "sculpt_tool_fixture.h"

namespace {

using kelpra_test::SculptToolFixture;

// One ramp entry, in the form in which the tests set and compare ramps. The field order differs
// from the entry strings, which put the value first: "0.5,0.2,2" is the entry {0.2, 0.5, 2}.
// Equality is exact, so expected numbers must be written as float literals.
struct Entry {
  float position, value;
  int interp;
  bool operator==(const Entry&) const = default;
};

// Lets a failed comparison print the entries in readable form.
std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << "{" << e.position << " " << e.value << " " << e.interp << "}";
}

// Keeps the order in which getEntries returns the entries and does not sort by position, so the
// expected lists depend on that order too.
std::vector<Entry> entriesOf(MRampAttribute& ramp) {
  MIntArray indices, interps;
  MFloatArray positions, values;
  ramp.getEntries(indices, positions, values, interps);
  std::vector<Entry> out;
  for (unsigned i = 0; i < indices.length(); ++i)
    out.push_back({positions[i], values[i], interps[i]});
  return out;
}

void replaceEntries(MRampAttribute& ramp, const std::vector<Entry>& entries) {
  MIntArray indices, interps;
  MFloatArray positions, values;
  ramp.getEntries(indices, positions, values, interps);
  if (indices.length() > 0) ramp.deleteEntries(indices);
  // The arrays still hold the old entries from getEntries; without clearing, these would be added
  // back along with the new ones.
  positions.clear(), values.clear(), interps.clear();
  for (const Entry& e : entries) {
    positions.append(e.position), values.append(e.value), interps.append(e.interp);
  }
  if (!entries.empty()) ramp.addEntries(positions, values, interps);
}

class ManipNodeTest : public SculptToolFixture {};

// Loading clears the ramp down to one entry at position 0 with value 1, puts the first group of
// three into that entry and adds an entry for each further group. An incomplete group gives
// kFailure but does not undo what was done before it.
TEST_F(ManipNodeTest, RampsClearAndLoadFromEntryStrings) {
  const std::vector<Entry> three = {{0.0f, 0.2f, 1}, {0.5f, 0.7f, 3}, {1.0f, 0.1f, 1}};
  struct Case {
    const char* name;
    std::vector<Entry> before;
    const char* text;  // null: clear only
    MStatus::MStatusCode code;
    std::vector<Entry> after;
  };
  // In "1,0,1,0,1" the first three pieces set {0, 1, 1} and the remaining two fail. "1,0" has no
  // full group, so the cleared entry stays. Clearing keeps the first entry no further than 0.01
  // from the start, or else the very first one, and preserves its interpolation: 0.005 wins over
  // 0.0 because it comes earlier.
  const Case cases[] = {
      {"one group over three entries", three, "0.5,0.2,2", MS::kSuccess, {{0.2f, 0.5f, 2}}},
      {"a whole ramp", three, "1,0,1,0,1,1", MS::kSuccess, {{0.0f, 1.0f, 1}, {1.0f, 0.0f, 1}}},
      {"five pieces set the first entry only", three, "1,0,1,0,1", MS::kFailure, {{0.0f, 1.0f, 1}}},
      {"two pieces leave the ramp cleared", three, "1,0", MS::kFailure, {{0.0f, 1.0f, 1}}},
      {"an empty ramp gets the first group added",
       {},
       "0.25,0.5,0",
       MS::kSuccess,
       {{0.5f, 0.25f, 0}}},
      {"clearing entries all above 0.01 keeps the first one, moved to 0",
       {{0.3f, 0.2f, 2}, {0.6f, 0.4f, 1}, {0.9f, 0.8f, 3}},
       nullptr,
       MS::kSuccess,
       {{0.0f, 1.0f, 2}}},
      {"clearing keeps the first near-zero entry",
       {{0.5f, 0.2f, 1}, {0.005f, 0.4f, 3}, {0.0f, 0.8f, 2}},
       nullptr,
       MS::kSuccess,
       {{0.0f, 1.0f, 3}}},
      {"clearing a single entry changes nothing",
       {{0.4f, 0.3f, 2}},
       nullptr,
       MS::kNotImplemented,
       {{0.4f, 0.3f, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    KelpraManipNode* manip = makeManip();
    ASSERT_NE(manip, nullptr);
    // The radius envelope stands in for all three ramps here, since both methods take the ramp as
    // a parameter.
    MRampAttribute& ramp = manip->radiusEnvelopeAttr;
    replaceEntries(ramp, c.before);
    const MStatus status =
        c.text ? manip->setRampAttrEntries(c.text, ramp) : manip->clearRampAttr(ramp);
    EXPECT_EQ(status.statusCode(), c.code);
    EXPECT_EQ(entriesOf(ramp), c.after);
  }
}

TEST_F(ManipNodeTest, EngineReadsTheRampsThroughTheNode) {
  KelpraManipNode* manip = makeManip();
  ASSERT_NE(manip, nullptr);
  manip->setRampAttrEntries("1,0,1,0,1,1", manip->fallOffRampAttr);
  // A single entry makes the ramp constant, so the lookup at 0.9 below must still give 0.5.
  manip->setRampAttrEntries("0.5,0,1", manip->valueEnvelopeAttr);
  float value = -1.0f;
  // The ramp falls in a straight line from 1 at position 0 to 0 at position 1, hence 0.75 at 0.25.
  ASSERT_TRUE(KPManipReadings::rampValueAt(manip, KPBrushRamp::kFallOff, 0.25f, value));
  EXPECT_FLOAT_EQ(value, 0.75f);
  ASSERT_TRUE(KPManipReadings::rampValueAt(manip, KPBrushRamp::kValueEnvelope, 0.9f, value));
  EXPECT_FLOAT_EQ(value, 0.5f);
  // No value of these ramps is -1, so finding it unchanged proves that the failed lookup did not
  // write to its output.
  value = -1.0f;
  EXPECT_FALSE(KPManipReadings::rampValueAt(nullptr, KPBrushRamp::kFallOff, 0.5f, value));
  EXPECT_EQ(value, -1.0f);
}

// The tablet event types that reach the main window itself.
class WindowRecorder : public QObject {
 public:
  // The filter is tied to the object's lifetime: the destructor takes it off again, so a recorder
  // must not outlive the main window.
  WindowRecorder() { MQtUtil::mainWindow()->installEventFilter(this); }
  ~WindowRecorder() override { MQtUtil::mainWindow()->removeEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    const QEvent::Type t = event->type();
    // Other events are ignored, so the mouse traffic of a test does not disturb the recorded list.
    if (t == QEvent::TabletPress || t == QEvent::TabletMove || t == QEvent::TabletRelease)
      types.push_back(t);
    // Returning false lets the event continue; the recorder only watches.
    return false;
  }
  std::vector<QEvent::Type> types;
};

class TabletFilterTest : public SculptToolFixture {
 protected:
  // Reads through KPManipReadings rather than the filter's own members, so the tests cover the
  // path by which the sample leaves the node.
  static KPTabletSample reading(const KelpraManipNode* node) {
    return KPManipReadings::tabletSample(node);
  }
};

TEST_F(TabletFilterTest, TwoNodesBothRecordPressMoveAndReleaseAndEveryEventPassesOn) {
  // Installed first, so it runs after the nodes' filters and sees what they let through.
  WindowRecorder atTheWindow;
  KelpraManipNode* first = makeManip();
  KelpraManipNode* second = makeManip();
  ASSERT_TRUE(first && second);

  // The numbers after -tablet are pressure, x tilt, y tilt and pointer type, as the checks below
  // read them back.
  run("viewEvent -press 10 10 -tablet 0.25 10 -20 1");
  for (KelpraManipNode* node : {first, second}) {
    const KPTabletSample s = reading(node);
    EXPECT_EQ(s.pressure, 0.25);
    EXPECT_EQ(s.xTilt, 10);
    EXPECT_EQ(s.yTilt, -20);
    EXPECT_EQ(s.pointerType, 1);
    // Two separate states: the sample is active while readings come in, and tabletDown tells
    // whether the pen is pressed. Press sets both and release clears both.
    EXPECT_TRUE(s.active && node->tabletFilter.tabletDown());
  }
  run("viewEvent -drag 12 10 -tablet 0.5 0 5 3");
  // The drag must reach both nodes, so pressure is checked on one and pointer type on the other.
  EXPECT_EQ(reading(first).pressure, 0.5);
  EXPECT_EQ(reading(second).pointerType, 3);
  run("viewEvent -release 12 10 -tablet 0 0 0 3");
  for (KelpraManipNode* node : {first, second}) {
    EXPECT_FALSE(reading(node).active);
    EXPECT_FALSE(node->tabletFilter.tabletDown());
    EXPECT_EQ(reading(node).pressure, 0.0);
  }
  // The pen in the air after the release makes the reading active again.
  run("viewEvent -move 14 10 -tablet 0 0 0 1");
  EXPECT_TRUE(reading(first).active);

  // Each event appears once although two filters saw it. The drag and the final hover both arrive
  // as TabletMove.
  const std::vector<QEvent::Type> expected = {QEvent::TabletPress, QEvent::TabletMove,
                                              QEvent::TabletRelease, QEvent::TabletMove};
  EXPECT_EQ(atTheWindow.types, expected);
}

TEST_F(TabletFilterTest, MousePressRecordsAMouseButAPressMadeFromThePenKeepsThePen) {
  KelpraManipNode* manip = makeManip();
  ASSERT_NE(manip, nullptr);
  // Before any input the pointer type counts as unset, which a reader can tell apart from type 0,
  // the mouse.
  EXPECT_FALSE(reading(manip).pointerTypeSet);

  // The host sends the eraser's press, then the mouse press Qt makes from it.
  run("viewEvent -press 10 10 -tablet 0.3 5 5 3");
  // The mouse press that follows the pen's must not overwrite the sample, or type and pressure
  // would read 0 and 1.0 here.
  EXPECT_EQ(reading(manip).pointerType, 3);
  EXPECT_EQ(reading(manip).pressure, 0.3);
  run("viewEvent -release 10 10 -tablet 0 0 0 3");

  // The pen stroke has been released, so this press has no tablet event behind it and counts as a
  // real mouse. It must replace the whole sample: type 0, full pressure and no tilt, with nothing
  // kept from the eraser.
  run("viewEvent -press 10 10");
  const KPTabletSample mouse = reading(manip);
  EXPECT_TRUE(mouse.active && mouse.pointerTypeSet);
  EXPECT_EQ(mouse.pointerType, 0) << "not the eraser of the earlier pen stroke";
  EXPECT_EQ(mouse.pressure, 1.0);
  EXPECT_EQ(mouse.xTilt, 0);
  EXPECT_EQ(mouse.yTilt, 0);
}

}  // namespace
