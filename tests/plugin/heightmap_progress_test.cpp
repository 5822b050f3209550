// The height-map command's progress: an import cancelled while the picture is read or while
// the heights are written leaves the mesh as it was; a cancelled export or conversion leaves
// the file that was there, as does an export whose mesh stops giving rows part of the way.
#include "image/STHeightMapCmd.h"

#include "image_fixture.h"

#include <maya/MArgList.h>
#include <maya/MDagPath.h>
#include <maya/MFnMesh.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/Messages.h"
#include "core/Progress.h"
#include "mesh/Mesh.h"
#include "mesh/Primitives.h"
#include "scene/MeshAccess.h"
#include "scene/Scene.h"

namespace {

namespace fs = std::filesystem;
using Arg = std::variant<const char*, int, double>;

// Asks to cancel once the status `cancelIn` has been reported `after` times; keeps the titles
// and statuses it saw, and passes each status to `during` (when set) as the work goes on.
struct Listener final : host::ProgressListener {
  std::string cancelIn;
  int after = 0;
  int seen = 0;
  std::vector<std::string> titles, statuses;
  std::function<void(std::string_view)> during;
  host::ProgressListener* previous = host::setProgressListener(this);

  ~Listener() override { host::setProgressListener(previous); }
  void begin(std::string_view title, bool) override { titles.emplace_back(title); }
  bool update(double, std::string_view status) override {
    if (statuses.empty() || statuses.back() != status) statuses.emplace_back(status);
    if (during) during(status);
    return !cancelIn.empty() && status == cancelIn && ++seen >= after;
  }
  void end() override {}
};

constexpr int kSide = 256;

class HeightMapProgress : public imagetest::PictureAppTest {
 protected:
  void SetUp() override {
    PictureAppTest::SetUp();
    auto xf = app_->scene().createNode("transform", "grid");
    MStatus status;
    host::createMeshShape(std::make_shared<host::Mesh>(host::makePlane(2, 2, kSide - 1, kSide - 1)),
                          xf->handle(), &status);
    ASSERT_TRUE(status) << status.errorString();
    // A binary grey picture of a ramp across its columns.
    std::string bytes = "P5 " + std::to_string(kSide) + " " + std::to_string(kSide) + " 255\n";
    for (int r = 0; r < kSide; ++r)
      for (int c = 0; c < kSide; ++c) bytes += char(c);
    picture_ = write("ramp.pgm", bytes);
  }

  MDagPath shape() {
    MSelectionList list;
    EXPECT_TRUE(list.add("grid"));
    MDagPath path;
    list.getDagPath(0, path);
    path.extendToShape();
    return path;
  }

  std::vector<double> ys() {
    MPointArray points;
    MFnMesh(shape()).getPoints(points, MSpace::kObject);
    std::vector<double> out;
    for (const MPoint& p : points) out.push_back(p.y);
    return out;
  }

  MStatus run(std::initializer_list<Arg> arguments) {
    MArgList args;
    for (const Arg& a : arguments) std::visit([&](auto v) { args.addArg(v); }, a);
    host::ScopedMessageCapture capture;
    STHeightMap command;
    const MStatus status = command.doIt(args);
    errors_ = capture.texts(host::MessageKind::Error);
    return status;
  }

  // An 8-bit picture of the grid's size, heights 0 .. 1.
  MStatus exportTo(const std::string& file) {
    return run({"-save", file.c_str(), "-ew", kSide, "-eh", kSide, "-imd", 8, "-ech", 1, "-rmin",
                0.0, "-rmax", 1.0, "-mn", "grid"});
  }

  void expectNoTemporaryFile() {
    for (const auto& entry : fs::directory_iterator(dir_))
      EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary file is left";
  }

