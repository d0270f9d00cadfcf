// Whole-file reading and writing under the model and map readers and writers.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string_view>

#include <sys/stat.h>
#include <unistd.h>

#include "support/TempDir.h"
#include "support/WorldBytes.h"
#include "world/DataError.h"
#include "world/FileRead.h"
#include "world/Writers.h"

TEST(DataFiles, BytesComeBackExactlyAndRewritingTruncates) {
  TTempDir dir;
  const std::string path = dir.File("blob");
  // The odd 17 bytes make the length no multiple of a usual buffer size, so the last, partial
  // block is tested too.
  std::vector<uint8_t> big(3 * 1024 * 1024 + 17);
  // i * 131 alone repeats every 256 bytes; i >> 9 shifts the pattern by one every 512. Byte 0 is 0
  // and byte 512 is 1, so a block read twice or out of order shows up.
  for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
  WriteBytes(path, big);
  EXPECT_EQ(ReadWholeFile(path), big);

  // Three bytes over three megabytes: if the old content were not cut off, the file would come
  // back far longer.
  WriteBytes(path, {1, 2, 3});
  EXPECT_EQ(ReadWholeFile(path), (std::vector<uint8_t>{1, 2, 3}));
  WriteBytes(path, {});
  EXPECT_TRUE(ReadWholeFile(path).empty());
}

TEST(DataFiles, FailuresNameThePathAndTheReason) {
  TTempDir dir;
  std::filesystem::create_directory(dir.File("folder"));
  const std::string locked = dir.File("locked");
  // The byte is written while the file can still be opened; the mode is taken away afterwards.
  WriteBytes(locked, {1});
  ::chmod(locked.c_str(), 0);

  struct Case {
    std::string Path;
    bool Write;
    std::string Says;
  };
  // The reasons come from strerror, so they match the wording of the system the test runs on. A
  // folder fails both ways, but for writing the message is the writer's own and not the system's.
  std::vector<Case> cases = {
      {dir.File("missing"), false, std::strerror(ENOENT)},
      {dir.File("folder"), false, std::strerror(EISDIR)},
      {dir.File("no/such/dir/file"), true, std::strerror(ENOENT)},
      {dir.File("folder"), true, "it is a directory, not a regular file"},
  };
  // Permissions do not hold back the superuser; on Windows chmod sets only
  // the read-only flag, and the file stays readable.
#ifdef _WIN32
  const bool permissionsHold = false;
#else
  const bool permissionsHold = ::geteuid() != 0;
#endif
  if (permissionsHold) cases.push_back({locked, false, std::strerror(EACCES)});

  for (const Case& c : cases) {
    try {
      if (c.Write)
        WriteBytes(c.Path, {1, 2});
      else
        ReadWholeFile(c.Path);
      ADD_FAILURE() << c.Path << " did not fail";
    } catch (const TDataError& e) {
      // The path must be followed by a colon and a space, while the reason may stand anywhere, so
      // text between the two is allowed.
      EXPECT_TRUE(Contains(e.what(), c.Path + ": ") && Contains(e.what(), c.Says)) << e.what();
    }
  }
}

namespace {

// Runs the write and gives the message of its TDataError, or an empty string if it succeeded.
// Other exceptions pass through and fail the test.
std::string ErrorWriting(const std::function<void()>& write) {
  try {
    write();
  } catch (const TDataError& e) {
    return e.what();
  }
  return {};
}

// Gets the first word of a line: "hello world" is accepted below although "world" is no greeting.
bool IsGreeting(std::string_view word) { return word == "hello" || word == "bye"; }

} // namespace

