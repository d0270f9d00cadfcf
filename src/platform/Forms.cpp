// The application object, the form and the Screen and Mouse objects on top of
// the platform backend: window creation from the form's description, the
// error guard around the create event, and the idle-driven message loop.
#include "platform/Forms.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "platform/ExePath.h"
#include "platform/PrintableText.h"

TApplication Application;
TScreen Screen;
TMouse Mouse;

void TForm::SetLeft(int32_t v) {
  FLeft = v;
  ApplyBounds();
}

void TForm::SetTop(int32_t v) {
  FTop = v;
  ApplyBounds();
}

void TForm::SetWidth(int32_t v) {
  FWidth = v;
  ApplyBounds();
}

void TForm::SetHeight(int32_t v) {
  FHeight = v;
  ApplyBounds();
}

bool TForm::Active() const { return FHandle && HasPlatformBackend() && PlatformBackend().WindowActive(); }

void TForm::Close() { FClosed = true; }

void TForm::SetDescriptionBounds(int32_t left, int32_t top, int32_t width, int32_t height) {
  FLeft = left;
  FTop = top;
  FWidth = width;
  FHeight = height;
}

void TForm::ApplyBounds() {
  if (FHandle) PlatformBackend().SetWindowBounds({FLeft, FTop, FWidth, FHeight});
}

namespace {

// The error guard: stderr, then the dialog; "end" ends the process.
void GuardedCall(const std::function<void()>& call) {
  std::string text;
  try {
    call();
    return;
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
    text = "unknown error";
  }
  if (!ReportError(text)) std::exit(1);
}

} // namespace

void TApplication::Initialize(int argc, char** argv) {
  ExeName = ExecutablePath(argc > 0 && argv ? argv[0] : nullptr);
  if (!HasPlatformBackend()) {
    SetPlatformBackend(MakeSdlBackend());
    // Replays fix their own seed; the game takes a fresh one every run.
    SeedRandom(GetTickCount());
  }
}

void TApplication::CreateWindowFor(TForm& form) {
  TWindowDesc desc;
  desc.Caption = form.Caption;
  desc.Bounds = {form.FLeft, form.FTop, form.FWidth, form.FHeight};
  desc.Borderless = form.BorderStyle == bsNone;
  std::string error;
  if (!PlatformBackend().CreateMainWindow(desc, error)) {
    ReportError(error.empty() ? "cannot create the main window" : error);
    std::exit(1);
  }
  // The backend owns the one window; the handle stands for it.
  form.FHandle = &PlatformBackend();
}

void TApplication::FireCreate(TForm& form) {
  // Without an idle handler (an error ended start-up and the user went on)
  // the window stays up, draws nothing and still closes on Escape.
  if (form.OnCreate) GuardedCall([&] { form.OnCreate(&form); });
}

bool TApplication::Terminated() const { return !MainForm || MainForm->Closed(); }

bool TApplication::ProcessOnce(bool waitWhenDone) {
  if (Terminated()) return false;
  TWindowEvents sink;
  sink.KeyDown = [this](int vk) {
    // Nothing more reaches a form once it has closed: Run ends after the
    // event that closed it.
    if (Terminated() || !MainForm->OnKeyDown) return;
    uint16_t key = static_cast<uint16_t>(vk);
    GuardedCall([&] { MainForm->OnKeyDown(MainForm, key, 0); });
  };
  sink.CloseRequested = [this] {
    if (MainForm) MainForm->Close();
  };

  PlatformBackend().PumpEvents(false, sink);
  if (Terminated()) return false;
  bool done = true;
  if (OnIdle) GuardedCall([&] { OnIdle(done); });
  LastDone = done;
  // A handler that leaves Done set has nothing to do until something
  // happens: sleep until the next event instead of spinning.
  if (done && waitWhenDone && !Terminated()) PlatformBackend().PumpEvents(true, sink);
  return !Terminated();
}

void TApplication::Run() {
  if (!MainForm) return;
  PlatformBackend().ShowMainWindow();
  while (ProcessOnce(true)) {
  }
}

bool ReportError(const std::string& text) {
  // One line without control bytes or broken UTF-8, on the terminal and in the dialog alike.
  std::string line = text;
  for (char& c : line)
    if (c == '\n' || c == '\r') c = ' ';
  line = PrintableText(line);
  std::fprintf(stderr, "vresk: %s\n", line.c_str());
  std::fflush(stderr);
  if (!HasPlatformBackend()) return false;
  const std::string title = Application.Title.empty() ? "Vresk Remake" : Application.Title;
  return PlatformBackend().ErrorDialog(title, line);
}
