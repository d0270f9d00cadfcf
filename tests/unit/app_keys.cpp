// Key bindings: what a binding may say and the errors it gets, the defaults
// by letter and by place, and how a backend turns the keys held and pressed
// into the actions the game reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Options.h"
#include "platform/KeyBindings.h"
#include "platform/ScriptedPlatform.h"

namespace {

size_t Of(TAction a) { return static_cast<size_t>(a); }

TKeyBindings FromSettings(const std::string& text) {
  TGameOptions options;
  ReadSettingsText(text, "keys.cfg", options);
  return KeyBindingsOf(options);
}

// The error of a settings text, empty for none.
std::string ErrorOf(const std::string& text) {
  try {
    FromSettings(text);
  } catch (const TOptionError& e) {
    return e.what();
  }
  return "";
}

TEST(KeyBindings, BindingsNameKeysByWhatTheyWriteOrByTheirPlace) {
  const struct {
    const char* Line;
    TAction Action;
    std::vector<int> Keys;
  } cases[] = {
      {"bind-forward = Up", TAction::Forward, {VK_UP}},
      {"bind-forward = w", TAction::Forward, {VK_W}},
      {"bind-jump = mouse2", TAction::Jump, {VK_RBUTTON}},
      {"bind-fire = MOUSE1, ctrl", TAction::Fire, {VK_LBUTTON, VK_CONTROL}},
      {"bind-pause = F3 Pause F3", TAction::Pause, {0x72, VK_PAUSE}},
      {"bind-run = scancode:225", TAction::Run, {PhysicalKey(225)}},
      {"bind-quick-save = 7", TAction::QuickSave, {'7'}},
      {"bind-restart = F10", TAction::Restart, {0x79}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Line);
    EXPECT_EQ(FromSettings(c.Line).Keys[Of(c.Action)], c.Keys);
  }
  TGameOptions options;
  ParseCommandLine({"vresk", "--bind-back", "scancode:81"}, options);
  EXPECT_EQ(KeyBindingsOf(options).Keys[Of(TAction::Back)], std::vector<int>{PhysicalKey(81)});
}

TEST(KeyBindings, ABindingOfNoKeyOrOfAKeyTakenIsANamedError) {
  const struct {
    const char* Text;
    const char* Error;
  } cases[] = {
      {"bind-forward = Wx", "keys.cfg:1: bad value 'Wx' for bind-forward: 'Wx' is no key ("},
      {"bind-forward = F13", "keys.cfg:1: bad value 'F13' for bind-forward: 'F13' is no key ("},
      {"bind-jump =", "keys.cfg:1: bad value '' for bind-jump: no key"},
      {"bind-jump = scancode:512", "keys.cfg:1: bad value 'scancode:512' for bind-jump: scancode '512' out of range "
                                   "(4 to 511)"},
      {"bind-jump = scancode:3", "keys.cfg:1: bad value 'scancode:3' for bind-jump: scancode '3' out of range"},
      {"bind-jump = scancode:x", "keys.cfg:1: bad value 'scancode:x' for bind-jump: scancode 'x' out of range"},
      {"bind-fire = Escape", "keys.cfg:1: bad value 'Escape' for bind-fire: Escape is the game's own key"},
      {"bind-fire = scancode:40", "keys.cfg:1: bad value 'scancode:40' for bind-fire: scancode:40 is Escape, Enter"},
      // Two actions on one key: the defaults count, and the binding given is
      // the one blamed.
      {"bind-jump = W", "keys.cfg:1: bind-jump = W: W is the key of forward as well (by default; bind forward to "
                        "another key)"},
      {"bind-restart = Space", "keys.cfg:1: bind-restart = Space: Space is the key of jump as well (by default"},
      {"bind-jump = Q\nbind-fire = mouse2 q",
       "keys.cfg:2: bind-fire = mouse2 Q: Q is the key of jump as well (keys.cfg:1: bind-jump = Q)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    EXPECT_EQ(ErrorOf(c.Text).rfind(c.Error, 0), 0u) << ErrorOf(c.Text);
  }
  // Moving a key away frees it for another action.
  EXPECT_EQ(ErrorOf("bind-jump = W\nbind-forward = Up"), "");
  TGameOptions options;
  ParseCommandLine({"vresk", "--bind-fire", "P"}, options);
  try {
    KeyBindingsOf(options);
    ADD_FAILURE() << "P is the pause key";
  } catch (const TOptionError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("--bind-fire P: P is the key of pause as well", 0), 0u) << e.what();
  }
}

TEST(KeyBindings, TheDefaultsAreTodaysKeysByLetterOrTheUsPlaces) {
  const TKeyBindings letters = FromSettings("");
  const std::vector<std::vector<int>> today = {{VK_W},     {VK_S},       {VK_A},           {VK_D},  {VK_SHIFT},
                                               {VK_SPACE}, {VK_LBUTTON}, {VK_P, VK_PAUSE}, {VK_F2}, {VK_F12},
                                               {VK_F11},   {VK_F5},      {VK_F9}};
  for (size_t i = 0; i < ActionCount; ++i) EXPECT_EQ(letters.Keys[i], today[i]) << Actions()[i].Name;
  // keys = positions: the letters by their place, the rest as they are; a
  // binding given still wins.
  const TKeyBindings places = FromSettings("keys = positions\nbind-back = Down");
  EXPECT_EQ(places.Keys[Of(TAction::Forward)], std::vector<int>{PhysicalKey(26)});
  EXPECT_EQ(places.Keys[Of(TAction::Left)], std::vector<int>{PhysicalKey(4)});
  EXPECT_EQ(places.Keys[Of(TAction::Right)], std::vector<int>{PhysicalKey(7)});
  EXPECT_EQ(places.Keys[Of(TAction::Back)], std::vector<int>{VK_DOWN});
  EXPECT_EQ(places.Keys[Of(TAction::Pause)], (std::vector<int>{PhysicalKey(19), VK_PAUSE}));
  EXPECT_EQ(places.Keys[Of(TAction::Run)], std::vector<int>{VK_SHIFT});
  EXPECT_NE(ErrorOf("keys = places"), "");
}

// What the scripted backend, like the SDL one, makes of keys under bindings.
class BoundKeys : public ::testing::Test {
protected:
  void SetUp() override { P = &UseScriptedPlatform(); }
  void TearDown() override { UseScriptedPlatform(); }
  // The codes the key-downs of these keys arrive as.
  std::vector<int> Delivered(std::initializer_list<int> keys) {
    for (int key : keys) P->QueueKeyDown(key);
    std::vector<int> codes;
    TWindowEvents sink;
    sink.KeyDown = [&](int vk) { codes.push_back(vk); };
    P->PumpEvents(false, sink);
    return codes;
  }
  TScriptedPlatform* P = nullptr;
};

TEST_F(BoundKeys, AnActionIsHeldAndPressedByItsKeysOnly) {
  // The defaults change nothing, but that P arrives as the pause action.
  EXPECT_EQ(Delivered({VK_W, VK_SPACE, VK_P, VK_PAUSE, VK_F5, VK_ESCAPE, 'Q'}),
            (std::vector<int>{VK_W, VK_SPACE, VK_PAUSE, VK_PAUSE, VK_F5, VK_ESCAPE, 'Q'}));
  EXPECT_EQ(Delivered({VK_LBUTTON, VK_RBUTTON}), std::vector<int>{}) << "a click is no key-down";

  TGameOptions options;
  ReadSettingsText("bind-forward = Up\nbind-pause = F3\nbind-jump = mouse2\nbind-fire = Ctrl", "t.cfg", options);
  P->SetKeyBindings(KeyBindingsOf(options));
  P->Hold(VK_W, true);
  EXPECT_FALSE(IsKeyHeld(VK_W)) << "W is no longer forward";
  P->Hold(VK_UP, true);
  EXPECT_TRUE(IsKeyHeld(VK_W)) << "forward is held by Up";
  P->Hold(VK_CONTROL, true);
  EXPECT_TRUE(IsKeyHeld(VK_LBUTTON)) << "fire is held by Ctrl";
  P->Hold(VK_RBUTTON, true);
  EXPECT_TRUE(IsKeyHeld(VK_SPACE));
  // A key that writes an action's code but is not bound to it arrives as no
  // key; a bound one as its action; a mouse button only for an action whose
  // presses count.
  EXPECT_EQ(Delivered({VK_P, VK_PAUSE, 0x72, VK_W, VK_UP, VK_RBUTTON, VK_LBUTTON}),
            (std::vector<int>{0, 0, VK_PAUSE, 0, VK_W, VK_SPACE}));
}

TEST_F(BoundKeys, PlacesFollowTheLayoutLettersDoNot) {
  P->UseAzertyLayout();
  // By letter: the key at the US W's place writes Z on AZERTY.
  P->Hold(PhysicalKey(26), true);
  EXPECT_FALSE(IsKeyHeld(VK_W));
  EXPECT_EQ(Delivered({PhysicalKey(26), PhysicalKey(29)}), (std::vector<int>{'Z', VK_W}));
  // By place: that key is forward, whatever it writes.
  P->SetKeyBindings(DefaultKeyBindings(true));
  EXPECT_TRUE(IsKeyHeld(VK_W));
  EXPECT_EQ(Delivered({PhysicalKey(26), 'Z', VK_W, PhysicalKey(19)}), (std::vector<int>{VK_W, VK_W, 0, VK_PAUSE}));
}

} // namespace
