// Demos: everything the game reads from the outside world, turn by turn of
// the message loop, recorded by a backend that wraps the real one and played
// back by a backend that answers from the recording. This is the seam: the
// records and the two backends. The file they are kept in (header, records,
// checksum, reading and writing) is world/DemoFile.h; docs/formats.md
// describes it. The shell records and plays; the simulator replays.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/WindowLimits.h"

// Key-down and close events in one turn of the message loop. A person makes a
// handful; the recorder drops (and does not deliver) what is beyond, and a
// demo holding more is damaged.
constexpr size_t MaxEventsPerTurn = 256;

struct TDemoHeader {
  uint64_t DataDigest = 0; // DataPackDigest (assets/DataDigest.h) of the data the demo was made on
  uint32_t Seed = 0;       // the random generator's seed
  std::string Settings;    // the options that shape play, as settings-file lines
};

enum class TDemoTag : uint8_t {
  Turn = 0x01,
  Tick = 0x02,
  Counter = 0x03,
  Frequency = 0x04,
  Key = 0x05,
  Cursor = 0x06,
  Active = 0x07,
  Minimised = 0x08,
  Screen = 0x09,
  Window = 0x0A,
  KeyDown = 0x0B,
  Close = 0x0C,
  Pad = 0x0D, // the controller's look stick (format version 2 on)
  End = 0xFF,
};

struct TDemoRecord {
  TDemoTag Tag = TDemoTag::Turn;
  uint8_t Phase = 0; // events: 0 before the frame, 1 in the wait after it
  uint16_t Key = 0;  // Key, KeyDown: virtual-key code
  int64_t Value = 0; // Tick, Counter, Frequency; Key, Active, Minimised: 0 or 1
  int32_t A = 0, B = 0, C = 0, D = 0; // Cursor x y; Screen w h; Window l t w h; Pad x y
};

struct TDemo {
  TDemoHeader Header;
  std::vector<TDemoRecord> Records; // without Turn and End records
  std::vector<size_t> TurnStart;    // index into Records of each turn; turn 0 is start-up
  // The file had no end record (the recording was cut off): only its whole
  // turns were kept, and Warning says so, naming the last of them.
  bool Cut = false;
  std::string Warning;

  // One past the index into Records of the last record of a turn.
  size_t TurnEnd(size_t turn) const { return turn + 1 < TurnStart.size() ? TurnStart[turn + 1] : Records.size(); }
};

// Where a recorder's records go, in the order the game read them: the demo
// file (TDemoFileWriter, world/DemoFile.h).
class TDemoSink {
public:
  virtual ~TDemoSink() = default;
  // Takes one record; a Turn record opens the next turn. Once the demo is full
  // or finished the rest is dropped.
  virtual void Put(const TDemoRecord& r) = 0;
  // Ends the demo; false, with the first write error, when writing failed.
  virtual bool Finish(std::string& error) = 0;
  // The demo reached its largest size and ended there.
  virtual bool Full() const = 0;
  // The first write error, empty while every write succeeded.
  virtual const std::string& WriteError() const = 0;
  // Called once, with WriteError, when the first write fails.
  std::function<void(const std::string&)> OnWriteError;
};

// A backend that hands everything to a wrapped one: the demo recorder and
// player derive from it and take over the readings they record or answer.
class TForwardingBackend : public TPlatformBackend {
public:
  explicit TForwardingBackend(std::unique_ptr<TPlatformBackend> inner) : Inner(std::move(inner)) {}
  TPlatformBackend& InnerBackend() { return *Inner; }

  uint32_t TickCount() override { return Inner->TickCount(); }
  int64_t Counter() override { return Inner->Counter(); }
  int64_t CounterFrequency() override { return Inner->CounterFrequency(); }
  bool KeyHeld(int vk) override { return Inner->KeyHeld(vk); }
  void SetPad(bool on, double deadZone) override { Inner->SetPad(on, deadZone); }
  TPoint PadLook() override { return Inner->PadLook(); }
  void SetKeyBindings(const TKeyBindings& bindings) override { Inner->SetKeyBindings(bindings); }
  TPoint CursorPos() override { return Inner->CursorPos(); }
  void SetCursorPos(int32_t x, int32_t y) override { Inner->SetCursorPos(x, y); }
  void SetCursorVisible(bool visible) override { Inner->SetCursorVisible(visible); }
  TPoint ScreenSize() override { return Inner->ScreenSize(); }
  int DisplayCount() override { return Inner->DisplayCount(); }
  bool CreateMainWindow(const TWindowDesc& desc, std::string& error) override {
    return Inner->CreateMainWindow(desc, error);
  }
  bool CreateGLContext(std::string& error) override { return Inner->CreateGLContext(error); }
  void* GLProcAddress(const char* name) override { return Inner->GLProcAddress(name); }
  void SetSwapInterval(int interval) override { Inner->SetSwapInterval(interval); }
  void SetWindowBounds(const TRect& bounds) override { Inner->SetWindowBounds(bounds); }
  TRect WindowBounds() override { return Inner->WindowBounds(); }
  void SetWindowBordered(bool bordered) override { Inner->SetWindowBordered(bordered); }
  void SetWindowIcon(int32_t w, int32_t h, const std::vector<uint8_t>& rgba) override { Inner->SetWindowIcon(w, h, rgba); }
  void ShowMainWindow() override { Inner->ShowMainWindow(); }
  bool WindowActive() override { return Inner->WindowActive(); }
  bool WindowMinimised() override { return Inner->WindowMinimised(); }
  void SwapBuffers() override { Inner->SwapBuffers(); }
  bool ReadPresentedFrame(int32_t& w, int32_t& h, std::vector<uint8_t>& rgba) override {
    return Inner->ReadPresentedFrame(w, h, rgba);
  }
  void PumpEvents(bool wait, const TWindowEvents& sink) override { Inner->PumpEvents(wait, sink); }
  std::unique_ptr<TAudioOutput> OpenAudio(std::string& error) override { return Inner->OpenAudio(error); }
  bool ErrorDialog(const std::string& title, const std::string& text) override {
    return Inner->ErrorDialog(title, text);
  }

protected:
  std::unique_ptr<TPlatformBackend> Inner;
};

