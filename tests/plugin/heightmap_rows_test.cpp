// Height-map import and export, which stream rows between the picture and the mesh, give exactly
// the positions and file bytes of the whole-grid path kept in heightmap_reference.h, for every
// picture reader, sampling mode, crop, smoothing and writer.
#include "image/STHeightMapCmd.h"

#include "heightmap_reference.h"
#include "image_fixture.h"

#include <maya/MArgList.h>
#include <maya/MDagPath.h>
#include <maya/MFnMesh.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "app/Application.h"
#include "core/Messages.h"
#include "mesh/Mesh.h"
#include "mesh/Primitives.h"
#include "scene/MeshAccess.h"
#include "scene/Scene.h"

namespace {

using Arg = std::variant<const char*, int, double, bool>;

class HeightMapRows : public imagetest::PictureTest {
 protected:
  void SetUp() override {
    PictureTest::SetUp();
    host::Application::Options options;
    options.persistPrefs = false;
    options.prefsFolder = dir_ / "prefs";
    app_ = std::make_unique<host::Application>(options);
  }
  void TearDown() override { app_.reset(); }

  // A plane of columns x rows vertices, X from -1 to 1, with random heights.
  void plane(const std::string& name, int columns, int rows) {
    auto xf = app_->scene().createNode("transform", name);
    MStatus status;
    host::createMeshShape(
        std::make_shared<host::Mesh>(host::makePlane(2, 2, columns - 1, rows - 1)), xf->handle(),
        &status);
    ASSERT_TRUE(status) << status.errorString();
    MFnMesh fn = meshFn(name);
    MPointArray points;
    fn.getPoints(points);
    std::uniform_real_distribution<double> height(-1.5, 2.5);
    for (MPoint& p : points) p.y = height(random_);
    ASSERT_TRUE(fn.setPoints(points));
  }

  MFnMesh meshFn(const std::string& name) {
    MSelectionList list;
    EXPECT_TRUE(list.add(name.c_str()));
    MDagPath path;
    list.getDagPath(0, path);
    path.extendToShape();
    return MFnMesh(path);
  }

  MPointArray points(const std::string& name) {
    MPointArray p;
    meshFn(name).getPoints(p);
    return p;
  }

  MStatus run(const std::vector<Arg>& arguments) {
    MArgList args;
    for (const Arg& a : arguments) std::visit([&](auto v) { args.addArg(v); }, a);
    host::ScopedMessageCapture capture;
    STHeightMap command;
    const MStatus status = command.doIt(args);
    errors_ = capture.texts(host::MessageKind::Error);
    return status;
  }

  // A binary PGM of random samples up to maxval.
  std::string randomPgm(const std::string& name, int w, int h, int maxval) {
    std::string bytes =
        "P5\n" + std::to_string(w) + " " + std::to_string(h) + "\n" + std::to_string(maxval) + "\n";
    std::uniform_int_distribution<int> sample(0, maxval);
    for (int i = 0; i < w * h; ++i) {
      const int v = sample(random_);
      if (maxval > 255) bytes += char(v >> 8);
      bytes += char(v & 0xFF);
    }
    return write(name, bytes);
  }

  std::string randomText(const std::string& name, int w, int h, int channels) {
    std::string bytes = std::string(channels == 3 ? "P3\n" : "P2\n") + std::to_string(w) + " " +
                        std::to_string(h) + "\n1000\n";
    std::uniform_int_distribution<int> sample(0, 1000);
    for (int i = 0; i < w * h * channels; ++i) bytes += std::to_string(sample(random_)) + " ";
    return write(name, bytes);
  }

  std::string randomTiff(const std::string& name, int w, int h, bool floats) {
    const std::string file = path(name);
    imagetest::TiffSpec spec;
    spec.width = uint32_t(w);
    spec.height = uint32_t(h);
    spec.rowsPerStrip = 3;
    if (floats) {
      spec.bits = 32;
      spec.format = SAMPLEFORMAT_IEEEFP;
      std::uniform_real_distribution<float> sample(-0.5f, 1.5f);
      std::vector<float> samples(std::size_t(w) * h);
      for (float& v : samples) v = sample(random_);
      imagetest::writeTiff(file, spec, samples);
    } else {
      std::uniform_int_distribution<int> sample(0, 65535);
      std::vector<uint16_t> samples(std::size_t(w) * h);
      for (uint16_t& v : samples) v = uint16_t(sample(random_));
      imagetest::writeTiff(file, spec, samples);
    }
    return file;
  }

