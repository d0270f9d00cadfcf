// The main form: its description and its event handlers. The create event
// runs the whole start-up; every key-down runs the Escape and jump checks.
#include "app/Unit1.h"

#include "app/LevelKeys.h"
#include "assets/ShellHooks.h"
#include "assets/Startup.h"
#include "game/Jumping.h"

TForm1::TForm1() {
  SetDescriptionBounds(263, 107, 320, 240);
  BorderStyle = bsNone;
  Caption = "Vresk 3";
  OnCreate = [this](TForm* sender) { FormCreate(sender); };
  OnKeyDown = [this](TForm* sender, uint16_t& key, TShiftState shift) { FormKeyDown(sender, key, shift); };
  OnMouseDown = [this](TForm* sender, TMouseButton button, TShiftState shift, int32_t x, int32_t y) {
    FormMouseDown(sender, button, shift, x, y);
  };
  // Start-up sizes this window and installs the main form's frame loop.
  ShellHooks = {this, &DeviceContext, &RenderContext, [](bool& done) { Form1->FrameLoop(done); }};
}

TForm1::~TForm1() {
  if (ShellHooks.Window == this) ShellHooks = {};
}

void TForm1::FormCreate(TForm*) { InitGame(); }

// Both checks poll the keyboard, so they run whatever key caused the event,
// auto-repeat included. The level's keys follow, unless Escape closed the
// form.
void TForm1::FormKeyDown(TForm*, uint16_t& key, TShiftState) {
  CheckEscapeKey();
  CheckJumpKey();
  if (!Closed()) CheckLevelKeys(key);
}

// Firing is polled once per frame, not taken from clicks.
void TForm1::FormMouseDown(TForm*, TMouseButton, TShiftState, int32_t, int32_t) {}

void CheckEscapeKey() {
  if (IsKeyHeld(VK_ESCAPE) && Form1) Form1->Close();
}
