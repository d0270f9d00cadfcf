/*
 * Builds a mesh from boxes, quads and triangles hung on a bone tree, and bakes each pose into one
 * list of vertex positions. Corners stay in bone space; AddFrame turns the poses into world
 * transforms and pushes every corner through its bone's. Faces refer to corners by the order they
 * were added, so all geometry has to exist before the first AddFrame, or earlier frames would hold
 * too few vertices. Take moves the model out and comes last.
 */
#include "contentgen/Rig.h"

#include <cmath>
#include <numbers>

#include "contentgen/Maths.h"

// The product applies b first, then a, which is why b's translation goes through the whole of a.
TMat operator*(const TMat& a, const TMat& b) {
  TMat r;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r.M[i][j] = a.M[i][0] * b.M[0][j] + a.M[i][1] * b.M[1][j] + a.M[i][2] * b.M[2][j];
  r.T = Apply(a, b.T);
  return r;
}

TVec Apply(const TMat& m, TVec p) {
  return {m.M[0][0] * p.X + m.M[0][1] * p.Y + m.M[0][2] * p.Z + m.T.X,
          m.M[1][0] * p.X + m.M[1][1] * p.Y + m.M[1][2] * p.Z + m.T.Y,
          m.M[2][0] * p.X + m.M[2][1] * p.Y + m.M[2][2] * p.Z + m.T.Z};
}

TMat Translate(TVec v) {
  TMat m;
  m.T = v;
  return m;
}

namespace {
// A turn in the plane of axes a and b, carrying axis a towards axis b.
TMat PlaneTurn(int a, int b, double degrees) {
  const double r = degrees * std::numbers::pi / 180.0;
  const double s = Sine(r), c = Cosine(r);
  TMat m;
  m.M[a][a] = c;
  m.M[a][b] = -s;
  m.M[b][a] = s;
  m.M[b][b] = c;
  return m;
}
} // namespace

TMat RotX(double degrees) { return PlaneTurn(1, 2, degrees); }
// Z comes before X here so that all three turns are right-handed: 90 degrees carries +Z to +X.
TMat RotY(double degrees) { return PlaneTurn(2, 0, degrees); }
TMat RotZ(double degrees) { return PlaneTurn(0, 1, degrees); }

TMat ScaleBy(TVec s) {
  TMat m;
  m.M[0][0] = s.X;
  m.M[1][1] = s.Y;
  m.M[2][2] = s.Z;
  return m;
}

TMat Euler(TVec d) { return RotY(d.Y) * RotX(d.X) * RotZ(d.Z); }

TUv PixelRect(int x0, int y0, int x1, int y1, int width, int height) {
  // Inset by a quarter texel so that nearest sampling stays inside the rect.
  double w = width, h = height;
  // V is flipped because pixel rows count from the top. Rows 0 to 256 of a 256-pixel picture give
  // V0 = 0.25 / 256 and V1 = 1 - 0.25 / 256.
  return {(x0 + 0.25) / w, 1.0 - (y1 - 0.25) / h, (x1 - 0.25) / w, 1.0 - (y0 + 0.25) / h};
}

int TRig::Bone(int parent, TVec pivot) {
  Bones.push_back({parent, pivot});
  // Pose grows along with Bones, so one index serves both.
  Pose.push_back({});
  return static_cast<int>(Bones.size()) - 1;
}

int32_t TRig::Corner(int bone, TVec local) {
  Corners.push_back({bone, local});
  return static_cast<int32_t>(Corners.size()) - 1;
}

int32_t TRig::Tex(double u, double v) {
  Model.TexCoords.push_back({u, v});
  return static_cast<int32_t>(Model.TexCoords.size()) - 1;
}

void TRig::Face4(const int32_t v[4], const TUv& uv) {
  int32_t t[4] = {Tex(uv.U0, uv.V0), Tex(uv.U1, uv.V0), Tex(uv.U1, uv.V1), Tex(uv.U0, uv.V1)};
  Model.Faces.push_back(TFace{v[0], t[0], v[1], t[1], v[2], t[2]});
  Model.Faces.push_back(TFace{v[0], t[0], v[2], t[2], v[3], t[3]});
}

void TRig::Box(int bone, const TBoxDesc& d) {
  TMat place = Translate(d.Centre) * Euler(d.Rot);
  auto corner = [&](double sx, double sy, double sz) {
    TVec p{sx * d.Half.X, sy * d.Half.Y, sz * d.Half.Z};
    // The taper and shift act before the box is turned, so they follow its own axes.
    if (sy > 0) p = {p.X * d.TopX + d.ShiftX, p.Y, p.Z * d.TopZ + d.ShiftZ};
    return Corner(bone, Apply(place, p));
  };
  // Corner index bits: x, y, z (0 = negative side).
  int32_t c[8];
  for (int i = 0; i < 8; ++i) c[i] = corner(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
  auto C = [&](int x, int y, int z) { return c[x | (y << 1) | (z << 2)]; };
  // Each face counter-clockwise from outside, starting bottom left.
  const int32_t faces[6][4] = {
      {C(0, 0, 0), C(0, 0, 1), C(0, 1, 1), C(0, 1, 0)}, // -X
      {C(0, 0, 1), C(1, 0, 1), C(1, 1, 1), C(0, 1, 1)}, // +Z
      {C(1, 0, 1), C(1, 0, 0), C(1, 1, 0), C(1, 1, 1)}, // +X
      {C(1, 0, 0), C(0, 0, 0), C(0, 1, 0), C(1, 1, 0)}, // -Z
      {C(0, 1, 1), C(1, 1, 1), C(1, 1, 0), C(0, 1, 0)}, // +Y
      {C(0, 0, 0), C(1, 0, 0), C(1, 0, 1), C(0, 0, 1)}, // -Y
  };
  // Index 1 is the +Z row of the table above; reordering the rows would move the front skin.
  for (int f = 0; f < 6; ++f) Face4(faces[f], (f == 1 && d.HasFront) ? d.Front : d.Skin);
}

void TRig::Quad(const int bones[4], const TVec local[4], const TUv& uv) {
  int32_t v[4];
  for (int i = 0; i < 4; ++i) v[i] = Corner(bones[i], local[i]);
  Face4(v, uv);
}

void TRig::Tri(int bone, const TVec local[3], const TGLVectord2 uv[3]) {
  int32_t v[3], t[3];
  for (int i = 0; i < 3; ++i) {
    v[i] = Corner(bone, local[i]);
    t[i] = Tex(uv[i].U, uv[i].V);
  }
  Model.Faces.push_back(TFace{v[0], t[0], v[1], t[1], v[2], t[2]});
}

void TRig::ResetPose() {
  for (TBonePose& p : Pose) p = {};
}

void TRig::AddFrame() {
  std::vector<TMat> world(Bones.size());
  for (size_t b = 0; b < Bones.size(); ++b) {
    const TBonePose& p = Pose[b];
    // Read right to left: scale, turn, then move to the pivot. Children inherit all three, scale
    // included.
    TMat local = Translate(Bones[b].Pivot + p.Move) * Euler(p.Rot) * ScaleBy(p.Scale);
    // Parents are made before their children, so their transform is ready.
    world[b] = Bones[b].Parent < 0 ? local : world[Bones[b].Parent] * local;
  }
  std::vector<TGLVectord3> frame;
  frame.reserve(Corners.size());
  for (const TCorner& c : Corners) {
    TVec p = Apply(world[c.Bone], c.Local);
    frame.push_back({p.X, p.Y, p.Z});
  }
  Model.Frames.push_back(std::move(frame));
}

TObjekt TRig::Take() { return std::move(Model); }