  // Every picture reader: binary 8 and 16 bits (two maxvals), text grey and RGB, TIFF 16-bit
  // and float.
  std::vector<std::string> pictures(int w, int h) {
    const std::string size = std::to_string(w) + "x" + std::to_string(h);
    return {randomPgm("p16-" + size + ".pgm", w, h, 65535),
            randomPgm("p1000-" + size + ".pgm", w, h, 1000),
            randomPgm("p8-" + size + ".pgm", w, h, 255),
            randomText("t1-" + size + ".pgm", w, h, 1),
            randomText("t3-" + size + ".ppm", w, h, 3),
            randomTiff("i16-" + size + ".tif", w, h, false),
            randomTiff("f32-" + size + ".tif", w, h, true)};
  }

  std::unique_ptr<host::Application> app_;
  std::vector<std::string> errors_;
  std::mt19937 random_{11};
};

struct ImportCase {
  const char* name;
  int pictureWidth, pictureHeight;
  int columns, rows;
  int mode = 0;
  double scale = 1.0;
  int smoothRadius = 0, smoothWeight = 0;
  bool crop = false;
  int cropArgs[4] = {};
};

TEST_F(HeightMapRows, ImportGivesTheReferencePositions) {
  const ImportCase cases[] = {
      {"same size", 9, 7, 9, 7},
      {"picture larger, step above 1", 37, 29, 10, 8, 0, 2.5},
      {"picture smaller, step below 1", 5, 4, 12, 12},
      {"more samples than vertices", 20, 20, 6, 3},
      {"peak of the window", 23, 19, 6, 6, 1},
      {"mean of the window", 23, 19, 6, 6, 2, -3.0},
      {"flat", 8, 8, 4, 4, 9},
      {"smoothed mean", 16, 16, 8, 8, 0, 1.0, 2, 1},
      {"smoothed, spikes kept", 16, 16, 8, 8, 0, 1.0, 1, 60},
      {"smoothed peaks", 30, 24, 7, 9, 1, 1.0, 3, 120},
      {"cropped", 20, 16, 6, 5, 0, 1.0, 0, 0, true, {12, 9, 3, 4}},
      {"cropped past the edges", 20, 16, 6, 5, 2, 1.0, 0, 0, true, {50, 50, 15, 10}},
  };
  int n = 0;
  for (const ImportCase& c : cases) {
    for (const std::string& picture : pictures(c.pictureWidth, c.pictureHeight)) {
      SCOPED_TRACE(std::string(c.name) + ", " + picture);
      const std::string mesh = "m" + std::to_string(n++);
      plane(mesh, c.columns, c.rows);

      STImage expectedPicture(picture.c_str());
      ASSERT_TRUE(expectedPicture.readFile());
      if (c.crop) expectedPicture.crop(c.cropArgs[0], c.cropArgs[1], c.cropArgs[2], c.cropArgs[3]);
      MPointArray expected = points(mesh);
      heightref::ImportSettings settings;
      settings.heightScale = c.scale;
      settings.interpMode = c.mode;
      settings.smoothRadius = c.smoothRadius;
      settings.smoothWeight = c.smoothWeight;
      heightref::importOnto(expectedPicture, expected, settings);

      std::vector<Arg> args = {"-open", picture.c_str(), "-mn", mesh.c_str(),
                               "-pi",   c.mode,          "-hs", c.scale};
      if (c.smoothRadius) args.insert(args.end(), {"-sv", c.smoothRadius, c.smoothWeight});
      if (c.crop)
        args.insert(args.end(),
                    {"-crop", c.cropArgs[0], c.cropArgs[1], c.cropArgs[2], c.cropArgs[3]});
      ASSERT_TRUE(run(args)) << testing::PrintToString(errors_);

      const MPointArray got = points(mesh);
      ASSERT_EQ(got.length(), expected.length());
      for (unsigned i = 0; i < got.length(); ++i) {
        // The mesh stores single precision.
        EXPECT_EQ(got[i].y, double(float(expected[i].y))) << "vertex " << i;
        EXPECT_EQ(got[i].x, expected[i].x) << "vertex " << i;
      }
    }
  }
}

TEST_F(HeightMapRows, HeightsTheMeshCannotStoreLeaveItAsItWas) {
  const std::string pgm = randomPgm("p.pgm", 6, 6, 65535);
  // A float TIFF with one sample that is not a number, late in the picture.
  const std::string tif = path("nan.tif");
  imagetest::TiffSpec spec;
  spec.width = 6;
  spec.height = 6;
  spec.bits = 32;
  spec.format = SAMPLEFORMAT_IEEEFP;
  std::vector<float> samples(36, 0.25f);
  samples[2] = NAN;  // top row: the first grid row
  imagetest::writeTiff(tif, spec, samples);
  struct Case {
    std::string picture;
    double scale;
  };
  const Case cases[] = {{pgm, 1e300}, {pgm, 1e39}, {tif, 1.0}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture + " scale " + std::to_string(c.scale));
    const std::string mesh = "bad" + std::to_string(n++);
    plane(mesh, 6, 6);
    const MPointArray before = points(mesh);
    EXPECT_FALSE(run({"-open", c.picture.c_str(), "-mn", mesh.c_str(), "-hs", c.scale}));
    EXPECT_EQ(points(mesh), before);
  }
}

