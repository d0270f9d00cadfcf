// The switches between the literal drawing and the shortcuts: every one
// leaves each presented pixel as it is, except the map pieces' colour per
// corner, which may move a channel by one level (MapPieceTolerance in
// render/World.h). Tests, benchmarks and tools set them through
// RenderShortcuts and put them back with ResetRenderShortcuts.
#pragma once

// How the impostor passes clear and copy; the picture is the same every way.
// Straightforward: a clear of the whole buffer and a new texture image per
// copy. InPlace: a clear of the square only and a copy into the target's
// storage. ReadBack: the same, with the square read back and written into the
// target. Deferred: each pass drawn into a scratch framebuffer of its own,
// laid out like the window's corner, and all squares read back after the map
// is drawn, with one wait for the rasteriser instead of one per pass (needs
// framebuffer objects, the clip origin and fences; ReadBack without them).
// Fastest (the default): Deferred on a software rasteriser, InPlace on
// others.
enum class TImpostorCopy { Straightforward, InPlace, ReadBack, Deferred, Fastest };

// How the map pieces are sent (the literal drawing takes Immediate).
// Immediate: one glBegin/glEnd per piece, a call per corner. Arrays: the
// same corners from vertex arrays, each piece with the colour path immediate
// mode gives it (the current colour as a constant, or a colour with every
// corner), one draw per run of pieces that share texture and path: the same
// pixels. VertexColour (the default): a colour with every corner throughout,
// one draw per run of pieces that share a texture; where immediate mode
// would have used the constant, the rasteriser's rounding of the
// interpolated colour can move a channel by one level, never more.
enum class TMapPieceDraw { Immediate, Arrays, VertexColour };

struct TRenderShortcuts {
  // True selects the literal drawing everywhere: every impostor pass
  // rendered the straightforward way, the sky before the map pieces, none of
  // the shortcuts below.
  bool LiteralFrame = false;
  // The map pieces before the sky, the sky then depth-tested without writing
  // depth, so that it is shaded only where no piece covers it. Taken only
  // where it gives the same picture: every world and sky texture is one the
  // loader found fully opaque, and the whole map lies well inside the sky
  // box.
  bool OpaqueWorldFirst = true;
  TImpostorCopy ImpostorCopy = TImpostorCopy::Fastest;
  // Leaves out the pass of a monster or gore whose billboard cannot reach
  // the main view of this frame (its target keeps an older picture, which
  // nothing shows).
  bool SkipHiddenImpostors = true;
  // Puts a picture rendered earlier from exactly the same inputs into the
  // target instead of rendering it again. Needs the squares read back (the
  // ReadBack or Deferred way of copying) and the models and skins the loader
  // made.
  bool ReuseImpostorRenders = true;
  // The brightness curve applied where the picture lies, each pixel read by
  // the fragment program that writes it (framebuffer fetch), instead of the
  // picture drawn into a texture first and through the curve into the
  // window; taken where the driver can.
  bool BrightnessInPlace = true;
  TMapPieceDraw MapPieceDraw = TMapPieceDraw::VertexColour;
  // With arrays: pieces whose corners all lie outside one plane of the main
  // view's volume are left out; they cannot put a fragment on the screen.
  bool CullMapPieces = true;
  // Plants and decorations whose frame lies wholly outside one plane of the
  // main view's volume are left out.
  bool CullScenery = true;
  // The weapon view rasterised only where its picture can show the weapon
  // (a scissor round the texels its model can cover); the others have alpha
  // 0, which the alpha test drops.
  bool ScissorGunView = true;
  // With the map before the sky: map pieces, plants, decorations and the
  // impostor passes of monsters and gores that lie behind the map wherever
  // they could show are left out (render/Occlusion.h); their fragments would
  // all fail the depth test.
  bool CullOccluded = true;
};

extern TRenderShortcuts RenderShortcuts;
// Every switch back to its default.
inline void ResetRenderShortcuts() { RenderShortcuts = TRenderShortcuts{}; }
