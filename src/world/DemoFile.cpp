// The demo file's bytes: the header, one record a reading or event, the end
// record with the turn count and the CRC-32 of everything before it.
#include "world/DemoFile.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/FileWrite.h"
#include "world/ByteReader.h"
#include "world/Crc32.h"
#include "world/FileRead.h"

namespace {

constexpr char Magic[8] = {'V', 'R', 'E', 'S', 'K', 'D', 'E', 'M'};
constexpr size_t MaxSettings = 4096;
// About two hours of play at 60 frames a second. Held in memory as records
// of 32 bytes each, a demo takes at most 16 times its size.
constexpr size_t MaxDemoBytes = 64u << 20;
// The end record: its tag, the turn count and the CRC.
constexpr size_t EndRecordSize = 9;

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
  case TDemoTag::Counter:
  case TDemoTag::Frequency: return 8;
  case TDemoTag::Key: return 2;
  case TDemoTag::Cursor:
  case TDemoTag::Screen: return 8;
  case TDemoTag::Active:
  case TDemoTag::Minimised: return 1;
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

std::string EndRecordBytes(uint32_t turns) {
  std::string end(1, static_cast<char>(TDemoTag::End));
  PutLE(end, turns, 4);
  return end;
}

std::string TooLarge(const std::string& name, uint64_t size) {
  return name + ": demo too large (" + std::to_string(size) + " bytes; at most " + std::to_string(MaxDemoBytes) + ")";
}

// A recorded size the game could not have read: a side beyond the largest
// window (or below zero, which no display reports).
void CheckSize(int32_t w, int32_t h, const char* what, const std::string& name, size_t at) {
  if (w >= 0 && w <= MaxWindowSide && h >= 0 && h <= MaxWindowSide) return;
  throw TDemoError(name + ": damaged demo: " + what + " size " + std::to_string(w) + " x " + std::to_string(h) +
                   " at byte " + std::to_string(at) + " (each side 0 to " + std::to_string(MaxWindowSide) + ")");
}

uint8_t Flag(uint64_t v, const char* what, const std::string& name, size_t at) {
  if (v > 1)
    throw TDemoError(name + ": damaged demo: " + what + " " + std::to_string(v) + " at byte " + std::to_string(at) +
                     " (0 or 1)");
  return static_cast<uint8_t>(v);
}

// A file that ends before its end record: the recording was cut off (the
// game was killed, or the machine lost power). Every turn followed by the
// start of another is whole; the last one may not be and is dropped.
TDemo CutOff(TDemo demo, const std::string& name) {
  if (demo.TurnStart.size() < 2) throw TDemoError(name + ": truncated demo: it ends before its first whole turn");
  demo.Records.resize(demo.TurnStart.back());
  demo.TurnStart.pop_back();
  const size_t last = demo.TurnStart.size() - 1;
  demo.Cut = true;
  demo.Warning = name +
                 ": the recording was cut off (the demo has no end record); it plays up to its last whole turn, turn " +
                 std::to_string(last);
  return demo;
}

// The fields of one record after its tag, whose bytes are all there.
TDemoRecord ReadRecord(TByteReader& r, TDemoTag tag, const std::string& name, size_t at) {
  TDemoRecord rec;
  rec.Tag = tag;
  const auto field = [&](size_t bytes) { return r.ReadUnsigned(bytes, "a record"); };
  const auto int32 = [&] { return static_cast<int32_t>(static_cast<uint32_t>(field(4))); };
  switch (tag) {
  case TDemoTag::Tick: rec.Value = static_cast<int64_t>(field(4)); break;
  case TDemoTag::Counter:
  case TDemoTag::Frequency: rec.Value = static_cast<int64_t>(field(8)); break;
  case TDemoTag::Key:
    rec.Key = static_cast<uint16_t>(field(1));
    rec.Value = Flag(field(1), "key state", name, at);
    break;
  case TDemoTag::Cursor:
  case TDemoTag::Screen:
    rec.A = int32();
    rec.B = int32();
    if (tag == TDemoTag::Screen) CheckSize(rec.A, rec.B, "screen", name, at);
    break;
  case TDemoTag::Active:
  case TDemoTag::Minimised: rec.Value = Flag(field(1), "window state", name, at); break;
  case TDemoTag::Window:
    for (int32_t* v : {&rec.A, &rec.B, &rec.C, &rec.D}) *v = int32();
    CheckSize(rec.C, rec.D, "window", name, at);
    break;
  case TDemoTag::KeyDown:
    rec.Key = static_cast<uint16_t>(field(2));
    rec.Phase = Flag(field(1), "event phase", name, at);
    break;
  case TDemoTag::Close: rec.Phase = Flag(field(1), "event phase", name, at); break;
  case TDemoTag::Turn:
  case TDemoTag::End: break;
  }
  return rec;
}

TDemo ParseRecords(TByteReader& r, const uint8_t* data, const std::string& name, TDemo demo) {
  demo.TurnStart.push_back(0);
  size_t events = 0; // key-down and close events in the current turn
  for (;;) {
    const size_t at = r.Offset();
    if (r.Remaining() == 0) return CutOff(std::move(demo), name);
    const auto tag = static_cast<TDemoTag>(r.ReadUnsigned(1, "a record"));
    const int payload = PayloadSize(tag);
    if (payload < 0)
      throw TDemoError(name + ": damaged demo: unknown record type " + std::to_string(static_cast<int>(tag)) +
                       " at byte " + std::to_string(at));
    if (r.Remaining() < static_cast<size_t>(payload)) return CutOff(std::move(demo), name);
    if ((tag == TDemoTag::KeyDown || tag == TDemoTag::Close) && ++events > MaxEventsPerTurn)
      throw TDemoError(name + ": damaged demo: more than " + std::to_string(MaxEventsPerTurn) +
                       " key and close events in turn " + std::to_string(demo.TurnStart.size() - 1) + " (at byte " +
                       std::to_string(at) + ")");
    if (tag == TDemoTag::Turn) {
      demo.TurnStart.push_back(demo.Records.size());
      events = 0;
      continue;
    }
    if (tag == TDemoTag::End) {
      const uint64_t turns = r.ReadUnsigned(4, "the end record");
      const uint32_t expected = Crc32(data, r.Offset());
      const uint64_t crc = r.ReadUnsigned(4, "the end record");
      if (turns != demo.TurnStart.size())
        throw TDemoError(name + ": damaged demo: the end record counts " + std::to_string(turns) +
                         " turns, the file holds " + std::to_string(demo.TurnStart.size()));
      if (crc != expected) throw TDemoError(name + ": damaged demo: checksum mismatch");
      if (r.Remaining() != 0)
        throw TDemoError(name + ": damaged demo: " + std::to_string(r.Remaining()) + " bytes after the end record");
      return demo;
    }
    demo.Records.push_back(ReadRecord(r, tag, name, at));
  }
}

TDemo ParseImage(const uint8_t* data, size_t size, const std::string& name) {
  if (size > MaxDemoBytes) throw TDemoError(TooLarge(name, size));
  if (size < sizeof Magic || std::memcmp(data, Magic, sizeof Magic) != 0)
    throw TDemoError(name + ": not a demo (it does not begin with VRESKDEM)");
  TByteReader r(data, size, name);
  // Only the header can be cut short: a record that is marks where the
  // recording stopped.
  r.SetContext("truncated demo");
  try {
    r.ReadBytes(sizeof Magic, "the signature");
    const uint64_t version = r.ReadUnsigned(4, "the header");
    if (version != DemoVersion)
      throw TDemoError(name + ": demo format version " + std::to_string(version) + "; this game plays version " +
                       std::to_string(DemoVersion));
    TDemo demo;
    demo.Header.DataDigest = r.ReadUnsigned(8, "the header");
    demo.Header.Seed = static_cast<uint32_t>(r.ReadUnsigned(4, "the header"));
    const uint64_t settings = r.ReadUnsigned(4, "the header");
    if (settings > MaxSettings)
      throw TDemoError(name + ": damaged demo: settings of " + std::to_string(settings) + " bytes (at most " +
                       std::to_string(MaxSettings) + ")");
    demo.Header.Settings = r.ReadBytes(static_cast<size_t>(settings), "the settings text");
    return ParseRecords(r, data, name, std::move(demo));
  } catch (const TDemoError&) {
    throw;
  } catch (const TDataError& e) {
    // The byte reader's words, as a demo's fault.
    throw TDemoError(e.what());
  }
}

// What an entry that is not a regular file is, for the message.
const char* EntryWords(TEntryKind entry) {
  switch (entry) {
  case TEntryKind::Directory: return "a directory";
  case TEntryKind::Fifo: return "a FIFO (named pipe)";
  case TEntryKind::CharacterDevice:
  case TEntryKind::BlockDevice: return "a device";
  case TEntryKind::Socket: return "a socket";
  default: return "not a regular file";
  }
}

// What kept a demo file from being read, in the demo's words.
std::string ReadFault(const std::string& path, const TFileReadError& e) {
  switch (e.Fault) {
  case TReadFault::Missing: return path + ": no such demo file";
  case TReadFault::CannotOpen: return path + ": cannot open the demo: " + e.Reason;
  case TReadFault::NotAFile: return path + ": not a demo file: it is " + EntryWords(e.Entry);
  case TReadFault::TooLarge: return TooLarge(path, e.Size);
  case TReadFault::CannotRead: break;
  }
  return path + ": cannot read the demo: " + e.Reason;
}

} // namespace

