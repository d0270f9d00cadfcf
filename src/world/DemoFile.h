// The demo file: its header, records and end record with the CRC-32, read
// through the byte reader and the file reader and written through the
// non-blocking file writer (docs/formats.md). The recorder (platform/Demo.h)
// writes through TDemoFileWriter; the shell, the simulator, the tools and the
// tests read and write whole demos.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "platform/Demo.h"
#include "world/DataError.h"

constexpr uint32_t DemoVersion = 1;

// A demo that cannot be used: the message names the file and the fault.
class TDemoError : public TDataError {
public:
  using TDataError::TDataError;
};

// Reads and checks a whole demo. Throws TDemoError. A file that ends without
// its end record (cut off by a crash or a power cut) gives its whole turns,
// with Cut and Warning set; one that holds no whole turn is refused.
TDemo ReadDemo(const std::string& path);
TDemo ParseDemo(const std::string& bytes, const std::string& name);
std::string DemoBytes(const TDemo& demo); // the file image of a demo

// What a demo file is, for the writers' rules: it starts with the signature.
struct TFileKind;
const TFileKind& DemoFileKind();

class TFileWriter;

// A recording's file, written as the records come: the header at once, each
// turn pushed to the file when the next one opens (a write error shows within
// a frame, and a recording cut off by a crash keeps all but its latest turn),
// the end record at Finish. A demo that would grow past the largest one a
// reader takes ends where it is.
class TDemoFileWriter : public TDemoSink {
public:
  // Throws TDemoError when the file cannot be made, and when path names
  // anything but a new file, an empty one or a demo (never waiting on a FIFO).
  TDemoFileWriter(const std::string& path, const TDemoHeader& header);
  ~TDemoFileWriter() override;

  void Put(const TDemoRecord& r) override;
  bool Finish(std::string& error) override;
  bool Full() const override { return IsFull; }
  const std::string& WriteError() const override { return Error; }

private:
  void Write(const std::string& bytes);
  void WriteFailed(int error);
  std::unique_ptr<TFileWriter> Writer;
  std::FILE* File = nullptr; // the writer's stream, null once finished
  std::string Path;
  std::string Error;
  uint32_t Crc = 0;
  uint32_t Turns = 0;
  size_t Written = 0;
  bool Failed = false;
  bool IsFull = false;
};
