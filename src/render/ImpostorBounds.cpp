// The pictures' covered texels, from the passes' own cameras.
#include "render/ImpostorBounds.h"

#include <algorithm>
#include <cmath>

#include "world/Objekt.h"

namespace {

// Finds where the weapon can show, in two steps that the overlay chains. GunPictureBox turns and
// lifts the model's corners as the weapon pass does, and PictureBox projects the triangles and
// gathers their extent as a texel box. QuadScissor then carries that box through the matrices of
// the quad that shows the picture, to a window rectangle. Both steps round outward, because a box
// too small would cut off visible texels. False from either means no bound was found, and
// DrawGunImpostor then draws without a scissor.
constexpr double Pi = 3.14159265358979323846;

// A corner in the pass's eye coordinates: w is its distance in front of the
// eye.
struct TEye {
  double X, Y, W;
};

template <class TToEye>
bool PictureBox(const TObjekt& model, int32_t frame, double fieldOfView, int32_t side, TToEye toEye, TTexelBox& box) {
  if (model.Frames.empty() || side <= 0) return false;
  const auto& vertices = model.Frames[static_cast<size_t>(std::clamp(frame, 0, model.FrameCount() - 1))];
  // The cotangent of half the angle scales both axes, the picture being square; at 50 degrees it
  // is about 2.14.
  const double f = 1 / std::tan(fieldOfView / 2 * Pi / 180);
  constexpr double cut = PassNearPlane / 2;
  // Starting inside out lets the first point set all four limits, and leaves lo above hi when no
  // point is added.
  double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
  const auto add = [&](const TEye& p) {
    const double x = f * p.X / p.W, y = f * p.Y / p.W;
    lo[0] = std::fmin(lo[0], x);
    hi[0] = std::fmax(hi[0], x);
    lo[1] = std::fmin(lo[1], y);
    hi[1] = std::fmax(hi[1], y);
  };
  const size_t vertexCount = vertices.size(), texCoordCount = model.TexCoords.size();
  for (const TFace& face : model.Faces) {
    const int32_t v[3] = {face.V0, face.V1, face.V2};
    const int32_t t[3] = {face.T0, face.T1, face.T2};
    bool inside = true;
    // The unsigned cast turns a negative index into a huge one, so a single comparison rejects
    // both ends of the range.
    for (int k = 0; k < 3; ++k)
      inside = inside && static_cast<uint32_t>(v[k]) < vertexCount && static_cast<uint32_t>(t[k]) < texCoordCount;
    if (!inside) continue;
    TEye p[3];
    for (int k = 0; k < 3; ++k) {
      p[k] = toEye(vertices[static_cast<size_t>(v[k])]);
      // Fails for the whole model, since fmin and fmax would silently pass over a NaN.
      if (!std::isfinite(p[k].X) || !std::isfinite(p[k].Y) || !std::isfinite(p[k].W)) return false;
    }
    // The corners before the cut, and where the edges cross it.
    for (int k = 0; k < 3; ++k) {
      const TEye& a = p[k];
      const TEye& b = p[(k + 1) % 3];
      if (a.W >= cut) add(a);
      // Exactly one end lies before the cut, so the two W differ and the division is never by
      // zero. With the cut at 0.05, W of 0.25 and -0.15 give s = 0.5.
      if ((a.W < cut) != (b.W < cut)) {
        const double s = (cut - a.W) / (b.W - a.W);
        add({a.X + s * (b.X - a.X), a.Y + s * (b.Y - a.Y), cut});
      }
    }
  }
  // Nothing lies before the cut: an empty box is a valid answer, unlike false.
  if (!(lo[0] <= hi[0] && lo[1] <= hi[1])) {
    box = {0, 0, 0, 0};
    return true;
  }
  const auto texel = [side](double ndc, double widen) {
    return std::clamp((ndc + 1) / 2 * side + widen, 0.0, static_cast<double>(side));
  };
  box.X0 = static_cast<int32_t>(std::floor(texel(lo[0], -2)));
  box.X1 = static_cast<int32_t>(std::ceil(texel(hi[0], 2)));
  box.Y0 = static_cast<int32_t>(std::floor(texel(lo[1], -2)));
  box.Y1 = static_cast<int32_t>(std::ceil(texel(hi[1], 2)));
  return true;
}

double AsFloat(double v) { return static_cast<GLfloat>(v); }

} // namespace

