// Where the height-map command ends the first row of a grid mesh: within 0.001 of vertex 0's X,
// and never further than half the first row's spacing, so fine grids keep their columns.
#include "image/STHeightMapCmd.h"
#include "image/STMeshGrid.h"

#include "image_fixture.h"

#include <maya/MArgList.h>
#include <maya/MDagPath.h>
#include <maya/MFnMesh.h>
#include <maya/MPointArray.h>
#include <maya/MSelectionList.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "core/Messages.h"
#include "mesh/Mesh.h"
#include "mesh/Primitives.h"
#include "scene/MeshAccess.h"
#include "scene/Scene.h"

namespace {

// X of a grid of `columns` vertices a row, `rows` rows, `spacing` apart, the second row moved by
// `shift`.
std::vector<double> gridX(int columns, int rows, double spacing, double shift = 0.0) {
  std::vector<double> x;
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < columns; ++c) x.push_back(c * spacing + (r == 1 ? shift : 0.0));
  return x;
}

TEST(GridColumns, FirstRowEndsWhereXComesBack) {
  struct Case {
    const char* name;
    std::vector<double> x;
    unsigned columns;
  };
  const Case cases[] = {
      {"unit spacing", gridX(3, 2, 1.0), 3},
      {"one vertex", {5.0}, 1},
      {"one column: every X the same", {0.25, 0.25, 0.25, 0.25}, 1},
      {"second row shifted within 0.001", gridX(4, 3, 0.003, 0.0009), 4},
      // Spacing 1/4095: under a fixed 0.001 vertex 1 would already close the row.
      {"fine grid, a plane 1 unit wide in 4095 steps", gridX(4096, 2, 1.0 / 4095), 4096},
      {"fine grid with a shifted second row", gridX(3000, 2, 1.0 / 2999, 0.0001), 3000},
      {"no vertex comes back: the square root", gridX(10, 1, 1.0), 3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(STMeshGrid::columns(c.x.data(), c.x.size()), c.columns) << c.name;
}

class GridColumnsOnMeshes : public imagetest::PictureAppTest {
 protected:
};

TEST_F(GridColumnsOnMeshes, FineGridImportsEveryPixelOntoItsVertex) {
  // 2101 vertices a row over 2 units: spacing 0.00095, below the fixed 0.001.
  const int columns = 2101, rows = 3;
  auto xf = app_->scene().createNode("transform", "fine");
  MStatus status;
  host::createMeshShape(std::make_shared<host::Mesh>(host::makePlane(2, 2, columns - 1, rows - 1)),
                        xf->handle(), &status);
  ASSERT_TRUE(status) << status.errorString();
  std::string bytes = "P5\n" + std::to_string(columns) + " " + std::to_string(rows) + "\n65535\n";
  std::vector<int> samples;
  for (int i = 0; i < columns * rows; ++i) {
    samples.push_back((i * 37) % 65536);
    bytes += char(samples.back() >> 8);
    bytes += char(samples.back() & 0xFF);
  }
  const std::string picture = write("fine.pgm", bytes);

  MArgList args;
  for (const char* a : {"-open", picture.c_str(), "-mn", "fine"}) args.addArg(a);
  host::ScopedMessageCapture capture;
  STHeightMap command;
  ASSERT_TRUE(command.doIt(args));
  EXPECT_TRUE(capture.texts(host::MessageKind::Warning).empty());

  MSelectionList list;
  list.add("fine");
  MDagPath path;
  list.getDagPath(0, path);
  path.extendToShape();
  MPointArray points;
  MFnMesh(path).getPoints(points);
  ASSERT_EQ(points.length(), unsigned(columns * rows));
  // Vertex i takes the picture's sample i (file order: top row first).
  for (unsigned i = 0; i < points.length(); ++i)
    ASSERT_EQ(points[i].y, double(float(samples[i] / 65535.0))) << "vertex " << i;
}

}  // namespace
