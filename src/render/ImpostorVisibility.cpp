// The test of a billboard against the main view's frustum.
#include "render/ImpostorVisibility.h"

#include <cmath>

#include "state/GameState.h"
#include "render/Billboards.h"
#include "render/Camera.h"
#include "render/Occlusion.h"
#include "render/Shortcuts.h"

namespace {

// Whether a billboard of half-width w standing on (x, y, z) can put a
// fragment into this frame's main view. False only when the sphere round the
// quad lies wholly outside one plane of the view's frustum; the sphere is
// widened far beyond what the single-precision transforms can round.
bool BillboardMayShow(double x, double y, double z, double w) {
  if (ViewWidth <= 0 || ViewHeight <= 0) return true;
  constexpr double Pi = 3.14159265358979323846;
  const TCameraDescription camera = MainCamera();
  const double r = w * std::sqrt(2.0) * 1.01 + 0.01;
  const double dx = x - PlayerX, dy = y + w - (PlayerY + camera.EyeHeight), dz = z - PlayerZ;
  // The camera of the main view: turned by -CameraYaw about Y, then by
  // -CameraPitch about X.
  const double yaw = -CameraYaw * Pi / 180, pitch = -CameraPitch * Pi / 180;
  const double x1 = std::cos(yaw) * dx + std::sin(yaw) * dz;
  const double z1 = -std::sin(yaw) * dx + std::cos(yaw) * dz;
  const double ey = std::cos(pitch) * dy - std::sin(pitch) * z1;
  const double ez = std::sin(pitch) * dy + std::cos(pitch) * z1;
  const double ex = x1;
  const double ty = std::tan(camera.FieldOfView / 2 * Pi / 180);
  const double tx = ty * static_cast<double>(ViewWidth) / static_cast<double>(ViewHeight);
  if (!std::isfinite(ex) || !std::isfinite(ey) || !std::isfinite(ez) || !std::isfinite(tx)) return true;
  if (ez > -camera.NearPlane + r) return false; // behind the near plane
  if (-ez > camera.FarPlane + r) return false;  // beyond the far plane
  // A point is inside while |x| <= -z tx and |y| <= -z ty.
  const double nx = std::sqrt(1 + tx * tx), ny = std::sqrt(1 + ty * ty);
  if ((ex + ez * tx) / nx > r || (-ex + ez * tx) / nx > r) return false;
  if ((ey + ez * ty) / ny > r || (-ey + ez * ty) / ny > r) return false;
  return true;
}

} // namespace

bool ImpostorMayShow(const TMultiOb& e, bool gore) {
  const TBillboardPlacement* place = gore ? GoreBillboard(e.Kind) : &MonsterBillboard;
  if (!place) return true;
  const double x = e.Position.X, y = e.Position.Y + place->Rise, z = e.Position.Z, w = place->HalfWidth;
  if (!BillboardMayShow(x, y, z, w)) return false;
  // Behind the map wherever its quad could show: the billboard is drawn after
  // the map and each of its fragments fails the depth test.
  if (RenderShortcuts.CullOccluded && OcclusionReady()) {
    const double r = w * std::sqrt(2.0) * 1.01 + 0.01;
    const double lo[3] = {x - r, y + w - r, z - r}, hi[3] = {x + r, y + w + r, z + r};
    if (std::isfinite(r) && BoxHidden(OcclusionClip(), lo, hi)) {
      ++OcclusionCounts.Impostors;
      return false;
    }
  }
  return true;
}
