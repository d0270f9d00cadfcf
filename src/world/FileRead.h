// Reading whole data files into memory: the one place that opens a file for
// reading, under the model, map and picture readers and the tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "world/DataError.h"

// What kept a file from being read, beside the message, for a reader that
// names the fault in its own words (the demo reader).
enum class TReadFault {
  Missing,    // no entry at the path
  CannotOpen, // the system refused to open it (Reason)
  NotAFile,   // a directory, FIFO, device or socket (Entry)
  TooLarge,   // Size bytes, more than allowed or than memory holds
  CannotRead, // a read failed, or the file grew or shrank (Reason)
};
enum class TEntryKind { RegularFile, Directory, Fifo, CharacterDevice, BlockDevice, Socket, Other };

class TFileReadError : public TDataError {
public:
  TFileReadError(const std::string& message, TReadFault fault) : TDataError(message), Fault(fault) {}
  TReadFault Fault;
  TEntryKind Entry = TEntryKind::Other;
  uint64_t Size = 0;
  std::string Reason;
};

// Reads a whole regular file; throws TFileReadError naming the path when it is
// missing, unreadable, a directory, not a regular file (a FIFO, a device, a
// socket), too large for memory, or when it grows while it is read. Never
// reads more than the size the file had when it was opened, and never waits
// for a writer.
std::vector<uint8_t> ReadWholeFile(const std::string& path);
// The same for a file of a kind that is never large (a settings file): one
// that holds more than limit bytes when it is opened is refused before
// anything is read or allocated, with the message path + ": " + tooLarge.
std::vector<uint8_t> ReadWholeFile(const std::string& path, uint64_t limit, const std::string& tooLarge);

// The same into storage that is not cleared first, for the readers: large
// files are read at about the speed of copying them once.
struct TFileImage {
  std::unique_ptr<uint8_t[]> Bytes;
  size_t Size = 0;
};
TFileImage ReadFileImage(const std::string& path);
