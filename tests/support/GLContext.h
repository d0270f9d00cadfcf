// A real GL context for rendering tests: a scripted platform with a hidden
// SDL window of the given size, the entry points loaded and the game's
// initial render state applied. Pixels are read back from the back buffer.
// One at a time per process, and no other backend installed while it lives;
// the destructor closes the window.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "state/GameState.h"
#include "assets/Renderer.h"
#include "platform/ScriptedPlatform.h"

struct TGLTestContext {
  explicit TGLTestContext(int width = 1920, int height = 1080)
      : Platform(UseScriptedPlatform()) {
    Platform.WithGL = true;
    Platform.Screen = {width, height};
    TWindowDesc desc;
    desc.Caption = "Vresk GL test";
    desc.Bounds = {0, 0, width, height};
    desc.Borderless = true;
    std::string error;
    if (!Platform.CreateMainWindow(desc, error) || !Platform.CreateGLContext(error))
      throw std::runtime_error("GL test context: " + error);
    LoadGLEntryPoints();
    ViewWidth = width;
    ViewHeight = height;
    ApplyInitialRenderState();
  }

  ~TGLTestContext() {
    // A fresh scripted backend replaces this one, which closes the window.
    UseScriptedPlatform();
  }

  TGLTestContext(const TGLTestContext&) = delete;
  TGLTestContext& operator=(const TGLTestContext&) = delete;

  TScriptedPlatform& Platform;

  // RGBA, 4 bytes per pixel, bottom row first, from the back buffer.
  std::vector<uint8_t> ReadPixels(int x, int y, int w, int h) {
    std::vector<uint8_t> pixels(static_cast<size_t>(w > 0 ? w : 0) * (h > 0 ? h : 0) * 4);
    if (pixels.empty()) return pixels;
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  }

  std::array<uint8_t, 4> Pixel(int x, int y) {
    std::vector<uint8_t> p = ReadPixels(x, y, 1, 1);
    return {p[0], p[1], p[2], p[3]};
  }
};
