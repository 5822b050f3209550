// Whole-file writes that never lose the previous file: new and replaced files, refused targets
// (missing folder, folder, FIFO, device, unwritable folder) and a write that fails half-way.
#include "core/SafeFileWrite.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

namespace fs = std::filesystem;

namespace {

// Checks that host::writeFileSafely either replaces a file completely or leaves the target and its
// folder as they were. The tests work in a newly emptied folder and write through writeText or
// through a callback that produces the content. Afterwards they compare the file's content and
// count the folder's entries, where a forgotten temporary file would show as one too many.
// Failures are provoked with unsuitable targets, a file-size limit and callbacks that give up.
fs::path freshDir(const std::string& name) {
  fs::path dir =
      fs::temp_directory_path() / ("kelpra-safe-write-" + std::to_string(::getpid())) / name;
  // Clears what an earlier call may have left under the same name, since the tests count entries.
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string contentOf(const fs::path& p) {
  // Binary mode, so the bytes are compared exactly as stored.
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Counts what lies directly in the folder, without descending into subfolders.
std::size_t entriesIn(const fs::path& dir) {
  return std::size_t(std::distance(fs::directory_iterator(dir), fs::directory_iterator()));
}

MStatus writeText(const fs::path& p, const std::string& text) {
  const std::string_view whole = text;
  // Split after the first character, so that the pieces have to be joined in order. The text must
  // not be empty, because substr(1) would then throw.
  const std::string_view pieces[] = {whole.substr(0, 1), whole.substr(1)};
  return host::writeFileSafely(p, pieces);
}

}  // namespace

TEST(SafeFileWrite, WritesNewAndReplacedFilesWholeAndLeavesNoTemporaryFile) {
  const fs::path dir = freshDir("ok");
  ASSERT_TRUE(writeText(dir / "a.txt", "first"));
  EXPECT_EQ(contentOf(dir / "a.txt"), "first");
  ::chmod((dir / "a.txt").c_str(), 0640);
  ASSERT_TRUE(writeText(dir / "a.txt", "second, longer"));
  EXPECT_EQ(contentOf(dir / "a.txt"), "second, longer");
  struct stat st {};
  ASSERT_EQ(::stat((dir / "a.txt").c_str(), &st), 0);
  // The mask drops the file-type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 0777, 0640u);  // a replaced file keeps its permissions
  EXPECT_EQ(entriesIn(dir), 1u);
}

TEST(SafeFileWrite, RefusedTargetsAreLeftAsTheyWere) {
  struct Case {
    const char* name;
    // Prepares the target inside the given folder; unchanged then inspects that target after the
    // refused write.
    std::function<fs::path(const fs::path&)> make;  // returns the target
    std::function<bool(const fs::path&)> unchanged;
  };
  const Case cases[] = {
      {"missing folder", [](const fs::path& d) { return d / "no" / "such.txt"; },
       [](const fs::path& t) { return !fs::exists(t.parent_path()); }},
      {"folder",
       [](const fs::path& d) {
         fs::create_directory(d / "sub");
         return d / "sub";
       },
       [](const fs::path& t) { return fs::is_directory(t) && fs::is_empty(t); }},
      {"FIFO",
       [](const fs::path& d) {
         ::mkfifo((d / "pipe").c_str(), 0600);
         // Opening a FIFO for writing normally waits for a reader, so a plain attempt to write
         // here could hang the test.
         return d / "pipe";
       },
       [](const fs::path& t) { return fs::is_fifo(t); }},
      {"device",
       [](const fs::path& d) {
         // The check looks at both the link and what it leads to: is_symlink does not follow the
         // link, is_character_file does. Replacing the link with a regular file would fail it.
         fs::create_symlink("/dev/null", d / "null");
         return d / "null";
       },
       [](const fs::path& t) { return fs::is_symlink(t) && fs::is_character_file(t); }},
      // No file can be created there, whatever the user's rights.
      {"unwritable folder", [](const fs::path&) { return fs::path("/proc/kelpra-test.txt"); },
       [](const fs::path& t) { return !fs::exists(t); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = freshDir(c.name);
    const fs::path target = c.make(dir);
    // Counted after make, which may itself have put something into the folder.
    const std::size_t before = entriesIn(dir);
    const MStatus status = writeText(target, "text");
    EXPECT_FALSE(status);
    EXPECT_NE(status.errorString().asStdString().find("Cannot write " + target.string()),
              std::string::npos)
        << status.errorString().asChar();
    EXPECT_TRUE(c.unchanged(target));
    EXPECT_EQ(entriesIn(dir), before);
  }
}

TEST(SafeFileWrite, AFailedWriteKeepsThePreviousFileExactly) {
  const fs::path dir = freshDir("fail");
  const fs::path target = dir / "keep.txt";
  ASSERT_TRUE(writeText(target, "previous"));
  // A file-size limit makes the write fail half-way (its signal ignored, so write reports it).
  struct rlimit old {};
  ::getrlimit(RLIMIT_FSIZE, &old);
  // By default this signal ends the process; while it is ignored, the write returns an error
  // instead.
  void (*oldHandler)(int) = ::signal(SIGXFSZ, SIG_IGN);
  // Starts from the old limits so that only the soft one changes. A soft limit can be raised again
  // up to the hard one without special rights.
  struct rlimit small = old;
  // Four bytes are fewer than the 25 of the new text, so the write cannot complete.
  small.rlim_cur = 4;
  ::setrlimit(RLIMIT_FSIZE, &small);
  // Nothing is asserted until the old limit and handler are back, because both affect the whole
  // process.
  const MStatus status = writeText(target, "a much longer new content");
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_FALSE(status);
  // The earlier text is still whole, so the new one was not written over it in place.
  EXPECT_EQ(contentOf(target), "previous");
  EXPECT_EQ(entriesIn(dir), 1u);
}

TEST(SafeFileWrite, ContentMadeWhileWrittenCanBeGivenUp) {
  const fs::path dir = freshDir("produce");
  const fs::path target = dir / "made.txt";
  ASSERT_TRUE(writeText(target, "previous"));
  // Given up half-way, or by throwing: the previous file stays and no temporary file is left.
  const MStatus abandoned = host::writeFileSafely(
      target, [](const host::ContentWriter& write) { return write("half of it") && false; });
  // The callback did write its piece, but returned false, and that alone gives up the file.
  EXPECT_FALSE(abandoned);
  EXPECT_NE(std::string(abandoned.errorString().asChar()).find("abandoned"), std::string::npos);
  // The exception reaches the caller, and the checks below show that the target and folder are
  // still in order.
  EXPECT_THROW(host::writeFileSafely(target,
                                     [](const host::ContentWriter& write) -> bool {
                                       write("half of it");
                                       throw std::runtime_error("no more");
                                     }),
               std::runtime_error);
  EXPECT_EQ(contentOf(target), "previous");
  EXPECT_EQ(entriesIn(dir), 1u);
  // Made whole, the pieces are the file.
  ASSERT_TRUE(host::writeFileSafely(target, [](const host::ContentWriter& write) {
    // The && stops at the first piece that is not accepted and passes that failure on as the
    // callback's result.
    return write("made ") && write("piece by piece");
  }));
  EXPECT_EQ(contentOf(target), "made piece by piece");
}
