// Camera frame, matrices and the pixel <-> ray conversions of a port.
#include "view/Camera.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace host::view {
namespace {

// Builds an orthonormal frame from a camera's placement and derives from it the view matrix and
// the conversions between port pixels and world points. pixelRay and projectPoint share that frame
// and the same half extents, so projecting a point of a pixel's ray gives the pixel back, up to
// rounding. No state is kept; each call works the frame out again. The conversions do not check
// their camera, so validateCamera has to accept it first.
Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(Vec3 a) { return std::sqrt(dot(a, a)); }
// A zero vector comes back unchanged instead of turning into NaNs.
Vec3 normalized(Vec3 a) {
  const double len = length(a);
  return len > 0 ? a * (1.0 / len) : a;
}

double degreesToRadians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// Half extents of the port plane: at unit depth for perspective, in world units for ortho.
struct HalfExtents {
  double width, height;
};

// Width and height must be positive. For 640 x 480, a 90 degree field of view gives h = tan 45° =
// 1 and w = 1.333; an ortho width of 30 gives w = 15 and h = 11.25.
HalfExtents halfExtents(const Port& port) {
  const double aspect = double(port.width) / double(port.height);
  if (port.camera.projection == Projection::Perspective) {
    const double h = std::tan(degreesToRadians(port.camera.verticalFovDegrees) / 2.0);
    return {h * aspect, h};
  }
  const double w = port.camera.orthoWidth / 2.0;
  return {w, w / aspect};
}

}  // namespace

MStatus validateCamera(const Camera& camera) {
  const auto invalid = [](const char* why) { return MStatus(MS::kInvalidParameter, why); };
  for (const Vec3& v : {camera.position, camera.aim, camera.up})
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z))
      return invalid("positions and directions must be finite numbers");
  if (!std::isfinite(camera.orthoWidth) || !std::isfinite(camera.farClip))
    return invalid("the orthographic width and the clipping planes must be finite");
  const Vec3 view = camera.aim - camera.position;
  if (length(view) < 1e-12) return invalid("the aim point must differ from the position");
  // The cross product of two unit vectors has the sine of their angle as its length, so this
  // catches up vectors pointing along the view and against it.
  if (length(cross(normalized(view), normalized(camera.up))) < 1e-9 || length(camera.up) < 1e-12)
    return invalid("the up vector must not lie along the viewing direction");
  // Negating the whole range test makes a NaN field of view fail as well; the clip test below does
  // the same for nearClip.
  if (camera.projection == Projection::Perspective &&
      !(camera.verticalFovDegrees > 0.0 && camera.verticalFovDegrees < 180.0))
    return invalid("the field of view must lie between 0 and 180 degrees");
  if (camera.projection == Projection::Orthographic && !(camera.orthoWidth > 0.0))
    return invalid("the orthographic width must be positive");
  if (!(camera.nearClip > 0.0 && camera.farClip > camera.nearClip))
    return invalid("the clipping planes must satisfy 0 < near < far");
  return MS::kSuccess;
}

CameraFrame cameraFrame(const Camera& camera) {
  const Vec3 forward = normalized(camera.aim - camera.position);
  const Vec3 right = normalized(cross(forward, camera.up));
  // Already of unit length, as right and forward are perpendicular unit vectors. Looking along -Z
  // with up +Y gives right +X, up +Y and back +Z.
  const Vec3 up = cross(right, forward);
  return {right, up, forward * -1.0};
}

Matrix4 viewMatrix(const Camera& camera) {
  const CameraFrame f = cameraFrame(camera);
  const Vec3 p = camera.position;
  // A rigid frame is inverted by transposing it, so the axes stand in the columns; the last row
  // then takes the camera's position to the origin.
  return {{{f.right.x, f.up.x, f.back.x, 0.0},
           {f.right.y, f.up.y, f.back.y, 0.0},
           {f.right.z, f.up.z, f.back.z, 0.0},
           {-dot(p, f.right), -dot(p, f.up), -dot(p, f.back), 1.0}}};
}

