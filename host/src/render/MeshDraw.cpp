// Meshes as fan triangles from vertex arrays, with vertex normals for smooth lighting.
#include "render/MeshDraw.h"

#include <maya/MDagPath.h>
#include <maya/MDagPathArray.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MMatrix.h>
#include <maya/MPlug.h>

#include <GL/gl.h>

#include <vector>

#include "mesh/Mesh.h"
#include "render/Shading.h"
#include "scene/MeshAccess.h"
#include "scene/Scene.h"

namespace host::render {
namespace {

bool plugIsOn(const MObject& node, const char* attribute) {
  MStatus status;
  MPlug plug = MFnDependencyNode(node).findPlug(attribute, &status);
  return status && !plug.isNull() && plug.asBool();
}

// The shape and every node above it are visible, and the shape is not an intermediate object.
bool isDrawn(MDagPath path) {
  if (plugIsOn(path.node(), "intermediateObject")) return false;
  while (path.length() > 0) {
    MStatus status;
    MPlug plug = MFnDependencyNode(path.node()).findPlug("visibility", &status);
    if (status && !plug.isNull() && !plug.asBool()) return false;
    path.pop();
  }
  return true;
}

// A corner takes its vertex's normal unless that normal leans further than about 40 degrees from
// the face's: then the face's own normal, so box corners show hard edges while curved surfaces
// stay smooth.
constexpr float kSmoothCosine = 0.766f;

struct Arrays {
  std::vector<float> positions, normals;  // three floats per triangle corner
};

Arrays arraysOf(const Mesh& mesh) {
  Arrays out;
  const std::vector<Vec3f> points = mesh.positions();
  const std::vector<Vec3f> vertexNormals = mesh.vertexNormals();
  const std::size_t corners = std::size_t(mesh.numTriangles()) * 3;
  out.positions.reserve(corners * 3);
  out.normals.reserve(corners * 3);
  const MeshTopology& topology = mesh.topology();
  for (int face = 0; face < mesh.numFaces(); ++face) {
    const Vec3f faceNormal = mesh.faceNormal(face);
    const int first = topology.firstTriangle(face);
    for (int t = first; t < first + mesh.faceVertexCount(face) - 2; ++t)
      for (int v : topology.triangle(t)) {
        const Vec3f& p = points[std::size_t(v)];
        const Vec3f& n = vertexNormals[std::size_t(v)];
        const bool smooth =
            n.x * faceNormal.x + n.y * faceNormal.y + n.z * faceNormal.z >= kSmoothCosine;
        const Vec3f& used = smooth ? n : faceNormal;
        out.positions.insert(out.positions.end(), {p.x, p.y, p.z});
        out.normals.insert(out.normals.end(), {used.x, used.y, used.z});
      }
  }
  return out;
}

void setUpLighting() {
  // The light sits at the camera: its position is given with identity on the model-view stack.
  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  glLoadIdentity();
  const GLfloat position[] = {0.0f, 0.0f, 1.0f, 0.0f};
  const GLfloat white[] = {1.0f, 1.0f, 1.0f, 1.0f};
  const GLfloat black[] = {0.0f, 0.0f, 0.0f, 1.0f};
  glLightfv(GL_LIGHT0, GL_POSITION, position);
  glLightfv(GL_LIGHT0, GL_DIFFUSE, white);
  glLightfv(GL_LIGHT0, GL_SPECULAR, black);
  glLightfv(GL_LIGHT0, GL_AMBIENT, black);
  glPopMatrix();
  const GLfloat ambient[] = {kAmbient, kAmbient, kAmbient, 1.0f};
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, ambient);
  glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
  const GLfloat surface[] = {kSurface.r, kSurface.g, kSurface.b, 1.0f};
  glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, surface);
  glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, black);
  glEnable(GL_LIGHTING);
  glEnable(GL_LIGHT0);
  glEnable(GL_NORMALIZE);  // world matrices may scale
}

void drawArrays(const Arrays& arrays, const MeshDrawOptions& options) {
  if (arrays.positions.empty()) return;
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, arrays.positions.data());
  if (options.shaded) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, 0, arrays.normals.data());
    glEnable(GL_POLYGON_OFFSET_FILL);  // keeps the wireframe on top of its own surface
    glPolygonOffset(1.0f, 1.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(arrays.positions.size() / 3));
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisableClientState(GL_NORMAL_ARRAY);
  }
  glDisableClientState(GL_VERTEX_ARRAY);
}

// Polygon outlines (not the fan triangles) as lines.
void drawEdges(const Mesh& mesh) {
  glBegin(GL_LINES);
  for (const auto& edge : mesh.edges()) {
    const Vec3f a = mesh.position(edge[0]), b = mesh.position(edge[1]);
    glVertex3f(a.x, a.y, a.z);
    glVertex3f(b.x, b.y, b.z);
  }
  glEnd();
}

}  // namespace

void drawSceneMeshes(const Scene& scene, const MeshDrawOptions& options) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  glEnable(GL_DEPTH_TEST);
  setUpLighting();
  glMatrixMode(GL_MODELVIEW);
  for (const auto& node : scene.nodes()) {
    const MObject object(node);
    if (!isMeshShape(object)) continue;
    const Mesh* mesh = meshOf(object);
    if (!mesh || mesh->numVertices() == 0) continue;
    MDagPathArray paths;
    if (!MDagPath::getAllPathsTo(object, paths)) continue;
    const Arrays arrays = arraysOf(*mesh);
    for (unsigned i = 0; i < paths.length(); ++i) {
      if (!isDrawn(paths[i])) continue;
      const MMatrix world = paths[i].inclusiveMatrix();
      glPushMatrix();
      glMultMatrixd(&world.matrix[0][0]);
      glEnable(GL_LIGHTING);
      drawArrays(arrays, options);
      if (options.wireframe || !options.shaded) {
        glDisable(GL_LIGHTING);
        glColor3f(kWireframe.r, kWireframe.g, kWireframe.b);
        drawEdges(*mesh);
      }
      glPopMatrix();
    }
  }
  glPopClientAttrib();
  glPopAttrib();
}

}  // namespace host::render
