// Along the recorded walk through the default level, every frame is drawn
// the fast way and then the literal way, and the two presented pictures must
// be the same pixel for pixel. Before each fast frame every impostor target
// is painted over, so a fast frame that shows a picture it did not bring up
// to date this frame shows the paint.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "assets/Renderer.h"
#include "render/Frame.h"
#include "render/Impostors.h"
#include "support/Walk.h"

namespace {

constexpr int Width = 1920, Height = 1080;

std::vector<uint8_t> ReadFrame() {
  std::vector<uint8_t> pixels(static_cast<size_t>(Width) * Height * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

void PaintTargets() {
  for (auto* list : {&MonsterImpostors, &GunImpostor, &GoreImpostors})
    for (GLuint t : *list) {
      glBindTexture(GL_TEXTURE_2D, t);
      GLint side = 0;
      glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &side);
      std::vector<uint8_t> magenta(static_cast<size_t>(side) * side * 4);
      for (size_t i = 0; i < magenta.size(); i += 4) magenta[i] = magenta[i + 2] = magenta[i + 3] = 255;
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, side, side, GL_RGBA, GL_UNSIGNED_BYTE, magenta.data());
    }
}

TEST(RenderWalk, FastFramesPresentTheLiteralPicturesAllAlongTheWalk) {
  TWalkReplay walk(DefaultLevelWalk(), false, Width, Height);
  LiteralFrame = false;
  ImpostorCounts = {};
  const uint64_t worldFirstBefore = WorldFirstFrames;
  int differingFrames = 0, gores = 0;
  size_t mostGores = 0;
  std::string firstDifference;
  // The fast frame is in the back buffer when the game swaps: it is read,
  // the literal frame drawn over it and read, and the targets painted over
  // for the next fast frame.
  walk.Platform->BeforeSwap = [&] {
    const std::vector<uint8_t> fast = ReadFrame();
    LiteralFrame = true;
    RenderFrame();
    LiteralFrame = false;
    const std::vector<uint8_t> literal = ReadFrame();
    if (fast != literal) {
      size_t pixels = 0;
      for (size_t i = 0; i < fast.size(); i += 4) pixels += std::memcmp(&fast[i], &literal[i], 4) != 0;
      if (differingFrames++ == 0)
        firstDifference = "frame " + std::to_string(walk.Frames) + " (" + walk.Current().What + "): " +
                          std::to_string(pixels) + " pixels differ";
    }
    gores += !GameMap->Gores.empty();
    mostGores = std::max(mostGores, GameMap->Gores.size());
    PaintTargets();
  };
  // Frame times as a game running at 20 to 50 frames a second has them.
  const double steps[] = {20, 50, 33.3, 45};
  for (int i = 0; walk.Frame(steps[i % 4]); ++i) {
  }
  walk.Platform->BeforeSwap = nullptr;

  EXPECT_EQ(differingFrames, 0) << "of " << walk.Frames << " frames; first: " << firstDifference;
  // The walk exercises every shortcut, and the scene it compares is busy.
  EXPECT_GT(ImpostorCounts.Skipped, 0u);
  EXPECT_GT(ImpostorCounts.Reused, 0u);
  EXPECT_GT(ImpostorCounts.Rendered, 0u);
  EXPECT_EQ(WorldFirstFrames - worldFirstBefore, static_cast<uint64_t>(walk.Frames));
  EXPECT_GT(gores, 10);
  std::printf("%d frames, %d with gore (up to %zu); impostor passes: %llu rendered, %llu reused, %llu left out\n",
              walk.Frames, gores, mostGores, static_cast<unsigned long long>(ImpostorCounts.Rendered),
              static_cast<unsigned long long>(ImpostorCounts.Reused),
              static_cast<unsigned long long>(ImpostorCounts.Skipped));
}

} // namespace
