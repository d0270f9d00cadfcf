// Impostor passes. Each pass clears the buffer, draws one model into a square
// at the origin with a camera of its own and copies the square into the
// entity's texture; alpha stays 0 wherever the model does not cover it.
//
// The fast passes clear only the square (the main view clears the whole
// buffer after them) and put the square into the storage the target already
// has. In the window each pass draws at the origin and copies before the
// next one: drawn anywhere else in it, the window coordinates round
// differently and some texels change. On a software rasteriser the passes
// that must be rendered go instead into scratch framebuffers laid out so that
// every coordinate comes out as at the window's origin, and are read back
// together after one wait.
//
// Two more shortcuts spare whole passes. A pass whose billboard lies wholly
// outside the main view is left out: its target is not shown this frame, and
// the frame it shows again renders it afresh. And the drawing is
// deterministic, so a square read back once is remembered under the exact
// inputs that made it (model, frame, skin, the turns or the bob, size, field
// of view, colour, the drawable's height and the GL state that shapes the
// fragments) and written into the target the next time the same inputs come,
// without drawing.
#include "render/Impostors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <list>
#include <unordered_map>
#include <vector>

#include "state/GameState.h"
#include "assets/Startup.h"
#include "game/Geometry.h"
#include "platform/Platform.h"
#include "render/DrawHelpers.h"
#include "render/Frame.h"
#include "render/World.h"

TImpostorCopy ImpostorCopy = TImpostorCopy::Fastest;
bool SkipHiddenImpostors = true;
bool ReuseImpostorRenders = true;
TImpostorCounts ImpostorCounts;

