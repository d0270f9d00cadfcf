// Definitions of the catalogue in GameState.h and ResetGameState, both made
// from its lists. Every variable is defined here, also those that belong to
// one owner, so that one function can put the whole state back to its
// program-start value.
#include "state/GameState.h"

#define VRESK_DEFINE_SCALAR(Type, Name, Start, Dump, Meaning, Writers, Readers) Type Name = Start;
#define VRESK_DEFINE_OBJECT(Type, Name, Meaning, Writers, Readers) Type Name{};
VRESK_STATE_SCALARS(VRESK_DEFINE_SCALAR)
VRESK_STATE_OBJECTS(VRESK_DEFINE_OBJECT)
#undef VRESK_DEFINE_SCALAR
#undef VRESK_DEFINE_OBJECT

TForm1* Form1 = nullptr;

void ResetGameState() {
  // Form1 belongs to the application object, which outlives a reset.
#define VRESK_RESET_SCALAR(Type, Name, Start, Dump, Meaning, Writers, Readers) Name = Start;
#define VRESK_RESET_OBJECT(Type, Name, Meaning, Writers, Readers) Name = Type{};
  VRESK_STATE_SCALARS(VRESK_RESET_SCALAR)
  VRESK_STATE_OBJECTS(VRESK_RESET_OBJECT)
#undef VRESK_RESET_SCALAR
#undef VRESK_RESET_OBJECT
}

void ResetPlayState() {
#define VRESK_RESET_SCALAR(Type, Name, Start, Dump, Meaning, Writers, Readers) Name = Start;
  VRESK_STATE_SCALARS(VRESK_RESET_SCALAR)
#undef VRESK_RESET_SCALAR
  JumpTable = TJumpTable{};
}
