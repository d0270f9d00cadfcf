// A map that the reader accepts, however strange its numbers (NaN, infinite
// or enormous coordinates, degenerate or overlapping faces, entities inside
// walls), goes through the start-up cross-checks and, when they pass, is
// played for a few frames by the game's own frame loop: held keys, turning
// and firing chosen by the input. Nothing in the gameplay may crash, read out
// of bounds, overflow or leak, and the gore list stays within its 30.
//
// Input: byte 0 the held keys (bits: W A S D Shift fire Space), byte 1 the
// cursor movement per frame (signed), byte 2 the number of frames (1 to 32),
// the rest the map file.
#include "PlayWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  TWorld& w = World();
  Restart(w);
  WriteBytes(w.Pack.File(MapFile).string(), std::vector<uint8_t>(data + 3, data + size));
  try {
    StartMap();
    CheckLoadedData();
  } catch (const TDataError&) {
    return 0; // the reader and the cross-checks have their own targets
  }

  const uint8_t keys = data[0];
  const int vks[] = {VK_W, VK_A, VK_S, VK_D, VK_SHIFT, VK_LBUTTON, VK_SPACE};
  for (int bit = 0; bit < 7; ++bit)
    if (keys & (1u << bit)) {
      w.Platform->Hold(vks[bit], true);
      if (vks[bit] != VK_LBUTTON) w.Platform->QueueKeyDown(vks[bit]);
    }
  const int turn = static_cast<int8_t>(data[1]);
  const int frames = 1 + data[2] % 32;
  for (int i = 0; i < frames; ++i) {
    w.Platform->Cursor.X += turn;
    w.Platform->AdvanceMicroseconds(16000);
    Application.ProcessOnce(false);
    FUZZ_CHECK(GameMap && GameMap->Gores.size() <= 30, "more than 30 gores");
  }
  return 0;
}