namespace {

// A software rasteriser copies from the frame buffer into a texture by
// drawing a quad of its own and waiting for it; reading the square back and
// writing it into the texture costs it about half as much. A GPU copies in
// place without a round trip through memory.
bool SoftwareRasteriser() {
  static const bool software = [] {
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    if (!renderer) return false;
    for (const char* name : {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"})
      if (std::strstr(renderer, name)) return true;
    return false;
  }();
  return software;
}

// ---------------------------------------------------------------- deferred passes

// The entry points beyond OpenGL 1.1 that deferred passes need: framebuffer
// objects, the clip origin and fences. Complete only when every one is there.
struct TDeferredGL {
  PFNGLGENFRAMEBUFFERSPROC GenFramebuffers = nullptr;
  PFNGLDELETEFRAMEBUFFERSPROC DeleteFramebuffers = nullptr;
  PFNGLBINDFRAMEBUFFERPROC BindFramebuffer = nullptr;
  PFNGLISFRAMEBUFFERPROC IsFramebuffer = nullptr;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC FramebufferRenderbuffer = nullptr;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC CheckFramebufferStatus = nullptr;
  PFNGLGENRENDERBUFFERSPROC GenRenderbuffers = nullptr;
  PFNGLDELETERENDERBUFFERSPROC DeleteRenderbuffers = nullptr;
  PFNGLBINDRENDERBUFFERPROC BindRenderbuffer = nullptr;
  PFNGLRENDERBUFFERSTORAGEPROC RenderbufferStorage = nullptr;
  PFNGLCLIPCONTROLPROC ClipControl = nullptr;
  PFNGLFENCESYNCPROC FenceSync = nullptr;
  PFNGLCLIENTWAITSYNCPROC ClientWaitSync = nullptr;
  PFNGLDELETESYNCPROC DeleteSync = nullptr;
  bool Complete = false;
};

template <class TFunction>
void LoadEntry(TFunction& f, const char* name) {
  f = reinterpret_cast<TFunction>(PlatformBackend().GLProcAddress(name));
}

const TDeferredGL& DeferredGL() {
  static const TDeferredGL gl = [] {
    TDeferredGL g;
    if (!HasGLExtension("GL_ARB_framebuffer_object") || !HasGLExtension("GL_ARB_clip_control") ||
        !HasGLExtension("GL_ARB_sync"))
      return g;
    LoadEntry(g.GenFramebuffers, "glGenFramebuffers");
    LoadEntry(g.DeleteFramebuffers, "glDeleteFramebuffers");
    LoadEntry(g.BindFramebuffer, "glBindFramebuffer");
    LoadEntry(g.IsFramebuffer, "glIsFramebuffer");
    LoadEntry(g.FramebufferRenderbuffer, "glFramebufferRenderbuffer");
    LoadEntry(g.CheckFramebufferStatus, "glCheckFramebufferStatus");
    LoadEntry(g.GenRenderbuffers, "glGenRenderbuffers");
    LoadEntry(g.DeleteRenderbuffers, "glDeleteRenderbuffers");
    LoadEntry(g.BindRenderbuffer, "glBindRenderbuffer");
    LoadEntry(g.RenderbufferStorage, "glRenderbufferStorage");
    LoadEntry(g.ClipControl, "glClipControl");
    LoadEntry(g.FenceSync, "glFenceSync");
    LoadEntry(g.ClientWaitSync, "glClientWaitSync");
    LoadEntry(g.DeleteSync, "glDeleteSync");
    g.Complete = g.GenFramebuffers && g.DeleteFramebuffers && g.BindFramebuffer && g.IsFramebuffer && g.FramebufferRenderbuffer &&
                 g.CheckFramebufferStatus && g.GenRenderbuffers && g.DeleteRenderbuffers && g.BindRenderbuffer &&
                 g.RenderbufferStorage && g.ClipControl && g.FenceSync && g.ClientWaitSync && g.DeleteSync;
    return g;
  }();
  return gl;
}

// Rows of the window's drawable, which the passes' pictures depend on (they
// count from its top). The system may have sized the window otherwise than
// the game asked and ViewHeight says.
int32_t DrawableHeight() {
  const int32_t height = CurrentDrawableHeight();
  return height > 0 ? height : ViewHeight;
}

// Scratch framebuffers: as tall as the window's drawable and as wide as the largest
// impostor, each with a colour and a depth buffer of its own (passes that
// share one depth buffer come out differently). A pass draws into the top
// rows with the clip origin at the upper left: the viewport then maps every
// vertex to the very coordinates it gets in the window's lower-left corner
// (the window's rows count from the top), with the same winding and fill
// rule, and the same pixels come out, stored top row first.
constexpr size_t ScratchSlots = 16;
constexpr int32_t ScratchWidth = 128;

// The inputs that make a pass's picture, compared bit for bit (see MakeKey).
using TRenderKey = std::array<uint64_t, 12>;

// A pass drawn into the scratch framebuffer of its index, waiting to be read.
struct TPending {
  int32_t Side;
  GLuint Target;
  bool Keyed;
  TRenderKey Key;
};

struct TDeferred {
  int32_t Height = 0;
  std::vector<GLuint> Framebuffers, Renderbuffers; // colour, depth per slot
  std::vector<TPending> Pending;
  GLsync PassesEnd = nullptr; // set once the passes have handed back the window
  bool Unusable = false;      // a scratch framebuffer could not be made
};

TDeferred Deferred;

void FreeScratch() {
  const TDeferredGL& gl = DeferredGL();
  if (!Deferred.Framebuffers.empty())
    gl.DeleteFramebuffers(static_cast<GLsizei>(Deferred.Framebuffers.size()), Deferred.Framebuffers.data());
  if (!Deferred.Renderbuffers.empty())
    gl.DeleteRenderbuffers(static_cast<GLsizei>(Deferred.Renderbuffers.size()), Deferred.Renderbuffers.data());
  Deferred.Framebuffers.clear();
  Deferred.Renderbuffers.clear();
  Deferred.Height = 0;
}

// Scratch framebuffers for a drawable of this height, made when it changes
// (never while passes are pending: the drawable's size changes only as the
// window's events are read, between frames) and
// when the context is a new one, which does not know the old names.
bool ScratchReady(int32_t height) {
  const TDeferredGL& gl = DeferredGL();
  if (Deferred.Height == height && !Deferred.Framebuffers.empty() && gl.IsFramebuffer(Deferred.Framebuffers[0]))
    return true;
  FreeScratch();
  Deferred.Height = height;
  Deferred.Framebuffers.resize(ScratchSlots);
  Deferred.Renderbuffers.resize(2 * ScratchSlots);
  gl.GenFramebuffers(static_cast<GLsizei>(ScratchSlots), Deferred.Framebuffers.data());
  gl.GenRenderbuffers(static_cast<GLsizei>(2 * ScratchSlots), Deferred.Renderbuffers.data());
  bool complete = true;
  for (size_t i = 0; i < ScratchSlots; ++i) {
    const GLuint colour = Deferred.Renderbuffers[2 * i], depth = Deferred.Renderbuffers[2 * i + 1];
    gl.BindRenderbuffer(GL_RENDERBUFFER, colour);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, ScratchWidth, height);
    gl.BindRenderbuffer(GL_RENDERBUFFER, depth);
    gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, ScratchWidth, height);
    gl.BindFramebuffer(GL_FRAMEBUFFER, Deferred.Framebuffers[i]);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    complete = complete && gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.BindRenderbuffer(GL_RENDERBUFFER, 0);
  if (!complete) {
    FreeScratch();
    Deferred.Unusable = true;
  }
  return complete;
}

bool DeferredUsable() {
  return DeferredGL().Complete && !Deferred.Unusable && DrawableHeight() >= ScratchWidth;
}

TImpostorCopy PassCopy() {
  if (LiteralFrame) return TImpostorCopy::Straightforward;
  const TImpostorCopy asked =
      ImpostorCopy != TImpostorCopy::Fastest ? ImpostorCopy
                                             : (SoftwareRasteriser() ? TImpostorCopy::Deferred : TImpostorCopy::InPlace);
  return asked == TImpostorCopy::Deferred && !DeferredUsable() ? TImpostorCopy::ReadBack : asked;
}

// The set-up of a pass, drawing into a square at the window's origin, or at
// Row of a scratch framebuffer. A pass whose picture is reused sets the same
// state but neither clears nor draws.
void BeginImpostorPass(int32_t side, double fieldOfView, bool clear, GLint row = 0) {
  glClearColor(0, 0, 0, 0);
  if (!clear) {
  } else if (PassCopy() != TImpostorCopy::Straightforward) {
    // The scissor test is off everywhere else, so it is switched off again.
    glScissor(0, row, side, side);
    glEnable(GL_SCISSOR_TEST);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
  } else {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  glViewport(0, row, side, side);
  // The placement goes onto the projection matrix: the modelview matrix is
  // the identity here (the previous frame's overlay left it so).
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(fieldOfView, 1, 0.1, 100);
  glEnable(GL_DEPTH_TEST);
}

// Whether the bound texture's level 0 is an RGBA image of side x side, which a
// copy can overwrite in place with the very texels a new image would get.
bool HasSquareStorage(int32_t side) {
  GLint width = 0, height = 0, red = 0, alpha = 0;
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_SIZE, &red);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &alpha);
  return width == side && height == side && red == 8 && alpha == 8;
}

// Copies the square into the bound target; returns the texels when they
// passed through memory (read back), else null.
const std::vector<uint8_t>* CopyToTarget(int32_t side) {
  const TImpostorCopy copy = PassCopy();
  if (copy == TImpostorCopy::Straightforward || !HasSquareStorage(side)) {
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, side, side, 0);
  } else if (copy == TImpostorCopy::InPlace) {
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, side, side);
  } else {
    // Rows of 32 or 128 texels need no pixel-store settings of their own.
    static std::vector<uint8_t> square;
    square.resize(static_cast<size_t>(side) * static_cast<size_t>(side) * 4);
    glReadPixels(0, 0, side, side, GL_BGRA, GL_UNSIGNED_BYTE, square.data());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, side, GL_BGRA, GL_UNSIGNED_BYTE, square.data());
    return &square;
  }
  return nullptr;
}

