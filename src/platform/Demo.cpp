// Demos at the platform seam: the recorder, which hands every reading of the
// wrapped backend to its sink, and the player, which answers them from a
// demo. The file format is world/DemoFile.cpp.
#include "platform/Demo.h"

#include <algorithm>

TPoint TDemoReadings::CursorPos() {
  const TDemoRecord r = Reading(TDemoTag::Cursor);
  return {r.A, r.B};
}

TPoint TDemoReadings::ScreenSize() {
  const TDemoRecord r = Reading(TDemoTag::Screen);
  return {r.A, r.B};
}

// A to D are read as left, top, width, height, the order in which the recorder's Window case fills
// them; the two must change together.
TRect TDemoReadings::WindowBounds() {
  const TDemoRecord r = Reading(TDemoTag::Window);
  return {r.A, r.B, r.C, r.D};
}

// ---- recorder

TDemoRecorder::TDemoRecorder(std::unique_ptr<TPlatformBackend> inner, std::unique_ptr<TDemoSink> sink)
    : TDemoReadings(std::move(inner)), Sink(std::move(sink)) {
  // OnWriteError is looked up when the sink reports, so the owner may set it after construction.
  // It is declared before Sink and therefore still exists while Sink is being destroyed.
  Sink->OnWriteError = [this](const std::string& error) {
    if (OnWriteError) OnWriteError(error);
  };
}

TDemoRecorder::~TDemoRecorder() = default;

// Takes one live reading and answers with the very record given to the sink, so the game and the
// demo hold the same value. Each call reads the backend again and adds a record.
TDemoRecord TDemoRecorder::Reading(TDemoTag tag) {
  TDemoRecord r;
  r.Tag = tag;
  switch (tag) {
  case TDemoTag::Tick: r.Value = Inner->TickCount(); break;
  case TDemoTag::Counter: r.Value = Inner->Counter(); break;
  case TDemoTag::Frequency: r.Value = Inner->CounterFrequency(); break;
  case TDemoTag::Cursor: {
    const TPoint p = Inner->CursorPos();
    r.A = p.X;
    r.B = p.Y;
    break;
  }
  case TDemoTag::Screen: {
    const TPoint p = Inner->ScreenSize();
    r.A = p.X;
    r.B = p.Y;
    break;
  }
  case TDemoTag::Window: {
    const TRect b = Inner->WindowBounds();
    r.A = b.Left;
    r.B = b.Top;
    r.C = b.Width;
    r.D = b.Height;
    break;
  }
  case TDemoTag::Active: r.Value = Inner->WindowActive(); break;
  case TDemoTag::Minimised: r.Value = Inner->WindowMinimised(); break;
  default: break;
  }
  Sink->Put(r);
  return r;
}

bool TDemoRecorder::KeyHeld(int vk) {
  const bool v = Inner->KeyHeld(vk);
  // Only codes 0 to 255 are recorded, the range the player's per-key tables cover.
  if (vk >= 0 && vk < 256) Sink->Put({TDemoTag::Key, 0, static_cast<uint16_t>(vk), v});
  return v;
}

void TDemoRecorder::PumpEvents(bool wait, const TWindowEvents& sink) {
  // A pump without waiting opens each turn of the message loop.
  if (!wait) {
    // The Turn record goes in before the backend is pumped, so that this pump's events belong to
    // the new turn, as the player expects when it advances before delivering.
    Sink->Put({TDemoTag::Turn});
    // Reset only here: events of the later wait count against the same bound. After 250 events
    // before the frame, the wait can add 6.
    TurnEvents = 0;
  }
  const uint8_t phase = wait ? 1 : 0;
  TWindowEvents recorded;
  // Events beyond the bound of a turn are neither recorded nor delivered, so
  // that the game and its replay see the same.
  recorded.KeyDown = [&](int vk) {
    if (++TurnEvents > MaxEventsPerTurn) return;
    // Recorded before it is delivered, so any reading the handler takes lands behind its event in
    // the demo.
    Sink->Put({TDemoTag::KeyDown, phase, static_cast<uint16_t>(vk)});
    if (sink.KeyDown) sink.KeyDown(vk);
  };
  recorded.CloseRequested = [&] {
    if (++TurnEvents > MaxEventsPerTurn) return;
    Sink->Put({TDemoTag::Close, phase});
    if (sink.CloseRequested) sink.CloseRequested();
  };
  Inner->PumpEvents(wait, recorded);
}