// A model or map file is written over a new name or a file that reads as
// one; a settings text or a picture keeps its bytes. (Neither format has a
// magic number: a small map can read as a model too.)
TEST(DataFiles, WritersReplaceOnlyFilesOfTheirKind) {
  TTempDir dir;
  TObjekt model;
  model.Frames = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
  model.TexCoords = {{0, 0}};
  model.Faces = {TFace{0, 0, 1, 0, 2, 0}};
  TMap map;
  // The map gets a copy, as model itself is still needed for the model writes below.
  map.Objects.push_back(std::make_unique<TObjekt>(model));
  const std::vector<uint8_t> modelBytes = SerializeModel(model), mapBytes = SerializeMap(map);

  const std::string modelPath = dir.File("model"), mapPath = dir.File("map");
  WriteModelFile(modelPath, model);
  // The second write meets the file left by the first, which must be recognised as a model for the
  // call to succeed. The map pair below does the same for maps.
  WriteModelFile(modelPath, model);
  WriteMapFile(mapPath, map);
  WriteMapFile(mapPath, map);
  EXPECT_EQ(ReadWholeFile(modelPath), modelBytes);
  EXPECT_EQ(ReadWholeFile(mapPath), mapBytes);

  const std::string text = dir.File("vresk.cfg"), picture = dir.File("shot.png");
  WriteBytes(text, {'f', 'o', 'v', ' ', '9', '0', '\n'});
  WriteBytes(picture, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13});
  struct TCase {
    std::string Path;
    bool AsMap;
    const char* Kind;
  } cases[] = {{text, false, "a model file"},
               {picture, false, "a model file"},
               {text, true, "a map file"},
               {picture, true, "a map file"}};
  for (const TCase& c : cases) {
    // Kept to show that a refused write leaves the file as it was, and does not empty it before
    // the check.
    const std::vector<uint8_t> before = ReadWholeFile(c.Path);
    const std::string e = ErrorWriting([&] { c.AsMap ? WriteMapFile(c.Path, map) : WriteModelFile(c.Path, model); });
    EXPECT_EQ(e, c.Path + ": not overwritten: the existing file is not " + c.Kind);
    EXPECT_EQ(ReadWholeFile(c.Path), before);
  }
  // An empty file holds nothing to lose.
  WriteBytes(text, {});
  WriteMapFile(text, map);
  EXPECT_EQ(ReadWholeFile(text), mapBytes);
}

TEST(DataFiles, TextKindsAcceptTheirLanguageOnly) {
  const TFileKind kind = TextFileKind("a greeting text", IsGreeting);
  std::string longHead(64 * 1024 - 10, ' ');
  longHead[0] = '\n';
  longHead += "hello\nbye there"; // the head ends inside a line: only whole lines count
  // 65526 bytes of filler and the 15 characters of text make 65541, and the cut to 65536 drops
  // "there". The head then ends in "hello", a line break and the unfinished "bye ".
  longHead.resize(64 * 1024);
  // A byte order mark, CRLF line ends, comments and blank lines are all accepted, even with no
  // greeting at all. One line with another first word, a NUL or an escape character is enough to
  // refuse the text. The case with the NUL gives its length, 10, because the string would
  // otherwise end at the NUL.
  const struct {
    std::string Text;
    bool Accepted;
  } cases[] = {
      {"hello world\n# a comment\n\n  bye # and one after\n", true},
      {"\xEF\xBB\xBFhello\r\nbye\r\n", true},
      {"\t\f\n   \n", true},
      {longHead + "xyzzy", true},
      {"hello\nfov = 90\n", false},
      {"hello\n  hi\n", false},
      {std::string("hello\0bye\n", 10), false},
      {"hello \x1b[2J\n", false},
      {"\x89PNG\r\n\x1a\n", false},
  };
  for (const auto& c : cases) {
    // Matches is handed no more than the first HeadBytes of the text; substr simply gives the
    // whole of a shorter one.
    const std::string head = c.Text.substr(0, kind.HeadBytes);
    EXPECT_EQ(kind.Matches(reinterpret_cast<const uint8_t*>(head.data()), head.size()), c.Accepted)
        << Printable(c.Text.substr(0, 40));
  }
}