TDemo ParseDemo(const std::string& bytes, const std::string& name) {
  return ParseImage(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), name);
}

TDemo ReadDemo(const std::string& path) {
  std::vector<uint8_t> bytes;
  try {
    bytes = ReadWholeFile(path, MaxDemoBytes, "");
  } catch (const TFileReadError& e) {
    throw TDemoError(ReadFault(path, e));
  }
  return ParseImage(bytes.data(), bytes.size(), path);
}

std::string DemoBytes(const TDemo& demo) {
  std::string out = HeaderBytes(demo.Header);
  for (size_t t = 0; t < demo.TurnStart.size(); ++t) {
    if (t > 0) out.push_back(static_cast<char>(TDemoTag::Turn));
    for (size_t i = demo.TurnStart[t], end = demo.TurnEnd(t); i < end; ++i) out += RecordBytes(demo.Records[i]);
  }
  out += EndRecordBytes(static_cast<uint32_t>(demo.TurnStart.size()));
  PutLE(out, Crc32(out.data(), out.size()), 4);
  return out;
}

const TFileKind& DemoFileKind() {
  static const TFileKind kind = FileKindWithMagic("a demo", std::string(Magic, sizeof Magic));
  return kind;
}

// ---- the recording's file

TDemoFileWriter::TDemoFileWriter(const std::string& path, const TDemoHeader& header) : Path(path) {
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
  Crc = Crc32(h.data(), h.size());
  Write(h);
  Written = h.size();
  Turns = 1;
}

