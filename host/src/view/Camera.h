// The viewport camera: where it stands, how it projects, and the conversions between pixels
// and world-space rays. Plain doubles, no host types, so the projection can be tested on its own.
#pragma once

#include <maya/MStatus.h>

#include <array>
#include <optional>
#include <string>

namespace host::view {

struct Vec3 {
  double x = 0, y = 0, z = 0;
};

// 4x4 matrix in row-vector layout (a point p maps to p x M), the host's convention.
using Matrix4 = std::array<std::array<double, 4>, 4>;

enum class Projection { Perspective, Orthographic };

// A camera that looks from `position` towards `aim`, with `up` giving the roll.
// Perspective cameras use the vertical field of view; orthographic ones show `orthoWidth` world
// units across the port. Depths are measured along the viewing direction.
struct Camera {
  Vec3 position{28, 21, 28};
  Vec3 aim{0, 0, 0};
  Vec3 up{0, 1, 0};
  Projection projection = Projection::Perspective;
  double verticalFovDegrees = 45.0;
  double orthoWidth = 30.0;
  double nearClip = 0.1;
  double farClip = 10000.0;
};

// The camera's orthonormal frame in world space; `back` points away from the aim, as the
// camera's local +Z does.
struct CameraFrame {
  Vec3 right, up, back;
};

// Checks that a placement can be looked through: finite numbers, aim apart from position, up not
// along the viewing direction, field of view in (0, 180), ortho width positive. Returns the
// reason if not.
MStatus validateCamera(const Camera& camera);

CameraFrame cameraFrame(const Camera& camera);

// World to camera space (the inverse of the camera's world matrix).
Matrix4 viewMatrix(const Camera& camera);

// Camera space to clip space, OpenGL conventions, for a port `aspect` = width / height.
Matrix4 projectionMatrix(const Camera& camera, double aspect);

// A port of `width` x `height` pixels looking through a camera. Pixel coordinates start at the
// bottom-left corner of the port; the pixel position (x, y) is the point (x, y) of the port plane
// exactly (no half-pixel offset), so (width / 2, height / 2) lies on the camera's axis.
struct Port {
  Camera camera;
  int width = 640;
  int height = 480;
};

struct PixelRay {
  Vec3 nearPoint;  // on the near clipping plane
  Vec3 farPoint;   // on the far clipping plane
  Vec3 direction;  // unit, from near to far
};

PixelRay pixelRay(const Port& port, double x, double y);

struct Projected {
  double x = 0, y = 0;   // port coordinates, unrounded
  double depth = 0;      // distance in front of the camera along its axis
  bool inFront = false;  // between the near and far clipping planes
};

Projected projectPoint(const Port& port, const Vec3& world);

// Rounds projected coordinates to the nearest pixel, clamped to the 16-bit range events use.
short toPixel(double coordinate);

// A pixel is inside the port when 0 <= x < width and 0 <= y < height.
bool insidePort(const Port& port, short x, short y);

}  // namespace host::view