Matrix4 projectionMatrix(const Camera& camera, double aspect) {
  const double n = camera.nearClip, f = camera.farClip;
  Matrix4 m{};
  if (camera.projection == Projection::Perspective) {
    const double cot = 1.0 / std::tan(degreesToRadians(camera.verticalFovDegrees) / 2.0);
    m[0][0] = cot / aspect;
    m[1][1] = cot;
    m[2][2] = (f + n) / (n - f);
    // Makes w the depth in front of the camera. Together with the two z terms, depth n ends at -1
    // and depth f at 1 after the division by w.
    m[2][3] = -1.0;
    m[3][2] = 2.0 * f * n / (n - f);
  } else {
    const double hw = camera.orthoWidth / 2.0, hh = hw / aspect;
    m[0][0] = 1.0 / hw;
    m[1][1] = 1.0 / hh;
    // Here w stays 1 and z is linear in depth, again from -1 at near to 1 at far.
    m[2][2] = -2.0 / (f - n);
    m[3][2] = -(f + n) / (f - n);
    m[3][3] = 1.0;
  }
  return m;
}

PixelRay pixelRay(const Port& port, double x, double y) {
  const Camera& c = port.camera;
  const CameraFrame f = cameraFrame(c);
  const HalfExtents half = halfExtents(port);
  // Maps 0..width to -1..1, so x = 320 in a port of 640 gives 0, the camera's axis.
  const double ndcX = 2.0 * x / port.width - 1.0;
  const double ndcY = 2.0 * y / port.height - 1.0;
  const Vec3 forward = f.back * -1.0;
  const Vec3 across = f.right * (ndcX * half.width) + f.up * (ndcY * half.height);
  PixelRay ray;
  if (c.projection == Projection::Perspective) {
    // `across + forward` reaches depth 1, so scaling it by a clip distance lands on that plane.
    const Vec3 unitDepth = across + forward;
    ray.nearPoint = c.position + unitDepth * c.nearClip;
    ray.farPoint = c.position + unitDepth * c.farClip;
  } else {
    ray.nearPoint = c.position + across + forward * c.nearClip;
    ray.farPoint = c.position + across + forward * c.farClip;
  }
  ray.direction = normalized(ray.farPoint - ray.nearPoint);
  return ray;
}

Projected projectPoint(const Port& port, const Vec3& world) {
  const Camera& c = port.camera;
  const CameraFrame f = cameraFrame(c);
  const HalfExtents half = halfExtents(port);
  const Vec3 d = world - c.position;
  Projected out;
  out.depth = -dot(d, f.back);
  // The slight slack at the near plane admits points that rounding puts just short of it.
  out.inFront = out.depth >= c.nearClip * (1.0 - 1e-9) && out.depth <= c.farClip;
  double ndcX = dot(d, f.right) / half.width;
  double ndcY = dot(d, f.up) / half.height;
  if (c.projection == Projection::Perspective) {
    // Behind the eye the division flips the image; such points are reported off screen anyway.
    const double depth = std::abs(out.depth) > 1e-300 ? out.depth : 1e-300;
    // The perspective extents are those at unit depth, hence the division. The 1e-300 floor avoids
    // dividing by zero.
    ndcX /= depth;
    ndcY /= depth;
  }
  out.x = (ndcX + 1.0) * 0.5 * port.width;
  out.y = (ndcY + 1.0) * 0.5 * port.height;
  return out;
}

short toPixel(double coordinate) {
  // NaN would pass through the clamp, and converting it to short is undefined.
  if (std::isnan(coordinate)) return std::numeric_limits<short>::min();
  // Halves round upwards: 2.5 gives 3 and -2.5 gives -2.
  const double rounded = std::floor(coordinate + 0.5);
  return short(std::clamp(rounded, double(std::numeric_limits<short>::min()),
                          double(std::numeric_limits<short>::max())));
}

bool insidePort(const Port& port, short x, short y) {
  return x >= 0 && y >= 0 && x < port.width && y < port.height;
}

}  // namespace host::view
