// Demo files: the recorder and the player backends, the reader with its
// checks, and the digest of a data pack.
#include "platform/Demo.h"

#include "platform/FileWrite.h"

#include <algorithm>
#include <cstring>
#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>

#include "platform/Win32.h"
#else
#include <unistd.h>
#endif

namespace {

constexpr char Magic[8] = {'V', 'R', 'E', 'S', 'K', 'D', 'E', 'M'};
constexpr size_t MaxSettings = 4096;
// About two hours of play at 60 frames a second. Held in memory as records
// of 32 bytes each, a demo takes at most 16 times its size.
constexpr size_t MaxDemoBytes = 64u << 20;

uint32_t Crc32(uint32_t crc, const void* data, size_t size) {
  static const auto table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  const auto* p = static_cast<const uint8_t*>(data);
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void PutLE(std::string& out, uint64_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string HeaderBytes(const TDemoHeader& h) {
  std::string out(Magic, sizeof Magic);
  PutLE(out, DemoVersion, 4);
  PutLE(out, h.DataDigest, 8);
  PutLE(out, h.Seed, 4);
  PutLE(out, h.Settings.size(), 4);
  out += h.Settings;
  return out;
}

// Bytes of one record after its tag.
int PayloadSize(TDemoTag tag) {
  switch (tag) {
  case TDemoTag::Turn: return 0;
  case TDemoTag::Tick: return 4;
  case TDemoTag::Counter: case TDemoTag::Frequency: return 8;
  case TDemoTag::Key: return 2;
  case TDemoTag::Cursor: case TDemoTag::Screen: return 8;
  case TDemoTag::Active: case TDemoTag::Minimised: return 1;
  case TDemoTag::Window: return 16;
  case TDemoTag::KeyDown: return 3;
  case TDemoTag::Close: return 1;
  case TDemoTag::End: return 8;
  }
  return -1;
}

std::string RecordBytes(const TDemoRecord& r) {
  std::string out(1, static_cast<char>(r.Tag));
  switch (r.Tag) {
  case TDemoTag::Tick: PutLE(out, static_cast<uint64_t>(r.Value), 4); break;
  case TDemoTag::Counter:
  case TDemoTag::Frequency: PutLE(out, static_cast<uint64_t>(r.Value), 8); break;
  case TDemoTag::Key:
    PutLE(out, r.Key, 1);
    PutLE(out, r.Value != 0, 1);
    break;
  case TDemoTag::Cursor:
  case TDemoTag::Screen:
    PutLE(out, static_cast<uint32_t>(r.A), 4);
    PutLE(out, static_cast<uint32_t>(r.B), 4);
    break;
  case TDemoTag::Active:
  case TDemoTag::Minimised: PutLE(out, r.Value != 0, 1); break;
  case TDemoTag::Window:
    for (int32_t v : {r.A, r.B, r.C, r.D}) PutLE(out, static_cast<uint32_t>(v), 4);
    break;
  case TDemoTag::KeyDown:
    PutLE(out, r.Key, 2);
    PutLE(out, r.Phase, 1);
    break;
  case TDemoTag::Close: PutLE(out, r.Phase, 1); break;
  case TDemoTag::Turn:
  case TDemoTag::End: break;
  }
  return out;
}

class TReader {
public:
  TReader(const std::string& bytes, const std::string& name) : Bytes(bytes), Name(name) {}
  uint64_t Get(int n, const char* what) {
    if (Bytes.size() - Pos < static_cast<size_t>(n))
      throw TDemoError(Name + ": truncated demo: the file ends inside " + what + " at byte " +
                       std::to_string(Pos));
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(Bytes[Pos + i])) << (8 * i);
    Pos += static_cast<size_t>(n);
    return v;
  }
  const std::string& Bytes;
  const std::string& Name;
  size_t Pos = 0;
};

// A recorded size the game could not have read: a side beyond the largest
// window (or below zero, which no display reports).
void CheckSize(int32_t w, int32_t h, const char* what, const std::string& name, size_t at) {
  if (w >= 0 && w <= MaxWindowSide && h >= 0 && h <= MaxWindowSide) return;
  throw TDemoError(name + ": damaged demo: " + what + " size " + std::to_string(w) + " x " + std::to_string(h) +
                   " at byte " + std::to_string(at) + " (each side 0 to " + std::to_string(MaxWindowSide) + ")");
}

// A file that ends before its end record: the recording was cut off (the
// game was killed, or the machine lost power). Every turn followed by the
// start of another is whole; the last one may not be and is dropped.
TDemo CutOff(TDemo demo, const std::string& name) {
  if (demo.TurnStart.size() < 2)
    throw TDemoError(name + ": truncated demo: it ends before its first whole turn");
  demo.Records.resize(demo.TurnStart.back());
  demo.TurnStart.pop_back();
  const size_t last = demo.TurnStart.size() - 1;
  demo.Cut = true;
  demo.Warning = name + ": the recording was cut off (the demo has no end record); it plays up to its last whole turn, turn " +
                 std::to_string(last);
  return demo;
}

} // namespace

uint32_t DemoChecksum(const char* bytes, size_t size) { return Crc32(0, bytes, size); }

TDemo ParseDemo(const std::string& bytes, const std::string& name) {
  if (bytes.size() > MaxDemoBytes)
    throw TDemoError(name + ": demo too large (" + std::to_string(bytes.size()) + " bytes; at most " +
                     std::to_string(MaxDemoBytes) + ")");
  TReader r(bytes, name);
  if (bytes.size() < sizeof Magic || std::memcmp(bytes.data(), Magic, sizeof Magic) != 0)
    throw TDemoError(name + ": not a demo (it does not begin with VRESKDEM)");
  r.Pos = sizeof Magic;
  const uint64_t version = r.Get(4, "the header");
  if (version != DemoVersion)
    throw TDemoError(name + ": demo format version " + std::to_string(version) + "; this game plays version " +
                     std::to_string(DemoVersion));
  TDemo demo;
  demo.Header.DataDigest = r.Get(8, "the header");
  demo.Header.Seed = static_cast<uint32_t>(r.Get(4, "the header"));
  const uint64_t settings = r.Get(4, "the header");
  if (settings > MaxSettings)
    throw TDemoError(name + ": damaged demo: settings of " + std::to_string(settings) + " bytes (at most " +
                     std::to_string(MaxSettings) + ")");
  if (bytes.size() - r.Pos < settings) throw TDemoError(name + ": truncated demo: the file ends inside the header");
  demo.Header.Settings = bytes.substr(r.Pos, settings);
  r.Pos += settings;

  demo.TurnStart.push_back(0);
  size_t events = 0; // key-down and close events in the current turn
  for (;;) {
    const size_t at = r.Pos;
    if (at == bytes.size()) return CutOff(std::move(demo), name);
    const auto tag = static_cast<TDemoTag>(r.Get(1, "a record"));
    const int size = PayloadSize(tag);
    if (size < 0)
      throw TDemoError(name + ": damaged demo: unknown record type " + std::to_string(static_cast<int>(tag)) +
                       " at byte " + std::to_string(at));
    if (bytes.size() - r.Pos < static_cast<size_t>(size)) return CutOff(std::move(demo), name);
    if (tag == TDemoTag::KeyDown || tag == TDemoTag::Close) {
      if (++events > MaxEventsPerTurn)
        throw TDemoError(name + ": damaged demo: more than " + std::to_string(MaxEventsPerTurn) +
                         " key and close events in turn " + std::to_string(demo.TurnStart.size() - 1) +
                         " (at byte " + std::to_string(at) + ")");
    }
    TDemoRecord rec;
    rec.Tag = tag;
    auto flag = [&](uint64_t v, const char* what) {
      if (v > 1)
        throw TDemoError(name + ": damaged demo: " + what + " " + std::to_string(v) + " at byte " +
                         std::to_string(at) + " (0 or 1)");
      return static_cast<uint8_t>(v);
    };
    switch (tag) {
    case TDemoTag::Turn:
      demo.TurnStart.push_back(demo.Records.size());
      events = 0;
      continue;
    case TDemoTag::End: {
      const uint64_t turns = r.Get(4, "the end record");
      const uint32_t expected = Crc32(0, bytes.data(), r.Pos);
      const uint64_t crc = r.Get(4, "the end record");
      if (turns != demo.TurnStart.size())
        throw TDemoError(name + ": damaged demo: the end record counts " + std::to_string(turns) +
                         " turns, the file holds " + std::to_string(demo.TurnStart.size()));
      if (crc != expected) throw TDemoError(name + ": damaged demo: checksum mismatch");
      if (r.Pos != bytes.size())
        throw TDemoError(name + ": damaged demo: " + std::to_string(bytes.size() - r.Pos) +
                         " bytes after the end record");
      return demo;
    }
    case TDemoTag::Tick: rec.Value = static_cast<int64_t>(r.Get(4, "")); break;
    case TDemoTag::Counter:
    case TDemoTag::Frequency: rec.Value = static_cast<int64_t>(r.Get(8, "")); break;
    case TDemoTag::Key:
      rec.Key = static_cast<uint16_t>(r.Get(1, ""));
      rec.Value = flag(r.Get(1, ""), "key state");
      break;
    case TDemoTag::Cursor:
    case TDemoTag::Screen:
      rec.A = static_cast<int32_t>(static_cast<uint32_t>(r.Get(4, "")));
      rec.B = static_cast<int32_t>(static_cast<uint32_t>(r.Get(4, "")));
      if (tag == TDemoTag::Screen) CheckSize(rec.A, rec.B, "screen", name, at);
      break;
    case TDemoTag::Active:
    case TDemoTag::Minimised: rec.Value = flag(r.Get(1, ""), "window state"); break;
    case TDemoTag::Window:
      for (int32_t* v : {&rec.A, &rec.B, &rec.C, &rec.D}) *v = static_cast<int32_t>(static_cast<uint32_t>(r.Get(4, "")));
      CheckSize(rec.C, rec.D, "window", name, at);
      break;
    case TDemoTag::KeyDown:
      rec.Key = static_cast<uint16_t>(r.Get(2, ""));
      rec.Phase = flag(r.Get(1, ""), "event phase");
      break;
    case TDemoTag::Close: rec.Phase = flag(r.Get(1, ""), "event phase"); break;
    }
    demo.Records.push_back(rec);
  }
}

namespace {

// What an entry that is not a regular file is, for the message.
std::string NotAFile(unsigned mode) {
#ifdef _WIN32
  if ((mode & _S_IFMT) == _S_IFDIR) return "a directory";
#else
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
  if (S_ISSOCK(mode)) return "a socket";
#endif
  return "not a regular file";
}

// The file's bytes, at most MaxDemoBytes of them, read through a descriptor
// opened without waiting (a FIFO never blocks the open) and checked to be a
// regular file before anything is read.
std::string DemoFileBytes(const std::string& path) {
#ifdef _WIN32
  const int fd = ::_wopen(WidePath(path).c_str(), _O_RDONLY | _O_BINARY | _O_NOINHERIT);
#else
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
#endif
  if (fd < 0) {
    const int error = errno;
    if (error == ENOENT) throw TDemoError(path + ": no such demo file");
    throw TDemoError(path + ": cannot open the demo: " + std::strerror(error));
  }
#ifdef _WIN32
  const auto readSome = [fd](char* to, size_t n) { return ::_read(fd, to, static_cast<unsigned>(n)); };
  struct TCloser {
    int Fd;
    ~TCloser() { ::_close(Fd); }
  } closer{fd};
#else
  const auto readSome = [fd](char* to, size_t n) { return ::read(fd, to, n); };
  struct TCloser {
    int Fd;
    ~TCloser() { ::close(Fd); }
  } closer{fd};
#endif
#ifdef _WIN32
  struct _stat64 st {};
  const bool stated = ::_fstat64(fd, &st) == 0;
  const bool regular = (st.st_mode & _S_IFMT) == _S_IFREG;
#else
  struct stat st {};
  const bool stated = ::fstat(fd, &st) == 0;
  const bool regular = S_ISREG(st.st_mode);
#endif
  if (!stated) throw TDemoError(path + ": cannot read the demo: " + std::strerror(errno));
  if (!regular) throw TDemoError(path + ": not a demo file: it is " + NotAFile(static_cast<unsigned>(st.st_mode)));
  const uint64_t size = static_cast<uint64_t>(st.st_size);
  if (size > MaxDemoBytes)
    throw TDemoError(path + ": demo too large (" + std::to_string(size) + " bytes; at most " +
                     std::to_string(MaxDemoBytes) + ")");
  // Room for the size the file gives and one byte more, grown as needed up
  // to one byte past the limit: a file that grows while it is read (or says
  // less than it holds, as /proc does) is read only so far, and the parser
  // refuses what is over the limit.
  std::string bytes(static_cast<size_t>(size) + 1, '\0');
  size_t used = 0;
  for (;;) {
    if (used == bytes.size()) {
      if (bytes.size() > MaxDemoBytes) break;
      bytes.resize(std::min<size_t>(bytes.size() * 2, MaxDemoBytes + 1));
    }
    const auto n = readSome(bytes.data() + used, std::min<size_t>(bytes.size() - used, 1u << 20));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) throw TDemoError(path + ": cannot read the demo: " + std::strerror(errno));
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  bytes.resize(used);
  return bytes;
}

} // namespace

TDemo ReadDemo(const std::string& path) { return ParseDemo(DemoFileBytes(path), path); }

std::string DemoBytes(const TDemo& demo) {
  std::string out = HeaderBytes(demo.Header);
  for (size_t t = 0; t < demo.TurnStart.size(); ++t) {
    if (t > 0) out.push_back(static_cast<char>(TDemoTag::Turn));
    const size_t end = t + 1 < demo.TurnStart.size() ? demo.TurnStart[t + 1] : demo.Records.size();
    for (size_t i = demo.TurnStart[t]; i < end; ++i) out += RecordBytes(demo.Records[i]);
  }
  out.push_back(static_cast<char>(TDemoTag::End));
  PutLE(out, demo.TurnStart.size(), 4);
  PutLE(out, Crc32(0, out.data(), out.size()), 4);
  return out;
}

// ---- recorder

const TFileKind& DemoFileKind() {
  static const TFileKind kind = FileKindWithMagic("a demo", std::string(Magic, sizeof Magic));
  return kind;
}

TDemoRecorder::TDemoRecorder(std::unique_ptr<TPlatformBackend> inner, const std::string& path,
                             const TDemoHeader& header)
    : TForwardingBackend(std::move(inner)), Path(path) {
  // Only a new file or a demo is written over, and never a FIFO or a device.
  TWriteRules rules;
  rules.Kind = &DemoFileKind();
  try {
    Writer = std::make_unique<TFileWriter>(path, rules);
  } catch (const TFileWriteError& e) {
    throw TDemoError(e.what());
  }
  File = Writer->Stream();
  const std::string h = HeaderBytes(header);
  Crc = Crc32(0, h.data(), h.size());
  Write(h);
  Written = h.size();
  Turns = 1;
}

TDemoRecorder::~TDemoRecorder() = default;

void TDemoRecorder::WriteFailed(int error) {
  if (Failed) return;
  Failed = true;
  Error = Path + ": writing the demo failed" + (error != 0 ? std::string(": ") + std::strerror(error) : "") +
          "; the recording is lost";
  if (OnWriteError) OnWriteError(Error);
}

void TDemoRecorder::Write(const std::string& bytes) {
  if (Failed) return;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), File) != bytes.size()) WriteFailed(errno);
}

