// Meshes as fan triangles from the context's cached buffers, with vertex normals for smooth
// lighting and face normals at hard corners.
#include "render/MeshDraw.h"

#include <maya/MDagPath.h>
#include <maya/MDagPathArray.h>
#include <maya/MFnDependencyNode.h>
#include <maya/MMatrix.h>
#include <maya/MPlug.h>

#include <GL/gl.h>

#include "mesh/Mesh.h"
#include "render/MeshBufferCache.h"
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

// Projection × model-view as OpenGL holds them now, column-major: object space to clip space.
void objectToClip(double out[16]) {
  double p[16], mv[16];
  glGetDoublev(GL_PROJECTION_MATRIX, p);
  glGetDoublev(GL_MODELVIEW_MATRIX, mv);
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += p[k * 4 + r] * mv[c * 4 + k];
      out[c * 4 + r] = sum;
    }
}

}  // namespace

std::size_t drawSceneMeshes(const Scene& scene, const MeshDrawOptions& options,
                            MeshBufferCache& cache) {
  std::size_t triangles = 0;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  glEnable(GL_DEPTH_TEST);
  setUpLighting();
  glMatrixMode(GL_MODELVIEW);
  cache.beginFrame();
  for (const auto& node : scene.nodes()) {
    const MObject object(node);
    if (!isMeshShape(object)) continue;
    const Mesh* mesh = meshOf(object);
    if (!mesh || mesh->numVertices() == 0) continue;
    MDagPathArray paths;
    if (!MDagPath::getAllPathsTo(object, paths)) continue;
    const MeshBuffers* buffers = nullptr;
    for (unsigned i = 0; i < paths.length(); ++i) {
      if (!isDrawn(paths[i])) continue;
      if (!buffers) buffers = &cache.buffersFor(*node, *mesh);
      const MMatrix world = paths[i].inclusiveMatrix();
      glPushMatrix();
      glMultMatrixd(&world.matrix[0][0]);
      if (options.shaded) {
        glEnable(GL_LIGHTING);
        glEnable(GL_POLYGON_OFFSET_FILL);  // keeps the wireframe on top of its own surface
        glPolygonOffset(1.0f, 1.0f);
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
        double clip[16];
        if (options.cullOutsideView) objectToClip(clip);
        triangles += buffers->drawSurface(options.cullOutsideView ? clip : nullptr);
        glDisable(GL_POLYGON_OFFSET_FILL);
      }
      if (options.wireframe || !options.shaded) {
        glDisable(GL_LIGHTING);
        glColor3f(kWireframe.r, kWireframe.g, kWireframe.b);
        buffers->drawEdges();
      }
      glPopMatrix();
    }
  }
  cache.endFrame();
  glPopClientAttrib();
  glPopAttrib();
  return triangles;
}

}  // namespace host::render
