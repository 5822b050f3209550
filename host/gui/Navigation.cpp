// Camera navigation: tumble, track, dolly, frame and the preset views.
#include "Navigation.h"

#include <algorithm>
#include <cmath>

namespace host::gui {
namespace {

using view::Camera;
using view::Vec3;

constexpr double kPi = 3.14159265358979323846;
// A drag of 180 pixels turns the camera by 90 degrees.
constexpr double kDegreesPerPixel = 0.5;

Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 operator*(Vec3 a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double length(Vec3 a) { return std::sqrt(dot(a, a)); }

// Rodrigues' rotation of v about the unit axis.
Vec3 rotate(Vec3 v, Vec3 axis, double radians) {
  // Turning (0, 0, 1) by 90 degrees about (0, 1, 0) gives (1, 0, 0). An axis that is not of unit
  // length would also change the length of v.
  const double c = std::cos(radians), s = std::sin(radians);
  return v * c + cross(axis, v) * s + axis * (dot(axis, v) * (1 - c));
}

// The height in world units the view shows at the aim.
double viewHeightAtAim(const Camera& camera) {
  if (camera.projection == view::Projection::Orthographic) return camera.orthoWidth;
  const double distance = length(camera.position - camera.aim);
  // Dividing by 360 halves the angle and turns it into radians at once. With 90 degrees and a
  // distance of 5 the height is 2 * 5 * tan(45°) = 10.
  return 2 * distance * std::tan(camera.verticalFovDegrees * kPi / 360);
}

}  // namespace

// Turns the camera about its aim, first around world up, then around the right axis of the camera
// so turned. Both steps are rotations, so the distance to the aim stays the same.
Camera tumble(const Camera& camera, double dxPixels, double dyPixels) {
  Camera out = camera;
  const Vec3 worldUp{0, 1, 0};
  Vec3 offset =
      rotate(camera.position - camera.aim, worldUp, -dxPixels * kDegreesPerPixel * kPi / 180);
  const view::CameraFrame frame = view::cameraFrame(Camera{camera.aim + offset, camera.aim});
  const Vec3 pitched = rotate(offset, frame.right, -dyPixels * kDegreesPerPixel * kPi / 180);
  // Keep clear of the poles, where the up direction would flip.
  if (std::abs(dot(pitched, worldUp)) < 0.995 * length(pitched)) offset = pitched;
  // If the pitch was refused near a pole, offset still holds the sideways turn, so the drag goes
  // on turning. The limit of 0.995 lies about 5.7 degrees from the vertical.
  out.position = camera.aim + offset;
  out.up = worldUp;
  return out;
}

// Moves position and aim by the same shift, which keeps direction and distance. With a view height
// of 10 over 500 pixels, a drag of 50 to the right moves the camera 1 unit left, so the scene
// follows the pointer.
Camera track(const Camera& camera, double dxPixels, double dyPixels, int portHeight) {
  const double unitsPerPixel = viewHeightAtAim(camera) / std::max(1, portHeight);
  const view::CameraFrame frame = view::cameraFrame(camera);
  const Vec3 shift =
      frame.right * (-dxPixels * unitsPerPixel) + frame.up * (-dyPixels * unitsPerPixel);
  Camera out = camera;
  out.position = camera.position + shift;
  out.aim = camera.aim + shift;
  return out;
}

// Each step scales by 0.9: from a distance of 10, one step gives 9 and minus one about 11.1. The
// clamp bounds what a single call can do.
Camera dolly(const Camera& camera, double steps) {
  const double factor = std::clamp(std::pow(0.9, steps), 0.01, 100.0);
  Camera out = camera;
  if (camera.projection == view::Projection::Orthographic) {
    // Moving an orthographic camera does not change the size of what it shows, so the width is
    // scaled instead.
    out.orthoWidth = std::max(1e-4, camera.orthoWidth * factor);
    return out;
  }
  const Vec3 offset = camera.position - camera.aim;
  const double distance = length(offset);
  // Keeps the aim at least ten near-clip distances away, so it is not cut off by the near plane.
  const double wanted = std::max(distance * factor, 10 * camera.nearClip);
  out.position = camera.aim + offset * (wanted / distance);
  return out;
}

Camera frame(const Camera& camera, const Vec3& boxMin, const Vec3& boxMax) {
  // A box with min above max on an axis is empty, and the camera is returned unchanged.
  if (boxMin.x > boxMax.x || boxMin.y > boxMax.y || boxMin.z > boxMax.z) return camera;
  const Vec3 centre = (boxMin + boxMax) * 0.5;
  // Half the diagonal, so the box fits from every direction; the lower bound keeps a single point
  // from giving a zero radius.
  const double radius = std::max(length(boxMax - boxMin) * 0.5, 1e-3);
  Camera out = camera;
  Vec3 direction = camera.position - camera.aim;
  direction = direction * (1 / length(direction));
  const double halfFov = camera.verticalFovDegrees * kPi / 360;
  // A sphere just fits at radius / sin(halfFov), and 1.1 adds a margin: radius 1 and a half angle
  // of 30 degrees give 2.2.
  const double distance = camera.projection == view::Projection::Orthographic
                              ? std::max(4 * radius, 10 * camera.nearClip)
                              : std::max(radius / std::sin(halfFov) * 1.1, 10 * camera.nearClip);
  out.aim = centre;
  out.position = centre + direction * distance;
  if (camera.projection == view::Projection::Orthographic) out.orthoWidth = 2.2 * radius;
  return out;
}

Camera preset(const Camera& camera, ViewPreset which) {
  const double distance = length(camera.position - camera.aim);
  Camera out = camera;
  out.up = {0, 1, 0};
  out.projection = view::Projection::Orthographic;
  // Coming from perspective, the width follows from the visible height at 4 to 3, so a height of
  // 12 gives 16. An orthographic camera keeps its own width and so its zoom.
  if (camera.projection == view::Projection::Perspective)
    out.orthoWidth = viewHeightAtAim(camera) * 4.0 / 3.0;
  switch (which) {
    case ViewPreset::Front: out.position = camera.aim + Vec3{0, 0, distance}; break;
    case ViewPreset::Side: out.position = camera.aim + Vec3{distance, 0, 0}; break;
    case ViewPreset::Top:
      out.position = camera.aim + Vec3{0, distance, 0};
      // This view looks straight down y, so y cannot serve as up.
      out.up = {0, 0, -1};
      break;
    case ViewPreset::Perspective:
      out.projection = view::Projection::Perspective;
      // Dividing by the vector's length keeps the old distance: 16 gives an offset of about (10,
      // 7.5, 10).
      out.position = camera.aim + Vec3{1, 0.75, 1} * (distance / length(Vec3{1, 0.75, 1}));
      break;
  }
  return out;
}

}  // namespace host::gui