// The readings a demo holds (all but the keys), each one record: the
// recorder takes it from the wrapped backend and writes it down, the player
// answers it from the demo. Reading(tag) gives the record the game is to see.
class TDemoReadings : public TForwardingBackend {
public:
  using TForwardingBackend::TForwardingBackend;

  uint32_t TickCount() override { return static_cast<uint32_t>(Reading(TDemoTag::Tick).Value); }
  int64_t Counter() override { return Reading(TDemoTag::Counter).Value; }
  int64_t CounterFrequency() override { return Reading(TDemoTag::Frequency).Value; }
  TPoint CursorPos() override;
  TPoint PadLook() override;
  TPoint ScreenSize() override;
  TRect WindowBounds() override;
  bool WindowActive() override { return Reading(TDemoTag::Active).Value != 0; }
  bool WindowMinimised() override { return Reading(TDemoTag::Minimised).Value != 0; }

protected:
  virtual TDemoRecord Reading(TDemoTag tag) = 0;
};

// Wraps a backend and hands what the game reads through it to a sink.
class TDemoRecorder : public TDemoReadings {
public:
  TDemoRecorder(std::unique_ptr<TPlatformBackend> inner, std::unique_ptr<TDemoSink> sink);
  ~TDemoRecorder() override;
  // Writes the end record and closes the file; false when writing failed.
  bool Finish(std::string& error) { return Sink->Finish(error); }
  // The demo reached its largest size and ended there, before the game did.
  bool Truncated() const { return Sink->Full(); }
  // The first write error, empty while every write succeeded. The file is
  // written out at the start of every turn, so an error shows within a frame.
  const std::string& WriteError() const { return Sink->WriteError(); }
  // Called once, with WriteError, when the first write fails.
  std::function<void(const std::string&)> OnWriteError;

  bool KeyHeld(int vk) override;
  void PumpEvents(bool wait, const TWindowEvents& sink) override;

private:
  TDemoRecord Reading(TDemoTag tag) override;
  std::unique_ptr<TDemoSink> Sink;
  size_t TurnEvents = 0; // key-down and close events recorded in this turn
};

// Answers the game's readings from a demo; window, GL and presenting go to
// the wrapped backend. Each PumpEvents without wait starts the next turn and
// delivers its key-down events; once the turns run out the form is asked to
// close. Escape pressed on the wrapped backend stops the playback.
class TDemoPlayer : public TDemoReadings {
public:
  TDemoPlayer(std::unique_ptr<TPlatformBackend> inner, TDemo demo);

  bool Finished() const { return Turn >= Demo.TurnStart.size(); }
  bool StoppedByUser() const { return Stopped; }
  size_t TurnIndex() const { return Turn; }
  size_t TurnCount() const { return Demo.TurnStart.size(); }
  // Whether a turn delivers a key-down of vk (the simulator captures the frame
  // before a screenshot key).
  bool TurnHasKeyDown(size_t turn, int vk) const;
  // Counter reading and frequency of the first counter reading of a turn (0 if
  // none): the recorded moment of that turn, for paced playback.
  bool TurnMoment(size_t turn, int64_t& counter, int64_t& frequency) const;

  bool KeyHeld(int vk) override;
  void SetCursorPos(int32_t, int32_t) override {}
  // The demo answers for the controller: a real one is not read.
  void SetPad(bool, double) override {}
  // The real window is placed on the real display: the recorded screen and
  // window sizes answer the game, never size the window. Changes asked for
  // while a turn's events are delivered reach the window once, at the end.
  bool CreateMainWindow(const TWindowDesc& desc, std::string& error) override;
  void SetWindowBounds(const TRect& bounds) override;
  void SetWindowBordered(bool bordered) override;
  void PumpEvents(bool wait, const TWindowEvents& sink) override;

private:
  // The next record of the kind in the current turn; once the turn has no
  // more, the last answer of that kind stands.
  TDemoRecord Reading(TDemoTag tag) override;
  // The next record of a tag (of key vk for Key) in the current turn, or null
  // when the turn has no more.
  const TDemoRecord* Next(TDemoTag tag, int vk = -1);
  void Deliver(uint8_t phase, const TWindowEvents& sink);
  TRect OnDisplay(const TRect& bounds);
  void ApplyWindowChanges();

  TDemo Demo;
  size_t Turn = 0;
  std::array<size_t, 16> Cursor{};
  std::array<size_t, 256> KeyCursor{};
  TDemoRecord Last[16];
  std::array<int8_t, 256> LastKey{};
  bool Stopped = false;
  bool Delivering = false;
  bool BoundsPending = false, BorderPending = false;
  TRect PendingBounds;
  bool PendingBordered = false;
};
