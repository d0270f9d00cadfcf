// Opening files for writing: only a new file or an existing regular file of
// the kind being written is written, nothing waits on a FIFO, a refused file
// keeps its bytes, and a whole-file write leaves either the old or the new
// content and no temporary behind.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "platform/FileWrite.h"
#include "support/TempDir.h"

#ifndef _WIN32
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#endif

namespace {

// A file that cannot be opened reads as an empty string, just like an empty one, so whether a file
// exists has to be tested separately.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Sets up files with a plain stream, without the code under test, and replaces what was there.
void Put(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// Counts entries of every type, FIFOs, sockets and links too, and names that start with a dot, so
// a forgotten temporary raises the number.
size_t EntriesIn(const std::string& dir) {
  size_t n = 0;
  for (auto it = std::filesystem::directory_iterator(dir); it != std::filesystem::directory_iterator(); ++it) ++n;
  return n;
}

// The first argument ends up in the refusal, "the existing file is not a PNG picture". The rules
// hold the address of this object, so it has to outlive them.
const TFileKind Png = FileKindWithMagic("a PNG picture", "\x89PNG\r\n\x1a\n");

// The three ways in, each given the same target and rules.
enum class TWay { InPlace, Whole, Check };
const TWay Ways[] = {TWay::InPlace, TWay::Whole, TWay::Check};
const char* NameOf(TWay way) { return way == TWay::InPlace ? "in place" : way == TWay::Whole ? "whole" : "check"; }

// Sends one request through the chosen way in, so a test can expect the same refusal from all
// three. Check writes nothing and ignores the bytes.
void WriteBy(TWay way, const std::string& path, const std::string& bytes, const TWriteRules& rules) {
  switch (way) {
  case TWay::InPlace: {
    TFileWriter f(path, rules);
    f.Write(bytes.data(), bytes.size());
    f.Close();
    break;
  }
  case TWay::Whole: WriteFileWhole(path, bytes.data(), bytes.size(), rules); break;
  case TWay::Check: CheckWriteTarget(path, rules); break;
  }
}

// An empty result means that nothing was refused. Exceptions of other types pass through and fail
// the test.
std::string ErrorOf(TWay way, const std::string& path, const TWriteRules& rules) {
  try {
    WriteBy(way, path, "new", rules);
  } catch (const TFileWriteError& e) {
    return e.what();
  }
  return {};
}

} // namespace

TEST(FileWrite, NewAndRegularFilesOfTheKindAreWritten) {
  const std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "old picture";
  struct TCase {
    const char* What;
    const char* Existing; // nullptr: no file
    // As used below, the first value asks for a name no file has yet, and the second is the kind
    // an existing file must be of, nullptr for no demand. An empty file passes although it lacks
    // the signature.
    TWriteRules Rules;
  } cases[] = {
      {"a new file", nullptr, {}},
      {"a new file, name reserved", nullptr, {true, nullptr}},
      {"a regular file", "settings text", {}},
      {"a file of the kind", png.c_str(), {false, &Png}},
      {"an empty file", "", {false, &Png}},
  };
  for (const TCase& c : cases)
    for (TWay way : Ways) {
      SCOPED_TRACE(std::string(c.What) + ", " + NameOf(way));
      // A fresh folder for each combination, as a file left by one way would change the case for
      // the next.
      TTempDir dir;
      const std::string path = dir.File("out.bin");
      // The empty string is not nullptr: that case creates a file of no bytes.
      if (c.Existing) Put(path, c.Existing);
      WriteBy(way, path, "new bytes", c.Rules);
      if (way != TWay::Check) {
        EXPECT_EQ(Slurp(path), "new bytes");
      }
      // Checking a new name must not create it, so the folder stays empty; in the other cases the
      // target is the one entry.
      EXPECT_EQ(EntriesIn(dir.Path), way == TWay::Check && !c.Existing ? 0u : 1u) << "a temporary left behind";
    }
}

TEST(FileWrite, RefusedTargetsAreNamedAndKeepTheirBytes) {
  for (TWay way : Ways) {
    SCOPED_TRACE(NameOf(way));
    TTempDir dir;
    const std::string settings = dir.File("vresk.cfg");
    Put(settings, "fov 90\n");
    std::string e = ErrorOf(way, settings, {false, &Png});
    EXPECT_NE(e.find(settings + ": not overwritten: the existing file is not a PNG picture"), std::string::npos) << e;
    EXPECT_EQ(Slurp(settings), "fov 90\n");

    e = ErrorOf(way, settings, {true, nullptr});
    EXPECT_NE(e.find("already exists"), std::string::npos) << e;
    EXPECT_EQ(Slurp(settings), "fov 90\n");

    e = ErrorOf(way, dir.Path, {});
    EXPECT_NE(e.find(dir.Path + ": not written: it is a directory"), std::string::npos) << e;

    // The folder is missing, and the reason given may vary, so just the path in front is checked.
    e = ErrorOf(way, dir.File("no/such/folder"), {});
    EXPECT_NE(e.find(dir.File("no/such/folder") + ": "), std::string::npos) << e;
    EXPECT_EQ(EntriesIn(dir.Path), 1u);
  }
  EXPECT_NE(ErrorOf(TWay::Whole, "", {}).find("no file name given"), std::string::npos);
}

TEST(FileWrite, AReservedNameIsGivenBackByRemove) {
  TTempDir dir;
  const std::string path = dir.File("shot.png");
  {
    TFileWriter f(path, {true, nullptr});
    f.Write("part", 4);
    f.Remove();
  }
  // The writer below reserves the same name again, which would be refused if the file were still
  // there.
  EXPECT_FALSE(std::filesystem::exists(path));
  // Close reports success and keeps the file.
  TFileWriter f(path, {true, nullptr});
  f.Write("whole", 5);
  f.Close();
  EXPECT_EQ(Slurp(path), "whole");
}

TEST(FileWrite, AnUncommittedWholeFileLeavesTheTargetAsItWas) {
  TTempDir dir;
  const std::string path = dir.File("E1M1");
  Put(path, "old map");
  {
    // Goes out of scope without Commit, as it would when an error is thrown half way.
    TWholeFileWriter f(path);
    f.Write("half a m", 8);
    EXPECT_TRUE(std::filesystem::exists(f.TemporaryPath()));
    // In the target's own folder the temporary is counted by EntriesIn if it stays behind, and it
    // shares the target's file system, which a rename needs.
    EXPECT_EQ(std::filesystem::path(f.TemporaryPath()).parent_path(), std::filesystem::path(path).parent_path());
  }
  EXPECT_EQ(Slurp(path), "old map");
  EXPECT_EQ(EntriesIn(dir.Path), 1u);

  // Reserved whole: written beside an existing file it is refused at commit
  // too, when the file appears after the check.
  const std::string fresh = dir.File("fresh");
  TWholeFileWriter f(fresh, {true, nullptr});
  f.Write("mine", 4);
  // Made after the writer was constructed, when the name was still free, so the refusal has to
  // come from Commit.
  Put(fresh, "theirs");
  try {
    f.Commit();
    ADD_FAILURE() << "committed over a file made in the meantime";
  } catch (const TFileWriteError& e) {
    EXPECT_NE(std::string(e.what()).find("already exists"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Slurp(fresh), "theirs");
  // Counted while f is still alive: the failed Commit itself has removed the temporary, leaving
  // E1M1 and fresh.
  EXPECT_EQ(EntriesIn(dir.Path), 2u);
}

#ifndef _WIN32

// A FIFO without a reader, one with a reader, a character device and a
// socket: each refused at once, saying what it is, and never written.
TEST(FileWrite, FifosDevicesAndSocketsAreRefusedWithoutWaiting) {
  TTempDir dir;
  const std::string fifo = dir.File("pipe");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string sock = dir.File("sock");
  const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(s, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  // sun_path is a short fixed array, and the copy below includes the closing zero, so the path has
  // to be strictly shorter.
  ASSERT_LT(sock.size(), sizeof addr.sun_path);
  std::memcpy(addr.sun_path, sock.c_str(), sock.size() + 1);
  ASSERT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
  const std::string link = dir.File("link-to-pipe");
  ASSERT_EQ(::symlink(fifo.c_str(), link.c_str()), 0);

  struct TCase {
    std::string Path, Says;
  } cases[] = {{fifo, "a FIFO (named pipe)"},
               {link, "a FIFO (named pipe)"},
               {"/dev/null", "a character device"},
               {sock, "a socket"}};
  // Without a reader, a plain open for writing would wait; with one it would succeed and the bytes
  // would go in. Both have to be refused.
  for (bool reader : {false, true}) {
    // O_NONBLOCK lets the reading end open at once although nobody writes.
    const int r = reader ? ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK) : -1;
    for (const TCase& c : cases)
      for (TWay way : Ways)
        for (const TFileKind* kind : {static_cast<const TFileKind*>(nullptr), &Png}) {
          SCOPED_TRACE(c.Path + ", " + NameOf(way) + (reader ? ", with a reader" : "") + (kind ? ", PNG" : ""));
          const std::string e = ErrorOf(way, c.Path, {false, kind});
          EXPECT_NE(e.find(c.Path + ": not written: it is " + c.Says + ", not a regular file"), std::string::npos) << e;
        }
    if (r >= 0) {
      char byte;
      // 0 means no writer and no data, -1 no data yet; a positive count would be a byte that got
      // through.
      EXPECT_LE(::read(r, &byte, 1), 0) << "something was written into the FIFO";
      ::close(r);
    }
  }
  ::close(s);
  // The three are the pipe, the socket and the link; closing a socket does not remove its file.
  EXPECT_EQ(EntriesIn(dir.Path), 3u) << "a temporary left behind";
}

// A write that fails part way (the file size limit) leaves the old content
// and no temporary; a link to the file stays a link, and the replaced file
// keeps its permissions.
TEST(FileWrite, WholeFilesSurviveFailedWritesAndKeepLinksAndModes) {
  TTempDir dir;
  const std::string real = dir.File("real.map");
  const std::string link = dir.File("link.map");
  Put(real, "old");
  ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
  ASSERT_EQ(::symlink("real.map", link.c_str()), 0);

  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  // Going over the limit raises SIGXFSZ, which by default ends the process; ignored, the write
  // fails with an error instead.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  // Just the soft limit is lowered. The hard one stays, so the old value can be set again without
  // privileges.
  small.rlim_cur = 4096;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  const std::string big(1 << 20, 'x');
  std::string error;
  // The limit holds for the whole process, so the error is caught and kept, and the checks wait
  // until limit and handler are restored.
  try {
    WriteFileWhole(link, big.data(), big.size());
  } catch (const TFileWriteError& e) {
    error = e.what();
  }
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_NE(error.find(link + ": cannot write: "), std::string::npos) << error;
  EXPECT_EQ(Slurp(real), "old");
  EXPECT_EQ(EntriesIn(dir.Path), 2u) << "a temporary left behind";

  WriteFileWhole(link, "new", 3);
  EXPECT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(Slurp(real), "new");
  struct stat st {};
  ASSERT_EQ(::stat(real.c_str(), &st), 0);
  // The mask drops the file type bits and leaves the permissions.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(EntriesIn(dir.Path), 2u);
}

#endif