// ---------------------------------------------------------------- visibility

// Whether a billboard of half-width w standing on (x, y, z) can put a
// fragment into this frame's main view. False only when the sphere round the
// quad lies wholly outside one plane of the view's frustum; the sphere is
// widened far beyond what the single-precision transforms can round.
bool BillboardMayShow(double x, double y, double z, double w) {
  if (ViewWidth <= 0 || ViewHeight <= 0) return true;
  constexpr double Pi = 3.14159265358979323846;
  const double r = w * std::sqrt(2.0) * 1.01 + 0.01;
  const double dx = x - PlayerX, dy = y + w - (PlayerY + 1), dz = z - PlayerZ;
  // The camera of the main view: turned by -CameraYaw about Y, then by
  // -CameraPitch about X.
  const double yaw = -CameraYaw * Pi / 180, pitch = -CameraPitch * Pi / 180;
  const double x1 = std::cos(yaw) * dx + std::sin(yaw) * dz;
  const double z1 = -std::sin(yaw) * dx + std::cos(yaw) * dz;
  const double ey = std::cos(pitch) * dy - std::sin(pitch) * z1;
  const double ez = std::sin(pitch) * dy + std::cos(pitch) * z1;
  const double ex = x1;
  const double ty = std::tan(30 * Pi / 180);
  const double tx = ty * static_cast<double>(ViewWidth) / static_cast<double>(ViewHeight);
  if (!std::isfinite(ex) || !std::isfinite(ey) || !std::isfinite(ez) || !std::isfinite(tx)) return true;
  if (ez > -0.1 + r) return false;  // behind the near plane
  if (-ez > 200 + r) return false;  // beyond the far plane
  // A point is inside while |x| <= -z tx and |y| <= -z ty.
  const double nx = std::sqrt(1 + tx * tx), ny = std::sqrt(1 + ty * ty);
  if ((ex + ez * tx) / nx > r || (-ex + ez * tx) / nx > r) return false;
  if ((ey + ez * ty) / ny > r || (-ey + ez * ty) / ny > r) return false;
  return true;
}

