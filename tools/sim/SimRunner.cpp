// The simulator's run: the game's own start-up inside the form's error guard,
// then the script's commands on the scripted platform, one FrameLoop per frame.
#include "sim/SimRunner.h"

#include "assets/GLHeaders.h"

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "app/LevelKeys.h"
#include "app/ShellState.h"
#include "app/Unit1.h"
#include "assets/Picture.h"
#include "assets/Startup.h"
#include "platform/Forms.h"
#include "platform/ScriptedPlatform.h"
#include "sim/SimPad.h"

namespace {

// The picture of the frame presented last by a frame command marked for
// capture, rows bottom first as GL reads them.
struct TCapture {
  bool Wanted = false;
  bool Have = false;
  int32_t Width = 0, Height = 0;
  std::vector<uint8_t> Pixels;
};

void CaptureBackBuffer(TCapture& c) {
  if (!c.Wanted) return;
  c.Width = ViewWidth;
  c.Height = ViewHeight;
  c.Pixels.assign(static_cast<size_t>(c.Width) * static_cast<size_t>(c.Height) * 4, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, c.Width, c.Height, GL_RGBA, GL_UNSIGNED_BYTE, c.Pixels.data());
  c.Have = true;
}

void WriteShot(const TCapture& c, const std::string& path) {
  // WritePng takes rows top first; the back buffer gives them bottom first.
  const size_t row = static_cast<size_t>(c.Width) * 4;
  std::vector<uint8_t> top(c.Pixels.size());
  for (int32_t y = 0; y < c.Height; ++y)
    std::copy_n(c.Pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(c.Height - 1 - y)), row,
                top.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)));
  // The screen shows no alpha: what blending left in the buffer's alpha
  // channel is not part of the picture.
  for (size_t i = 3; i < top.size(); i += 4) top[i] = 255;
  WritePng(path, static_cast<uint32_t>(c.Width), static_cast<uint32_t>(c.Height), top);
}

class TScriptRun {
public:
  TScriptRun(const TSimOptions& options, std::FILE* out) : Options(options), Out(out) {}

  void StartGame() {
    ResetGameState();
    // The scripted platform under the script's controller.
    auto pad = std::make_unique<TSimPadBackend>(std::make_unique<TScriptedPlatform>(), Options.Pad,
                                                Options.PadDeadZone);
    Pad = pad.get();
    TScriptedPlatform& p = pad->Scripted();
    SetPlatformBackend(std::move(pad));
    Platform = &p;
    p.Tick = Options.StartTick;
    // The counter runs at 10 MHz in step with the tick.
    p.CounterValue = static_cast<int64_t>(Options.StartTick) * (p.Frequency / 1000);
    p.Screen = {Options.ScreenWidth, Options.ScreenHeight};
    p.Active = true;
    p.Minimised = false;
    p.WithGL = Options.Render;
    p.Bindings = Options.Keys;
    if (Options.Azerty) p.UseAzertyLayout();
    p.DialogGoesOn = false; // a start-up error ends the run with status 1
    p.BeforeSwap = [this] { CaptureBackBuffer(Capture); };
    GraphicsEnabled = Options.Render;
    Shell.QuickSaveFolder = Options.SaveDir;
    Shell.Options.Pad = Options.Pad;
    Shell.Options.PadLookSpeed = Options.PadLookSpeed;
    Shell.Options.PadDeadZone = Options.PadDeadZone;

    Application.Title = "Vresk Remake";
    Application.Initialize();
    Application.ExeName = Options.DataDir + "/vresk";
    SeedRandom(Options.Seed);
    Application.CreateForm(Form1);
  }

  void Execute(const TSimCommand& c) {
    switch (c.Op) {
    case TSimOp::Step: StepUs = c.A; break;
    case TSimOp::Frame: RunFrames(c); break;
    case TSimOp::Wait: Platform->AdvanceMicroseconds(c.A); break;
    case TSimOp::Down:
      Platform->Hold(static_cast<int>(c.A), true);
      // A real window reports the press of a keyboard key as a key-down
      // event; the mouse button is only polled.
      if (c.A != VK_LBUTTON) Platform->QueueKeyDown(static_cast<int>(c.A));
      break;
    case TSimOp::Up: Platform->Hold(static_cast<int>(c.A), false); break;
    case TSimOp::KeyDown: Platform->QueueKeyDown(static_cast<int>(c.A)); break;
    case TSimOp::Mouse:
      Platform->Cursor.X = static_cast<int32_t>(Platform->Cursor.X + c.A);
      Platform->Cursor.Y = static_cast<int32_t>(Platform->Cursor.Y + c.B);
      break;
    case TSimOp::Cursor: Platform->Cursor = {static_cast<int32_t>(c.A), static_cast<int32_t>(c.B)}; break;
    case TSimOp::Active: Platform->Active = c.A != 0; break;
    case TSimOp::Minimised: Platform->Minimised = c.A != 0; break;
    case TSimOp::Set: SetSimRef(c.Refs[0], c.Value); break;
    case TSimOp::Dump: Line(DumpSimState()); break;
    case TSimOp::Print: {
      std::string s;
      for (const TSimRef& r : c.Refs) s += (s.empty() ? "" : " ") + r.Text + "=" + FormatSimRef(r);
      Line(s);
      break;
    }
    case TSimOp::Shot:
      if (!Options.Render) throw std::runtime_error("shot needs --render");
      if (!Capture.Have) throw std::runtime_error("shot before any frame was drawn");
      WriteShot(Capture, c.File);
      break;
    case TSimOp::Stick:
      Pad->SetAxis(static_cast<TPadAxis>(c.A), static_cast<int16_t>(c.B));
      Pad->SetAxis(static_cast<TPadAxis>(c.A + 1), static_cast<int16_t>(c.C));
      break;
    case TSimOp::Trigger: Pad->SetAxis(static_cast<TPadAxis>(c.A), static_cast<int16_t>(c.B)); break;
    case TSimOp::Button: Pad->SetButton(static_cast<TPadButton>(c.A), c.B != 0); break;
    }
  }

private:
  void RunFrames(const TSimCommand& c) {
    for (int64_t i = 0; i < c.A; ++i) {
      // Once Escape has closed the form the game is over: no more frames.
      if (Application.Terminated()) return;
      // Every frame of the command is kept when a shot follows: the last one
      // presented counts, and an inactive window presents none.
      Capture.Wanted = c.Capture;
      Platform->AdvanceMicroseconds(StepUs);
      // Pending key-downs first, then the idle handler (FrameLoop), as one
      // turn of the game's own message loop.
      Application.ProcessOnce(false);
      Capture.Wanted = false;
    }
  }

  void Line(const std::string& s) {
    std::fputs(s.c_str(), Out);
    std::fputc('\n', Out);
  }

  const TSimOptions& Options;
  std::FILE* Out;
  TScriptedPlatform* Platform = nullptr;
  TSimPadBackend* Pad = nullptr;
  TCapture Capture;
  int64_t StepUs = 16000;
};

} // namespace

int RunSimScript(const TSimOptions& options, const std::vector<TSimCommand>& script, std::FILE* out,
                 std::FILE* err) {
  TScriptRun run(options, out);
  run.StartGame();
  for (const TSimCommand& c : script) {
    try {
      run.Execute(c);
    } catch (const std::exception& e) {
      std::fflush(out);
      std::fprintf(err, "%s\n", SimScriptMessage(c.Line, e.what()).c_str());
      return 2;
    }
  }
  std::fflush(out);
  return 0;
}
