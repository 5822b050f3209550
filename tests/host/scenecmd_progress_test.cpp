// Long OBJ imports and exports report progress and stop when asked: a cancelled import adds
// nothing to the scene and a cancelled export leaves the file that was there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/Progress.h"
#include "scenecmd_fixture.h"

namespace fs = std::filesystem;

namespace {

// Asks to cancel at the update numbered cancelAt (never when 0); counts the updates.
struct CancellingListener final : host::ProgressListener {
  int cancelAt = 0;
  int updates = 0;
  int open = 0;
  double last = 0;
  host::ProgressListener* previous = host::setProgressListener(this);

  ~CancellingListener() override { host::setProgressListener(previous); }
  void begin(std::string_view, bool cancellable) override {
    EXPECT_TRUE(cancellable);
    ++open;
  }
  bool update(double fraction, std::string_view) override {
    EXPECT_GE(fraction, last);
    last = fraction;
    return cancelAt > 0 && ++updates >= cancelAt;
  }
  void end() override { --open; }
};

std::string readText(const fs::path& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string quoted(const fs::path& p) { return "\"" + p.string() + "\""; }

// A plane of 301 × 301 vertices: its OBJ file has some 270k lines, several progress reports.
void makeBigPlane(scenecmd_test::Session& s) { s.ok("polyPlane -w 10 -h 10 -sx 300 -sy 300"); }

TEST(ObjProgress, CancelledImportAddsNothing) {
  const fs::path dir = scenecmd_test::tempFolder("progress_import");
  scenecmd_test::Session s;
  makeBigPlane(s);
  s.ok("file -export " + quoted(dir / "big.obj") + " pPlane1; file -new -f");
  const std::string before = s.ok("ls");
  {
    CancellingListener listener;
    listener.cancelAt = 2;
    const std::string out = s.run("file -import " + quoted(dir / "big.obj"));
    EXPECT_NE(out.find("error: "), std::string::npos) << out;
    EXPECT_NE(out.find("cancelled"), std::string::npos) << out;
    EXPECT_EQ(listener.open, 0);
  }
  EXPECT_EQ(s.ok("ls"), before);
  EXPECT_EQ(s.ok("ls -sl"), "");

  // Not cancelled, the same import reports its progress and adds the mesh.
  CancellingListener watching;
  EXPECT_EQ(s.ok("file -import " + quoted(dir / "big.obj")), (dir / "big.obj").string());
  EXPECT_GE(watching.last, 0.5);
  EXPECT_EQ(s.ok("polyEvaluate -v big"), "90601");
}

TEST(ObjProgress, CancelledExportLeavesTheOldFile) {
  const fs::path dir = scenecmd_test::tempFolder("progress_export");
  const fs::path target = dir / "big.obj";
  std::ofstream(target) << "# the previous file\n";
  scenecmd_test::Session s;
  makeBigPlane(s);
  {
    CancellingListener listener;
    listener.cancelAt = 3;
    const std::string out = s.run("file -f -export " + quoted(target) + " pPlane1");
    EXPECT_NE(out.find("cancelled"), std::string::npos) << out;
  }
  EXPECT_EQ(readText(target), "# the previous file\n");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
      << "no temporary file is left";

  CancellingListener watching;
  s.ok("file -f -export " + quoted(target) + " pPlane1");
  EXPECT_EQ(watching.last, 1.0);
  EXPECT_EQ(readText(target).rfind("# 90601 vertices", 0), 0u);
}

}  // namespace
