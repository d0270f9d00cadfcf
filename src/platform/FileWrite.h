// Opening files for writing without waiting and without clobbering: the one
// place that creates or replaces a file, under the demo recorder, the model
// and map writers, the screenshots and the tools. A target is written only
// when it is new or an existing regular file (a FIFO, a device, a directory
// or a socket is refused, naming which), and, when the caller says what it
// writes, only when the existing file is of that kind. Nothing here waits for
// another process: a FIFO is never opened for writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <stdexcept>
#include <string>

// The message names the path and what is wrong.
class TFileWriteError : public std::runtime_error {
public:
  explicit TFileWriteError(const std::string& message) : std::runtime_error(message) {}
};

// The kind of file being written. An existing file at the target is replaced
// only when it is empty or Matches accepts its first HeadBytes bytes (fewer
// when the file is shorter; SIZE_MAX gives the whole file).
struct TFileKind {
  std::string Name; // for messages: "a PNG picture"
  size_t HeadBytes = 0;
  std::function<bool(const uint8_t* head, size_t size)> Matches;
};
// A kind recognised by the bytes it starts with.
TFileKind FileKindWithMagic(const std::string& name, const std::string& magic);

struct TWriteRules {
  bool MustBeNew = false;          // any existing entry is refused: the name is reserved
  const TFileKind* Kind = nullptr; // an existing file must be of this kind
};

// Whether path may be written under the rules, without writing it. Throws
// TFileWriteError naming the path.
void CheckWriteTarget(const std::string& path, const TWriteRules& rules = {});

// A file written in place, from the start: for a stream written piece by
// piece (a recording). An existing file is checked and only then emptied.
class TFileWriter {
public:
  // Throws TFileWriteError naming the path.
  explicit TFileWriter(const std::string& path, const TWriteRules& rules = {});
  // Closes the file if Close has not; the file stays.
  ~TFileWriter();
  TFileWriter(const TFileWriter&) = delete;
  TFileWriter& operator=(const TFileWriter&) = delete;

  std::FILE* Stream() const { return File; }
  // Throws TFileWriteError naming the path.
  void Write(const void* data, size_t size);
  // Flushes and closes; throws TFileWriteError on the first failure.
  void Close();
  // Closes and deletes the file, giving a reserved name back (after a failed
  // write). Never throws.
  void Remove();

  const std::string& Path() const { return Name; }
  // The target was an existing file, now emptied.
  bool Replaced() const { return Existed; }

private:
  std::FILE* File = nullptr;
  std::string Name;
  bool Existed = false;
};

// A whole file written into a temporary in the target's folder and moved
// over the target only once it is complete, so that a failure or a signal
// never leaves a cut target. The temporary is removed when the file is not
// committed.
class TWholeFileWriter {
public:
  // Checks the target and creates the temporary; throws TFileWriteError.
  explicit TWholeFileWriter(const std::string& path, const TWriteRules& rules = {});
  ~TWholeFileWriter();
  TWholeFileWriter(const TWholeFileWriter&) = delete;
  TWholeFileWriter& operator=(const TWholeFileWriter&) = delete;

  std::FILE* Stream() const { return File; }
  void Write(const void* data, size_t size);
  // Closes the temporary and moves it over the target (beside an existing
  // one when MustBeNew). Throws TFileWriteError naming the path;
  // the target is then as it was.
  void Commit();

  const std::string& Path() const { return Name; }
  const std::string& TemporaryPath() const { return Temporary; }

private:
  void Discard();
  std::FILE* File = nullptr;
  std::string Name;   // as the caller gave it, for messages
  std::string Target; // what the rename replaces: a link's destination
  std::string Temporary;
  TWriteRules Rules;
  bool Committed = false;
};

// The bytes as the whole content of path, through a TWholeFileWriter.
void WriteFileWhole(const std::string& path, const void* data, size_t size, const TWriteRules& rules = {});