// ---- player

TDemoPlayer::TDemoPlayer(std::unique_ptr<TPlatformBackend> inner, TDemo demo)
    : TDemoReadings(std::move(inner)), Demo(std::move(demo)) {
  LastKey.fill(0);
  Cursor.fill(0);
  KeyCursor.fill(0);
}

// Each tag, and each key, has its own cursor, so reading one kind never uses up records of
// another. With Tick 100, Cursor, Tick 105 in a turn, two Tick requests give 100 and 105 whatever
// is asked between them; a third gives null and Reading repeats 105.
const TDemoRecord* TDemoPlayer::Next(TDemoTag tag, int vk) {
  if (Finished()) return nullptr;
  const size_t end = Demo.TurnEnd(Turn);
  size_t& i = vk >= 0 ? KeyCursor[static_cast<size_t>(vk)] : Cursor[static_cast<size_t>(tag) & 15];
  while (i < end && (Demo.Records[i].Tag != tag || (vk >= 0 && Demo.Records[i].Key != vk))) ++i;
  if (i >= end) return nullptr;
  const TDemoRecord* r = &Demo.Records[i++];
  // Key records stay out of Last, where all keys would share one slot; KeyHeld keeps the last
  // state per key in LastKey.
  if (vk < 0) Last[static_cast<size_t>(tag) & 15] = *r;
  return r;
}

TDemoRecord TDemoPlayer::Reading(TDemoTag tag) {
  const TDemoRecord* r = Next(tag);
  return r ? *r : Last[static_cast<size_t>(tag) & 15];
}

bool TDemoPlayer::KeyHeld(int vk) {
  if (vk < 0 || vk >= 256) return false;
  if (const TDemoRecord* r = Next(TDemoTag::Key, vk)) LastKey[static_cast<size_t>(vk)] = r->Value != 0;
  return LastKey[static_cast<size_t>(vk)] != 0;
}

// Scans the records without touching the cursors, so looking at another turn does not disturb the
// playback.
bool TDemoPlayer::TurnHasKeyDown(size_t turn, int vk) const {
  if (turn >= Demo.TurnStart.size()) return false;
  for (size_t i = Demo.TurnStart[turn], end = Demo.TurnEnd(turn); i < end; ++i)
    if (Demo.Records[i].Tag == TDemoTag::KeyDown && Demo.Records[i].Key == vk) return true;
  return false;
}

// The outputs are meaningful only when this returns true; on false one of them may have been
// written already. A frequency of zero or less counts as none, since callers divide time by it.
bool TDemoPlayer::TurnMoment(size_t turn, int64_t& counter, int64_t& frequency) const {
  if (turn >= Demo.TurnStart.size()) return false;
  const size_t end = Demo.TurnEnd(turn);
  bool haveCounter = false, haveFrequency = false;
  for (size_t i = Demo.TurnStart[turn]; i < end && !(haveCounter && haveFrequency); ++i) {
    const TDemoRecord& r = Demo.Records[i];
    if (r.Tag == TDemoTag::Counter && !haveCounter) counter = r.Value, haveCounter = true;
    if (r.Tag == TDemoTag::Frequency && !haveFrequency) frequency = r.Value, haveFrequency = true;
  }
  return haveCounter && haveFrequency && frequency > 0;
}

