// Files opened for writing without waiting: the target is looked at before
// it is opened, opened without blocking (so a FIFO that appears in between
// cannot hold the program) and looked at again through the open descriptor,
// which is what is written. An existing file is read, checked and only then
// emptied, so a refused file keeps its bytes. On Windows names are UTF-8 on
// our side and opened through the wide calls.
#include "platform/FileWrite.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <process.h>

#include "platform/Win32.h"
#else
#include <climits>
#include <cstdlib>
#include <unistd.h>
#endif

namespace {

[[noreturn]] void Fail(const std::string& path, const std::string& what) { throw TFileWriteError(path + ": " + what); }

[[noreturn]] void FailErrno(const std::string& path, const char* what, int error) {
  Fail(path, std::string(what) + ": " + std::strerror(error));
}

// What an entry that is not a regular file is, for the message.
const char* NotRegularWhat(unsigned mode) {
#ifdef _WIN32
  if ((mode & _S_IFMT) == _S_IFDIR) return "a directory";
  if ((mode & _S_IFMT) == _S_IFIFO) return "a pipe";
  if ((mode & _S_IFMT) == _S_IFCHR) return "a device";
#else
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO (named pipe)";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
#endif
  return "not a regular file";
}

[[noreturn]] void FailNotRegular(const std::string& path, unsigned mode) {
  Fail(path, std::string("not written: it is ") + NotRegularWhat(mode) + ", not a regular file");
}

// ---- The system's calls, UTF-8 names on both sides --------------------------

struct TInfo {
  int Error = 0; // 0: the entry exists
  unsigned Mode = 0;
  uint64_t Size = 0;
  bool Regular() const;
};

#ifdef _WIN32

bool TInfo::Regular() const { return (Mode & _S_IFMT) == _S_IFREG; }

TInfo InfoOf(const struct _stat64& st) {
  TInfo info;
  info.Mode = static_cast<unsigned>(st.st_mode);
  info.Size = static_cast<uint64_t>(st.st_size);
  return info;
}

TInfo StatPath(const std::string& path) {
  struct _stat64 st {};
  if (::_wstat64(WidePath(path).c_str(), &st) != 0) {
    TInfo none;
    none.Error = errno;
    return none;
  }
  return InfoOf(st);
}

TInfo StatFd(int fd) {
  struct _stat64 st {};
  if (::_fstat64(fd, &st) != 0) {
    TInfo none;
    none.Error = errno;
    return none;
  }
  return InfoOf(st);
}

int OpenFd(const std::string& path, bool create, bool exclusive, bool read, bool write) {
  int flags = _O_BINARY | _O_NOINHERIT;
  flags |= read && write ? _O_RDWR : write ? _O_WRONLY : _O_RDONLY;
  if (create) flags |= _O_CREAT;
  if (exclusive) flags |= _O_EXCL;
  return ::_wopen(WidePath(path).c_str(), flags, _S_IREAD | _S_IWRITE);
}

void ClearNonBlocking(int) {}
int CloseFd(int fd) { return ::_close(fd); }
long ReadFd(int fd, uint8_t* to, size_t n, uint64_t at) {
  if (::_lseeki64(fd, static_cast<__int64>(at), SEEK_SET) < 0) return -1;
  return ::_read(fd, to, static_cast<unsigned>(n > (1u << 30) ? (1u << 30) : n));
}
int EmptyFd(int fd) { return ::_lseeki64(fd, 0, SEEK_SET) < 0 ? errno : ::_chsize_s(fd, 0); }
std::FILE* StreamOf(int fd) { return ::_fdopen(fd, "wb"); }
void RemovePath(const std::string& path) { ::_wremove(WidePath(path).c_str()); }
void KeepMode(int, const TInfo&) {}
int ProcessId() { return ::_getpid(); }
std::string LinkTarget(const std::string& path) { return path; }

int RenameOver(const std::string& from, const std::string& to) { return MoveFileOver(WidePath(from), WidePath(to)); }
// The C library's rename never replaces an existing file on Windows.
int RenameBeside(const std::string& from, const std::string& to) {
  if (::_wrename(WidePath(from).c_str(), WidePath(to).c_str()) == 0) return 0;
  const int error = errno;
  return StatPath(to).Error == 0 ? EEXIST : error;
}

#else

bool TInfo::Regular() const { return S_ISREG(Mode); }

TInfo InfoOf(const struct stat& st) {
  TInfo info;
  info.Mode = st.st_mode;
  info.Size = static_cast<uint64_t>(st.st_size);
  return info;
}

TInfo StatPath(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    TInfo none;
    none.Error = errno;
    return none;
  }
  return InfoOf(st);
}