struct ExportCase {
  const char* name;
  int columns, rows;
  int width, height;
  double rangeMin, rangeMax;
};

TEST_F(HeightMapRows, ExportGivesTheReferenceBytes) {
  const ExportCase cases[] = {
      {"same size", 7, 5, 7, 5, -1.0, 2.0},    {"wider and taller", 5, 4, 23, 17, -1.5, 2.5},
      {"narrower", 9, 9, 4, 6, 0.5, 2.0},      {"wider, shorter", 6, 8, 13, 3, -2.0, 1.0},
      {"taller only", 6, 4, 6, 11, -1.0, 1.0}, {"one column", 1, 6, 5, 9, -1.0, 3.0},
  };
  struct Output {
    const char* suffix;
    int depth, channels;
    bool ascii;
  };
  const Output outputs[] = {{".pgm", 16, 1, false}, {".pgm", 8, 1, false}, {".pgm", 8, 1, true},
                            {".ppm", 16, 3, false}, {".ppm", 8, 3, true},  {".tif", 16, 1, false}};
  int n = 0;
  for (const ExportCase& c : cases) {
    for (const Output& o : outputs) {
      SCOPED_TRACE(std::string(c.name) + ", " + o.suffix + " " + std::to_string(o.depth) +
                   (o.ascii ? " text" : ""));
      const std::string mesh = "e" + std::to_string(n++);
      if (c.columns == 1) {
        // A one-column grid: every vertex at the same X.
        plane(mesh, 2, c.rows);
        MFnMesh fn = meshFn(mesh);
        MPointArray p;
        fn.getPoints(p);
        for (MPoint& v : p) v.x = 0.25;
        ASSERT_TRUE(fn.setPoints(p));
      } else {
        plane(mesh, c.columns, c.rows);
      }
      STImage expected(path(mesh + "-expected" + o.suffix).c_str());
      expected.width = uint32_t(c.width);
      expected.height = uint32_t(c.height);
      expected.bitDepth = uint32_t(o.depth);
      expected.channels = uint32_t(o.channels);
      expected.asciiPnm = o.ascii;
      ASSERT_TRUE(heightref::exportFrom(points(mesh), expected,
                                        heightref::ExportSettings{c.rangeMin, c.rangeMax}));

      const std::string out = path(mesh + o.suffix);
      ASSERT_TRUE(run({"-save", out.c_str(), "-mn", mesh.c_str(), "-ew", c.width, "-eh", c.height,
                       "-imd", o.depth, "-ech", o.channels, "-ap", o.ascii, "-rmin", c.rangeMin,
                       "-rmax", c.rangeMax}))
          << testing::PrintToString(errors_);
      const std::string bytes = contents(out);
      EXPECT_FALSE(bytes.empty());
      EXPECT_TRUE(bytes == contents(expected.fileName.asStdString()));
    }
  }
}

}  // namespace