void TDemoRecorder::Put(const TDemoRecord& r) {
  if (!File || Full) return;
  const std::string b = RecordBytes(r);
  // Room is kept for the end record; a full demo ends where it is.
  if (Written + b.size() + 9 > MaxDemoBytes) {
    Full = true;
    return;
  }
  Written += b.size();
  if (r.Tag == TDemoTag::Turn) {
    ++Turns;
    TurnEvents = 0;
    // The turns so far go to the file now: a write error shows at once, and
    // a recording cut off by a crash keeps all but the latest turn.
    errno = 0;
    if (!Failed && std::fflush(File) != 0) WriteFailed(errno);
  }
  Crc = Crc32(Crc, b.data(), b.size());
  Write(b);
}

bool TDemoRecorder::Finish(std::string& error) {
  if (!File) {
    error = Error;
    return !Failed;
  }
  std::string end(1, static_cast<char>(TDemoTag::End));
  PutLE(end, Turns, 4);
  Crc = Crc32(Crc, end.data(), end.size());
  PutLE(end, Crc, 4);
  Write(end);
  File = nullptr;
  try {
    Writer->Close();
  } catch (const TFileWriteError&) {
    WriteFailed(errno);
  }
  error = Error;
  return !Failed;
}

uint32_t TDemoRecorder::TickCount() {
  const uint32_t v = Inner->TickCount();
  Put({TDemoTag::Tick, 0, 0, v});
  return v;
}