TRect TDemoPlayer::OnDisplay(const TRect& bounds) {
  // The display's size as the wrapped backend reports it; without one, the
  // largest window the game makes.
  const TPoint display = Inner->ScreenSize();
  const int64_t dw = display.X > 0 ? std::min(display.X, MaxWindowSide) : MaxWindowSide;
  const int64_t dh = display.Y > 0 ? std::min(display.Y, MaxWindowSide) : MaxWindowSide;
  // The size is cut first, which keeps dw - w from going negative and the position's range valid.
  // On a display 1920 wide, if the window limit allows that much, a window 800 wide at left 1800
  // moves to 1120.
  const int64_t w = std::clamp<int64_t>(bounds.Width, 1, dw);
  const int64_t h = std::clamp<int64_t>(bounds.Height, 1, dh);
  return {static_cast<int32_t>(std::clamp<int64_t>(bounds.Left, 0, dw - w)),
          static_cast<int32_t>(std::clamp<int64_t>(bounds.Top, 0, dh - h)), static_cast<int32_t>(w),
          static_cast<int32_t>(h)};
}

bool TDemoPlayer::CreateMainWindow(const TWindowDesc& desc, std::string& error) {
  TWindowDesc placed = desc;
  placed.Bounds = OnDisplay(desc.Bounds);
  return Inner->CreateMainWindow(placed, error);
}

void TDemoPlayer::SetWindowBounds(const TRect& bounds) {
  PendingBounds = OnDisplay(bounds);
  BoundsPending = true;
  if (!Delivering) ApplyWindowChanges();
}

void TDemoPlayer::SetWindowBordered(bool bordered) {
  PendingBordered = bordered;
  BorderPending = true;
  if (!Delivering) ApplyWindowChanges();
}

// The border goes before the bounds, so the requested bounds are applied last. Only changes asked
// for since the previous call are passed on.
void TDemoPlayer::ApplyWindowChanges() {
  if (BorderPending) Inner->SetWindowBordered(PendingBordered);
  if (BoundsPending) Inner->SetWindowBounds(PendingBounds);
  BorderPending = BoundsPending = false;
}

void TDemoPlayer::Deliver(uint8_t phase, const TWindowEvents& sink) {
  if (Finished()) return;
  // What the events ask of the window reaches it once, at the end: a turn of
  // many Alt+Enter presses moves the real window once, not once a press.
  Delivering = true;
  for (size_t i = Demo.TurnStart[Turn], end = Demo.TurnEnd(Turn); i < end; ++i) {
    const TDemoRecord& r = Demo.Records[i];
    // Phase keeps the events of the wait apart from those before the frame; each is delivered by
    // its own pump.
    if (r.Phase != phase) continue;
    if (r.Tag == TDemoTag::KeyDown && sink.KeyDown) sink.KeyDown(r.Key);
    if (r.Tag == TDemoTag::Close && sink.CloseRequested) sink.CloseRequested();
  }
  Delivering = false;
  ApplyWindowChanges();
}

void TDemoPlayer::PumpEvents(bool wait, const TWindowEvents& sink) {
  // The real window: Escape or its close command ends the playback; nothing
  // else reaches the game.
  TWindowEvents live;
  live.KeyDown = [&](int vk) {
    if (vk == VK_ESCAPE) {
      Stopped = true;
      if (sink.CloseRequested) sink.CloseRequested();
    }
  };
  live.CloseRequested = [&] {
    Stopped = true;
    if (sink.CloseRequested) sink.CloseRequested();
  };
  // Never waits, even when the game asks to: the recorded events are already at hand, and the real
  // window still has to be served.
  Inner->PumpEvents(false, live);
  if (Stopped) return;
  if (wait) {
    Deliver(1, sink);
    return;
  }
  // Turn stops at the turn count, so every later pump without waiting finds the demo finished and
  // asks for the close again.
  if (!Finished()) ++Turn;
  if (Finished()) {
    if (sink.CloseRequested) sink.CloseRequested();
    return;
  }
  // All cursors move to the new turn before its events go out, because a handler may itself take
  // readings and must get this turn's.
  Cursor.fill(Demo.TurnStart[Turn]);
  KeyCursor.fill(Demo.TurnStart[Turn]);
  Deliver(0, sink);
}