// ---------------------------------------------------------------- reuse

struct TKeyHash {
  size_t operator()(const TRenderKey& k) const {
    uint64_t h = 0x9e3779b97f4a7c15u;
    for (uint64_t v : k) {
      h ^= v + 0x9e3779b97f4a7c15u + (h << 6) + (h >> 2);
      h *= 0xbf58476d1ce4e5b9u;
    }
    return static_cast<size_t>(h ^ (h >> 31));
  }
};

uint64_t Bits(GLfloat f) {
  uint32_t b = 0;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

uint64_t Pair(uint64_t low, uint64_t high) { return (low & 0xffffffffu) | (high << 32); }

struct TRemembered {
  TRenderKey Key;
  std::vector<uint8_t> Texels; // BGRA, as read back
};

struct TReuse {
  uint64_t AssetSerial = 0;
  std::list<TRemembered> Recent; // most recently used first
  std::unordered_map<TRenderKey, std::list<TRemembered>::iterator, TKeyHash> Index;
  size_t Bytes = 0;

  void Clear() {
    Index.clear();
    Recent.clear();
    Bytes = 0;
  }
};

TReuse Reuse;
constexpr size_t EntryOverhead = 160; // list node, map node, vector header

// The GL state that shapes an impostor's fragments besides the pass's own
// set-up. It stays the same from the second frame on; the first has culling
// on and blending off.
using TFragmentState = std::array<uint64_t, 4>;

TFragmentState FragmentState() {
  GLint src = 0, dst = 0, cullMode = 0, frontFace = 0, depthFunc = 0, alphaFunc = 0;
  GLfloat alphaRef = 0;
  glGetIntegerv(GL_BLEND_SRC, &src);
  glGetIntegerv(GL_BLEND_DST, &dst);
  glGetIntegerv(GL_CULL_FACE_MODE, &cullMode);
  glGetIntegerv(GL_FRONT_FACE, &frontFace);
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
  glGetIntegerv(GL_ALPHA_TEST_FUNC, &alphaFunc);
  glGetFloatv(GL_ALPHA_TEST_REF, &alphaRef);
  const uint64_t enables = uint64_t(glIsEnabled(GL_BLEND)) | uint64_t(glIsEnabled(GL_CULL_FACE)) << 1 |
                           uint64_t(glIsEnabled(GL_ALPHA_TEST)) << 2;
  return {Pair(static_cast<uint32_t>(src), static_cast<uint32_t>(dst)),
          Pair(static_cast<uint32_t>(cullMode), static_cast<uint32_t>(frontFace)),
          Pair(static_cast<uint32_t>(depthFunc), static_cast<uint32_t>(alphaFunc)),
          Pair(Bits(alphaRef), enables)};
}

// Whether pictures may be remembered and reused in this frame's passes: the
// squares are read back, and what is remembered belongs to the assets and
// targets in play (StartMap and the loaders start afresh).
bool ReuseOn() {
  const TImpostorCopy copy = PassCopy();
  if (LiteralFrame || !ReuseImpostorRenders || (copy != TImpostorCopy::ReadBack && copy != TImpostorCopy::Deferred))
    return false;
  if (Reuse.AssetSerial != LoadedAssets.Serial) {
    Reuse.Clear();
    Reuse.AssetSerial = LoadedAssets.Serial;
  }
  return true;
}

// The model and skin of this kind are the ones the loader made.
bool LoadedAsset(const TModelList& models, const std::vector<TTextureName>& skins,
                 const std::vector<const TObjekt*>& loadedModels,
                 const std::vector<TTextureName>& loadedSkins, int32_t kind) {
  const size_t k = static_cast<size_t>(kind);
  return kind >= 0 && k < models.size() && k < skins.size() && k < loadedModels.size() &&
         k < loadedSkins.size() && models[k].get() == loadedModels[k] && skins[k] == loadedSkins[k];
}

// The frame DrawModelFrame draws; -1 for a model without frames.
uint64_t ClampedFrame(const TObjekt& model, int32_t frame) {
  if (model.Frames.empty()) return 0xffffffffu;
  return static_cast<uint32_t>(std::clamp(frame, 0, model.FrameCount() - 1));
}

// The drawable's height is part of it: the same pass comes out differently
// in a drawable of another height.
TRenderKey MakeKey(bool gun, int32_t side, GLfloat fieldOfView, const TObjekt* model, uint64_t frame,
                   GLuint skin, uint64_t placement, const GLfloat (&colour)[3], const TFragmentState& state) {
  return {Pair(gun ? 1 : 0, static_cast<uint32_t>(side)),
          static_cast<uint32_t>(DrawableHeight()),
          Pair(Bits(fieldOfView), frame),
          reinterpret_cast<uintptr_t>(model),
          skin,
          placement,
          Pair(Bits(colour[0]), Bits(colour[1])),
          Bits(colour[2]),
          state[0], state[1], state[2], state[3]};
}

// The remembered picture for the key, when the bound target can take it in
// place; it becomes the most recently used.
const TRemembered* Recall(const TRenderKey& key, int32_t side) {
  auto it = Reuse.Index.find(key);
  if (it == Reuse.Index.end() || !HasSquareStorage(side)) return nullptr;
  Reuse.Recent.splice(Reuse.Recent.begin(), Reuse.Recent, it->second);
  return &*it->second;
}

void Remember(const TRenderKey& key, const std::vector<uint8_t>& texels) {
  const size_t cost = texels.size() + EntryOverhead;
  if (cost > ImpostorReuseBudget || Reuse.Index.count(key)) return;
  while (!Reuse.Recent.empty() && Reuse.Bytes + cost > ImpostorReuseBudget) {
    Reuse.Bytes -= Reuse.Recent.back().Texels.size() + EntryOverhead;
    Reuse.Index.erase(Reuse.Recent.back().Key);
    Reuse.Recent.pop_back();
  }
  Reuse.Recent.push_front({key, texels});
  Reuse.Index.emplace(key, Reuse.Recent.begin());
  Reuse.Bytes += cost;
}

// Back to the window after deferred passes: its framebuffer, the clip origin
// at the lower left, and a fence after the passes for the wait.
void LeaveScratch() {
  if (Deferred.Pending.empty() || Deferred.PassesEnd) return;
  const TDeferredGL& gl = DeferredGL();
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.ClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
  Deferred.PassesEnd = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

// Waits for the deferred passes and puts their squares into the targets,
// as the read-back copy would have; remembers them for reuse.
void ResolvePending() {
  if (Deferred.Pending.empty()) return;
  LeaveScratch();
  const TDeferredGL& gl = DeferredGL();
  if (Deferred.PassesEnd) {
    GLenum waited = GL_TIMEOUT_EXPIRED;
    while (waited == GL_TIMEOUT_EXPIRED)
      waited = gl.ClientWaitSync(Deferred.PassesEnd, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000u);
    gl.DeleteSync(Deferred.PassesEnd);
    Deferred.PassesEnd = nullptr;
  }
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  static std::vector<uint8_t> rows, square;
  for (size_t slot = 0; slot < Deferred.Pending.size(); ++slot) {
    const TPending& p = Deferred.Pending[slot];
    const size_t side = static_cast<size_t>(p.Side), stride = side * 4;
    rows.resize(side * stride);
    square.resize(side * stride);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER, Deferred.Framebuffers[slot]);
    glReadPixels(0, Deferred.Height - p.Side, p.Side, p.Side, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    // The scratch holds the square top row first, a texture bottom row first.
    for (size_t y = 0; y < side; ++y)
      std::memcpy(square.data() + y * stride, rows.data() + (side - 1 - y) * stride, stride);
    glBindTexture(GL_TEXTURE_2D, p.Target);
    if (HasSquareStorage(p.Side))
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, p.Side, p.Side, GL_BGRA, GL_UNSIGNED_BYTE, square.data());
    else
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, p.Side, p.Side, 0, GL_BGRA, GL_UNSIGNED_BYTE, square.data());
    if (p.Keyed) Remember(p.Key, square);
  }
  gl.BindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(bound));
  Deferred.Pending.clear();
}