TDemoFileWriter::~TDemoFileWriter() = default;

void TDemoFileWriter::WriteFailed(int error) {
  if (Failed) return;
  Failed = true;
  Error = Path + ": writing the demo failed" + (error != 0 ? std::string(": ") + std::strerror(error) : "") +
          "; the recording is lost";
  if (OnWriteError) OnWriteError(Error);
}

void TDemoFileWriter::Write(const std::string& bytes) {
  if (Failed) return;
  errno = 0;
  if (std::fwrite(bytes.data(), 1, bytes.size(), File) != bytes.size()) WriteFailed(errno);
}

void TDemoFileWriter::Put(const TDemoRecord& r) {
  if (!File || IsFull) return;
  const std::string b = RecordBytes(r);
  // Room is kept for the end record; a full demo ends where it is.
  if (Written + b.size() + EndRecordSize > MaxDemoBytes) {
    IsFull = true;
    return;
  }
  Written += b.size();
  if (r.Tag == TDemoTag::Turn) {
    ++Turns;
    // The turns so far go to the file now: a write error shows at once, and
    // a recording cut off by a crash keeps all but the latest turn.
    errno = 0;
    if (!Failed && std::fflush(File) != 0) WriteFailed(errno);
  }
  Crc = Crc32(b.data(), b.size(), Crc);
  Write(b);
}

bool TDemoFileWriter::Finish(std::string& error) {
  if (!File) {
    error = Error;
    return !Failed;
  }
  std::string end = EndRecordBytes(Turns);
  Crc = Crc32(end.data(), end.size(), Crc);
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
