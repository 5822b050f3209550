// MStatus, the message sink and the value arrays.
#include <maya/MDoubleArray.h>
#include <maya/MIntArray.h>
#include <maya/MStatus.h>
#include <maya/MStringArray.h>
#include <maya/MTimer.h>

#include "core/Messages.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using host::MessageKind;
using host::ScopedMessageCapture;

TEST(MStatusTest, DefaultIsSuccessAndCodesCompare) {
  MStatus ok;
  EXPECT_TRUE(ok);
  EXPECT_FALSE(ok.error());
  EXPECT_EQ(ok, MS::kSuccess);
  EXPECT_EQ(MStatus::kSuccess, ok);

  MStatus missing(MS::kNotFound);
  EXPECT_FALSE(missing);
  EXPECT_EQ(missing.statusCode(), MS::kNotFound);
  EXPECT_EQ(missing, MStatus(MS::kNotFound, "other text"));  // compares codes only
  EXPECT_NE(missing, MS::kFailure);
  missing.clear();
  EXPECT_TRUE(missing);
  // clear() resets the message along with the code, so the text equals that of a fresh status.
  EXPECT_EQ(missing.errorString(), MStatus().errorString());
}

TEST(MStatusTest, ErrorStringIsTheMessageOrTheCodeText) {
  const MS::StatusCode codes[] = {
      MS::kSuccess,          MS::kFailure,        MS::kInsufficientMemory,
      MS::kInvalidParameter, MS::kLicenseFailure, MS::kUnknownParameter,
      MS::kNotImplemented,   MS::kNotFound,       MS::kEndOfFile};
  for (MS::StatusCode code : codes) {
    SCOPED_TRACE(code);
    // Success has a text as well, so callers can print errorString() without checking the code
    // first.
    EXPECT_FALSE(MStatus(code).errorString().isEmpty());
    EXPECT_EQ(MStatus(code, "custom").errorString(), "custom");
  }
  EXPECT_NE(MStatus(MS::kNotFound).errorString(), MStatus(MS::kFailure).errorString());
}

TEST(MStatusTest, PerrorReportsAnErrorThroughTheSink) {
  ScopedMessageCapture capture;
  MStatus(MS::kFailure, "disk full").perror("Saving");
  // An empty prefix, given as an MString or as plain text, must leave out the ": " too, or the
  // message would start with a bare separator.
  MStatus(MS::kFailure, "disk full").perror(MString());
  MStatus(MS::kFailure, "disk full").perror("");
  ASSERT_EQ(capture.messages().size(), 3u);
  EXPECT_EQ(capture.texts(MessageKind::Error),
            (std::vector<std::string>{"Saving: disk full", "disk full", "disk full"}));
}

// The macro returns from this function when the status is an error, so the success line is not
// reached. It needs an enclosing function that returns MStatus, hence this helper.
MStatus failingCall() {
  CHECK_MSTATUS_AND_RETURN_IT(MStatus(MS::kInvalidParameter, "bad"));
  return MS::kSuccess;
}

TEST(MStatusTest, CheckMacrosReportWithFileAndLine) {
  ScopedMessageCapture capture;
  EXPECT_EQ(failingCall(), MS::kInvalidParameter);
  // A successful status reports nothing, which is why one message, the one from failingCall, is
  // expected below.
  CHECK_MSTATUS(MStatus());
  ASSERT_EQ(capture.messages().size(), 1u);
  // Matches only the end of the path and the colon before the line number, so the check depends
  // neither on the build folder nor on where the macro stands.
  EXPECT_TRUE(capture.contains(MessageKind::Error, "core_status_test.cpp:"));
  EXPECT_TRUE(capture.contains(MessageKind::Error, ": bad"));
}

TEST(MessagesTest, DefaultFormatMarksWarningsAndErrors) {
  // Output is passed through as it is, with no newline added, so callers can build a line from
  // several pieces. The other three kinds end their line themselves.
  EXPECT_EQ(host::formatMessage(MessageKind::Output, "raw"), "raw");
  EXPECT_EQ(host::formatMessage(MessageKind::Info, "note"), "note\n");
  EXPECT_EQ(host::formatMessage(MessageKind::Warning, "careful"), "// Warning: careful\n");
  EXPECT_EQ(host::formatMessage(MessageKind::Error, "broken"), "// Error: broken\n");
}

TEST(MessagesTest, DefaultHandlerWritesOutputToStdoutAndErrorsToStderr) {
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  host::emitMessage(MessageKind::Output, "a");
  host::emitMessage(MessageKind::Info, "b");
  host::emitMessage(MessageKind::Warning, "c");
  host::emitMessage(MessageKind::Error, "d");
  const std::string err = testing::internal::GetCapturedStderr();
  const std::string out = testing::internal::GetCapturedStdout();
  // "a" has no newline and "b" gets one, so they share a line. Warnings go to stderr with the
  // errors.
  EXPECT_EQ(out, "ab\n");
  EXPECT_EQ(err, "// Warning: c\n// Error: d\n");
}