int64_t TDemoRecorder::Counter() {
  const int64_t v = Inner->Counter();
  Put({TDemoTag::Counter, 0, 0, v});
  return v;
}

int64_t TDemoRecorder::CounterFrequency() {
  const int64_t v = Inner->CounterFrequency();
  Put({TDemoTag::Frequency, 0, 0, v});
  return v;
}

bool TDemoRecorder::KeyHeld(int vk) {
  const bool v = Inner->KeyHeld(vk);
  if (vk >= 0 && vk < 256) Put({TDemoTag::Key, 0, static_cast<uint16_t>(vk), v});
  return v;
}

TPoint TDemoRecorder::CursorPos() {
  const TPoint p = Inner->CursorPos();
  Put({TDemoTag::Cursor, 0, 0, 0, p.X, p.Y});
  return p;
}

TPoint TDemoRecorder::ScreenSize() {
  const TPoint p = Inner->ScreenSize();
  Put({TDemoTag::Screen, 0, 0, 0, p.X, p.Y});
  return p;
}

TRect TDemoRecorder::WindowBounds() {
  const TRect r = Inner->WindowBounds();
  Put({TDemoTag::Window, 0, 0, 0, r.Left, r.Top, r.Width, r.Height});
  return r;
}

bool TDemoRecorder::WindowActive() {
  const bool v = Inner->WindowActive();
  Put({TDemoTag::Active, 0, 0, v});
  return v;
}