TInfo StatFd(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    TInfo none;
    none.Error = errno;
    return none;
  }
  return InfoOf(st);
}

// Never waits: a FIFO opened for writing without a reader fails at once
// (ENXIO), and one with a reader is refused once fstat shows what it is.
int OpenFd(const std::string& path, bool create, bool exclusive, bool read, bool write) {
  int flags = O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  flags |= read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY;
  if (create) flags |= O_CREAT;
  if (exclusive) flags |= O_EXCL;
  return ::open(path.c_str(), flags, 0666);
}

// A regular file does not block; the stream's writes are the usual kind.
void ClearNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
}
int CloseFd(int fd) { return ::close(fd); }
long ReadFd(int fd, uint8_t* to, size_t n, uint64_t at) {
  return static_cast<long>(::pread(fd, to, n > (1u << 30) ? (1u << 30) : n, static_cast<off_t>(at)));
}
int EmptyFd(int fd) { return ::ftruncate(fd, 0) == 0 ? 0 : errno; }
std::FILE* StreamOf(int fd) { return ::fdopen(fd, "wb"); }
void RemovePath(const std::string& path) { ::unlink(path.c_str()); }
// A replaced file keeps its permissions.
void KeepMode(int fd, const TInfo& target) {
  if (target.Error == 0) ::fchmod(fd, static_cast<mode_t>(target.Mode & 07777));
}
int ProcessId() { return static_cast<int>(::getpid()); }

