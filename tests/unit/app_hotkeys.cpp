// The shell's hot keys: each key does its action, Alt is read only for the
// key that needs it (a demo records every reading, so reading it for other
// keys would change what a recording holds), a key without a row does
// nothing, and README's controls table lists every hot key.
#include "app/HotKeys.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/Screenshot.h"
#include "app/ShellState.h"
#include "app/Unit1.h"
#include "platform/ScriptedPlatform.h"
#include "support/MarkdownTable.h"
#include "support/TempDir.h"

namespace {

// Counts the readings of the Alt key.
struct TCountingPlatform : TScriptedPlatform {
  int AltReadings = 0;
  bool KeyHeld(int vk) override {
    if (vk == VK_MENU) ++AltReadings;
    return TScriptedPlatform::KeyHeld(vk);
  }
};

struct TBareForm : TForm1 {
  TBareForm() { OnCreate = nullptr; }
};

class HotKeys : public ::testing::Test {
protected:
  void SetUp() override {
    ResetGameState();
    ResetShellState();
    P = static_cast<TCountingPlatform*>(&SetPlatformBackend(std::make_unique<TCountingPlatform>()));
    Application.OnIdle = nullptr;
    TBareForm* form = nullptr;
    Application.CreateForm(form);
    Owned.reset(form);
    Form1 = form;
    Shell.ScreenshotFolder = Dir.File("shots");
    PresentedFrameSource = [](TFrameImage& image) {
      image = {2, 2, std::vector<uint8_t>(16, 200)};
      return true;
    };
  }
  void TearDown() override {
    ScreenshotBeforePresent(); // nothing left pending for the next test
    PresentedFrameSource = nullptr;
    Application.MainForm = nullptr;
    Form1 = nullptr;
    ResetShellState();
    ResetGameState();
    UseScriptedPlatform();
  }
  TTempDir Dir;
  TCountingPlatform* P = nullptr;
  std::unique_ptr<TForm1> Owned;
};

TEST_F(HotKeys, EachKeyDoesItsActionAndOnlyEnterReadsAlt) {
  HandleHotKey(VK_F11);
  EXPECT_TRUE(Shell.ShowFrameCounter);
  HandleHotKey(VK_F11);
  EXPECT_FALSE(Shell.ShowFrameCounter);

  HandleHotKey(VK_F12);
  EXPECT_NE(ScreenshotBeforePresent(), "") << "F12 asks for the frame on screen";
  Shell.ScreenshotsEnabled = false; // as while a demo plays
  HandleHotKey(VK_F12);
  EXPECT_EQ(ScreenshotBeforePresent(), "");

  HandleHotKey(VK_W);
  HandleHotKey(VK_ESCAPE);
  EXPECT_EQ(P->AltReadings, 0) << "only Enter reads Alt";

  HandleHotKey(VK_RETURN);
  EXPECT_EQ(P->AltReadings, 1);
  EXPECT_FALSE(Shell.Windowed) << "Enter without Alt";
  P->Hold(VK_MENU, true);
  HandleHotKey(VK_RETURN);
  EXPECT_TRUE(Shell.Windowed);
  EXPECT_TRUE(Shell.ViewFollowsWindow);
  EXPECT_EQ(P->Window.Width, Shell.Options.WindowWidth);
  HandleHotKey(VK_RETURN);
  EXPECT_FALSE(Shell.Windowed);
  EXPECT_EQ(P->Window.Width, P->Screen.X);
}

TEST(HotKeyTable, TheReadmeControlsTableListsEveryHotKey) {
  const auto readme = MarkdownTable(VRESK_SOURCE_DIR "/README.md", "| Input | Action |");
  ASSERT_FALSE(readme.empty()) << "no controls table in README.md";
  for (const THotKey& key : HotKeyTable()) {
    bool listed = false;
    for (const auto& row : readme) listed = listed || (!row.empty() && row[0] == key.Name);
    EXPECT_TRUE(listed) << key.Name << " is not in README.md's controls table";
  }
}

} // namespace
