// The STHeightMap command on real meshes and files: argument parsing and its texts, import,
// export, convert, and the failures that leave meshes and files as they were.
#include "image/STHeightMapCmd.h"

#include "image_fixture.h"

#include <maya/MArgList.h>
#include <maya/MDagPath.h>
#include <maya/MFnMesh.h>
#include <maya/MGlobal.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <memory>
#include <variant>

#include "app/Application.h"
#include "core/Messages.h"
#include "mesh/Mesh.h"
#include "mesh/Primitives.h"
#include "scene/MeshAccess.h"
#include "scene/Scene.h"

namespace {

using Arg = std::variant<const char*, int, double, bool>;
using Rows = std::vector<std::vector<double>>;

// Fixture for the tests below. The helpers build meshes in the scene of app_ and read or set their
// heights by transform name, while run() executes one command and keeps its messages. Each run()
// replaces the messages of the one before, so a test must check them before it runs the command
// again.
class HeightMap : public imagetest::PictureAppTest {
 protected:
  // A plane of columns x rows vertices, X from -1 to 1 along each row, under transform `name`.
  void plane(const char* name, int columns, int rows) {
    auto xf = app_->scene().createNode("transform", name);
    MStatus status;
    // makePlane takes the number of faces along each side, one less than the vertices: a plane of
    // 3 x 3 vertices asks for 2 x 2 faces.
    host::createMeshShape(
        std::make_shared<host::Mesh>(host::makePlane(2, 2, columns - 1, rows - 1)), xf->handle(),
        &status);
    // A failed ASSERT in a helper returns from the helper only; the calling test goes on and then
    // fails on its own checks.
    ASSERT_TRUE(status) << status.errorString();
  }

  // A mesh with the given vertex positions and triangles under transform `name`.
  void mesh(const char* name, const std::vector<MPoint>& points,
            const std::vector<int>& triangles) {
    auto xf = app_->scene().createNode("transform", name);
    MPointArray p;
    for (const MPoint& v : points) p.append(v);
    MIntArray counts, connects;
    for (std::size_t i = 0; i < triangles.size(); ++i) {
      // One polygon of three corners is counted for every third index, so the index list must be a
      // multiple of three long. The six indices {0, 1, 3, 1, 2, 3} give the counts {3, 3}.
      if (i % 3 == 0) counts.append(3);
      connects.append(triangles[i]);
    }
    MStatus status;
    MFnMesh fn;
    fn.create(int(points.size()), int(counts.length()), p, counts, connects, xf->handle(), &status);
    ASSERT_TRUE(status) << status.errorString();
  }

  // Finds the mesh by the name of its transform. An unknown name is recorded as a failure but does
  // not stop the helper.
  MFnMesh meshFn(const char* name) {
    MSelectionList list;
    EXPECT_TRUE(list.add(name));
    MDagPath path;
    list.getDagPath(0, path);
    // The name leads to the transform; the vertices belong to the shape below it.
    path.extendToShape();
    return MFnMesh(path);
  }

  // Heights in vertex order and object space, so a test can compare them with picture samples by
  // index.
  std::vector<double> ys(const char* name) {
    MPointArray points;
    meshFn(name).getPoints(points, MSpace::kObject);
    std::vector<double> out;
    for (const MPoint& p : points) out.push_back(p.y);
    return out;
  }

  // Replaces the heights and keeps X and Z, from which the command works out the rows of the grid.
  // The list needs at least one value per vertex, because the loop runs over the vertices and
  // indexes the list unchecked.
  void setYs(const char* name, const std::vector<double>& values) {
    MFnMesh fn = meshFn(name);
    MPointArray points;
    fn.getPoints(points, MSpace::kObject);
    for (unsigned i = 0; i < points.length(); ++i) points[i].y = values[i];
    ASSERT_TRUE(fn.setPoints(points, MSpace::kObject));
  }

  // Runs the command with typed arguments as MEL passes them; keeps the errors it shows.
  MStatus run(std::initializer_list<Arg> arguments) {
    MArgList args;
    // The visitor picks the addArg overload by the type each Arg holds, so 3 is passed as an
    // integer and 1.0 as a double. The parsing tests depend on that difference.
    for (const Arg& a : arguments) std::visit([&](auto v) { args.addArg(v); }, a);
    // The capture has to exist before doIt, or the messages of the command would be missed.
    host::ScopedMessageCapture capture;
    STHeightMap command;
    const MStatus status = command.doIt(args);
    errors_ = capture.texts(host::MessageKind::Error);
    warnings_ = capture.texts(host::MessageKind::Warning);
    return status;
  }

