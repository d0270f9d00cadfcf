// Stand-ins for the GUI class library the shell is written against: an
// application object with its idle event, a form with bounds, border style,
// caption and create / key-down / mouse-down events, and the Screen and Mouse
// objects. They sit on the platform backend and hold no SDL types.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/Platform.h"

enum TBorderStyle { bsNone, bsSingle, bsSizeable };
enum TMouseButton { mbLeft, mbRight, mbMiddle };
using TShiftState = uint32_t;

class TForm {
public:
  virtual ~TForm() = default;

  // Bounds; setting one moves or resizes the window once it exists.
  int32_t Left() const { return FLeft; }
  int32_t Top() const { return FTop; }
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }
  void SetLeft(int32_t v);
  void SetTop(int32_t v);
  void SetWidth(int32_t v);
  void SetHeight(int32_t v);

  TBorderStyle BorderStyle = bsSizeable;
  std::string Caption;

  // The window handle: the window exists once it is non-null.
  void* Handle() const { return FHandle; }
  bool Active() const;
  bool Closed() const { return FClosed; }
  void Close();

  std::function<void(TForm* sender)> OnCreate;
  std::function<void(TForm* sender, uint16_t& key, TShiftState shift)> OnKeyDown;
  std::function<void(TForm* sender, TMouseButton button, TShiftState shift, int32_t x, int32_t y)> OnMouseDown;

protected:
  // Form description: the bounds the window is created with.
  void SetDescriptionBounds(int32_t left, int32_t top, int32_t width, int32_t height);

private:
  friend class TApplication;
  void ApplyBounds();
  int32_t FLeft = 0, FTop = 0, FWidth = 0, FHeight = 0;
  void* FHandle = nullptr;
  bool FClosed = false;
};

class TApplication {
public:
  std::string Title;
  std::string ExeName; // the executable's full path
  std::function<void(bool& done)> OnIdle;

  // Finds the executable's path; installs the SDL backend, seeding Random from
  // the clock, unless a backend is installed already.
  void Initialize(int argc = 0, char** argv = nullptr);

  // Creates the form's window from its description, then fires its create
  // event inside the error guard: an error is printed to stderr and shown in
  // the error dialog; "end" terminates the program with exit status 1.
  template <class T> void CreateForm(T*& form) {
    form = new T();
    MainForm = form;
    CreateWindowFor(*form);
    FireCreate(*form);
  }

  // Shows the main form and runs the idle-driven loop until it is closed.
  void Run();

  // One turn of the loop: pending events, then the idle event; returns false
  // once the main form is closed. With waitWhenDone the backend sleeps until
  // the next event when the idle handler leaves Done true.
  bool ProcessOnce(bool waitWhenDone);

  bool Terminated() const;
  int ExitCode = 0;
  TForm* MainForm = nullptr;

private:
  void CreateWindowFor(TForm& form);
  void FireCreate(TForm& form);
  bool LastDone = true;
};

struct TScreen {
  int32_t Width() const { return ScreenSize().X; }
  int32_t Height() const { return ScreenSize().Y; }
};

struct TMouse {
  // The cursor position in screen pixels; (0, 0) when it cannot be read.
  TPoint CursorPos() const { return GetCursorPos(); }
};

extern TApplication Application;
extern TScreen Screen;
extern TMouse Mouse;

// Reports an error as the GUI library's guard would: stderr, then the error
// dialog. Returns true when the user chose to go on.
bool ReportError(const std::string& text);