// One pass from its set-up to its target. Place issues the placement on the
// projection matrix and sets the colour; the skin is bound after it.
template <class TPlace>
void RunPass(int32_t side, double fieldOfView, const TRenderKey* key, GLuint target, GLuint skin,
             const TObjekt& model, int32_t frame, TPlace place) {
  const TRemembered* known = nullptr;
  if (key) {
    glBindTexture(GL_TEXTURE_2D, target);
    known = Recall(*key, side);
  }
  const bool deferred = !known && PassCopy() == TImpostorCopy::Deferred && ScratchReady(DrawableHeight());
  GLint row = 0;
  if (deferred) {
    if (Deferred.Pending.size() == ScratchSlots) ResolvePending();
    const TDeferredGL& gl = DeferredGL();
    // Back in the scratch after handing the window back: a later fence.
    if (Deferred.PassesEnd) {
      gl.DeleteSync(Deferred.PassesEnd);
      Deferred.PassesEnd = nullptr;
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, Deferred.Framebuffers[Deferred.Pending.size()]);
    gl.ClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
    row = Deferred.Height - side;
  }
  BeginImpostorPass(side, fieldOfView, !known, row);
  place();
  glEnable(GL_TEXTURE_2D);
  BindForDrawing(skin);
  if (known) {
    glBindTexture(GL_TEXTURE_2D, target);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, side, GL_BGRA, GL_UNSIGNED_BYTE, known->Texels.data());
    ++ImpostorCounts.Reused;
    return;
  }
  DrawModelFrame(model, frame);
  glBindTexture(GL_TEXTURE_2D, target);
  ++ImpostorCounts.Rendered;
  if (deferred) {
    // The viewport a pass in the window leaves behind.
    glViewport(0, 0, side, side);
    Deferred.Pending.push_back({side, target, key != nullptr, key ? *key : TRenderKey{}});
    return;
  }
  const std::vector<uint8_t>* texels = CopyToTarget(side);
  if (key && texels) Remember(*key, *texels);
}