  std::string picture_;
  std::vector<std::string> errors_;
};

TEST_F(HeightMapProgress, CancelledImportLeavesTheMeshAsItWas) {
  const std::vector<double> flat = ys();
  struct Case {
    std::string phase;
    int after;
  };
  // Cancelled while the picture is read, and part of the way through writing the heights.
  const Case cases[] = {{"Reading " + picture_, 2}, {"Writing the heights", 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.phase);
    Listener listener;
    listener.cancelIn = c.phase;
    listener.after = c.after;
    EXPECT_FALSE(run({"-open", picture_.c_str(), "-mn", "grid"}));
    EXPECT_EQ(errors_, std::vector<std::string>{
                           "STHeightMap: height map import cancelled; the mesh is unchanged."});
    EXPECT_EQ(listener.titles, std::vector<std::string>{"Importing a height map"});
    EXPECT_EQ(ys(), flat);
  }
}

TEST_F(HeightMapProgress, ImportWatchedButNotCancelledWritesWhatABatchImportWrites) {
  ASSERT_TRUE(run({"-open", picture_.c_str(), "-mn", "grid"}));
  const std::vector<double> batch = ys();
  ASSERT_NE(batch.back(), 0.0);
  ASSERT_TRUE(run({"-open", write("flat.pgm", "P2 1 1 255\n0\n").c_str(), "-mn", "grid"}));
  Listener listener;
  ASSERT_TRUE(run({"-open", picture_.c_str(), "-mn", "grid"}));
  EXPECT_EQ(ys(), batch);
  EXPECT_EQ(listener.statuses,
            (std::vector<std::string>{"", "Reading " + picture_, "Writing the heights"}));
}

TEST_F(HeightMapProgress, CancelledExportAndConversionLeaveThePreviousFile) {
  ASSERT_TRUE(run({"-open", picture_.c_str(), "-mn", "grid"}));
  const std::string out = write("out.pgm", "the previous file");
  const std::string converted = write("converted.pgm", "the previous file");
  {
    Listener listener;
    listener.cancelIn = "Writing " + out;
    listener.after = 2;
    EXPECT_FALSE(exportTo(out));
    EXPECT_EQ(errors_, std::vector<std::string>{
                           "STHeightMap: height map export cancelled; the file is unchanged."});
    listener.cancelIn = "Reading " + picture_;
    EXPECT_FALSE(run({"-convertimage", picture_.c_str(), converted.c_str()}));
    EXPECT_EQ(errors_, std::vector<std::string>{
                           "STHeightMap: picture conversion cancelled; the file is unchanged."});
    EXPECT_EQ(listener.titles,
              (std::vector<std::string>{"Exporting a height map", "Converting a picture"}));
  }
  EXPECT_TRUE(contents(out) == "the previous file");
  EXPECT_TRUE(contents(converted) == "the previous file");
  expectNoTemporaryFile();

  // Watched and not cancelled, both write their files.
  Listener listener;
  ASSERT_TRUE(exportTo(out)) << testing::PrintToString(errors_);
  EXPECT_EQ(contents(out).size(), std::string("P5\n256\n256\n255\n").size() + kSide * kSide);
  ASSERT_TRUE(run({"-convertimage", picture_.c_str(), converted.c_str()}));
  EXPECT_EQ(contents(converted).size(), contents(out).size());
}

TEST_F(HeightMapProgress, ExportWhoseMeshStopsGivingRowsKeepsThePreviousFile) {
  const std::string out = write("out.pgm", "the previous file");
  // Once the rows are being written, the grid becomes a mesh of two rows of vertices: the
  // export cannot read the rows below the second.
  Listener listener;
  bool shrunk = false;
  listener.during = [&](std::string_view status) {
    if (shrunk || status != "Writing " + out) return;
    shrunk = true;
    ASSERT_TRUE(host::setMeshOf(shape().node(),
                                std::make_shared<host::Mesh>(host::makePlane(2, 2, kSide - 1, 1))));
  };
  EXPECT_FALSE(exportTo(out));
  EXPECT_TRUE(shrunk);
  EXPECT_EQ(errors_, std::vector<std::string>{"Image save error: cannot read mesh."});
  EXPECT_TRUE(contents(out) == "the previous file");
  expectNoTemporaryFile();
}

}  // namespace