bool TDemoRecorder::WindowMinimised() {
  const bool v = Inner->WindowMinimised();
  Put({TDemoTag::Minimised, 0, 0, v});
  return v;
}

void TDemoRecorder::PumpEvents(bool wait, const TWindowEvents& sink) {
  // A pump without waiting opens each turn of the message loop.
  if (!wait) Put({TDemoTag::Turn});
  const uint8_t phase = wait ? 1 : 0;
  TWindowEvents recorded;
  // Events beyond the bound of a turn are neither recorded nor delivered, so
  // that the game and its replay see the same.
  recorded.KeyDown = [&](int vk) {
    if (++TurnEvents > MaxEventsPerTurn) return;
    Put({TDemoTag::KeyDown, phase, static_cast<uint16_t>(vk)});
    if (sink.KeyDown) sink.KeyDown(vk);
  };
  recorded.CloseRequested = [&] {
    if (++TurnEvents > MaxEventsPerTurn) return;
    Put({TDemoTag::Close, phase});
    if (sink.CloseRequested) sink.CloseRequested();
  };
  Inner->PumpEvents(wait, recorded);
}

// ---- player

TDemoPlayer::TDemoPlayer(std::unique_ptr<TPlatformBackend> inner, TDemo demo)
    : TForwardingBackend(std::move(inner)), Demo(std::move(demo)) {
  LastKey.fill(0);
  Cursor.fill(0);
  KeyCursor.fill(0);
}

