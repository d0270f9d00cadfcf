#include "world/FileRead.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>

#include "world/DataError.h"

#ifdef _WIN32
#include <filesystem>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

[[noreturn]] void Fail(const std::string& path, const char* what, const std::string& reason, TReadFault fault) {
  TFileReadError error(path + ": " + what + ": " + reason, fault);
  error.Reason = reason;
  throw error;
}

[[noreturn]] void FailOpen(const std::string& path, int error) {
  Fail(path, "cannot open", std::strerror(error), error == ENOENT ? TReadFault::Missing : TReadFault::CannotOpen);
}

[[noreturn]] void FailRead(const std::string& path, const std::string& reason) {
  Fail(path, "cannot read", reason, TReadFault::CannotRead);
}

[[noreturn]] void FailNotAFile(const std::string& path, const std::string& reason, TEntryKind entry) {
  TFileReadError error(path + ": cannot read: " + reason, TReadFault::NotAFile);
  error.Entry = entry;
  throw error;
}

[[noreturn]] void FailTooLarge(const std::string& path, const std::string& message, uint64_t size) {
  TFileReadError error(path + ": " + message, TReadFault::TooLarge);
  error.Size = size;
  throw error;
}

std::string TooLarge(uint64_t size) {
  return "file of " + std::to_string(size) + " bytes is too large to read into memory";
}

// The most a file may hold before it is read, and what is said otherwise.
struct TLimit {
  uint64_t Bytes = std::numeric_limits<uint64_t>::max();
  std::string Message;
};

const char* GrewMessage = "the file grew while it was read";
const char* ShrankMessage = "the file shrank while it was read";

#ifdef _WIN32

// The plain fallback: the file system says what the entry is and how large,
// and the standard library reads it.
template <class TAlloc>
size_t ReadFileInto(const std::string& path, TAlloc alloc, const TLimit& limit) {
  namespace fs = std::filesystem;
  const fs::path native = fs::u8path(path);
  std::error_code ec;
  const fs::file_status status = fs::status(native, ec);
  if (ec)
    Fail(path, "cannot open", ec.message(),
         status.type() == fs::file_type::not_found ? TReadFault::Missing : TReadFault::CannotOpen);
  if (fs::is_directory(status)) FailNotAFile(path, std::strerror(EISDIR), TEntryKind::Directory);
  if (!fs::is_regular_file(status)) FailNotAFile(path, "not a regular file", TEntryKind::Other);
  const uintmax_t size = fs::file_size(native, ec);
  if (ec) FailRead(path, ec.message());
  if (size > limit.Bytes) FailTooLarge(path, limit.Message, size);
  if (size > std::numeric_limits<size_t>::max() / 2) FailTooLarge(path, "cannot read: " + TooLarge(size), size);

  std::FILE* f = _wfopen(native.c_str(), L"rb");
  if (!f) FailOpen(path, errno);
  struct Closer {
    std::FILE* F;
    ~Closer() { std::fclose(F); }
  } closer{f};
  uint8_t* data = alloc(static_cast<size_t>(size));
  const size_t used = size ? std::fread(data, 1, static_cast<size_t>(size), f) : 0;
  if (std::ferror(f)) FailRead(path, std::strerror(errno ? errno : EIO));
  if (used < size) FailRead(path, ShrankMessage);
  if (std::fgetc(f) != EOF) FailRead(path, GrewMessage);
  return used;
}

#else

// A FIFO, a device or a socket (or anything else but a regular file or a
// directory) where a file was to be read.
[[noreturn]] void FailNotRegular(const std::string& path, mode_t mode) {
  const TEntryKind entry = S_ISFIFO(mode)   ? TEntryKind::Fifo
                           : S_ISCHR(mode)  ? TEntryKind::CharacterDevice
                           : S_ISBLK(mode)  ? TEntryKind::BlockDevice
                           : S_ISSOCK(mode) ? TEntryKind::Socket
                                            : TEntryKind::Other;
  const char* kind = entry == TEntryKind::Fifo              ? " (a FIFO)"
                     : entry == TEntryKind::CharacterDevice ? " (a character device)"
                     : entry == TEntryKind::BlockDevice     ? " (a block device)"
                     : entry == TEntryKind::Socket          ? " (a socket)"
                                                            : "";
  FailNotAFile(path, std::string("not a regular file") + kind, entry);
}

// Opened without waiting, so that a FIFO with no writer cannot hold the
// program; only a regular file is read, and only as many bytes as it had
// when it was opened: a device or a file that keeps growing cannot fill the
// memory.
template <class TAlloc>
size_t ReadFileInto(const std::string& path, TAlloc alloc, const TLimit& limit) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) FailOpen(path, errno);
  struct Closer {
    int Fd;
    ~Closer() { ::close(Fd); }
  } closer{fd};

  struct stat st {};
  if (::fstat(fd, &st) != 0) FailRead(path, std::strerror(errno));
  if (S_ISDIR(st.st_mode)) FailNotAFile(path, std::strerror(EISDIR), TEntryKind::Directory);
  if (!S_ISREG(st.st_mode)) FailNotRegular(path, st.st_mode);
  // Reads of a regular file do not block anyway; the flag goes so that a
  // file system that honours it cannot return a short read for no reason.
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);

  const uint64_t size = st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
  if (size > limit.Bytes) FailTooLarge(path, limit.Message, size);
  if (size > std::numeric_limits<size_t>::max() / 2) FailTooLarge(path, "cannot read: " + TooLarge(size), size);
  uint8_t* data = alloc(static_cast<size_t>(size));

  // One byte beyond the size tells a file that grew from one read to its end.
  size_t used = 0;
  for (;;) {
    uint8_t extra = 0;
    uint8_t* to = used < size ? data + used : &extra;
    const size_t room = used < size ? static_cast<size_t>(size) - used : 1;
    const ssize_t n = ::read(fd, to, room);
    if (n < 0) {
      if (errno == EINTR) continue;
      FailRead(path, std::strerror(errno));
    }
    if (n == 0) break;
    if (used >= size) FailRead(path, GrewMessage);
    used += static_cast<size_t>(n);
  }
  if (used < size) FailRead(path, ShrankMessage);
  return used;
}

#endif

// An allocation that fails names the file it was for.
template <class TAlloc>
size_t ReadNamed(const std::string& path, TAlloc alloc, const TLimit& limit = {}) {
  try {
    return ReadFileInto(path, alloc, limit);
  } catch (const std::bad_alloc&) {
    FailRead(path, "not enough memory to read the file");
  }
}

} // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  ReadNamed(path, [&](size_t size) {
    bytes.resize(size);
    return bytes.data();
  });
  return bytes;
}

std::vector<uint8_t> ReadWholeFile(const std::string& path, uint64_t limit, const std::string& tooLarge) {
  std::vector<uint8_t> bytes;
  ReadNamed(
      path,
      [&](size_t size) {
        bytes.resize(size);
        return bytes.data();
      },
      TLimit{limit, tooLarge});
  return bytes;
}

TFileImage ReadFileImage(const std::string& path) {
  TFileImage image;
  image.Size = ReadNamed(path, [&](size_t size) {
    // Left uninitialised: every byte that counts is read into it.
    image.Bytes.reset(new uint8_t[size ? size : 1]);
    return image.Bytes.get();
  });
  return image;
}