bool GunPictureBox(const TObjekt& model, int32_t frame, GLfloat bob, int32_t side, TTexelBox& box) {
  const double a = static_cast<double>(GunTurn) * Pi / 180;
  const double c = std::cos(a), s = std::sin(a);
  return PictureBox(
      model, frame, GunFieldOfView, side,
      [&](const TGLVectord3& v) {
        const double x = AsFloat(v.X), y = AsFloat(v.Y) + bob, z = AsFloat(v.Z);
        // The eye looks down -Z, hence the negated depth. At -90 degrees W comes to -x, so a
        // corner at x = -2 is 2 in front.
        return TEye{c * x + s * z, y + GunLift, -(-s * x + c * z)};
      },
      box);
}

bool QuadScissor(const TTexelBox& box, int32_t side, const GLfloat (&lo)[2], const GLfloat (&hi)[2],
                 const GLfloat (&modelview)[16], const GLfloat (&projection)[16], int32_t width, int32_t height,
                 GLint (&scissor)[4]) {
  if (side <= 0 || width <= 0 || height <= 0) return false;
  // Projection times modelview, both column by column as GL stores them: row r of column c is at c
  // * 4 + r.
  double m[16];
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      double sum = 0;
      for (int k = 0; k < 4; ++k)
        sum += static_cast<double>(projection[k * 4 + r]) * static_cast<double>(modelview[c * 4 + k]);
      m[c * 4 + r] = sum;
    }
  // Texel edges become quad coordinates: from -500 to 500 with a side of 256, column 64 lies at
  // -250.
  const double x0 = lo[0] + (static_cast<double>(hi[0]) - lo[0]) * box.X0 / side;
  const double x1 = lo[0] + (static_cast<double>(hi[0]) - lo[0]) * box.X1 / side;
  const double y0 = lo[1] + (static_cast<double>(hi[1]) - lo[1]) * box.Y0 / side;
  const double y1 = lo[1] + (static_cast<double>(hi[1]) - lo[1]) * box.Y1 / side;
  double sx[2] = {HUGE_VAL, -HUGE_VAL}, sy[2] = {HUGE_VAL, -HUGE_VAL};
  for (int corner = 0; corner < 4; ++corner) {
    const double x = corner & 1 ? x1 : x0, y = corner & 2 ? y1 : y0;
    const double cx = m[0] * x + m[4] * y + m[12], cy = m[1] * x + m[5] * y + m[13];
    const double cw = m[3] * x + m[7] * y + m[15];
    // Written as a negation so that a NaN cw fails too.
    if (!(cw > 1e-6) || !std::isfinite(cx) || !std::isfinite(cy)) return false;
    const double px = (cx / cw + 1) / 2 * width, py = (cy / cw + 1) / 2 * height;
    sx[0] = std::fmin(sx[0], px);
    sx[1] = std::fmax(sx[1], px);
    sy[0] = std::fmin(sy[0], py);
    sy[1] = std::fmax(sy[1], py);
  }
  // Clamped before the cast, so a far-off projection can't overflow GLint.
  const auto pixel = [](double v, double limit) { return static_cast<GLint>(std::clamp(v, 0.0, limit)); };
  const GLint left = pixel(std::floor(sx[0]) - 2, width), right = pixel(std::ceil(sx[1]) + 2, width);
  const GLint bottom = pixel(std::floor(sy[0]) - 2, height), top = pixel(std::ceil(sy[1]) + 2, height);
  scissor[0] = left;
  scissor[1] = bottom;
  scissor[2] = std::max(0, right - left);
  scissor[3] = std::max(0, top - bottom);
  return true;
}