// ---------------------------------------------------------------- passes

struct TEntityKind {
  const TModelList& Models;
  const std::vector<TTextureName>& Skins;
  const std::vector<const TObjekt*>& LoadedModels;
  const std::vector<TTextureName>& LoadedSkins;
  bool Gore;
};

// The foot point's height and the half-width of the entity's billboard, as
// DrawMonsterBillboards and DrawGoreBillboards place it; false for a gore
// kind that has no billboard.
bool BillboardOf(const TMultiOb& e, bool gore, double& y, double& w) {
  if (!gore) {
    y = e.Position.Y - 0.35;
    w = 0.9;
    return true;
  }
  if (e.Kind != 0 && e.Kind != 1) return false;
  y = e.Position.Y + (e.Kind == 0 ? 0.2 : -0.1);
  w = e.Kind == 0 ? 0.4 : 0.7;
  return true;
}

// Monsters and gores: the model seen horizontally from 5 units, from the side
// that faces the player.
void RenderEntityImpostors(const std::vector<std::unique_ptr<TMultiOb>>& entities,
                           const std::vector<TTextureName>& targets, int32_t side, const TEntityKind& kind) {
  const bool skip = SkipHiddenImpostors && !LiteralFrame;
  const bool reuse = ReuseOn();
  const TFragmentState state = reuse ? FragmentState() : TFragmentState{};
  static constexpr GLfloat White[3] = {1, 1, 1};
  for (size_t i = 0; i < entities.size() && i < targets.size(); ++i) {
    const TMultiOb* e = entities[i].get();
    if (!e) continue;
    const TObjekt* model = ModelAt(kind.Models, kind.Skins, e->Kind);
    if (!model) continue;
    double y = 0, w = 0;
    if (skip && BillboardOf(*e, kind.Gore, y, w) && !BillboardMayShow(e->Position.X, y, e->Position.Z, w)) {
      ++ImpostorCounts.Skipped;
      continue;
    }
    const double bearing = VectorAngle(PlayerX - e->Position.X, PlayerZ - e->Position.Z);
    const GLfloat heading = static_cast<GLfloat>(e->Rotation.Y), turn = static_cast<GLfloat>(-bearing);
    const GLuint skin = kind.Skins[static_cast<size_t>(e->Kind)];
    TRenderKey key{};
    const bool keyed =
        reuse && LoadedAsset(kind.Models, kind.Skins, kind.LoadedModels, kind.LoadedSkins, e->Kind);
    if (keyed)
      key = MakeKey(false, side, 20, model, ClampedFrame(*model, e->Frame), skin,
                    Pair(Bits(heading), Bits(turn)), White, state);
    RunPass(side, 20, keyed ? &key : nullptr, targets[i], skin, *model, e->Frame, [&] {
      glTranslatef(0, -0.5f, -5);
      glRotatef(heading, 0, 1, 0);
      glRotatef(turn, 0, 1, 0);
      glColor3f(1, 1, 1);
    });
  }
}

} // namespace