TEST(MessagesTest, CapturesNestAndRestoreTheirPredecessor) {
  ScopedMessageCapture outer;
  host::emitMessage(MessageKind::Info, "one");
  {
    ScopedMessageCapture inner;
    host::emitMessage(MessageKind::Warning, "two");
    EXPECT_EQ(inner.formatted(), "// Warning: two\n");
  }
  host::emitMessage(MessageKind::Output, "three");
  // "two" is missing here: the inner capture took it without passing it on, and its destructor
  // made the outer one current again in time for "three".
  EXPECT_EQ(outer.formatted(), "one\nthree");
}

TEST(MessagesTest, SetHandlerReturnsThePreviousOne) {
  std::vector<std::string> seen;
  // The handler refers to the local vector seen, so it has to be replaced before the test ends.
  // The previous handler is kept and moved back for that.
  host::MessageHandler old =
      host::setMessageHandler([&](MessageKind, std::string_view t) { seen.emplace_back(t); });
  host::emitMessage(MessageKind::Error, "x");
  host::MessageHandler mine = host::setMessageHandler(std::move(old));
  // Swapping back hands out the handler installed above, which must still be a callable function.
  ASSERT_TRUE(mine);
  EXPECT_EQ(seen, std::vector<std::string>{"x"});
}

TEST(ValueArrayTest, EditsKeepOrderAndRejectBadIndices) {
  MIntArray a;
  for (int v : {1, 2, 3}) a.append(v);
  // insert and set take the value first, then the index. From 1 2 3 the edits give 0 1 2 3, then 0
  // 1 2 3 9, then 0 1 3 9 after remove(2), then 0 5 3 9. An index equal to the length is accepted
  // by insert but refused by remove and set, and refused edits change nothing.
  EXPECT_TRUE(a.insert(0, 0));
  EXPECT_TRUE(a.insert(9, 4));  // at the end
  EXPECT_FALSE(a.insert(7, 6));
  EXPECT_TRUE(a.remove(2));
  EXPECT_FALSE(a.remove(4));
  EXPECT_TRUE(a.set(5, 1));
  EXPECT_FALSE(a.set(5, 4));
  EXPECT_EQ(a, MIntArray({0, 5, 3, 9}));

  a.setLength(6);
  // Growing fills the new places with zero; shrinking below keeps the front.
  EXPECT_EQ(a, MIntArray({0, 5, 3, 9, 0, 0}));
  a.setLength(2);
  int out[2] = {};
  // get copies length() elements and is not told the size of the buffer, so out needs room for
  // both.
  a.get(out);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 5);

  MIntArray b(3, 7);
  b.copy(a);
  EXPECT_EQ(b, a);
  // Copying an array onto itself must not clear the source before reading it.
  b.copy(b);
  EXPECT_EQ(b, a);
  b.clear();
  EXPECT_EQ(b.length(), 0u);
}

TEST(ValueArrayTest, ConstructsFromPlainArraysAndPrints) {
  const double src[] = {1.5, 2.5};
  MDoubleArray d(src, 2);
  std::ostringstream os;
  os << d << ' ' << MDoubleArray();
  EXPECT_EQ(os.str(), "[1.5, 2.5] []");
  MStringArray s(2, "x");
  s.append("y");
  EXPECT_EQ(s.length(), 3u);
  EXPECT_EQ(s[2], "y");
}

TEST(ValueArrayDeathTest, IndexPastTheEndStops) {
  MIntArray a(2, 0);
  // Index 2 is the first one past a length of 2. The write and the const read below go through
  // separate operators, so both are tried; each statement dies in a child process and the test
  // goes on.
  EXPECT_DEATH(a[2] = 1, "array index 2 out of range");
  const MIntArray& c = a;
  EXPECT_DEATH((void)c[5], "out of range");
}

TEST(MTimerTest, ReportsTheIntervalBetweenBeginAndEnd) {
  MTimer t;
  EXPECT_EQ(t.elapsedTime(), 0.0);
  t.beginTimer();
  t.endTimer();
  const double first = t.elapsedTime();
  // Zero is allowed, since the clock may not advance between two calls so close together.
  EXPECT_GE(first, 0.0);
  EXPECT_EQ(t.elapsedTime(), first);  // stopped: no longer moves
  // A second endTimer without a new beginTimer must not stretch the interval already measured.
  t.endTimer();
  EXPECT_EQ(t.elapsedTime(), first);
  t.clear();
  EXPECT_EQ(t.elapsedTime(), 0.0);
}

}  // namespace
