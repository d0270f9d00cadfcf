// The scratch framebuffers of deferred passes, the fence after the passes and
// the read-back of every pending square into its target.
#include "render/ImpostorScratch.h"

#include <cstring>
#include <vector>

#include "assets/Renderer.h"
#include "render/ImpostorSquare.h"

namespace {

constexpr size_t ScratchSlots = 16;
constexpr int32_t ScratchWidth = 128;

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
  const TFramebufferGL& gl = FramebufferGL;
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
// window's events are read, between frames) and when the context is a new
// one, which does not know the old names.
bool ScratchReady(int32_t height) {
  const TFramebufferGL& gl = FramebufferGL;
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

} // namespace

bool DeferredUsable() { return FramebufferGL.Complete && !Deferred.Unusable && DrawableHeight() >= ScratchWidth; }

int32_t EnterScratch(int32_t side) {
  if (!ScratchReady(DrawableHeight())) return -1;
  if (Deferred.Pending.size() == ScratchSlots) ResolvePending();
  const TFramebufferGL& gl = FramebufferGL;
  // Back in the scratch after handing the window back: a later fence.
  if (Deferred.PassesEnd) {
    gl.DeleteSync(Deferred.PassesEnd);
    Deferred.PassesEnd = nullptr;
  }
  gl.BindFramebuffer(GL_FRAMEBUFFER, Deferred.Framebuffers[Deferred.Pending.size()]);
  gl.ClipControl(GL_UPPER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
  return Deferred.Height - side;
}

void DeferPass(int32_t side, GLuint target, const TRenderKey* key) {
  Deferred.Pending.push_back({side, target, key != nullptr, key ? *key : TRenderKey{}});
}

void LeaveScratch() {
  if (Deferred.Pending.empty() || Deferred.PassesEnd) return;
  const TFramebufferGL& gl = FramebufferGL;
  gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gl.ClipControl(GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
  Deferred.PassesEnd = gl.FenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
}

void ResolvePending() {
  if (Deferred.Pending.empty()) return;
  LeaveScratch();
  const TFramebufferGL& gl = FramebufferGL;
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
