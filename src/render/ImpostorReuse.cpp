// The remembered pictures: a map from the exact inputs of a pass to the
// square it read back, with the least recently used dropped first once the
// budget is full.
#include "render/ImpostorReuse.h"

#include <algorithm>
#include <cstring>
#include <list>
#include <unordered_map>

#include "assets/Startup.h"
#include "render/ImpostorSquare.h"

namespace {

// Keeps finished pictures in a list ordered by use, with a hash index of iterators into it, so
// that finding, refreshing and dropping an entry need no search through the list. MakeKey gathers
// a pass's inputs, with the GL state from FragmentState, into the key that Recall looks up and
// Remember files texels under. ReuseOn alone compares the asset serial, so it has to run before a
// lookup for pictures of replaced assets to be gone.
struct TKeyHash {
  size_t operator()(const TRenderKey& k) const {
    uint64_t h = 0x9e3779b97f4a7c15u;
    for (uint64_t v : k) {
      h ^= v + 0x9e3779b97f4a7c15u + (h << 6) + (h >> 2);
      h *= 0xbf58476d1ce4e5b9u;
    }
    // Folds the high bits into the low ones, which are all that remain where size_t has 32 bits.
    return static_cast<size_t>(h ^ (h >> 31));
  }
};

struct TReuse {
  uint64_t AssetSerial = 0;
  std::list<TRemembered> Recent; // most recently used first
  // List iterators survive splicing and the removal of other nodes, so these stay valid until
  // their own entry goes.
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

} // namespace

// Bits rather than values make key comparison exact: 0 and -0 differ, and a NaN matches itself.
uint64_t FloatBits(GLfloat f) {
  uint32_t b = 0;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// Only the lower 32 bits of each half survive: KeyPair(1, 256) is 0x10000000001.
uint64_t KeyPair(uint64_t low, uint64_t high) { return (low & 0xffffffffu) | (high << 32); }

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
  // One bit per switch: blending and alpha test on with culling off gives 5.
  const uint64_t enables = uint64_t(glIsEnabled(GL_BLEND)) | uint64_t(glIsEnabled(GL_CULL_FACE)) << 1 |
                           uint64_t(glIsEnabled(GL_ALPHA_TEST)) << 2;
  return {KeyPair(static_cast<uint32_t>(src), static_cast<uint32_t>(dst)),
          KeyPair(static_cast<uint32_t>(cullMode), static_cast<uint32_t>(frontFace)),
          KeyPair(static_cast<uint32_t>(depthFunc), static_cast<uint32_t>(alphaFunc)),
          KeyPair(FloatBits(alphaRef), enables)};
}

bool ReuseOn(TImpostorCopy copy) {
  if (RenderShortcuts.LiteralFrame || !RenderShortcuts.ReuseImpostorRenders ||
      (copy != TImpostorCopy::ReadBack && copy != TImpostorCopy::Deferred))
    return false;
  // Keys hold model addresses and texture names, which can be handed out again after a reload, so
  // old entries must not outlive their assets.
  if (Reuse.AssetSerial != LoadedAssets.Serial) {
    Reuse.Clear();
    Reuse.AssetSerial = LoadedAssets.Serial;
  }
  return true;
}

bool LoadedAsset(const TModelList& models, const std::vector<TTextureName>& skins,
                 const std::vector<const TObjekt*>& loadedModels, const std::vector<TTextureName>& loadedSkins,
                 int32_t kind) {
  const size_t k = static_cast<size_t>(kind);
  // The sign is tested first, so the cast of a negative kind is never used as an index.
  return kind >= 0 && k < models.size() && k < skins.size() && k < loadedModels.size() && k < loadedSkins.size() &&
         models[k].get() == loadedModels[k] && skins[k] == loadedSkins[k];
}

// Frames past the end share the last one's key: with a FrameCount of 4, frame 9 gives 3. The value
// for a model without frames lies above any clamped frame.
uint64_t ClampedFrame(const TObjekt& model, int32_t frame) {
  if (model.Frames.empty()) return 0xffffffffu;
  return static_cast<uint32_t>(std::clamp(frame, 0, model.FrameCount() - 1));
}

TRenderKey MakeKey(bool gun, int32_t side, GLfloat fieldOfView, const TObjekt* model, uint64_t frame, GLuint skin,
                   uint64_t placement, const GLfloat (&colour)[3], const TFragmentState& state) {
  return {KeyPair(gun ? 1 : 0, static_cast<uint32_t>(side)),
          static_cast<uint32_t>(DrawableHeight()),
          KeyPair(FloatBits(fieldOfView), frame),
          reinterpret_cast<uintptr_t>(model),
          skin,
          placement,
          KeyPair(FloatBits(colour[0]), FloatBits(colour[1])),
          FloatBits(colour[2]),
          state[0],
          state[1],
          state[2],
          state[3]};
}

const TRemembered* Recall(const TRenderKey& key, int32_t side) {
  auto it = Reuse.Index.find(key);
  if (it == Reuse.Index.end() || !HasSquareStorage(side)) return nullptr;
  // Relinks the node without copying its texels, and the iterator in Index stays good.
  Reuse.Recent.splice(Reuse.Recent.begin(), Reuse.Recent, it->second);
  return &*it->second;
}

void Remember(const TRenderKey& key, const std::vector<uint8_t>& texels) {
  const size_t cost = texels.size() + EntryOverhead;
  // An oversized picture is refused before it can push out the others. A key already present keeps
  // its entry, as a second list node would have no index of its own.
  if (cost > ImpostorReuseBudget || Reuse.Index.count(key)) return;
  // With a budget of 1000, 900 bytes held and a cost of 300, entries go until at most 700 remain.
  while (!Reuse.Recent.empty() && Reuse.Bytes + cost > ImpostorReuseBudget) {
    Reuse.Bytes -= Reuse.Recent.back().Texels.size() + EntryOverhead;
    // Must come before pop_back, because the key is read from the node being dropped.
    Reuse.Index.erase(Reuse.Recent.back().Key);
    Reuse.Recent.pop_back();
  }
  Reuse.Recent.push_front({key, texels});
  Reuse.Index.emplace(key, Reuse.Recent.begin());
  Reuse.Bytes += cost;
}

void ForgetImpostorRenders() { Reuse.Clear(); }

size_t RememberedImpostorBytes() { return Reuse.Bytes; }
