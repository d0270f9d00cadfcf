// The replay of a demo: the recorded readings answer the game through the
// demo player, over the scripted backend (and its hidden GL window with
// --render). The options the demo carries are applied where the game applies
// them, so that both read the same inputs in the same order.
#include "sim/DemoRun.h"

#include <memory>

#include "app/HotKeys.h"
#include "app/Options.h"
#include "app/Screenshot.h"
#include "app/ShellState.h"
#include "app/Unit1.h"
#include "app/WindowPlacement.h"
#include "assets/Startup.h"
#include "assets/DataDigest.h"
#include "world/DemoFile.h"
#include "platform/Forms.h"
#include "platform/ScriptedPlatform.h"
#include "state/StateTable.h"
#include "world/DataError.h"

int RunSimDemo(const TSimOptions& options, const std::string& demoPath, const std::string& shotsDir,
               std::FILE* out, std::FILE* err) {
  TDemo demo;
  TGameOptions played;
  try {
    demo = ReadDemo(demoPath);
    if (demo.Header.DataDigest != DataPackDigest(options.DataDir))
      throw TDemoError(demoPath + ": recorded on other data (the data pack in " + options.DataDir +
                       "/data differs from the one the demo was made on)");
    ReadSettingsText(demo.Header.Settings, demoPath + " (its settings)", played);
  } catch (const TOptionError& e) {
    // The demo's settings text is the demo's bytes: escaped.
    std::fprintf(err, "vresk-sim: %s\n", Printable(e.what(), std::string::npos).c_str());
    return 1;
  } catch (const std::exception& e) {
    std::fprintf(err, "vresk-sim: %s\n", e.what());
    return 1;
  }
  if (demo.Cut) std::fprintf(err, "vresk-sim: %s\n", Printable(demo.Warning, std::string::npos).c_str());

  ResetGameState();
  auto scripted = std::make_unique<TScriptedPlatform>();
  scripted->WithGL = options.Render;
  scripted->DialogGoesOn = false; // a start-up error ends the run with status 1
  TScriptedPlatform* inner = scripted.get();
  const uint32_t seed = demo.Header.Seed;
  auto owned = std::make_unique<TDemoPlayer>(std::move(scripted), std::move(demo));
  TDemoPlayer* player = owned.get();
  SetPlatformBackend(std::move(owned));
  GraphicsEnabled = options.Render;

  // The frame before a recorded F12 is kept from the back buffer: the
  // hidden window has no front buffer to read afterwards.
  TFrameImage last;
  inner->BeforeSwap = [&] {
    if (!shotsDir.empty() && player->TurnHasKeyDown(player->TurnIndex() + 1, VK_F12)) last = ReadBackBuffer();
  };
  PresentedFrameSource = [&](TFrameImage& image) {
    image = last;
    return !image.Pixels.empty();
  };

  Application.Title = "Vresk Remake";
  Application.Initialize();
  Application.ExeName = options.DataDir + "/vresk";
  SeedRandom(seed);
  Application.CreateForm(Form1);
  ApplyViewOptions(played);
  InstallHotKeys();
  Shell.ScreenshotFolder = shotsDir;
  Shell.ScreenshotsEnabled = options.Render && !shotsDir.empty();

  while (Application.ProcessOnce(true)) {
  }
  std::fputs((DumpSimState() + "\n").c_str(), out);
  std::fflush(out);
  return 0;
}
