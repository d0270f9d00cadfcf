// A small skeleton for building animated models: bones with a pose per frame,
// boxes and quads whose corners hang on bones. All frames share one list of
// triangles and texture coordinates; only the bone poses change, which is
// exactly what the model format stores (vertex positions per frame).
#pragma once

#include <cstdint>
#include <numbers>
#include <vector>

#include "contentgen/Paint.h"
#include "world/Objekt.h"

// One full turn in radians, for the animation cycles and the pictures.
constexpr double Tau = 2 * std::numbers::pi;

struct TVec {
  double X = 0, Y = 0, Z = 0;
};
inline TVec operator+(TVec a, TVec b) { return {a.X + b.X, a.Y + b.Y, a.Z + b.Z}; }
inline TVec operator-(TVec a, TVec b) { return {a.X - b.X, a.Y - b.Y, a.Z - b.Z}; }
inline TVec operator*(TVec a, double k) { return {a.X * k, a.Y * k, a.Z * k}; }

// Affine transform: 3x3 part row-major, then the translation.
struct TMat {
  double M[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  TVec T;
};
TMat operator*(const TMat& a, const TMat& b);
TVec Apply(const TMat& m, TVec p);
TMat Translate(TVec v);
TMat RotX(double degrees);
TMat RotY(double degrees);
TMat RotZ(double degrees);
TMat ScaleBy(TVec s);
// Y, then X, then Z turn (heading, pitch, roll), in degrees.
TMat Euler(TVec degrees);

// A rectangle of the skin in texture coordinates (v = 0 at the bottom).
struct TUv {
  double U0 = 0, V0 = 0, U1 = 1, V1 = 1;
};
// The same rectangle from pixel bounds of a picture stored top row first.
TUv PixelRect(int x0, int y0, int x1, int y1, int width, int height);

// A box in bone space: centre, half sizes, the top (+Y) face scaled and
// shifted against the bottom (tapers, leans), turned by Rot about its centre.
struct TBoxDesc {
  TVec Centre;
  TVec Half{0.1, 0.1, 0.1};
  double TopX = 1, TopZ = 1;
  double ShiftX = 0, ShiftZ = 0;
  TVec Rot;
  TUv Skin;          // every face
  bool HasFront = false;
  TUv Front;         // the +Z face, when HasFront
};

// A square skin picture of Side pixels and the parts of a model cut from it:
// each model file names its rectangles and takes coordinates and boxes here.
struct TSkinSheet {
  int Side;
  TUv Uv(const TRect2& r) const { return PixelRect(r.X0, r.Y0, r.X1, r.Y1, Side, Side); }
  // A box with one skin on every face, turned by rot, its top scaled by top.
  TBoxDesc Box(TVec centre, TVec half, const TRect2& skin, TVec rot = {}, double top = 1) const {
    TBoxDesc d;
    d.Centre = centre;
    d.Half = half;
    d.Skin = Uv(skin);
    d.Rot = rot;
    d.TopX = d.TopZ = top;
    return d;
  }
};

struct TBonePose {
  TVec Rot;           // degrees, see Euler
  TVec Move;          // added to the pivot
  TVec Scale{1, 1, 1};
};

class TRig {
public:
  // pivot: the bone's origin in its parent's space at rest.
  int Bone(int parent, TVec pivot);
  void Box(int bone, const TBoxDesc& d);
  // A quad whose corners may hang on different bones (bent strips); corners
  // counter-clockwise from the front, texture rectangle corners in that order
  // starting bottom left.
  void Quad(const int bones[4], const TVec local[4], const TUv& uv);
  // A triangle, corners on one bone, with its own texture coordinates.
  void Tri(int bone, const TVec local[3], const TGLVectord2 uv[3]);

  // Poses of the next frame: start from rest, change, then AddFrame.
  std::vector<TBonePose> Pose;
  void ResetPose();
  void AddFrame();

  TObjekt Take();

private:
  struct TBone {
    int Parent;
    TVec Pivot;
  };
  struct TCorner {
    int Bone;
    TVec Local;
  };
  int32_t Corner(int bone, TVec local);
  int32_t Tex(double u, double v);
  void Face4(const int32_t v[4], const TUv& uv);

  std::vector<TBone> Bones;
  std::vector<TCorner> Corners;
  TObjekt Model;
};
