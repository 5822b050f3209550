// Shared set-up of the plug-in's data-model tests: an application of their own (no saved
// preferences) with its scene, grid meshes made through the mesh function set, and MEL.
#pragma once

#include <gtest/gtest.h>

#include <maya/MDagPath.h>
#include <maya/MFnDagNode.h>
#include <maya/MFnMesh.h>
#include <maya/MFnTransform.h>
#include <maya/MIntArray.h>
#include <maya/MObject.h>
#include <maya/MPointArray.h>

#include <memory>
#include <string>
#include <vector>

#include "app/Application.h"
#include "core/Messages.h"
#include "mesh/Mesh.h"
#include "scene/MeshAccess.h"
#include "scene/Node.h"
#include "scene/Scene.h"

namespace kelpra_test {

// A grid of (cols + 1) x (rows + 1) vertices in the XZ plane, one unit apart, row by row.
struct Grid {
  MPointArray points;
  MIntArray counts, connects;
};

inline Grid makeGridData(int cols, int rows, double y = 0.0) {
  Grid g;
  for (int r = 0; r <= rows; ++r)
    for (int c = 0; c <= cols; ++c) g.points.append(double(c), y, double(r));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < cols; ++c) {
      const int v = r * (cols + 1) + c;
      g.counts.append(4);
      for (int id : {v, v + 1, v + cols + 2, v + cols + 1}) g.connects.append(id);
    }
  return g;
}

class KelpraFixture : public ::testing::Test {
 protected:
  static host::Application::Options options() {
    host::Application::Options o;
    o.persistPrefs = false;
    return o;
  }

  host::Application app{options()};

  // A new grid mesh under a new transform; returns the shape's path.
  MDagPath makeGrid(int cols, int rows, double y = 0.0) {
    Grid g = makeGridData(cols, rows, y);
    MFnMesh fn;
    MStatus status;
    MObject shape = fn.create(int(g.points.length()), int(g.counts.length()), g.points, g.counts,
                              g.connects, MObject::kNullObj, &status);
    EXPECT_TRUE(status) << status.errorString();
    MDagPath path;
    EXPECT_TRUE(MDagPath::getAPathTo(shape, path));
    return path;
  }

  // Replaces the geometry of the shape at `path` by a grid of another size (same node).
  void reshape(const MDagPath& path, int cols, int rows) {
    Grid g = makeGridData(cols, rows);
    std::vector<host::Vec3f> pts;
    for (unsigned i = 0; i < g.points.length(); ++i)
      pts.push_back({float(g.points[i].x), float(g.points[i].y), float(g.points[i].z)});
    std::vector<int> counts(g.counts.length()), connects(g.connects.length());
    for (unsigned i = 0; i < counts.size(); ++i) counts[i] = g.counts[i];
    for (unsigned i = 0; i < connects.size(); ++i) connects[i] = g.connects[i];
    auto mesh = host::Mesh::create(pts, counts, connects);
    ASSERT_TRUE(mesh);
    ASSERT_TRUE(host::setMeshOf(path.node(), std::make_shared<host::Mesh>(std::move(*mesh))));
  }

  void deleteNode(const MDagPath& path) {
    auto node = path.nodes().back();
    ASSERT_TRUE(app.scene().deleteNodes({node}));
  }

  // Runs MEL; fails the test when it fails.
  host::mel::Value run(const std::string& text) {
    host::mel::ExecuteOptions o;
    o.reportErrors = false;
    host::mel::ExecuteResult r = app.execute(text, o);
    EXPECT_TRUE(r.ok) << text << "\n" << r.error;
    return r.value;
  }

  std::vector<std::string> globalStrings(const std::string& name) {
    const host::mel::Value* v = app.interpreter().global(name);
    return v ? v->asStringArray() : std::vector<std::string>{};
  }
};

}  // namespace kelpra_test
