// Restart, quick save and quick load: what each key does, where the quick
// save lives, and what a running demo allows.
#include "app/LevelKeys.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/CornerNotice.h"
#include "app/ShellState.h"
#include "assets/DataDigest.h"
#include "assets/Startup.h"
#include "game/SaveGame.h"
#include "platform/Demo.h"
#include "platform/FileWrite.h"
#include "platform/Platform.h"
#include "platform/PrintableText.h"
#include "sound/Sound.h"
#include "state/GameState.h"

// The codes of the actions (platform/KeyBindings.h), whatever keys they are on.
int RestartKey = VK_F2;
int QuickSaveKey = VK_F5;
int QuickLoadKey = VK_F9;

namespace {

#ifdef _WIN32
const char* const Separator = "\\";
#else
const char* const Separator = "/";
#endif

bool DemoRecording() { return dynamic_cast<TDemoRecorder*>(&PlatformBackend()) != nullptr; }
bool DemoPlaying() { return dynamic_cast<TDemoPlayer*>(&PlatformBackend()) != nullptr; }

// The digest of the pack the game loaded, taken once: the files are read
// again only when AppDir changes.
uint64_t PlayedPackDigest() {
  static std::string dir;
  static uint64_t digest = 0;
  static bool known = false;
  std::string wanted = AppDir;
  while (wanted.size() > 1 && (wanted.back() == '/' || wanted.back() == '\\')) wanted.pop_back();
  if (wanted.empty()) wanted = ".";
  if (!known || wanted != dir) {
    digest = DataPackDigest(wanted);
    dir = wanted;
    known = true;
  }
  return digest;
}

void Report(const std::string& notice, const std::string& message) {
  ShowBriefNotice(notice);
  std::fprintf(stderr, "vresk: %s\n", PrintableText(message).c_str());
  std::fflush(stderr);
}

} // namespace

std::string QuickSavePath() {
  return Shell.QuickSaveFolder.empty() ? std::string() : Shell.QuickSaveFolder + Separator + "quick.vsav";
}

void QuickSave() {
  const bool playing = DemoPlaying();
  const std::string path = QuickSavePath();
  uint64_t digest = 0;
  std::string error;
  if (!playing && !path.empty()) try {
      digest = PlayedPackDigest();
    } catch (const std::exception& e) {
      error = e.what();
    }
  // The image is taken whatever becomes of it: its readings of the clock and
  // the cursor are recorded in a demo, and its replay takes them again.
  const std::string image = SaveGameBytes(digest);
  if (playing) return ShowBriefNotice("Not saved in a demo");
  if (path.empty()) return Report("Quick save is off", "quick save: no folder for saved games is known");
  if (!error.empty()) return Report("Saving failed", error);
  try {
    std::error_code ec;
    std::filesystem::create_directories(
        std::filesystem::path(std::u8string(Shell.QuickSaveFolder.begin(), Shell.QuickSaveFolder.end())), ec);
    WriteSaveGame(path, image);
  } catch (const std::exception& e) {
    return Report("Saving failed", e.what());
  }
  ShowBriefNotice("Game saved");
}

void QuickLoad() {
  if (DemoRecording() || DemoPlaying())
    return Report("No quick load in a demo", "quick load: refused while a demo is recorded or played");
  const std::string path = QuickSavePath();
  if (path.empty()) return Report("Quick load is off", "quick load: no folder for saved games is known");
  if (!FileExists(path)) return Report("No quick save", path + ": no quick save yet");
  try {
    ReadSaveGame(path, PlayedPackDigest());
  } catch (const std::exception& e) {
    return Report("Save refused", e.what());
  }
  SoundLevelChanged();
  ShowBriefNotice("Game loaded");
}

void CheckLevelKeys(int vk) {
  if (vk == RestartKey || (vk == VK_RETURN && PlayerDead && !IsKeyHeld(VK_MENU))) {
    RestartMap();
    SoundLevelChanged();
  } else if (vk == QuickSaveKey)
    QuickSave();
  else if (vk == QuickLoadKey)
    QuickLoad();
}
