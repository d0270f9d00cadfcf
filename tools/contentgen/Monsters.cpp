// The three monsters: a horned brute (kind 0), a stilt-legged beak (kind 1)
// and the hunting ghoul (kind 2). Each stands with its feet on the origin,
// faces +Z and stays inside the impostor's view (radius 0.85, height -0.35 to
// 1.35) in every frame. Frame ranges follow the game's animation table.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "contentgen/Content.h"
#include "contentgen/Maths.h"
#include "contentgen/Rig.h"

namespace {

// Side of the square skin in pixels. The rectangles below are given in these pixels and together
// cover the whole 256 by 256 sheet without overlap, so moving or growing one means shrinking a
// neighbour.
constexpr int SkinSide = 256;

// One skin layout for all three monsters, painted differently per kind.
const TRect2 RBody{0, 0, 128, 128};
// Goes on the front of the torso boxes through WithFront, while their other sides keep RBody.
const TRect2 RBelly{128, 0, 256, 64};
const TRect2 RLimb{128, 64, 256, 128};
const TRect2 RHead{0, 128, 64, 192};
const TRect2 RFace{64, 128, 128, 192};
const TRect2 RBone{128, 128, 192, 192};
const TRect2 RMouth{192, 128, 256, 192};
const TRect2 RDark{0, 192, 64, 256};
const TRect2 REye{64, 192, 128, 256};
const TRect2 RSteel{128, 192, 256, 256};

// Turns pixel rectangles into texture coordinates for the boxes. It takes the same side as the
// canvas in PaintSkin, and the two must stay equal or the boxes would show the wrong patches.
const TSkinSheet Sheet{SkinSide};

// Tapered, WithFront and Turned take or build a description by value and return it, so they nest
// in one expression and none alters a box already handed to the rig.
TBoxDesc Tapered(TVec centre, TVec half, double topX, double topZ, const TRect2& skin) {
  TBoxDesc d = Sheet.Box(centre, half, skin);
  d.TopX = topX;
  d.TopZ = topZ;
  return d;
}
TBoxDesc WithFront(TBoxDesc d, const TRect2& front) {
  d.HasFront = true;
  d.Front = Sheet.Uv(front);
  return d;
}
// Replaces the box's rotation and does not add to it, so a second Turned around the first would
// win. Angles are in degrees, unlike those of Sine and Cosine.
TBoxDesc Turned(TBoxDesc d, TVec rot) {
  d.Rot = rot;
  return d;
}

// Smoothstep from 0 to 1 with no speed at either end. The clamp lets callers pass times before the
// start or past the end: the ghoul's fall begins with t = -0.15 / 0.85 and simply stays at 0.
double Ease(double t) {
  t = std::clamp(t, 0.0, 1.0);
  return t * t * (3 - 2 * t);
}
// 0 -> 1 -> 0 over [a, b], peaking at the middle, smooth at both ends.
double Bump(double t, double a, double b) {
  // Past this return t lies strictly between a and b, so the division below cannot meet a zero
  // width. Being exactly 0 outside the span lets two bumps be added without disturbing each
  // other's ends. Bump(0.225, 0, 0.45) gives x = 0.5 and so the peak, 1.
  if (t <= a || t >= b) return 0;
  double x = (t - a) / (b - a);
  return Sine(x * std::numbers::pi);
}

// Paints the face: hide, a brow ridge, two glowing eyes, a dark mouth slit.
void PaintFace(TCanvas& c, const TRect2& r, const TRgba& hide, const TRgba& dark, const TRgba& eye, double eyeY,
               double eyeGap, double eyeSize, uint32_t seed) {
  // The mottled hide covers the whole rectangle, so it has to come before the features.
  Mottle(c, r, hide, dark, 4, seed);
  double w = r.X1 - r.X0, h = r.Y1 - r.Y0;
  double cx = r.X0 + w / 2, ey = r.Y0 + h * eyeY;
  // The ridge hangs on the eye line, so it moves with eyeY and eyeSize. For the brute ey = 128 +
  // 64 * 0.42 = 154.88 and the ridge runs from row 145 to row 150; the eye sockets, drawn
  // afterwards, reach up over its lower edge.
  c.FillRect(r.X0 + int(w * 0.1), int(ey - eyeSize * 1.9), r.X1 - int(w * 0.1), int(ey - eyeSize * 0.9), Scaled(dark, 0.8));
  for (int side = -1; side <= 1; side += 2) {
    double ex = cx + side * w * eyeGap;
    // Socket, eye and highlight are painted from large to small, each over the last. The highlight
    // is shifted the same way in both eyes, not mirrored, so the light seems to come from one
    // side.
    Disc(c, ex, ey, eyeSize * 1.5, Scaled(dark, 0.5), 1.5);
    Disc(c, ex, ey, eyeSize, eye, 1);
    Disc(c, ex - eyeSize * 0.25, ey - eyeSize * 0.25, eyeSize * 0.35, {1, 1, 0.9, 1}, 1);
  }
  c.FillRect(r.X0 + int(w * 0.25), r.Y0 + int(h * 0.8), r.X1 - int(w * 0.25), r.Y0 + int(h * 0.86), Scaled(dark, 0.4));
}

void PaintMouth(TCanvas& c, const TRect2& r, uint32_t seed) {
  Mottle(c, r, {0.55, 0.08, 0.07, 1}, {0.25, 0.02, 0.03, 1}, 4, seed);
  double w = r.X1 - r.X0;
  // Six teeth hang from the top edge, their points down. Across 64 pixels the centres are about
  // 10.7 apart, which leaves a gap between teeth that are 8 pixels wide at the root.
  for (int i = 0; i < 6; ++i) {
    double x = r.X0 + w * (i + 0.5) / 6;
    for (int y = 0; y < 16; ++y) {
      // Half the tooth's width in this row: 4.48 at the top, shrinking by 0.28 a row. The half
      // pixel in the test below centres the tooth on a pixel edge, so its width is even: 8 pixels
      // at y = 0, 2 at y = 14 and none at y = 15.
      double half = (16 - y) * 0.28;
      for (int dx = -5; dx <= 5; ++dx)
        if (std::fabs(dx + 0.5) <= half) c.Set(int(x) + dx, r.Y0 + y, {0.93, 0.9, 0.78, 1});
    }
  }
}

void PaintBone(TCanvas& c, const TRect2& r, const TRgba& tone, uint32_t seed) {
  Mottle(c, r, tone, Scaled(tone, 0.7), 3, seed);
  // Every seventh row is darkened halfway, which gives horns, claws and quills their growth rings.
  for (int y = r.Y0; y < r.Y1; y += 7)
    for (int x = r.X0; x < r.X1; ++x) c.Blend(x, y, Scaled(tone, 0.55), 0.5);
}

void PaintSteel(TCanvas& c, const TRect2& r, uint32_t seed) {
  for (int y = r.Y0; y < r.Y1; ++y)
    for (int x = r.X0; x < r.X1; ++x) {
      // The noise runs 32 times faster down the rectangle than across it, which stretches the
      // grain into long streaks like brushed metal.
      double n = TileFbm((x - r.X0) / 128.0, (y - r.Y0) / 4.0, 4, 3, seed);
      double v = 0.55 + 0.35 * n;
      c.Set(x, y, {v, v, v * 1.05, 1});
    }
}

void PaintEyeGlow(TCanvas& c, const TRect2& r, const TRgba& eye) {
  c.FillRect(r.X0, r.Y0, r.X1, r.Y1, eye);
}

// Spots or stripes over a mottled hide.
void PaintHide(TCanvas& c, const TRect2& r, const TRgba& base, const TRgba& dark, int pattern, uint32_t seed) {
  Mottle(c, r, base, dark, 4, seed);
  double w = r.X1 - r.X0, h = r.Y1 - r.Y0;
  // The marks draw from their own generator, seeded from the same number, so a skin comes out the
  // same on each run.
  TRng rng(seed * 7 + 3);
  if (pattern == 1) {
    for (int i = 0; i < 7; ++i) {
      double y = r.Y0 + h * (i + 0.5) / 7;
      for (int x = r.X0; x < r.X1; ++x) {
        // Two whole waves fit the width, so a stripe leaves the right edge at the height where it
        // entered on the left. Adding i shifts each stripe's phase by one radian, which keeps
        // neighbours from running parallel.
        double wob = Sine((x - r.X0) / w * Tau * 2 + i) * 2.5;
        // Five rows per stripe, strongest in the middle: 0.45, 0.6, 0.75, 0.6, 0.45.
        for (int k = -2; k <= 2; ++k) c.Blend(x, int(y + wob) + k, Scaled(dark, 0.6), 0.75 - 0.15 * std::abs(k));
      }
    }
  } else if (pattern == 2) {
    for (int i = 0; i < 22; ++i) {
      // One draw after the other in a fixed order (the order of a call's
      // arguments is the compiler's choice).
      const double radius = rng.Range(2, 6), y = r.Y0 + rng.Range(4, h - 4), x = r.X0 + rng.Range(4, w - 4);
      Disc(c, x, y, radius, Scaled(dark, 0.55), 2);
    }
  } else {
    // Any other pattern gives short scratches that run downwards and lean up to 6 pixels to either
    // side.
    for (int i = 0; i < 40; ++i) {
      double x = r.X0 + rng.Range(2, w - 2), y = r.Y0 + rng.Range(2, h - 2);
      // The draws come in the order x, y, dy, dx. Swapping them, or adding one, would change this
      // scratch and those after it.
      const double dy = rng.Range(3, 9), dx = rng.Range(-6, 6);
      Stroke(c, x, y, x + dx, y + dy, 1.5, Scaled(dark, 0.6));
    }
  }
}

// The front of the body: armour plates (0), scales (1) or bare ribs (2).
void PaintBelly(TCanvas& c, const TRect2& r, const TRgba& plate, const TRgba& hide, int style, uint32_t seed) {
  Mottle(c, r, plate, Scaled(plate, 0.75), 3, seed);
  const double w = r.X1 - r.X0, h = r.Y1 - r.Y0;
  if (style == 0) {
    // Plate seams, a dark row with a light one below it so that the edge looks raised. On the 64
    // rows of RBelly they fall at 10, 24, 38 and 52, and the light row stays inside the rectangle.
    for (int y = r.Y0 + 10; y < r.Y1; y += 14)
      for (int x = r.X0; x < r.X1; ++x) {
        c.Blend(x, y, Scaled(plate, 0.35), 0.9);
        c.Blend(x, y + 1, Scaled(plate, 1.25), 0.5);
      }
    for (int y = r.Y0; y < r.Y1; ++y) c.Blend(r.X0 + int(w / 2), y, Scaled(plate, 0.45), 0.7);
  } else if (style == 1) {
    for (int y = r.Y0; y < r.Y1; ++y)
      for (int x = r.X0; x < r.X1; ++x) {
        // Scales are 12 pixels wide and 8 high, with odd rows shifted by half a scale like bricks.
        int row = (y - r.Y0) / 8;
        double sx = std::fmod(x - r.X0 + (row % 2) * 6 + 0.5, 12.0) - 6, sy = std::fmod(y - r.Y0 + 0.5, 8.0);
        // Distance from the middle of the scale's bottom edge, measured so that 1 is an ellipse
        // reaching the scale's sides and top. Pixels near 1 form the dark arch: at the top middle
        // sx = -0.5 and sy = 0.5 give about 0.94, which is drawn.
        double edge = Hypot(sx / 6, (sy - 8) / 8);
        if (edge > 0.85 && edge < 1.05) c.Blend(x, y, Scaled(plate, 0.5), 0.8);
      }
  } else {
    // Bare ribs lie on hide, so this repaints the plate colour laid down above; the plate colour
    // then serves for the bones.
    Mottle(c, r, hide, Scaled(hide, 0.6), 3, seed);
    for (int i = 0; i < 4; ++i) {
      // Rib pairs start at 14, 34, 54 and 74 percent of the height and drop 7 pixels on their way
      // out from the breastbone.
      double y = r.Y0 + h * (0.14 + 0.2 * i);
      for (int side = -1; side <= 1; side += 2)
        Stroke(c, r.X0 + w / 2 + side * 6, y, r.X0 + w / 2 + side * (w * 0.42), y + 7, 5, plate);
    }
    Stroke(c, r.X0 + w / 2, r.Y0 + 4, r.X0 + w / 2, r.Y0 + h * 0.8, 6, plate);
  }
}

// Paints the regions in the layout shared by the box builders. The pattern number chooses both
// hide and belly: 0 scratches with plates, 1 stripes with scales, 2 spots with ribs. Each region
// takes its own seed from seed + 1 to seed + 9, so the monsters' seeds 11, 21 and 31 share none; a
// new monster should stay at least ten away.
TCanvas PaintSkin(const TRgba& hide, const TRgba& hideDark, int pattern, const TRgba& belly, const TRgba& bone,
                  const TRgba& eye, double eyeY, double eyeGap, double eyeSize, uint32_t seed) {
  TCanvas c(SkinSide, SkinSide, {0, 0, 0, 1});
  PaintHide(c, RBody, hide, hideDark, pattern, seed + 1);
  PaintBelly(c, RBelly, belly, hide, pattern, seed + 2);
  // Striped monsters get scratched limbs, since pattern 1 is turned into 0 here.
  PaintHide(c, RLimb, Scaled(hide, 0.95), hideDark, pattern == 1 ? 0 : pattern, seed + 3);
  Mottle(c, RHead, hide, hideDark, 4, seed + 4);
  PaintFace(c, RFace, hide, hideDark, eye, eyeY, eyeGap, eyeSize, seed + 5);
  PaintBone(c, RBone, bone, seed + 6);
  PaintMouth(c, RMouth, seed + 7);
  Mottle(c, RDark, Scaled(hideDark, 0.7), Scaled(hideDark, 0.35), 4, seed + 8);
  PaintEyeGlow(c, REye, eye);
  PaintSteel(c, RSteel, seed + 9);
  return c;
}

// ---------------------------------------------------------------- kind 0
// The brute: broad, hunched, long arms ending in heavy fists, two horns. It
// only stands and breathes.
TModelAsset Brute() {
  // Bones come first, because the boxes and poses use the indices that Bone returns and a child
  // needs its parent's index. Offsets are from the parent: hips at 0.50 less 0.26 put the shin
  // joint at 0.24, and the foot box reaches 0.24 below it, to the ground.
  TRig r;
  int root = r.Bone(-1, {});
  int hips = r.Bone(root, {0, 0.50, 0});
  int torso = r.Bone(hips, {0, 0.05, 0});
  int head = r.Bone(torso, {0, 0.54, 0.12});
  int jaw = r.Bone(head, {0, -0.02, 0.06});
  int shoulder[2], elbow[2], thigh[2], shin[2];
  for (int s = 0; s < 2; ++s) {
    // +1 for the first limb and -1 for the second. It mirrors X offsets and turns about Z; turns
    // about X are the same on both sides.
    double side = s == 0 ? 1 : -1;
    shoulder[s] = r.Bone(torso, {side * 0.44, 0.46, 0});
    elbow[s] = r.Bone(shoulder[s], {0, -0.30, 0});
    thigh[s] = r.Bone(hips, {side * 0.17, 0, 0});
    shin[s] = r.Bone(thigh[s], {0, -0.26, 0.02});
  }
  r.Box(hips, Sheet.Box({0, 0.02, 0}, {0.22, 0.09, 0.15}, RBody));
  r.Box(torso, WithFront(Tapered({0, 0.28, 0}, {0.27, 0.26, 0.19}, 1.35, 1.1, RBody), RBelly));
  r.Box(torso, Sheet.Box({0, 0.55, -0.06}, {0.33, 0.08, 0.16}, RBody));
  r.Box(head, WithFront(Tapered({0, 0.07, 0.02}, {0.12, 0.10, 0.12}, 0.85, 0.9, RHead), RFace));
  r.Box(jaw, WithFront(Sheet.Box({0, -0.04, 0.04}, {0.10, 0.035, 0.09}, RDark), RMouth));
  for (int s = 0; s < 2; ++s) {
    double side = s == 0 ? 1 : -1;
    r.Box(head, Turned(Tapered({side * 0.14, 0.13, 0}, {0.035, 0.11, 0.035}, 0.15, 0.15, RBone), {0, 0, -side * 40}));
    r.Box(shoulder[s], Tapered({0, -0.14, 0}, {0.09, 0.16, 0.09}, 1.25, 1.2, RLimb));
    r.Box(elbow[s], Tapered({0, -0.15, 0.02}, {0.10, 0.16, 0.10}, 0.9, 0.9, RLimb));
    r.Box(elbow[s], Sheet.Box({0, -0.36, 0.03}, {0.11, 0.08, 0.11}, RDark));
    r.Box(thigh[s], Tapered({0, -0.12, 0}, {0.10, 0.13, 0.11}, 1.2, 1.2, RLimb));
    r.Box(shin[s], Sheet.Box({0, -0.11, 0}, {0.09, 0.12, 0.09}, RLimb));
    r.Box(shin[s], Sheet.Box({0, -0.20, 0.05}, {0.10, 0.04, 0.14}, RDark));
  }
  for (int f = 0; f < MonsterFrameCounts[0]; ++f) {
    // One full turn over the frame count. The last frame stops one step short of the first pose,
    // so the loop closes without a repeated frame.
    double s = Sine(Tau * f / MonsterFrameCounts[0]);
    double s2 = Sine(2 * Tau * f / MonsterFrameCounts[0]);
    r.ResetPose();
    r.Pose[torso].Scale = {1 + 0.03 * s, 1 + 0.02 * s, 1 + 0.04 * s};
    r.Pose[torso].Rot = {4 + 2 * s, 0, 0};
    r.Pose[head].Rot = {-4 - 3 * s, 6 * s2 * 0.5, 0};
    r.Pose[jaw].Rot = {6 + 5 * s, 0, 0};
    for (int k = 0; k < 2; ++k) {
      double side = k == 0 ? 1 : -1;
      r.Pose[shoulder[k]].Move = {0, 0.02 * s, 0};
      r.Pose[shoulder[k]].Rot = {-8 - 4 * s, 0, side * (10 + 3 * s)};
      r.Pose[elbow[k]].Rot = {-22 - 6 * s, 0, -side * 4};
    }
    // The body sinks by 0 to 0.016 and never rises above its resting height, so the feet are not
    // pulled off the ground.
    r.Pose[hips].Move = {0, -0.008 * (1 + s), 0};
    for (int k = 0; k < 2; ++k) {
      // Thigh and shin turn by equal and opposite angles, so the shin and the foot fixed to it
      // stay upright while the knee gives.
      r.Pose[thigh[k]].Rot = {-6 - 3 * (1 + s), 0, 0};
      r.Pose[shin[k]].Rot = {6 + 3 * (1 + s), 0, 0};
    }
    r.AddFrame();
  }
  TModelAsset a{r.Take(), PaintSkin({0.50, 0.25, 0.17, 1}, {0.22, 0.09, 0.06, 1}, 0, {0.78, 0.62, 0.42, 1},
                                    {0.88, 0.84, 0.70, 1}, {1.0, 0.85, 0.2, 1}, 0.42, 0.22, 5, 11)};
  StandOnOrigin(a.Model);
  return a;
}

// ---------------------------------------------------------------- kind 1
// The beak: a small body on long bird legs, a long neck and a beaked head,
// blade arms. Idle sway, a striding walk and a pecking strike.
TModelAsset Beak() {
  TRig r;
  int root = r.Bone(-1, {});
  int hips = r.Bone(root, {0, 0.62, 0});
  int body = r.Bone(hips, {0, 0.02, 0});
  int neck = r.Bone(body, {0, 0.24, 0.12});
  int head = r.Bone(neck, {0, 0.22, 0.04});
  int shoulder[2], elbow[2], thigh[2], shin[2], foot[2];
  for (int s = 0; s < 2; ++s) {
    double side = s == 0 ? 1 : -1;
    shoulder[s] = r.Bone(body, {side * 0.16, 0.22, 0.06});
    elbow[s] = r.Bone(shoulder[s], {0, -0.30, 0});
    thigh[s] = r.Bone(hips, {side * 0.09, 0, 0});
    shin[s] = r.Bone(thigh[s], {0, -0.30, 0});
    foot[s] = r.Bone(shin[s], {0, -0.30, 0});
  }
  r.Box(body, WithFront(Turned(Tapered({0, 0.13, -0.02}, {0.19, 0.17, 0.2}, 0.7, 0.8, RBody), {18, 0, 0}), RBelly));
  r.Box(body, Turned(Tapered({0, 0.08, -0.22}, {0.08, 0.05, 0.14}, 0.3, 0.3, RBody), {-50, 0, 0}));
  r.Box(neck, Turned(Tapered({0, 0.13, 0}, {0.045, 0.14, 0.045}, 0.8, 0.8, RLimb), {12, 0, 0}));
  r.Box(head, WithFront(Sheet.Box({0, 0.03, 0.02}, {0.08, 0.07, 0.10}, RHead), RFace));
  // Turned 90 degrees about X, the narrow top of the box points forward and becomes the tip of the
  // beak.
  r.Box(head, Turned(Tapered({0, -0.01, 0.22}, {0.04, 0.13, 0.03}, 0.08, 0.1, RBone), {90, 0, 0}));
  // A fan of crest quills: the beak reads from the side, the fan from the front.
  for (int q = -2; q <= 2; ++q)
    r.Box(head, Turned(Tapered({q * 0.03, 0.09, -0.06}, {0.012, 0.12, 0.03}, 0.2, 0.2, RBone), {-50, 0, -q * 22.0}));
  for (int s = 0; s < 2; ++s) {
    r.Box(shoulder[s], Sheet.Box({0, -0.15, 0}, {0.035, 0.16, 0.035}, RLimb));
    // Half a turn puts the narrow end at the bottom, so the blade points down from the elbow.
    r.Box(elbow[s], Turned(Tapered({0, -0.19, 0}, {0.045, 0.20, 0.012}, 0.1, 1, RSteel), {180, 0, 0}));
    r.Box(thigh[s], Tapered({0, -0.15, 0}, {0.05, 0.16, 0.05}, 1.4, 1.4, RLimb));
    r.Box(shin[s], Sheet.Box({0, -0.15, 0}, {0.028, 0.16, 0.028}, RLimb));
    r.Box(foot[s], Tapered({0, -0.015, 0.07}, {0.055, 0.015, 0.11}, 1.4, 0.6, RDark));
  }
  // The crouch that each frame starts from. The clips below add to it with += where a joint is
  // bent here, and assign where it is left straight. Thigh, shin and foot turn by -18, 34 and -16
  // degrees, which sum to 0 and keep the sole level.
  auto rest = [&] {
    r.ResetPose();
    for (int k = 0; k < 2; ++k) {
      double side = k == 0 ? 1 : -1;
      r.Pose[thigh[k]].Rot = {-18, 0, side * 3};
      r.Pose[shin[k]].Rot = {34, 0, 0};
      r.Pose[foot[k]].Rot = {-16, 0, 0};
      r.Pose[shoulder[k]].Rot = {-20, 0, side * 12};
      r.Pose[elbow[k]].Rot = {-30, 0, 0};
    }
    r.Pose[hips].Move = {0, -0.03, 0};
  };
  for (int f = 0; f < MonsterFrameCounts[1]; ++f) {
    rest();
    // Frames 0 to 59 idle, 61 to 80 walk and 82 onwards strike. Frames 60 and 81 match no branch
    // and hold the crouch. The idle sines use whole multiples of p, so the clip loops.
    if (f < 60) {
      double p = Tau * f / 60;
      r.Pose[body].Rot = {3 * Sine(p), 0, 2 * Sine(2 * p)};
      r.Pose[body].Scale = {1 + 0.03 * Sine(2 * p), 1, 1 + 0.03 * Sine(2 * p)};
      r.Pose[neck].Rot = {4 * Sine(2 * p), 22 * Sine(p), 0};
      r.Pose[head].Rot = {6 * Sine(3 * p), 0, 8 * Sine(p)};
      for (int k = 0; k < 2; ++k) r.Pose[elbow[k]].Rot.X += 6 * Sine(p + k * 2);
    } else if (f >= 61 && f <= 80) {
      double p = Tau * (f - 61) / 20;
      for (int k = 0; k < 2; ++k) {
        // The second leg runs half a stride behind the first.
        double ph = p + k * std::numbers::pi;
        r.Pose[thigh[k]].Rot.X += 28 * Sine(ph);
        // A negative X turn swings a leg forward, so the thigh moves forward while Cosine(ph) is
        // negative. The knee bends just in that half, lifting the foot, and stays at its resting
        // bend while the leg pushes back.
        r.Pose[shin[k]].Rot.X += 22 * std::max(0.0, -Cosine(ph));
        r.Pose[shoulder[k]].Rot.X -= 18 * Sine(ph);
      }
      // Two rises per stride: highest as the legs pass each other, lowest when they are furthest
      // apart.
      r.Pose[hips].Move.Y += 0.03 * Cosine(2 * p);
      r.Pose[body].Rot = {10, 6 * Sine(p), 0};
      r.Pose[neck].Rot = {14 + 6 * Sine(2 * p), 0, 0};
    } else if (f >= 82) {
      double t = (f - 82) / 16.0;
      // The wind-up peaks at t = 0.225 and the strike at 0.575, overlapping from 0.3 to 0.45 so
      // that one flows into the other. Both are 0 at t = 0 and from 0.85 on, so the clip starts
      // and ends in the crouch.
      double wind = Bump(t, 0, 0.45), strike = Bump(t, 0.3, 0.85);
      r.Pose[body].Rot = {-10 * wind + 28 * strike, 0, 0};
      r.Pose[neck].Rot = {-30 * wind + 45 * strike, 0, 0};
      r.Pose[head].Rot = {-10 * wind + 20 * strike, 0, 0};
      for (int k = 0; k < 2; ++k) {
        r.Pose[shoulder[k]].Rot.X += -70 * wind + 60 * strike;
        r.Pose[elbow[k]].Rot.X += -30 * wind + 40 * strike;
      }
      r.Pose[hips].Move.Z = 0.08 * strike;
    }
    r.AddFrame();
  }
  TModelAsset a{r.Take(), PaintSkin({0.70, 0.68, 0.74, 1}, {0.30, 0.26, 0.36, 1}, 1, {0.62, 0.58, 0.56, 1},
                                    {0.82, 0.74, 0.52, 1}, {0.95, 0.15, 0.1, 1}, 0.45, 0.26, 4, 21)};
  // Frame 0 already has bent knees and lowered hips, so the height of the soles is measured on the
  // posed model rather than worked out from the bone lengths.
  StandOnOrigin(a.Model);
  return a;
}

// ---------------------------------------------------------------- kind 2
// The ghoul: lean and hunched, the big-jawed head slung low in front of high
// shoulders, long arms with claws; it hunts. Idle breathing, a loping chase,
// a clawing lunge, and a collapse onto its side that ends on the ground.
TModelAsset Ghoul() {
  TRig r;
  // The hunch carries head and arms forward: the root sits back so that the
  // whole creature stays centred over its origin.
  int root = r.Bone(-1, {0, 0, -0.22});
  int hips = r.Bone(root, {0, 0.52, 0});
  int torso = r.Bone(hips, {0, 0.04, 0});
  int head = r.Bone(torso, {0, 0.40, 0.12});
  int jaw = r.Bone(head, {0, -0.03, 0.08});
  int shoulder[2], elbow[2], hand[2], thigh[2], shin[2], foot[2];
  for (int s = 0; s < 2; ++s) {
    double side = s == 0 ? 1 : -1;
    shoulder[s] = r.Bone(torso, {side * 0.27, 0.40, 0});
    elbow[s] = r.Bone(shoulder[s], {0, -0.30, 0});
    hand[s] = r.Bone(elbow[s], {0, -0.29, 0});
    thigh[s] = r.Bone(hips, {side * 0.12, 0, 0});
    shin[s] = r.Bone(thigh[s], {0, -0.27, 0});
    foot[s] = r.Bone(shin[s], {0, -0.26, 0});
  }
  r.Box(hips, Sheet.Box({0, 0.02, 0}, {0.14, 0.08, 0.11}, RBody));
  r.Box(torso, WithFront(Tapered({0, 0.22, 0}, {0.15, 0.22, 0.13}, 1.5, 1.2, RBody), RBelly));
  for (int i = 0; i < 4; ++i)
    r.Box(torso, Turned(Tapered({0, 0.14 + 0.1 * i, -0.13}, {0.025, 0.07, 0.025}, 0.1, 0.1, RBone), {-70, 0, 0}));
  r.Box(head, WithFront(Tapered({0, 0.06, 0.07}, {0.14, 0.09, 0.14}, 0.85, 0.8, RHead), RFace));
  r.Box(jaw, WithFront(Tapered({0, -0.04, 0.07}, {0.125, 0.045, 0.11}, 1.1, 1, RDark), RMouth));
  for (int s = 0; s < 2; ++s) {
    double side = s == 0 ? 1 : -1;
    r.Box(head, Turned(Tapered({side * 0.1, 0.15, -0.02}, {0.025, 0.08, 0.025}, 0.1, 0.1, RBone), {-40, 0, -side * 25}));
    r.Box(shoulder[s], Tapered({0, -0.14, 0}, {0.065, 0.16, 0.065}, 1.35, 1.35, RLimb));
    r.Box(elbow[s], Sheet.Box({0, -0.14, 0}, {0.05, 0.15, 0.05}, RLimb));
    r.Box(hand[s], Sheet.Box({0, -0.03, 0.01}, {0.075, 0.045, 0.065}, RDark));
    // Three claws per hand. Of the 180 degrees that would point the narrow ends straight down, 25
    // are held back to tip them forward.
    for (int c = -1; c <= 1; ++c)
      r.Box(hand[s], Turned(Tapered({c * 0.05, -0.14, 0.05}, {0.016, 0.11, 0.022}, 0.1, 0.1, RBone), {180 - 25, 0, 0}));
    r.Box(thigh[s], Tapered({0, -0.13, 0}, {0.075, 0.14, 0.075}, 1.2, 1.2, RLimb));
    r.Box(shin[s], Sheet.Box({0, -0.13, 0}, {0.05, 0.14, 0.05}, RLimb));
    r.Box(foot[s], Sheet.Box({0, -0.02, 0.06}, {0.07, 0.03, 0.12}, RDark));
  }
  auto rest = [&] {
    r.ResetPose();
    // The torso leans 34 degrees forward and the head turns back by 40, so the face stays nearly
    // level. The leg angles -24, 42 and -18 again sum to 0 for a flat foot.
    r.Pose[torso].Rot = {34, 0, 0};
    r.Pose[head].Rot = {-40, 0, 0};
    r.Pose[jaw].Rot = {10, 0, 0};
    for (int k = 0; k < 2; ++k) {
      double side = k == 0 ? 1 : -1;
      r.Pose[thigh[k]].Rot = {-24, 0, side * 4};
      r.Pose[shin[k]].Rot = {42, 0, 0};
      r.Pose[foot[k]].Rot = {-18, 0, 0};
      r.Pose[shoulder[k]].Rot = {-38, 0, side * 16};
      r.Pose[elbow[k]].Rot = {-25, 0, -side * 6};
      r.Pose[hand[k]].Rot = {-10, 0, 0};
    }
    r.Pose[hips].Move = {0, -0.05, 0};
  };
  for (int f = 0; f < MonsterFrameCounts[2]; ++f) {
    rest();
    // Idle is 0 to 49, the chase 51 to 66, the lunge 68 to 83 and the collapse 85 onwards; 50, 67
    // and 84 hold the resting pose.
    if (f < 50) {
      double p = Tau * f / 50;
      r.Pose[torso].Rot.X += 3 * Sine(p);
      r.Pose[torso].Scale = {1 + 0.04 * Sine(p), 1 + 0.02 * Sine(p), 1 + 0.05 * Sine(p)};
      r.Pose[head].Rot.Y = 14 * Sine(p);
      r.Pose[head].Rot.X += 4 * Sine(2 * p);
      r.Pose[jaw].Rot.X += 6 + 6 * Sine(3 * p);
      for (int k = 0; k < 2; ++k) r.Pose[shoulder[k]].Rot.X += 5 * Sine(p + k * 2.5);
    } else if (f >= 51 && f <= 66) {
      double p = Tau * (f - 51) / 16;
      for (int k = 0; k < 2; ++k) {
        double ph = p + k * std::numbers::pi;
        r.Pose[thigh[k]].Rot.X += 34 * Sine(ph);
        r.Pose[shin[k]].Rot.X += 30 * std::max(0.0, -Cosine(ph));
        r.Pose[shoulder[k]].Rot.X -= 36 * Sine(ph);
        // The elbow folds further just in the half stride in which its arm reaches forward.
        r.Pose[elbow[k]].Rot.X -= 15 * std::max(0.0, Sine(ph));
      }
      r.Pose[hips].Move.Y += 0.035 * Cosine(2 * p);
      r.Pose[torso].Rot.X += 8 + 4 * Cosine(2 * p);
      r.Pose[torso].Rot.Y = 7 * Sine(p);
      r.Pose[jaw].Rot.X += 12;
    } else if (f >= 68 && f <= 83) {
      double t = (f - 68) / 15.0;
      double wind = Bump(t, 0, 0.45), strike = Bump(t, 0.3, 0.9);
      r.Pose[torso].Rot.X += -16 * wind + 20 * strike;
      r.Pose[hips].Move.Z = 0.14 * strike;
      r.Pose[head].Rot.X += 10 * wind - 10 * strike;
      r.Pose[jaw].Rot.X += 30 * strike + 10 * wind;
      for (int k = 0; k < 2; ++k) {
        double side = k == 0 ? 1 : -1;
        r.Pose[shoulder[k]].Rot.X += -80 * wind + 55 * strike;
        r.Pose[shoulder[k]].Rot.Z += side * (25 * wind - 20 * strike);
        r.Pose[elbow[k]].Rot.X += 20 * wind + 20 * strike;
      }
    } else if (f >= 85) {
      // The knees give way first; then the whole body topples over its feet
      // onto its right side and comes to rest on the ground.
      double t = (f - 85) / 12.0;
      // The buckle is done at t = 0.5, frame 91, while the fall starts at t = 0.15 and ends at
      // frame 97. Ease holds both at 1 afterwards, so later frames would keep the body lying
      // still.
      double buckle = Ease(t / 0.5), fall = Ease((t - 0.15) / 0.85);
      r.Pose[hips].Move.Y += -0.16 * buckle;
      r.Pose[torso].Rot.X += 10 * buckle - 30 * fall;
      // Assigned, not added, so the -40 repeats the head's resting angle; changing one without the
      // other makes the head jump at frame 85.
      r.Pose[head].Rot = {-40 + 20 * fall, 0, 30 * fall};
      r.Pose[jaw].Rot.X += 28 * fall;
      for (int k = 0; k < 2; ++k) {
        double side = k == 0 ? 1 : -1;
        r.Pose[thigh[k]].Rot.X += -40 * buckle;
        r.Pose[shin[k]].Rot.X += 50 * buckle;
        // Arms fold in along the body, so that lying on its side the lower
        // arm rests on the ground and the upper one on the body.
        r.Pose[shoulder[k]].Rot.X += 30 * buckle - 20 * fall;
        r.Pose[shoulder[k]].Rot.Z -= side * 18 * fall;
        r.Pose[elbow[k]].Rot.X += -20 * fall;
      }
      // The root sits at ground level, so turning it tips the whole body about its feet, towards
      // -X.
      r.Pose[root].Rot.Z = 86 * fall;
      // Moves the body back towards the origin as it falls away to -X, and lifts it so that its
      // side, not its middle line, lies on the ground.
      r.Pose[root].Move = {0.52 * fall, 0.23 * fall, 0};
    }
    r.AddFrame();
  }
  TModelAsset a{r.Take(), PaintSkin({0.50, 0.58, 0.38, 1}, {0.20, 0.26, 0.14, 1}, 2, {0.84, 0.80, 0.64, 1},
                                    {0.85, 0.82, 0.66, 1}, {1.0, 0.55, 0.1, 1}, 0.40, 0.24, 5, 31)};
  StandOnOrigin(a.Model);
  return a;
}

} // namespace

// Measures the lowest vertex of the first frame and shifts every frame by that one amount.
// Grounding each frame by itself would remove the rise and fall of the strides. With a lowest Y of
// -0.01 the whole model goes up by 0.01.
void StandOnOrigin(TObjekt& model) {
  // Nothing to measure without a first vertex, so the model is left as it is.
  if (model.Frames.empty() || model.Frames[0].empty()) return;
  double low = model.Frames[0][0].Y;
  for (const TGLVectord3& v : model.Frames[0]) low = std::min(low, v.Y);
  for (auto& frame : model.Frames)
    for (TGLVectord3& v : frame) v.Y -= low;
}

// Builds the model and paints the skin afresh on each call. Any kind other than 0 or 1, negative
// ones included, gives the ghoul.
TModelAsset MakeMonster(int kind) {
  switch (kind) {
  case 0: return Brute();
  case 1: return Beak();
  default: return Ghoul();
  }
}