size_t TDemoPlayer::TurnEnd() const {
  return Turn + 1 < Demo.TurnStart.size() ? Demo.TurnStart[Turn + 1] : Demo.Records.size();
}

const TDemoRecord* TDemoPlayer::Next(TDemoTag tag, int vk) {
  if (Finished()) return nullptr;
  const size_t end = TurnEnd();
  size_t& i = vk >= 0 ? KeyCursor[static_cast<size_t>(vk)] : Cursor[static_cast<size_t>(tag) & 15];
  while (i < end && (Demo.Records[i].Tag != tag || (vk >= 0 && Demo.Records[i].Key != vk))) ++i;
  if (i >= end) return nullptr;
  const TDemoRecord* r = &Demo.Records[i++];
  if (vk < 0) Last[static_cast<size_t>(tag) & 15] = *r;
  return r;
}

uint32_t TDemoPlayer::TickCount() {
  const TDemoRecord* r = Next(TDemoTag::Tick);
  return static_cast<uint32_t>((r ? *r : Last[static_cast<size_t>(TDemoTag::Tick)]).Value);
}

int64_t TDemoPlayer::Counter() {
  const TDemoRecord* r = Next(TDemoTag::Counter);
  return (r ? *r : Last[static_cast<size_t>(TDemoTag::Counter)]).Value;
}