  // The samples of a binary 16-bit PGM after its four header lines.
  static std::vector<int> samples16(const std::string& bytes) {
    // Skips the magic number, width, height and maximum, each of which must end in its own
    // newline. A header written on one line, like those of some input pictures here, would put the
    // start in the wrong place.
    std::size_t at = 0;
    for (int lines = 0; lines < 4; ++lines) at = bytes.find('\n', at) + 1;
    std::vector<int> out;
    // Takes two bytes per sample, high byte first: 0x12 0x34 gives 4660. The uint8_t casts keep
    // bytes above 0x7F from turning negative where char is signed, and an odd last byte is left
    // out.
    for (; at + 1 < bytes.size(); at += 2)
      out.push_back(uint8_t(bytes[at]) << 8 | uint8_t(bytes[at + 1]));
    return out;
  }

  // Errors of the latest run(), in the order they were shown. Tests that fill their own MArgList
  // do not change this list.
  std::vector<std::string> errors_;
  std::vector<std::string> warnings_;
};

// A single argument is too few even though -open is a known flag. The usage arrives as two
// separate error messages, the syntax and then the example.
TEST_F(HeightMap, TooFewArgumentsShowTheUsage) {
  EXPECT_FALSE(run({"-open"}));
  EXPECT_EQ(
      errors_,
      (std::vector<std::string>{
          "Syntax: \"STHeightMap -imd [imageBitDepth] -f [imageFileName] -mn [meshNode] "
          "-mw [meshVertexCountWidth] -mh [meshVertexCountHeight] -s [heightScale] "
          "-in [pixelInterpolationMode]\"",
          "(eg: STHeightMap -imd 8 -f \"C:\\hm.tga\" -mn pPlane1 -mw 100 -mh 100 -s 1.0 -inm 1"}));
}

// Each case spoils one flag by a missing value, a value of the wrong type or an unusable name. The
// plane exists so that cases naming pPlane1 get past the mesh lookup and fail on the flag under
// test.
TEST_F(HeightMap, UnreadableFlagValuesStopWithTheirText) {
  plane("pPlane1", 2, 2);
  struct Case {
    std::vector<Arg> args;
    std::string error;
  };
  // The texts name one long spelling whichever alias was typed: -S is reported as -fileSave and
  // -sih as -exportHeight. File names of a single character are refused, and for -convert this
  // holds for the second name too.
  const Case cases[] = {
      {{"-imd", "deep"},
       "HeightMapImport/Export: Error parsing arguments, \"-imageDepth\" flag with no integer?"},
      {{"-mn", "pPlane1", "-open"},
       "Syntax error in STHeightMap: \"-fileOpen\" flag found with no filename."},
      {{"-mn", "pPlane1", "-S"},
       "Syntax error in STHeightMap: \"-fileSave\" flag found with no filename."},
      {{"-cim", "in.pgm"},
       "Syntax error in STHeightMap: \"-convertImage\" flag found with no input / output "
       "filenames."},
      {{"-open", "a"}, "Error in STHeightMap: invalid filename."},
      {{"-convert", "in.pgm", "b"}, "Error in STHeightMap: invalid filename."},
      {{"-mn", "noSuchNode"}, "HeightMapImport/Export: No mesh supplied."},
      {{"-mw", 1.5}, "HeightMapImport: Error parsing arguments, \"-width\" flag with no integer?"},
      {{"-mh", "x"}, "HeightMapImport: Error parsing arguments, \"-height\" flag with no integer?"},
      {{"-EW", "x"},
       "HeightMapExport: Error parsing arguments, \"-exportWidth\" flag with no integer?"},
      {{"-sih", "x"},
       "HeightMapExport: Error parsing arguments, \"-exportHeight\" flag with no integer?"},
      {{"-crop", 1, 2, 3},
       "HeightMapExport: Error parsing arguments, \"-crop\" flag needs four intergers "
       "(width, height, topLeftCornerX, topLeftCornerY)."},
      {{"-sch", "x"},
       "HeightMapExport: Error parsing arguments, \"-imageChannels\" flag with no integer?"},
      {{"-ap", "maybe"},
       "HeightMapExport: Error parsing arguments, \"-asciiPGM\" flag with no boolean?"},
      {{"-hmin", "low"},
       "HeightMapExport: Error parsing arguments, \"-rangeMin\" flag with no float?"},
      {{"-RMAX", "high"},
       "HeightMapExport: Error parsing arguments, \"-rangeMax\" flag with no float?"},
      {{"-ps", "big"},
       "HeightMapImport: Error parsing arguments, \"-planeSize\" flag with no float?"},
      {{"-hs", "tall"},
       "HeightMapImport/Export: Error parsing arguments, \"-heightScale\" flag with no float?"},
      {{"-interp", "x"},
       "HeightMapImport: Error parsing arguments, \"-interpMode\" flag with no integer?"},
      {{"-av", "x", 1},
       "HeightMapImport: Error parsing arguments, \"-averageVtx\" flag missing both values?"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    // The arguments are filled in here because run() takes an initializer_list, which cannot be
    // made from the vector of a case.
    MArgList args;
    host::ScopedMessageCapture capture;
    for (const Arg& a : c.args) std::visit([&](auto v) { args.addArg(v); }, a);
    STHeightMap command;
    EXPECT_FALSE(command.doIt(args));
    // Comparing the whole list also proves that parsing stops at the first bad value and adds no
    // second message.
    EXPECT_EQ(capture.texts(host::MessageKind::Error), std::vector<std::string>{c.error});
  }
}

TEST_F(HeightMap, ExportsThreeByThreeWithRangeMinusOneToOne) {
  plane("pPlane1", 3, 3);
  // The heights 2 and -3 lie outside the exported range of -1 to 1 and must come out as its ends,
  // 65535 and 0.
  setYs("pPlane1", {-1, 0, 1, 0.5, -0.5, 2, -3, 0.25, 0});
  const std::string out = path("out.pgm");
  // Upper-case flags behave like lower-case ones; the file name keeps its case.
  ASSERT_TRUE(run({"-SAVE", out.c_str(), "-EW", 3, "-EH", 3, "-IMD", 16, "-ECH", 1, "-RMIN", -1.0,
                   "-RMAX", 1.0, "-MN", "pPlane1"}))
      << testing::PrintToString(errors_);
  const std::string bytes = contents(out);
  // The header is 13 bytes long: 3 for the magic number, 2 each for width and height, 6 for the
  // maximum.
  EXPECT_EQ(bytes.substr(0, 13), "P5\n3\n3\n65535\n");
  // Clamps to the range, maps it to 0..1 and rounds to the nearest of 65536 levels. Height 0 gives
  // 0.5 * 65535 + 0.5 = 32768, and -0.5 gives 16384.
  auto level = [](double y) {
    return int((std::min(1.0, std::max(-1.0, y)) + 1) / 2 * 65535 + 0.5);
  };
  EXPECT_EQ(samples16(bytes),
            (std::vector<int>{level(-1), level(0), level(1), level(0.5), level(-0.5), level(1),
                              level(-1), level(0.25), level(0)}));
}

TEST_F(HeightMap, ExportWiderThanTheGridInterpolatesAlongRows) {
  plane("pPlane1", 3, 3);
  // The last grid row is all 1, so any pixel drawn from it would be above 0; the expected lower
  // two pixel rows are all 0. Without -rmin the range starts at 0, so a height of 0.25 becomes
  // 16384.
  setYs("pPlane1", {0, 0.5, 1, 0, 0, 0, 1, 1, 1});
  const std::string out = path("wide.pgm");
  ASSERT_TRUE(run({"-save", out.c_str(), "-ew", 6, "-eh", 3, "-imd", 16, "-ech", 1, "-rmax", 1.0,
                   "-mn", "pPlane1"}))
      << testing::PrintToString(errors_);
  const auto v = [](double h) { return int(h * 65535 + 0.5); };
  // Each grid column gives two pixels, at fractions 0 and 0.5; the last two pixels of a row
  // interpolate between the last two grid columns. Rows step as columns do: with one pixel row
  // per grid row the last pixel row repeats the grid's second to last row.
  EXPECT_EQ(samples16(contents(out)),
            (std::vector<int>{v(0), v(0.25), v(0.5), v(0.75), v(0.5), v(0.75),  //
                              v(0), v(0), v(0), v(0), v(0), v(0),               //
                              v(0), v(0), v(0), v(0), v(0), v(0)}));
}

// Grids with a single row or column have no neighbour to interpolate with in one direction. Both
// pictures are larger than their grid in each direction, so the export has to deal with the
// missing neighbour and with the grid's far end.
TEST_F(HeightMap, ExportFromASingleRowOrColumnStaysInsideTheGrid) {
  // Three vertices in a line with no repeated X: one grid column of three rows.
  mesh("column", {{-1, 0.2, 0}, {0, 0.4, 0}, {1, 0.6, 1}}, {0, 1, 2});
  // X comes back to vertex 0's after three vertices: one grid row of three columns.
  mesh("row", {{0, 0.2, 0}, {1, 0.4, 0}, {2, 0.6, 0}, {0, 0, 1}}, {0, 1, 3, 1, 2, 3});
  struct Case {
    const char* mesh;
    int width, height;
  };
  for (const Case& c : {Case{"column", 4, 6}, Case{"row", 6, 4}}) {
    SCOPED_TRACE(c.mesh);
    const std::string out = path(std::string(c.mesh) + ".pgm");
    ASSERT_TRUE(run({"-save", out.c_str(), "-ew", c.width, "-eh", c.height, "-imd", 16, "-ech", 1,
                     "-rmax", 1.0, "-mn", c.mesh}))
        << testing::PrintToString(errors_);
    const std::vector<int> s = samples16(contents(out));
    ASSERT_EQ(s.size(), std::size_t(c.width * c.height));
    // Interpolating between 0.2, 0.4 and 0.6 cannot leave that span, so a value outside it must
    // come from somewhere other than the grid row or column. The fourth vertex of "row" has height
    // 0 and lies outside its single row, so the lower bound would reveal it. The upper bound
    // allows one level for rounding.
    for (int value : s) {
      EXPECT_GE(value, int(0.2 * 65535));
      EXPECT_LE(value, int(0.6 * 65535 + 1));
    }
  }
}

TEST_F(HeightMap, ExportRefusesBadSettingsAndLeavesTheFile) {
  plane("pPlane1", 2, 2);
  // The file already has content, so a refused export that had merely opened it for writing would
  // show up as lost text.
  const std::string out = write("keep.pgm", "old");
  const char* file = out.c_str();
  struct Case {
    std::vector<Arg> args;
    std::string error;
  };
  // Each case leaves out or spoils one setting and keeps the others valid, so its message can be
  // tied to that setting. A width of -2 is answered by the size limit, not by the text for a
  // missing width.
  const Case cases[] = {
      {{"-save", file, "-eh", 2, "-imd", 8, "-ech", 1, "-rmax", 1.0, "-mn", "pPlane1"},
       "Image save error: invalid or missing image width or height"},
      {{"-save", file, "-ew", 2, "-eh", 2, "-ech", 1, "-rmax", 1.0, "-mn", "pPlane1"},
       "Image save error: invalid or missing image bit depth or number of color channels"},
      {{"-save", file, "-ew", 2, "-eh", 2, "-imd", 8, "-ech", 1, "-mn", "pPlane1"},
       "Image save error: invalid or missing height max range."},
      // Equal negative range ends would divide every height by 0; ends that are no number.
      {{"-save", file, "-ew", 2, "-eh", 2, "-imd", 8, "-ech", 1, "-rmin", -2.0, "-rmax", -2.0,
        "-mn", "pPlane1"},
       "Image save error: invalid or missing height max range."},
      {{"-save", file, "-ew", 2, "-eh", 2, "-imd", 8, "-ech", 1, "-rmax", HUGE_VAL, "-mn",
        "pPlane1"},
       "Image save error: invalid or missing height max range."},
      {{"-save", file, "-ew", 2, "-eh", 2, "-imd", 8, "-ech", 1, "-rmin", std::nan(""), "-rmax",
        1.0, "-mn", "pPlane1"},
       "Image save error: invalid or missing height max range."},
      {{"-save", file, "-ew", 2, "-eh", 2, "-imd", 8, "-ech", 1, "-rmax", 1.0},
       "Image save error: cannot read mesh."},
      {{"-save", file, "-ew", -2, "-eh", 2, "-imd", 8, "-ech", 1, "-rmax", 1.0, "-mn", "pPlane1"},
       "Image save error: the image may have at most 65536 pixels a side and 268435456 pixels in "
       "all."},
      // The writer's own refusal is shown.
      {{"-save", file, "-ew", 2, "-eh", 2, "-imd", 8, "-ech", 4, "-rmax", 1.0, "-mn", "pPlane1"},
       "PBM Error: Cannot save a picture of 4 channels at 8 bits: PGM and PPM files hold 1 or 3 "
       "channels "
       "of 8 or 16 bits."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    MArgList args;
    host::ScopedMessageCapture capture;
    for (const Arg& a : c.args) std::visit([&](auto v) { args.addArg(v); }, a);
    STHeightMap command;
    EXPECT_FALSE(command.doIt(args));
    EXPECT_EQ(capture.texts(host::MessageKind::Error), std::vector<std::string>{c.error});
    // Checked after every case, so the trace names the one that touched the file.
    EXPECT_EQ(contents(out), "old");
  }
}

TEST_F(HeightMap, ImportsTwoByTwoWithScaleTwo) {
  plane("pPlane1", 2, 2);
  // Top row 0, 0.2; bottom row 0.4, 1.
  const std::string pic = write("pic.pgm", "P2 2 2 255\n0 51\n102 255\n");
  // Samples are divided by the picture's maximum of 255 and multiplied by the scale: 51 / 255 * 2
  // = 0.4, 102 / 255 * 2 = 0.8 and 255 / 255 * 2 = 2.
  ASSERT_TRUE(run({"-open", pic.c_str(), "-mn", "pPlane1", "-hs", 2.0}))
      << testing::PrintToString(errors_);
  const std::vector<double> y = ys("pPlane1");
  ASSERT_EQ(y.size(), 4u);
  EXPECT_NEAR(y[0], 0.0, 1e-6);
  EXPECT_NEAR(y[1], 0.4, 1e-6);
  EXPECT_NEAR(y[2], 0.8, 1e-6);
  EXPECT_NEAR(y[3], 2.0, 1e-6);
  EXPECT_TRUE(warnings_.empty()) << testing::PrintToString(warnings_);
  MPointArray points;
  meshFn("pPlane1").getPoints(points);
  // Only the height may change; X and Z of the last vertex are still the corner of the plane.
  EXPECT_EQ(points[3].x, 1.0);
  EXPECT_EQ(points[3].z, -1.0);
}

TEST_F(HeightMap, InterpolationModesSampleTheirWindow) {
  // 4 x 4 picture onto a 2 x 2 plane: step 2, window radius 1, samples at columns and rows 0
  // and 2 of the picture (top row first).
  const std::string pic = write("four.pgm",
                                "P2 4 4 100\n"
                                "10 20 30 40\n"
                                "50 60 70 80\n"
                                "15 25 35 45\n"
                                "55 65 75 100\n");
  struct Case {
    int mode;
    std::vector<double> expected;
  };
  // Mode 1 takes the largest sample in the window and mode 2 the mean. Windows are cut off at the
  // picture's edges: the one around the first sample holds 4 pixels, with maximum 60 and mean 140
  // / 4 = 35, while the one around column 2, row 2 holds all 9. Mode 5 stands for a number outside
  // the modes and gives height 0 without an error.
  const Case cases[] = {
      // Mean of the horizontal and vertical interpolation at whole positions: the sample.
      {0, {0.10, 0.30, 0.15, 0.35}},
      {1, {0.60, 0.80, 0.65, 1.00}},
      {2,
       {(10 + 20 + 50 + 60) / 400.0, (20 + 30 + 40 + 60 + 70 + 80) / 600.0,
        (50 + 60 + 15 + 25 + 55 + 65) / 600.0,
        (60 + 70 + 80 + 25 + 35 + 45 + 65 + 75 + 100) / 900.0}},
      {5, {0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    plane(("p" + std::to_string(c.mode)).c_str(), 2, 2);
    const std::string name = "p" + std::to_string(c.mode);
    // A new plane is flat at 0, which is also what mode 5 expects. Starting from 9 proves that the
    // zeros were written by the import.
    setYs(name.c_str(), {9, 9, 9, 9});
    ASSERT_TRUE(run({"-open", pic.c_str(), "-mn", name.c_str(), "-pi", c.mode}))
        << testing::PrintToString(errors_);
    const std::vector<double> y = ys(name.c_str());
    for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(y[i], c.expected[i], 1e-6) << "vertex " << i;
  }
}

TEST_F(HeightMap, SmoothingKeepsSpikesAboveItsWeight) {
  // The maximum is 1, so a sample of 1 is a height of 1. Picture and plane are both 3 x 3, which
  // puts each pixel on its own vertex and the centre pixel on vertex 4.
  const std::string spike = write("spike.pgm", "P2 3 3 1\n0 0 0\n0 1 0\n0 0 0\n");
  const std::string ridge = write("ridge.pgm", "P2 3 3 1\n0 0 0\n1 1 1\n0 0 0\n");
  struct Case {
    std::string file;
    int weight;
    double corner, centre;
  };
  // With radius 1 the corner window holds 4 pixels: one of them is set in the spike, giving 0.25,
  // and two in the ridge, giving 0.5. The centre window holds all 9. The corner is averaged at
  // both weights; only the centre, where the values rise and fall again, depends on the weight.
  const Case cases[] = {
      {spike, 1, 0.25, 1 / 9.0},  // weight 1: plain mean
      {spike, 50, 0.25, 1.0},     // the row through the spike reverses: centre kept
      {ridge, 50, 0.5, 1.0},      // rows are flat, the columns reverse: centre kept
      {ridge, 1, 0.5, 3 / 9.0},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file + " weight " + std::to_string(c.weight));
    const std::string name = "s" + std::to_string(n++);
    plane(name.c_str(), 3, 3);
    ASSERT_TRUE(run({"-open", c.file.c_str(), "-mn", name.c_str(), "-smoothvtx", 1, c.weight}))
        << testing::PrintToString(errors_);
    const std::vector<double> y = ys(name.c_str());
    EXPECT_NEAR(y[0], c.corner, 1e-6);
    EXPECT_NEAR(y[4], c.centre, 1e-6);
  }
}

// A radius reaching far beyond the picture smooths over the whole of it, in no more time than one
// reaching its edges.
TEST_F(HeightMap, SmoothingRadiusBeyondThePictureTakesTheMeanOfItAll) {
  const std::string spike = write("spike.pgm", "P2 3 3 1\n0 0 0\n0 1 0\n0 0 0\n");
  plane("far", 3, 3);
  // INT_MAX plus any pixel position above 0 does not fit in an int, so this radius also tests how
  // the window's ends are worked out. Weight 1 gives the plain mean, so all nine vertices get 1 /
  // 9.
  ASSERT_TRUE(run({"-open", spike.c_str(), "-mn", "far", "-smoothvtx", INT_MAX, 1}))
      << testing::PrintToString(errors_);
  for (double y : ys("far")) EXPECT_NEAR(y, 1 / 9.0, 1e-6);
}

TEST_F(HeightMap, SmoothingWeightSwallowsTheMeshFlag) {
  plane("pPlane1", 2, 2);
  setYs("pPlane1", {5, 5, 5, 5});
  const std::string pic = write("pic.pgm", "P2 2 2 255\n0 51\n102 255\n");
  // This text goes to stderr and not through the message system, so the capture inside run() does
  // not hold it.
  testing::internal::CaptureStderr();
  // -smoothvtx takes two values, so "-mn" is used up as the weight and pPlane1 is no longer read
  // as the mesh name. The command is left without a mesh and fails.
  EXPECT_FALSE(run({"-open", pic.c_str(), "-smoothvtx", 2, "-mn", "pPlane1"}));
  const std::string stderrText = testing::internal::GetCapturedStderr();
  EXPECT_NE(stderrText.find("\nAPI error detected in src/STHeightMapCmd at line 780\n"),
            std::string::npos)
      << stderrText;
  // A fatal check, because back() on an empty vector is undefined.
  ASSERT_FALSE(errors_.empty());
  EXPECT_EQ(errors_.back(), "STHeightMap Error: Problems reading mesh shape.");
  EXPECT_EQ(ys("pPlane1"), (std::vector<double>{5, 5, 5, 5}));
}

TEST_F(HeightMap, SampleCountMismatchIsReported) {
  plane("pPlane1", 2, 2);
  setYs("pPlane1", {5, 5, 5, 5});
  // One row of two samples for four vertices.
  const std::string pic = write("strip.pgm", "P2 4 1 10\n1 2 3 4\n");
  // The picture is 4 wide for 2 vertices a row, so every second column is sampled: 1 and 3, giving
  // heights 0.1 and 0.3. Too few samples are a warning and not a failure, and the second row keeps
  // its 5.
  ASSERT_TRUE(run({"-open", pic.c_str(), "-mn", "pPlane1"}));
  EXPECT_EQ(warnings_,
            std::vector<std::string>{"STHeightMap: the picture gives 2 samples for the mesh's 4 "
                                     "vertices; the other vertices keep their positions."});
  const std::vector<double> y = ys("pPlane1");
  EXPECT_NEAR(y[0], 0.1, 1e-6);
  EXPECT_EQ(y[2], 5.0);
  EXPECT_EQ(y[3], 5.0);

  // Sixteen samples for four vertices: the extra ones are dropped.
  const std::string big = write("big.pgm", "P2 4 4 10\n1 2 3 4 5 6 7 8 9 10 1 2 3 4 5 6\n");
  plane("pPlane2", 4, 2);
  // Two vertices a row over 4 columns give step 2, hence exactly 4 samples for 4 vertices and no
  // warning. The 4 x 2 plane below has step 1, so all 16 pixels meet 8 vertices and the surplus is
  // reported.
  ASSERT_TRUE(run({"-open", big.c_str(), "-mn", "pPlane1"}));
  EXPECT_TRUE(warnings_.empty()) << testing::PrintToString(warnings_);
  ASSERT_TRUE(run({"-open", big.c_str(), "-mn", "pPlane2"}));
  EXPECT_EQ(warnings_, std::vector<std::string>{
                           "STHeightMap: the picture gives more samples than the mesh's 8 "
                           "vertices; the extra samples are dropped."});
}

TEST_F(HeightMap, ImportFailuresLeaveTheMesh) {
  plane("pPlane1", 2, 2);
  setYs("pPlane1", {5, 5, 5, 5});
  const std::string missing = path("missing.pgm");
  EXPECT_FALSE(run({"-open", missing.c_str(), "-mn", "pPlane1"}));
  // The command's general message comes first and the reader's own reason second.
  EXPECT_EQ(errors_, (std::vector<std::string>{"STHeightMap Error: Problems reading image.",
                                               "PBM Error: Problem opening file: " + missing}));
  const std::string pic = write("pic.pgm", "P2 2 2 255\n0 51\n102 255\n");
  // The crop starts at column 5 of a picture 2 wide, so nothing is left to import.
  EXPECT_FALSE(run({"-open", pic.c_str(), "-mn", "pPlane1", "-crop", 2, 2, 5, 0}));
  EXPECT_EQ(errors_, std::vector<std::string>{
                         "STHeightMap Error: the crop leaves no pixels of the picture."});
  // The heights are not reset between the two failures, so this one check covers both.
  EXPECT_EQ(ys("pPlane1"), (std::vector<double>{5, 5, 5, 5}));
}

// Crops outside the picture: sizes reaching past it (a negative size reads as a very large one)
// stop at its edges; offsets past it, or a size of 0, leave no pixels and fail.
TEST_F(HeightMap, CropsOutsideThePictureStopAtItsEdgesOrFail) {
  const std::string pic = write("pic.pgm", "P2 2 2 255\n0 51\n102 255\n");
  struct Case {
    int w, h, x, y;
    bool ok;
  };
  // The last case starts at column 2 of a picture 2 wide, the first offset past its edge. Negative
  // offsets count as past the edge too and are not pulled back to 0.
  const Case cases[] = {
      {-1, -1, 0, 0, true}, {INT_MAX, INT_MAX, 0, 0, true},
      {2, 2, -1, 0, false}, {2, 2, 0, INT_MIN, false},
      {0, 2, 0, 0, false},  {2, 2, 2, 0, false},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " " << c.h << " " << c.x << " " << c.y);
    const std::string name = "crop" + std::to_string(n++);
    plane(name.c_str(), 2, 2);
    setYs(name.c_str(), {5, 5, 5, 5});
    // The status is turned into a bool so that it can be compared with the expected outcome, since
    // some of these runs must fail.
    EXPECT_EQ(bool(run({"-open", pic.c_str(), "-mn", name.c_str(), "-crop", c.w, c.h, c.x, c.y})),
              c.ok);
    if (c.ok) {
      const std::vector<double> y = ys(name.c_str());
      ASSERT_EQ(y.size(), 4u);
      // Vertex 3 gets the last sample, 255 / 255 = 1, which a crop that lost a row or column would
      // not deliver there.
      EXPECT_NEAR(y[3], 1.0, 1e-6) << "the whole picture";
    } else {
      EXPECT_EQ(errors_, std::vector<std::string>{
                             "STHeightMap Error: the crop leaves no pixels of the picture."});
      EXPECT_EQ(ys(name.c_str()), (std::vector<double>{5, 5, 5, 5}));
    }
  }
}

TEST_F(HeightMap, CropCountsRowsFromTheBottom) {
  plane("pPlane1", 2, 2);
  // 4 x 4 picture; the crop takes the bottom-left 2 x 2.
  const std::string pic = write("four.pgm", "P2 4 4 10\n1 1 1 1\n1 1 1 1\n2 3 1 1\n4 5 1 1\n");
  // An offset of 0 means the bottom of the picture, so the crop holds the rows "2 3" and "4 5".
  // Inside the crop the rows still run from the top: vertex 0 gets 2 / 10 and vertex 2 gets 4 /
  // 10.
  ASSERT_TRUE(run({"-open", pic.c_str(), "-mn", "pPlane1", "-ci", 2, 2, 0, 0}))
      << testing::PrintToString(errors_);
  const std::vector<double> y = ys("pPlane1");
  EXPECT_NEAR(y[0], 0.2, 1e-6);
  EXPECT_NEAR(y[1], 0.3, 1e-6);
  EXPECT_NEAR(y[2], 0.4, 1e-6);
  EXPECT_NEAR(y[3], 0.5, 1e-6);
}

TEST_F(HeightMap, ConvertReversesRows) {
  const std::string in = write("in.pgm", "P5 1 2 255\n" + std::string("\x10\x20", 2));
  const std::string out = path("out.pgm");
  ASSERT_TRUE(run({"-convertimage", in.c_str(), out.c_str()})) << testing::PrintToString(errors_);
  // The picture is 1 wide and 2 high, so reversing the rows swaps the two bytes.
  EXPECT_EQ(contents(out), "P5\n1\n2\n255\n" + std::string("\x20\x10", 2));

  // Text output when asked; depth and channels come from the input.
  const std::string text = path("out-text.pgm");
  ASSERT_TRUE(run({"-cim", in.c_str(), text.c_str(), "-ap", true, "-imd", 16, "-ech", 3}));
  // The maximum stays 255 with one value per pixel although 16 bits and 3 channels were asked for.
  // The rows are reversed here too: 0x20 = 32 comes before 0x10 = 16.
  EXPECT_EQ(contents(text), "P2\n1\n2\n255\n32 \n16 \n");

  // Binary 16-bit to TIFF and back to PGM: same samples, upside down twice.
  const std::string wide = write("wide.pgm", "P5 2 1 65535\n" + std::string("\x12\x34\xff\xfe", 4));
  ASSERT_TRUE(run({"-convert", wide.c_str(), path("wide.tif").c_str()}));
  // The level 65534 is read as 65534 / 65536 and written as that times 65535, about 65533.00003,
  // which rounds to 0xfffd. For 0x1234 = 4660 the same path gives about 4659.93 and rounds back to
  // 4660. With a single row, the reversals leave the order of the samples as it was.
  ASSERT_TRUE(run({"-convert", path("wide.tif").c_str(), path("back.pgm").c_str()}));
  // The TIFF reader divides by 65536, so the top level comes back one lower.
  EXPECT_EQ(samples16(contents(path("back.pgm"))), (std::vector<int>{0x1234, 0xfffd}));

  EXPECT_FALSE(run({"-cim", path("missing.pgm").c_str(), out.c_str()}));
  // Only the first message is compared, since the reader may add its own reason after it.
  EXPECT_EQ(errors_.front(), "STHeightMap Error: Problems reading image.");
  // The input can be read, so this failure comes from saving, and its text is the only error.
  EXPECT_FALSE(run({"-cim", in.c_str(), path("out.png").c_str()}));
  EXPECT_EQ(errors_,
            std::vector<std::string>{"Problem saving image file: 8-bit mode not supported yet..."});
}

TEST_F(HeightMap, QueryPublishesTheHeaderOnTheScriptNode) {
  // The value starts at -1, which no check below expects, so a getAttr that stored nothing cannot
  // pass for a published 0.
  auto attribute = [](const char* name) {
    int value = -1;
    EXPECT_TRUE(MGlobal::executeCommand(MString("getAttr STHeightMapUI.") + name, value));
    return value;
  };
  // The file ends after its header, so the query has to work without pixel data. A maximum of 1023
  // does not fit in 8 bits and counts as 16, and P6 means three channels.
  const std::string pic = write("q.ppm", "P6 640 480 1023\n");
  ASSERT_TRUE(run({"-q", pic.c_str()})) << testing::PrintToString(errors_);
  EXPECT_EQ(attribute("width"), 640);
  EXPECT_EQ(attribute("height"), 480);
  EXPECT_EQ(attribute("bitDepth"), 16);
  EXPECT_EQ(attribute("channels"), 3);
  MString name;
  EXPECT_TRUE(MGlobal::executeCommand("getAttr STHeightMapUI.fileName", name));
  EXPECT_EQ(name.asStdString(), pic);

  // A header announcing more than the node's short attributes hold is refused; the node keeps
  // what it had.
  const std::string wide = write("wide.pgm", "P5 40000 1 255\n");
  // 40000 is above 32767, the largest value of a signed 16-bit number.
  EXPECT_FALSE(run({"-q", wide.c_str()}));
  EXPECT_EQ(errors_.back(),
            "STHeightMap Error: the picture's header announces 40000 x 1 pixels, 1 channels of 8 "
            "bits: more than the query can publish (32767 at most).");
  // Still the 640 of the first query, so the refused one did not overwrite the published width.
  EXPECT_EQ(attribute("width"), 640);

  // A file that does not exist still succeeds and publishes zeros, on the same node.
  ASSERT_TRUE(run({"-QUERY", path("missing.pgm").c_str(), "-mn", "ignored"}));
  // Zeros must replace the values of the first query, or the script would go on showing the size
  // of another file. The mesh name "ignored" matches no node and still raises no error.
  EXPECT_EQ(attribute("width"), 0);
  EXPECT_EQ(attribute("height"), 0);
  EXPECT_EQ(attribute("bitDepth"), 0);
  EXPECT_EQ(attribute("channels"), 0);
  EXPECT_TRUE(errors_.empty()) << testing::PrintToString(errors_);
}

}  // namespace
