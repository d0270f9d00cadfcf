// The pictures of impostor passes remembered under the exact inputs that made
// them. The drawing is deterministic, so a square read back once can be
// written into the target the next time the same inputs come, without
// drawing: the model, frame, skin, the turns or the bob, size, field of view,
// colour, the drawable's height and the GL state that shapes the fragments.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "state/GameState.h"
#include "assets/GLHeaders.h"
#include "render/Shortcuts.h"

// At most this many bytes of remembered pictures; the least recently used
// go first.
inline constexpr size_t ImpostorReuseBudget = 64u << 20;
// Forgets every remembered picture.
void ForgetImpostorRenders();
size_t RememberedImpostorBytes();

// The inputs that make a pass's picture, compared bit for bit (see MakeKey).
using TRenderKey = std::array<uint64_t, 12>;
// The GL state that shapes an impostor's fragments besides the pass's own
// set-up. It stays the same from the second frame on; the first has culling
// on and blending off.
using TFragmentState = std::array<uint64_t, 4>;

struct TRemembered {
  TRenderKey Key;
  std::vector<uint8_t> Texels; // BGRA, as read back
};

uint64_t FloatBits(GLfloat f);
// Two 32-bit values in one key word.
uint64_t KeyPair(uint64_t low, uint64_t high);
TFragmentState FragmentState();

// Whether pictures may be remembered and reused in this frame's passes,
// copied this way: the squares are read back, and what is remembered belongs
// to the assets and targets in play (StartMap and the loaders start afresh).
bool ReuseOn(TImpostorCopy copy);
// The model and skin of this kind are the ones the loader made.
bool LoadedAsset(const TModelList& models, const std::vector<TTextureName>& skins,
                 const std::vector<const TObjekt*>& loadedModels, const std::vector<TTextureName>& loadedSkins,
                 int32_t kind);
// The frame DrawModelFrame draws; all ones for a model without frames.
uint64_t ClampedFrame(const TObjekt& model, int32_t frame);
// The drawable's height is part of it: the same pass comes out differently
// in a drawable of another height.
TRenderKey MakeKey(bool gun, int32_t side, GLfloat fieldOfView, const TObjekt* model, uint64_t frame, GLuint skin,
                   uint64_t placement, const GLfloat (&colour)[3], const TFragmentState& state);
// The remembered picture for the key, when the bound target can take it in
// place; it becomes the most recently used.
const TRemembered* Recall(const TRenderKey& key, int32_t side);
// Remembers a picture; the least recently used go first when the budget is
// full.
void Remember(const TRenderKey& key, const std::vector<uint8_t>& texels);
