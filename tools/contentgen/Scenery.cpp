// Plants (swaying loops whose last frame runs into the first) and the two
// decorations (one frame each). Leaves are strips of quads with cut-out
// skins: the game's alpha test drops their transparent texels.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "contentgen/Content.h"
#include "contentgen/Maths.h"
#include "contentgen/Rig.h"

namespace {

constexpr int PlantSkinSide = 256;

const TRect2 PBark{0, 0, 64, 256};
const TRect2 PLeaf{64, 0, 160, 256};
const TRect2 PBlade{160, 0, 208, 256};
const TRect2 PBladeDark{208, 0, 256, 256};

const TSkinSheet PlantSheet{PlantSkinSide};

// A leaf seen flat: rib along the middle, leaflets slanting out to a tip at
// the top; transparent around it.
void PaintLeaf(TCanvas& c, const TRect2& r, const TRgba& light, const TRgba& dark, bool leaflets, uint32_t seed) {
  const double w = r.X1 - r.X0, h = r.Y1 - r.Y0;
  for (int y = r.Y0; y < r.Y1; ++y)
    for (int x = r.X0; x < r.X1; ++x) {
      double u = (x + 0.5 - r.X0) / w * 2 - 1; // -1 .. 1 across
      double v = 1 - (y + 0.5 - r.Y0) / h;     // 0 at the base, 1 at the tip
      // The sine's argument runs from 0.12 to about 3.01, so the leaf is narrow but not closed at
      // both ends and widest near v = 0.48.
      double outline = Sine(std::min(1.0, v * 1.05) * std::numbers::pi * 0.92 + 0.12);
      double reach = leaflets ? outline * (0.75 + 0.25 * std::fabs(Sine(v * 38 + std::fabs(u) * 6))) : outline * 0.9;
      double across = std::fabs(u);
      bool inside = across < reach;
      if (leaflets && across > 0.08) {
        // Gaps between leaflets, slanting towards the tip.
        double s = Sine((v * 26 - across * 2.2) * Tau * 0.5);
        // The sine makes 13 periods along the leaf and drops a bit over a third of each. Texels
        // within 0.08 of the rib skip this test, so the rib stays whole and holds the leaflets
        // together.
        inside = inside && s > -0.35;
      }
      if (!inside) {
        // The colour is kept under zero alpha, so a filter that mixes edge texels takes in leaf
        // colour and not black.
        c.Set(x, y, {light.R, light.G, light.B, 0});
        continue;
      }
      double n = TileFbm((x - r.X0) / w, (y - r.Y0) / h, 4, 3, seed);
      TRgba col = Mix(light, dark, Clamp01(across * 0.8 + (n - 0.5) * 0.6));
      if (across < 0.05) col = Mix(col, {0.75, 0.72, 0.45, 1}, 0.6);
      col.A = 1;
      c.Set(x, y, col);
    }
}

void PaintBark(TCanvas& c, const TRect2& r, uint32_t seed) {
  for (int y = r.Y0; y < r.Y1; ++y)
    for (int x = r.X0; x < r.X1; ++x) {
      double u = (x - r.X0) / double(r.X1 - r.X0), v = (y - r.Y0) / double(r.Y1 - r.Y0);
      double ridge = 0.5 + 0.5 * Sine((u * 6 + TileFbm(u, v, 4, 3, seed) * 1.5) * Tau);
      // Ten dark rings along the bark: with 256 rows a ring comes every 25.6 rows and is about 2
      // rows thick.
      double ring = std::fmod(v * 10 + 10, 1.0) < 0.08 ? 0.6 : 1.0;
      TRgba col = Mix({0.45, 0.36, 0.26, 1}, {0.20, 0.15, 0.10, 1}, ridge * 0.7);
      c.Set(x, y, Scaled(col, ring));
    }
}

TCanvas PlantSkin(uint32_t seed) {
  TCanvas c(PlantSkinSide, PlantSkinSide, {0, 0, 0, 0});
  PaintBark(c, PBark, seed);
  PaintLeaf(c, PLeaf, {0.45, 0.70, 0.25, 1}, {0.15, 0.38, 0.10, 1}, true, seed + 1);
  PaintLeaf(c, PBlade, {0.62, 0.75, 0.30, 1}, {0.25, 0.45, 0.12, 1}, false, seed + 2);
  PaintLeaf(c, PBladeDark, {0.40, 0.55, 0.22, 1}, {0.14, 0.30, 0.08, 1}, false, seed + 3);
  return c;
}

// A chain of bones and the quad strip hung on it: segment j spans bone j to
// bone j+1, widths tapering from w0 to w1, texture along the strip.
struct TStrip {
  // One more entry than there are segments: the first is the base, the last carries only the tip
  // edge.
  std::vector<int> Bones;
};
// w0 and w1 are half widths, as each edge runs from -w to +w. Four segments from 0.2 to 0.1 give
// edges of 0.2, 0.175, 0.15, 0.125 and 0.1. Neighbouring quads put their common edge on the same
// bone with the same width, so the strip does not tear when it bends.
TStrip Strip(TRig& r, int parent, TVec base, int segments, double length, double w0, double w1, const TUv& uv) {
  TStrip s;
  s.Bones.push_back(r.Bone(parent, base));
  for (int j = 0; j < segments; ++j) s.Bones.push_back(r.Bone(s.Bones.back(), {0, length, 0}));
  for (int j = 0; j < segments; ++j) {
    double wa = w0 + (w1 - w0) * j / segments, wb = w0 + (w1 - w0) * (j + 1) / segments;
    double va = uv.V0 + (uv.V1 - uv.V0) * j / segments, vb = uv.V0 + (uv.V1 - uv.V0) * (j + 1) / segments;
    // The lower edge hangs on bone j and the upper on j + 1, in the corner order Quad expects.
    int bones[4] = {s.Bones[j], s.Bones[j], s.Bones[j + 1], s.Bones[j + 1]};
    TVec q[4] = {{-wa, 0, 0}, {wa, 0, 0}, {wb, 0, 0}, {-wb, 0, 0}};
    r.Quad(bones, q, TUv{uv.U0, va, uv.U1, vb});
  }
  return s;
}

// A tree fern: a leaning, tapering trunk and a crown of drooping fronds.
TModelAsset TreeFern() {
  TRig r;
  const int frames = PlantFrameCounts[0];
  const int trunkSegments = 6;
  std::vector<int> trunk;
  int parent = -1;
  TBoxDesc seg;
  seg.Skin = PlantSheet.Uv(PBark);
  for (int i = 0; i < trunkSegments; ++i) {
    int b = r.Bone(parent, i == 0 ? TVec{} : TVec{0, 0.42, 0});
    double w0 = 0.11 - 0.009 * i;
    seg.Centre = {0, 0.21, 0};
    // The box reaches from -0.01 to 0.43 while the joints are 0.42 apart, so segments overlap a
    // little and a bend opens no crack.
    seg.Half = {w0, 0.22, w0};
    // The top is scaled to the next segment's bottom: 0.11 narrows to 0.101, which is w0 for i =
    // 1.
    seg.TopX = seg.TopZ = (w0 - 0.009) / w0;
    r.Box(b, seg);
    trunk.push_back(b);
    parent = b;
  }
  int crown = r.Bone(trunk.back(), {0, 0.42, 0});
  TBoxDesc knob = seg;
  knob.Centre = {0, 0.03, 0};
  knob.Half = {0.1, 0.08, 0.1};
  knob.TopX = knob.TopZ = 0.5;
  r.Box(crown, knob);
  const int fronds = 9;
  std::vector<TStrip> leaves;
  std::vector<int> holders;
  for (int i = 0; i < fronds; ++i) {
    // The holder takes the frond's heading and lift, which leaves the strip's own first bone at
    // rest.
    int holder = r.Bone(crown, {});
    holders.push_back(holder);
    leaves.push_back(Strip(r, holder, {}, 4, 0.36, 0.2, 0.1, PlantSheet.Uv(PLeaf)));
  }
  for (int f = 0; f < frames; ++f) {
    // Frame number `frames` would equal frame 0 and is not made. Every multiple of p in the sines
    // has to be a whole number, or the loop would jump at its end.
    double p = Tau * f / frames;
    r.ResetPose();
    for (int i = 0; i < trunkSegments; ++i) {
      // The constant Z terms add up along the chain: 4 + 5 * 1.5 leans the top segment 11.5
      // degrees, before the sway.
      r.Pose[trunk[i]].Rot = {0.9 * Sine(p + 0.3 * i) + 0.5 * Sine(2 * p + 1), 0,
                              (i == 0 ? 4.0 : 1.5) + 1.1 * Sine(p + 0.2 * i + 2)};
    }
    for (int i = 0; i < fronds; ++i) {
      // Nine fronds stand 40 degrees apart, with every odd one pushed on by 14: 0, 54, 80, 134 and
      // so on.
      double heading = i * 360.0 / fronds + (i % 2) * 14;
      double lift = 55 + (i % 3) * 10;
      r.Pose[holders[i]].Rot = {lift + 3 * Sine(3 * p + i), heading, 0};
      const TStrip& s = leaves[i];
      // Three bones bend by 14 degrees each, so a frond lifted to 55 ends near 97, just below
      // level. The last bone is left out because its corners lie on its X axis, where this turn
      // would move nothing.
      for (size_t j = 1; j + 1 < s.Bones.size(); ++j)
        r.Pose[s.Bones[j]].Rot = {14 + 4 * Sine(5 * p + i * 0.7 + j * 0.5), 0, 0};
    }
    r.AddFrame();
  }
  TModelAsset a{r.Take(), PlantSkin(61)};
  StandOnOrigin(a.Model);
  return a;
}

// A tuft of long blades arching out from one root.
TModelAsset Tuft() {
  TRig r;
  const int frames = PlantFrameCounts[1];
  const int blades = 11;
  // The fixed seed makes the tuft repeatable. An added, removed or reordered draw changes all the
  // values after it.
  TRng rng(62);
  struct TBlade {
    TStrip Strip;
    double Heading, Lean, Phase, Bend;
  };
  std::vector<TBlade> list;
  int root = r.Bone(-1, {});
  for (int i = 0; i < blades; ++i) {
    TBlade b;
    const TRect2& look = i % 3 == 0 ? PBladeDark : PBlade;
    double len = rng.Range(0.22, 0.34);
    // Drawn one after the other: the order of a call's arguments is the
    // compiler's choice.
    const double width = rng.Range(0.05, 0.08);
    // A braced list is evaluated left to right, so X is drawn before Z on every compiler.
    const TVec base{rng.Range(-0.06, 0.06), 0, rng.Range(-0.06, 0.06)};
    b.Strip = Strip(r, root, base, 3, len, width, 0.012, PlantSheet.Uv(look));
    // Blades are about 32.7 degrees apart and stray by up to 12, so neighbours cannot swap places.
    b.Heading = i * 360.0 / blades + rng.Range(-12, 12);
    b.Lean = rng.Range(8, 30);
    b.Phase = rng.Range(0, Tau);
    b.Bend = rng.Range(10, 22);
    list.push_back(b);
  }
  for (int f = 0; f < frames; ++f) {
    double p = Tau * f / frames;
    r.ResetPose();
    for (const TBlade& b : list) {
      // There is no holder here: the strip's first bone takes lean and heading itself. The random
      // phase keeps the blades from swaying in step.
      r.Pose[b.Strip.Bones[0]].Rot = {b.Lean + 4 * Sine(p + b.Phase), b.Heading, 3 * Sine(2 * p + b.Phase)};
      for (size_t j = 1; j + 1 < b.Strip.Bones.size(); ++j)
        r.Pose[b.Strip.Bones[j]].Rot = {b.Bend + 6 * Sine(3 * p + b.Phase + j), 0, 0};
    }
    r.AddFrame();
  }
  return {r.Take(), PlantSkin(63)};
}

// ---------------------------------------------------------------- decos

constexpr int DecoSkinSide = 128;
const TRect2 DIron{0, 0, 64, 64};
const TRect2 DEmber{64, 0, 128, 64};
const TRect2 DFlame{0, 64, 64, 128};
const TRect2 DStone{64, 64, 96, 128};
const TRect2 DSkull{96, 64, 128, 96};
const TRect2 DBone{96, 96, 128, 128};

const TSkinSheet DecoSheet{DecoSkinSide};

TCanvas DecoSkin() {
  TCanvas c(DecoSkinSide, DecoSkinSide, {0, 0, 0, 0});
  Mottle(c, DIron, {0.35, 0.32, 0.30, 1}, {0.12, 0.10, 0.09, 1}, 4, 71);
  for (int y = DEmber.Y0; y < DEmber.Y1; ++y)
    for (int x = DEmber.X0; x < DEmber.X1; ++x) {
      // 64.0 is the side of DEmber and has to change with it.
      double n = TileFbm((x - DEmber.X0) / 64.0, (y - DEmber.Y0) / 64.0, 4, 4, 72);
      c.Set(x, y, Mix({0.25, 0.05, 0.02, 1}, {1.0, 0.75, 0.2, 1}, SmoothStep(0.35, 0.8, n)));
    }
  // Flame: a tongue that narrows upwards, yellow core, red rim, soft alpha.
  for (int y = DFlame.Y0; y < DFlame.Y1; ++y)
    for (int x = DFlame.X0; x < DFlame.X1; ++x) {
      double u = (x + 0.5 - DFlame.X0) / 64.0 * 2 - 1, v = 1 - (y + 0.5 - DFlame.Y0) / 64.0;
      // The wobble grows with v, so the flame's foot stays centred while its tip wanders.
      double wob = 0.12 * Sine(v * 9 + 1.3) * v;
      double width = 0.85 * Power(1 - v, 0.7) * (0.6 + 0.4 * Sine(v * std::numbers::pi + 0.3));
      // Distance from the flame's middle line in units of its half width: 0 in the core, 1 at the
      // rim. The lower bound keeps the divisor above zero where the tongue closes.
      double d = std::fabs(u - wob) / std::max(width, 1e-3);
      // Opaque up to d = 2/3, then fading to nothing at d = 1; the second factor also fades the
      // top quarter.
      double alpha = Clamp01((1 - d) * 3) * Clamp01((1 - v) * 4);
      TRgba col = Mix({1.0, 0.95, 0.6, 1}, {0.95, 0.3, 0.05, 1}, Clamp01(d * 1.2 + v * 0.5));
      col.A = alpha;
      c.Set(x, y, col);
    }
  Mottle(c, DStone, {0.55, 0.53, 0.50, 1}, {0.28, 0.27, 0.26, 1}, 2, 73);
  Mottle(c, DSkull, {0.85, 0.80, 0.68, 1}, {0.6, 0.55, 0.45, 1}, 2, 74);
  // The face is drawn after the skull's Mottle so that it lies on top. Offsets are pixels within
  // the 32 x 32 rectangle.
  Disc(c, DSkull.X0 + 10, DSkull.Y0 + 13, 4.5, {0.08, 0.05, 0.04, 1}, 1);
  Disc(c, DSkull.X0 + 22, DSkull.Y0 + 13, 4.5, {0.08, 0.05, 0.04, 1}, 1);
  Disc(c, DSkull.X0 + 16, DSkull.Y0 + 20, 1.8, {0.12, 0.08, 0.06, 1}, 1);
  for (int i = 0; i < 5; ++i) c.FillRect(DSkull.X0 + 9 + i * 3, DSkull.Y0 + 25, DSkull.X0 + 11 + i * 3, DSkull.Y0 + 29, {0.25, 0.2, 0.15, 1});
  Mottle(c, DBone, {0.86, 0.82, 0.70, 1}, {0.62, 0.56, 0.44, 1}, 2, 75);
  return c;
}

// A brazier: three splayed iron legs, a flared bowl of embers, crossed flames.
TModelAsset Brazier() {
  TRig r;
  int b = r.Bone(-1, {});
  for (int i = 0; i < 3; ++i) {
    // Each leg stands out from the centre and leans in towards the bowl.
    double a = i * 120.0, rad = a * std::numbers::pi / 180;
    // The heading a carries local +Z onto the same outward direction as the centre's offset, so
    // the pitch of -12 tips each leg's top inwards: from about 0.29 at the foot to 0.11 at the
    // top.
    r.Box(b, DecoSheet.Box({0.2 * Sine(rad), 0.42, 0.2 * Cosine(rad)}, {0.025, 0.43, 0.025}, DIron, {-12, a, 0}));
  }
  // The top scale of 2.3 makes the bowl flare from a half width of 0.12 to 0.276.
  r.Box(b, DecoSheet.Box({0, 0.80, 0}, {0.12, 0.06, 0.12}, DIron, {}, 2.3));
  r.Box(b, DecoSheet.Box({0, 0.90, 0}, {0.22, 0.03, 0.22}, DEmber, {0, 45, 0}, 0.8));
  r.Box(b, DecoSheet.Box({0, 0.91, 0}, {0.26, 0.04, 0.26}, DIron, {0, 0, 0}, 1.05));
  const TUv flame = DecoSheet.Uv(DFlame);
  for (int i = 0; i < 3; ++i) {
    // Each quad passes through the centre, so three of them 60 degrees apart show six even arms
    // from above.
    double a = i * std::numbers::pi / 3;
    TVec side{0.22 * Cosine(a), 0, 0.22 * Sine(a)};
    int bones[4] = {b, b, b, b};
    TVec q[4] = {TVec{0, 0.9, 0} - side, TVec{0, 0.9, 0} + side, TVec{0, 1.45, 0} + side, TVec{0, 1.45, 0} - side};
    r.Quad(bones, q, flame);
  }
  // Poses start at rest, so one AddFrame without any posing gives the single still frame.
  r.AddFrame();
  TModelAsset a{r.Take(), DecoSkin()};
  StandOnOrigin(a.Model);
  return a;
}

// A heap of stones with skulls and bones on it.
TModelAsset Remains() {
  TRig r;
  int b = r.Bone(-1, {});
  TRng rng(76);
  for (int i = 0; i < 7; ++i) {
    // Stone 0 is the large one in the middle and draws neither distance nor size; the other six
    // are scattered around it.
    double a = i * Tau / 7 + rng.Range(0, 0.5), d = i == 0 ? 0 : rng.Range(0.15, 0.35);
    double s = i == 0 ? 0.2 : rng.Range(0.08, 0.14);
    // Drawn one after the other: the order of a call's arguments is the
    // compiler's choice.
    const double top = rng.Range(0.6, 0.9);
    const TVec rot{rng.Range(-15, 15), rng.Range(0, 90), rng.Range(-15, 15)};
    const TVec half{s, s * 0.7, s * rng.Range(0.8, 1.2)};
    // The centre is as high as the half height, so an untilted stone stands on y = 0.
    r.Box(b, DecoSheet.Box({Cosine(a) * d, s * 0.7, Sine(a) * d}, half, DStone, rot, top));
  }
  // The middle stone is 0.28 high before its tilt and the skull's underside is near 0.25, so the
  // skull sits slightly sunk into the heap. The second one lies on the ground beside it.
  TBoxDesc skull = DecoSheet.Box({0.02, 0.32, 0.05}, {0.08, 0.07, 0.09}, DSkull, {-10, 20, 5}, 0.85);
  skull.HasFront = true;
  skull.Front = DecoSheet.Uv(DSkull);
  r.Box(b, skull);
  TBoxDesc skull2 = DecoSheet.Box({-0.28, 0.07, 0.2}, {0.07, 0.06, 0.08}, DSkull, {0, -40, 0}, 0.85);
  skull2.HasFront = true;
  skull2.Front = DecoSheet.Uv(DSkull);
  r.Box(b, skull2);
  for (int i = 0; i < 5; ++i) {
    double a = rng.Range(0, 360);
    const TVec rot{rng.Range(-8, 8), a, 0};
    // The long side is local Z, so the heading drawn above decides which way the bone points.
    const TVec half{0.018, 0.018, rng.Range(0.12, 0.2)};
    const TVec centre{rng.Range(-0.35, 0.35), 0.03, rng.Range(-0.35, 0.35)};
    r.Box(b, DecoSheet.Box(centre, half, DBone, rot));
  }
  r.AddFrame();
  TModelAsset a{r.Take(), DecoSkin()};
  StandOnOrigin(a.Model);
  return a;
}

} // namespace

// Any kind other than 0 gives the tuft. The numbering has to agree with PlantFrameCounts, where
// entry 0 is the fern's and entry 1 the tuft's.
TModelAsset MakePlant(int kind) { return kind == 0 ? TreeFern() : Tuft(); }
TModelAsset MakeDeco(int kind) { return kind == 0 ? Brazier() : Remains(); }