int64_t TDemoPlayer::CounterFrequency() {
  const TDemoRecord* r = Next(TDemoTag::Frequency);
  return (r ? *r : Last[static_cast<size_t>(TDemoTag::Frequency)]).Value;
}

bool TDemoPlayer::KeyHeld(int vk) {
  if (vk < 0 || vk >= 256) return false;
  if (const TDemoRecord* r = Next(TDemoTag::Key, vk)) LastKey[static_cast<size_t>(vk)] = r->Value != 0;
  return LastKey[static_cast<size_t>(vk)] != 0;
}

TPoint TDemoPlayer::CursorPos() {
  const TDemoRecord* r = Next(TDemoTag::Cursor);
  const TDemoRecord& v = r ? *r : Last[static_cast<size_t>(TDemoTag::Cursor)];
  return {v.A, v.B};
}

TPoint TDemoPlayer::ScreenSize() {
  const TDemoRecord* r = Next(TDemoTag::Screen);
  const TDemoRecord& v = r ? *r : Last[static_cast<size_t>(TDemoTag::Screen)];
  return {v.A, v.B};
}

TRect TDemoPlayer::WindowBounds() {
  const TDemoRecord* r = Next(TDemoTag::Window);
  const TDemoRecord& v = r ? *r : Last[static_cast<size_t>(TDemoTag::Window)];
  return {v.A, v.B, v.C, v.D};
}

bool TDemoPlayer::WindowActive() {
  const TDemoRecord* r = Next(TDemoTag::Active);
  return (r ? *r : Last[static_cast<size_t>(TDemoTag::Active)]).Value != 0;
}

bool TDemoPlayer::WindowMinimised() {
  const TDemoRecord* r = Next(TDemoTag::Minimised);
  return (r ? *r : Last[static_cast<size_t>(TDemoTag::Minimised)]).Value != 0;
}

bool TDemoPlayer::TurnHasKeyDown(size_t turn, int vk) const {
  if (turn >= Demo.TurnStart.size()) return false;
  const size_t end = turn + 1 < Demo.TurnStart.size() ? Demo.TurnStart[turn + 1] : Demo.Records.size();
  for (size_t i = Demo.TurnStart[turn]; i < end; ++i)
    if (Demo.Records[i].Tag == TDemoTag::KeyDown && Demo.Records[i].Key == vk) return true;
  return false;
}

bool TDemoPlayer::TurnMoment(size_t turn, int64_t& counter, int64_t& frequency) const {
  if (turn >= Demo.TurnStart.size()) return false;
  const size_t end = turn + 1 < Demo.TurnStart.size() ? Demo.TurnStart[turn + 1] : Demo.Records.size();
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
  const size_t end = TurnEnd();
  for (size_t i = Demo.TurnStart[Turn]; i < end; ++i) {
    const TDemoRecord& r = Demo.Records[i];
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
  Inner->PumpEvents(false, live);
  if (Stopped) return;
  if (wait) {
    Deliver(1, sink);
    return;
  }
  if (!Finished()) ++Turn;
  if (Finished()) {
    if (sink.CloseRequested) sink.CloseRequested();
    return;
  }
  Cursor.fill(Demo.TurnStart[Turn]);
  KeyCursor.fill(Demo.TurnStart[Turn]);
  Deliver(0, sink);
}