// The weapon bob: a 500 ms triangle wave from 0 down to -83.33 and back,
// advanced only while the player walks. Tick differences are taken modulo
// 2^32 so that the cycle survives the wrap of the tick counter.
void AdvanceBob() {
  const uint32_t now = GetTickCount();
  if (TickDiffUnsigned(now, static_cast<uint32_t>(BobCycleStart)) > 500)
    BobCycleStart = static_cast<int32_t>(now);
  double d = static_cast<double>(
      TickDiffUnsigned(GetTickCount(), static_cast<uint32_t>(BobCycleStart)));
  if (d > 250) d = 500 - d;
  BobOffset = -(d / 3);
}

void ForgetImpostorRenders() { Reuse.Clear(); }

void EndImpostorPasses() { LeaveScratch(); }

void ResolveImpostorPasses() { ResolvePending(); }

size_t RememberedImpostorBytes() { return Reuse.Bytes; }

void RenderMonsterImpostors() {
  if (!GameMap) return;
  RenderEntityImpostors(GameMap->Monsters, MonsterImpostors, MonsterImpostorSize,
                        {MonsterModels, MonsterSkins, LoadedAssets.MonsterModels, LoadedAssets.MonsterSkins, false});
}

void RenderGoreImpostors() {
  if (!GameMap) return;
  RenderEntityImpostors(GameMap->Gores, GoreImpostors, GoreImpostorSize,
                        {GoreModels, GoreSkins, LoadedAssets.GoreModels, LoadedAssets.GoreSkins, true});
}

void RenderGunImpostor() {
  const TObjekt* model = ModelAt(GunModels, GunSkins, 0);
  // The set-up runs even without a weapon model: the main view relies on this
  // pass having made the projection matrix current.
  if (!model || GunImpostor.empty()) {
    LeaveScratch();
    BeginImpostorPass(GunImpostorSize, 50, true);
    glTranslatef(0, 0.05f, 0);
    glRotatef(-90, 0, 1, 0);
    if (IsMoving) AdvanceBob();
    glTranslatef(0, static_cast<GLfloat>(BobOffset / 2000), 0);
    glColor3f(0.8f, 0.8f, 0.8f);
    glEnable(GL_TEXTURE_2D);
    return;
  }
  // The bob is advanced before the picture is looked up: it is part of it.
  if (IsMoving) AdvanceBob();
  const GLfloat bob = static_cast<GLfloat>(BobOffset / 2000);
  static constexpr GLfloat Grey[3] = {0.8f, 0.8f, 0.8f};
  TRenderKey key{};
  const bool keyed = ReuseOn() && LoadedAsset(GunModels, GunSkins, LoadedAssets.GunModels, LoadedAssets.GunSkins, 0);
  if (keyed)
    key = MakeKey(true, GunImpostorSize, 50, model, ClampedFrame(*model, GunFrame), GunSkins[0], Bits(bob), Grey,
                  FragmentState());
  RunPass(GunImpostorSize, 50, keyed ? &key : nullptr, GunImpostor[0], GunSkins[0], *model, GunFrame, [&] {
    glTranslatef(0, 0.05f, 0);
    glRotatef(-90, 0, 1, 0);
    glTranslatef(0, bob, 0);
    glColor3f(0.8f, 0.8f, 0.8f);
  });
}