// A symbolic link stays a link: the file it points to is the one replaced.
std::string LinkTarget(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
  char resolved[PATH_MAX];
  return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

int RenameOver(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}
// A second name made only if the target is free, then the first one dropped.
// A file system without hard links reserves the name instead and renames
// over the reservation.
int RenameBeside(const std::string& from, const std::string& to) {
  if (::link(from.c_str(), to.c_str()) == 0) {
    ::unlink(from.c_str());
    return 0;
  }
  if (errno == EEXIST || (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS)) return errno;
  const int fd = OpenFd(to, true, true, false, true);
  if (fd < 0) return errno;
  ::close(fd);
  return RenameOver(from, to);
}

#endif

// The folder of a path and its last part, either separator on Windows.
void SplitPath(const std::string& path, std::string& folder, std::string& base) {
#ifdef _WIN32
  const size_t cut = path.find_last_of("/\\:");
#else
  const size_t cut = path.rfind('/');
#endif
  if (cut == std::string::npos) {
    folder.clear();
    base = path;
  } else {
    folder = path.substr(0, cut + 1);
    base = path.substr(cut + 1);
  }
}

// ---- Checking a target ------------------------------------------------------

// The first bytes of an open regular file of the given size, as the kind
// asks for them.
bool OfKind(int fd, uint64_t size, const TFileKind& kind, int& error) {
  const uint64_t want = kind.HeadBytes < size ? kind.HeadBytes : size;
  if (want > SIZE_MAX / 2) {
    error = ENOMEM;
    return false;
  }
  std::vector<uint8_t> head(static_cast<size_t>(want));
  size_t got = 0;
  while (got < head.size()) {
    const long n = ReadFd(fd, head.data() + got, head.size() - got, got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = errno;
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  error = 0;
  return kind.Matches && kind.Matches(head.data(), got);
}

void CheckKind(const std::string& path, int fd, uint64_t size, const TFileKind& kind) {
  if (size == 0) return;
  int error = 0;
  const bool matches = OfKind(fd, size, kind, error);
  if (error) FailErrno(path, "cannot read the existing file", error);
  if (!matches) Fail(path, "not overwritten: the existing file is not " + kind.Name);
}

// What the path names before anything is opened. Returns whether it exists.
bool CheckEntry(const std::string& path, const TWriteRules& rules) {
  const TInfo info = StatPath(path);
  if (info.Error == ENOENT) {
    // A new file needs its folder.
    std::string folder, base;
    SplitPath(path, folder, base);
    // Without its last separator: Windows' stat refuses "dir/" as missing;
    // a root ("/", "C:/") keeps it.
    const bool root = folder.size() == 1 || (folder.size() == 3 && folder[1] == ':');
    if (!root && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
    const TInfo parent = StatPath(folder.empty() ? "." : folder);
    if (parent.Error) FailErrno(path, "cannot create", parent.Error);
    return false;
  }
  if (info.Error) FailErrno(path, "cannot write", info.Error);
  if (!info.Regular()) FailNotRegular(path, info.Mode);
  if (rules.MustBeNew) Fail(path, "not overwritten: the file already exists");
  return true;
}

} // namespace

TFileKind FileKindWithMagic(const std::string& name, const std::string& magic) {
  TFileKind kind;
  kind.Name = name;
  kind.HeadBytes = magic.size();
  kind.Matches = [magic](const uint8_t* head, size_t size) {
    return size >= magic.size() && std::memcmp(head, magic.data(), magic.size()) == 0;
  };
  return kind;
}

void CheckWriteTarget(const std::string& path, const TWriteRules& rules) {
  if (path.empty()) Fail("(empty file name)", "no file name given");
  if (!CheckEntry(path, rules) || !rules.Kind) return;
  const int fd = OpenFd(path, false, false, true, false);
  if (fd < 0) FailErrno(path, "cannot read the existing file", errno);
  struct TCloser {
    int Fd;
    ~TCloser() { CloseFd(Fd); }
  } closer{fd};
  const TInfo info = StatFd(fd);
  if (info.Error) FailErrno(path, "cannot read the existing file", info.Error);
  if (!info.Regular()) FailNotRegular(path, info.Mode);
  CheckKind(path, fd, info.Size, *rules.Kind);
}

// ---- Writing in place ---------------------------------------------------------

TFileWriter::TFileWriter(const std::string& path, const TWriteRules& rules) : Name(path) {
  if (path.empty()) Fail("(empty file name)", "no file name given");
  Existed = CheckEntry(path, rules);
  // The kind is read through the descriptor that is written, so the file
  // checked is the file emptied.
  const int fd = OpenFd(path, true, rules.MustBeNew, rules.Kind != nullptr, true);
  if (fd < 0) {
    const int error = errno;
    if (error == EEXIST) Fail(path, "not overwritten: the file already exists");
    const TInfo now = StatPath(path);
    if (now.Error == 0 && !now.Regular()) FailNotRegular(path, now.Mode);
    FailErrno(path, "cannot create", error);
  }
  // Only a regular file this writer made is removed again on failure, never
  // an entry someone else put there meanwhile.
  bool ours = false;
  try {
    const TInfo info = StatFd(fd);
    if (info.Error) FailErrno(path, "cannot create", info.Error);
    if (!info.Regular()) FailNotRegular(path, info.Mode);
    ours = !Existed;
    if (rules.Kind) CheckKind(path, fd, info.Size, *rules.Kind);
    if (info.Size > 0)
      if (const int error = EmptyFd(fd)) FailErrno(path, "cannot empty the existing file", error);
    ClearNonBlocking(fd);
    File = StreamOf(fd);
    if (!File) FailErrno(path, "cannot create", errno);
  } catch (...) {
    CloseFd(fd);
    if (ours) RemovePath(path);
    throw;
  }
}

TFileWriter::~TFileWriter() {
  if (File) std::fclose(File);
}

void TFileWriter::Write(const void* data, size_t size) {
  if (!File) Fail(Name, "cannot write: the file is closed");
  errno = 0;
  if (size && std::fwrite(data, 1, size, File) != size) FailErrno(Name, "cannot write", errno ? errno : EIO);
}

void TFileWriter::Close() {
  if (!File) return;
  errno = 0;
  const bool flushed = std::fflush(File) == 0 && !std::ferror(File);
  const int flushError = flushed ? 0 : (errno ? errno : EIO);
  const int closeError = std::fclose(File) == 0 ? 0 : (errno ? errno : EIO);
  File = nullptr;
  if (flushError || closeError) FailErrno(Name, "cannot write", flushError ? flushError : closeError);
}

void TFileWriter::Remove() {
  if (File) std::fclose(File);
  File = nullptr;
  RemovePath(Name);
}

// ---- Writing whole ------------------------------------------------------------

TWholeFileWriter::TWholeFileWriter(const std::string& path, const TWriteRules& rules)
    : Name(path), Target(LinkTarget(path)), Rules(rules) {
  CheckWriteTarget(path, rules);
  Rules.Kind = nullptr; // checked; the caller's kind need not outlive this

  // Beside the target, so that the rename stays on one file system. The
  // name is cut to leave room for the suffix, at a whole UTF-8 character.
  std::string folder, base;
  SplitPath(Target, folder, base);
  size_t keep = base.size() < 200 ? base.size() : 200;
  while (keep > 0 && keep < base.size() && (static_cast<unsigned char>(base[keep]) & 0xC0) == 0x80) --keep;
  base.resize(keep);
  static unsigned serial = 0;
  int fd = -1, error = 0;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    Temporary = folder + "." + base + "." + std::to_string(ProcessId()) + "-" + std::to_string(serial++) + ".part";
    fd = OpenFd(Temporary, true, true, false, true);
    error = errno;
    if (fd < 0 && error != EEXIST) break;
  }
  if (fd < 0) FailErrno(path, "cannot create a temporary file beside it", error);
  KeepMode(fd, StatPath(Target));
  ClearNonBlocking(fd);
  File = StreamOf(fd);
  if (!File) {
    error = errno;
    CloseFd(fd);
    RemovePath(Temporary);
    FailErrno(path, "cannot create", error);
  }
}

TWholeFileWriter::~TWholeFileWriter() {
  if (!Committed) Discard();
}

void TWholeFileWriter::Discard() {
  if (File) std::fclose(File);
  File = nullptr;
  RemovePath(Temporary);
}

void TWholeFileWriter::Write(const void* data, size_t size) {
  if (!File) Fail(Name, "cannot write: the file is closed");
  errno = 0;
  if (size && std::fwrite(data, 1, size, File) != size) {
    const int error = errno ? errno : EIO;
    Discard();
    FailErrno(Name, "cannot write", error);
  }
}

void TWholeFileWriter::Commit() {
  if (!File) Fail(Name, "cannot write: the file is closed");
  errno = 0;
  // Not forced to the disk: the rename is what keeps a signal or a failure
  // from leaving a cut target, and a sync per file would make the many small
  // writes of the fuzzers and tests many times slower.
  int error = std::fflush(File) == 0 && !std::ferror(File) ? 0 : (errno ? errno : EIO);
  const int closeError = std::fclose(File) == 0 ? 0 : (errno ? errno : EIO);
  File = nullptr;
  if (!error) error = closeError;
  if (error) {
    Discard();
    FailErrno(Name, "cannot write", error);
  }
  error = Rules.MustBeNew ? RenameBeside(Temporary, Target) : RenameOver(Temporary, Target);
  if (error) {
    Discard();
    if (error == EEXIST) Fail(Name, "not overwritten: the file already exists");
    // A directory or other entry made in the meantime.
    const TInfo now = StatPath(Target);
    if (now.Error == 0 && !now.Regular()) FailNotRegular(Name, now.Mode);
    FailErrno(Name, "cannot replace", error);
  }
  Committed = true;
}

void WriteFileWhole(const std::string& path, const void* data, size_t size, const TWriteRules& rules) {
  TWholeFileWriter file(path, rules);
  file.Write(data, size);
  file.Commit();
}
