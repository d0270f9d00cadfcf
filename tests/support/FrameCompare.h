// The presented picture of a fast frame against the literal one drawn right
// after it from the same state: the number of pixels that differ and the
// largest difference in any channel (alpha included). The literal path is
// the reference; a fast path may move a channel by at most one level, and
// only where its way of drawing is declared to (FrameTolerance).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "state/GameState.h"
#include "assets/Renderer.h"
#include "render/Frame.h"
#include "render/Impostors.h"
#include "render/World.h"
#include "support/StressCrowd.h"

struct TPictureDifference {
  size_t Pixels = 0; // pixels with any channel differing
  int Largest = 0;   // the largest difference of one channel
};

inline TPictureDifference ComparePictures(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  TPictureDifference d;
  if (a.size() != b.size()) {
    d.Pixels = std::max(a.size(), b.size()) / 4;
    d.Largest = 255;
    return d;
  }
  for (size_t i = 0; i + 3 < a.size(); i += 4) {
    int most = 0;
    for (size_t c = 0; c < 4; ++c) most = std::max(most, std::abs(int(a[i + c]) - int(b[i + c])));
    d.Pixels += most != 0;
    d.Largest = std::max(d.Largest, most);
  }
  return d;
}

// The whole back buffer, RGBA, bottom row first.
inline std::vector<uint8_t> ReadWholeFrame(int width, int height) {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  glReadBuffer(GL_BACK);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  return pixels;
}

// Every impostor target painted magenta, so that a fast frame that shows a
// target it did not bring up to date in this frame shows the paint.
inline void PaintImpostorTargets() {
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

// The figures of a run of compared frames, printed frame by frame as they
// come and summed up at the end.
struct TFrameComparison {
  explicit TFrameComparison(std::string what) : What(std::move(what)) {}

  // Adds one frame; Limit is the largest difference allowed in it.
  void Add(const std::string& frame, const TPictureDifference& d, int limit) {
    ++Frames;
    std::printf("%s, %s: %zu pixels differ, largest difference %d\n", What.c_str(), frame.c_str(), d.Pixels, d.Largest);
    if (d.Pixels) ++DifferingFrames;
    MostPixels = std::max(MostPixels, d.Pixels);
    TotalPixels += d.Pixels;
    Largest = std::max(Largest, d.Largest);
    if (d.Largest > limit && FramesOverLimit++ == 0)
      FirstOverLimit = frame + ": " + std::to_string(d.Pixels) + " pixels differ, by up to " +
                       std::to_string(d.Largest) + " (at most " + std::to_string(limit) + " allowed)";
  }

  void PrintSummary() const {
    std::printf("%s: %d frames compared, %d with differing pixels (up to %zu in a frame, %.0f on average), "
                "largest difference %d\n",
                What.c_str(), Frames, DifferingFrames, MostPixels,
                Frames ? static_cast<double>(TotalPixels) / Frames : 0.0, Largest);
    std::fflush(stdout);
  }

  std::string What;
  int Frames = 0, DifferingFrames = 0, FramesOverLimit = 0, Largest = 0;
  size_t MostPixels = 0, TotalPixels = 0;
  std::string FirstOverLimit;
};

// The fast frame that is in the back buffer against the literal frame drawn
// over it from the same state; the targets are painted over afterwards for
// the next fast frame.
inline TPictureDifference CompareWithLiteralFrame(int width, int height) {
  const std::vector<uint8_t> fast = ReadWholeFrame(width, height);
  const bool literal = RenderShortcuts.LiteralFrame;
  RenderShortcuts.LiteralFrame = true;
  RenderFrame();
  RenderShortcuts.LiteralFrame = literal;
  const TPictureDifference d = ComparePictures(fast, ReadWholeFrame(width, height));
  PaintImpostorTargets();
  return d;
}

// Replays the walk with frame times as a game running at 20 to 50 frames a
// second has them, up to UntilMs of game time, and compares every frame;
// the limit of each frame is what the map pieces' way of drawing allows.
// Returns the number of frames with gore in view.
template <class TWalk>
int CompareAlongWalk(TWalk& walk, double untilMs, TFrameComparison& comparison, int width, int height) {
  int gores = 0;
  walk.Platform->BeforeSwap = [&] {
    comparison.Add("frame " + std::to_string(walk.Frames) + " (" + walk.Current().What + ")",
                   CompareWithLiteralFrame(width, height), MapPieceTolerance());
    gores += !GameMap->Gores.empty();
  };
  const double steps[] = {20, 50, 33.3, 45};
  for (int i = 0; walk.ElapsedMs() < untilMs && walk.Frame(steps[i % 4]); ++i) {}
  walk.Platform->BeforeSwap = nullptr;
  return gores;
}

// The stress crowd in view, every monster and gore one animation frame
// further on in each of Frames frames, each frame compared.
inline void CompareStressCrowd(int frames, TFrameComparison& comparison, int width, int height) {
  StressCrowd::TScene crowd;
  TitleUntil = DamageFlashUntil = 0;
  PaintImpostorTargets();
  for (int f = 0; f < frames; ++f) {
    StressCrowd::AdvanceFrames();
    RenderFrame();
    comparison.Add("crowd frame " + std::to_string(f), CompareWithLiteralFrame(width, height), MapPieceTolerance());
  }
}
