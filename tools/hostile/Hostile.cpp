// vresk-hostile: a battery of hostile inputs run against the built programs
// from the outside, each in a process of its own with a 5-second limit: FIFOs,
// devices and growing files in place of every file a program reads, files
// cut short, random bytes, absurd counts, numbers at the edges of their
// range, and valid maps of very many entities. For every input it checks that
// the program ends in time, that a refusal has the status the program
// documents and names the file and the fault, that nothing crashes, and that
// the largest resident size stays within 20 times the input's size (and 4 MB
// of noise) above what the program needs for a small valid input. Prints one line per class of input
// (docs/reliability.md has the table).
//
//   vresk-hostile [--bin DIR] [--keep]
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "assets/Picture.h"
#include "assets/Startup.h"
#include "platform/PrintableText.h"
#include "world/Map.h"
#include "world/Objekt.h"
#include "world/Wave.h"
#include "world/Writers.h"

namespace fs = std::filesystem;

namespace {

using TBytes = std::vector<uint8_t>;

constexpr double TimeLimit = 5.0;
constexpr uint64_t MemoryFactor = 20;

struct TRun {
  int Status = -1; // exit status, 128 + signal, or -1 for a hang
  double Seconds = 0;
  uint64_t MaxRssKb = 0;
  std::string Err;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One program run, its output to files, killed past the time limit. The
// largest resident size the system reports for a child includes the memory
// of the process that started it (it is carried over the exec), so children
// are started by a small process forked before this one grew: the launcher.
TRun RunHere(const std::vector<std::string>& argv, const fs::path& scratch) {
  const std::string out = (scratch / "stdout").string(), err = (scratch / "stderr").string();
  TRun run;
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  if (pid < 0) {
    run.Status = 127;
    return run;
  }
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY), o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
              e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0), ::dup2(o, 1), ::dup2(e, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  for (;;) {
    const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (done == pid) break;
    if (run.Seconds > TimeLimit) {
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      run.Status = -1;
      return run;
    }
    ::usleep(2000);
  }
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.MaxRssKb = static_cast<uint64_t>(usage.ru_maxrss);
  return run;
}

// The launcher reads NUL-separated command lines (an empty word ends one)
// and answers each with the status, seconds and resident size.
struct TLauncher {
  int ToLauncher = -1, FromLauncher = -1;
  fs::path Scratch;
};
TLauncher Launcher;

void StartLauncher(const fs::path& scratch) {
  int down[2], up[2];
  if (::pipe(down) != 0 || ::pipe(up) != 0) return;
  const pid_t pid = ::fork();
  if (pid < 0) return;
  if (pid == 0) {
    ::close(down[1]);
    ::close(up[0]);
    FILE* in = ::fdopen(down[0], "r");
    std::vector<std::string> argv;
    std::string word;
    for (int c; (c = std::fgetc(in)) != EOF;) {
      if (c != 0) {
        word += static_cast<char>(c);
        continue;
      }
      if (!word.empty()) {
        argv.push_back(word);
        word.clear();
        continue;
      }
      const TRun run = RunHere(argv, scratch);
      char reply[128];
      const int n = std::snprintf(reply, sizeof reply, "%d %.6f %" PRIu64 "\n", run.Status, run.Seconds, run.MaxRssKb);
      if (::write(up[1], reply, static_cast<size_t>(n)) != n) break;
      argv.clear();
    }
    ::_exit(0);
  }
  ::close(down[0]);
  ::close(up[1]);
  Launcher = {down[1], up[0], scratch};
}

TRun Run(const std::vector<std::string>& argv, const fs::path& scratch) {
  TRun run;
  if (Launcher.ToLauncher < 0) {
    run = RunHere(argv, scratch);
  } else {
    std::string message;
    for (const std::string& a : argv) message += a + '\0';
    message += '\0';
    if (::write(Launcher.ToLauncher, message.data(), message.size()) != static_cast<ssize_t>(message.size())) {
      run.Status = 127;
      return run;
    }
    std::string reply;
    for (char c; ::read(Launcher.FromLauncher, &c, 1) == 1 && c != '\n';) reply += c;
    int status = 127;
    double seconds = 0;
    unsigned long long rss = 0;
    std::sscanf(reply.c_str(), "%d %lf %llu", &status, &seconds, &rss);
    run.Status = status;
    run.Seconds = seconds;
    run.MaxRssKb = rss;
  }
  run.Err = ReadAll((scratch / "stderr").string());
  return run;
}

// ---- what a program is asked to read ----

// A program and how it reads one input file: the command line for the file,
// the status of a refusal, and whether its messages name the file as given.
struct TReader {
  std::string Name;
  std::function<std::vector<std::string>(const std::string& file)> Args;
  int RefusedStatus;
};

struct TClassResult {
  int Tried = 0, Refused = 0, Accepted = 0, Failed = 0;
  double Slowest = 0;
  double WorstMemoryRatio = 0; // resident size above the baseline, per input byte
  std::vector<std::string> Failures;
};

std::map<std::string, TClassResult> Results;
std::vector<std::string> ClassOrder;
std::map<std::string, uint64_t> BaselineKb; // per reader

// What the input counts as for the memory bound: its own size, or for a
// device or FIFO nothing at all.
uint64_t InputBytes(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<uint64_t>(st.st_size);
}

enum class TExpect { Refusal, Acceptance, Either };

void Check(const std::string& cls, const TReader& reader, const std::string& file, const fs::path& scratch,
           TExpect expect, const std::string& mustSay = "", uint64_t inputBytes = UINT64_MAX) {
  if (!Results.count(cls)) ClassOrder.push_back(cls);
  TClassResult& r = Results[cls];
  ++r.Tried;
  const uint64_t bytes = inputBytes == UINT64_MAX ? InputBytes(file) : inputBytes;
  const TRun run = Run(reader.Args(file), scratch);
  r.Slowest = std::max(r.Slowest, run.Seconds);
  auto fail = [&](const std::string& why) {
    ++r.Failed;
    if (r.Failures.size() < 5) r.Failures.push_back(reader.Name + " " + file + ": " + why);
  };
  if (run.Status == -1) return fail("still running after 5 s");
  const uint64_t base = BaselineKb[reader.Name];
  const uint64_t above = run.MaxRssKb > base ? (run.MaxRssKb - base) * 1024 : 0;
  // The resident size of the same run varies by a megabyte or so with the
  // load (shared library pages): 4 MB of it are allowed.
  const uint64_t allowed = MemoryFactor * bytes + 4 * 1024 * 1024;
  if (above > allowed)
    fail("resident size " + std::to_string(run.MaxRssKb) + " KB for an input of " + std::to_string(bytes) + " bytes");
  // The ratio says something only where the input outweighs the noise.
  if (bytes >= 100 * 1024) r.WorstMemoryRatio = std::max(r.WorstMemoryRatio, static_cast<double>(above) / static_cast<double>(bytes));
  if (run.Status == 0) {
    ++r.Accepted;
    if (expect == TExpect::Refusal) fail("accepted");
    return;
  }
  if (run.Status != reader.RefusedStatus) return fail("status " + std::to_string(run.Status) + ": " + run.Err);
  ++r.Refused;
  if (expect == TExpect::Acceptance) return fail("refused: " + run.Err);
  // The file is named, then what is wrong with it; quoted bytes are escaped.
  const size_t named = run.Err.find(file);
  if (named == std::string::npos) return fail("the refusal does not name the file: " + run.Err);
  const size_t after = run.Err.find(": ", named + file.size());
  if (after == std::string::npos || after + 2 >= run.Err.size() || run.Err[after + 2] == '\n')
    return fail("the refusal does not say what is wrong: " + run.Err);
  for (char c : run.Err)
    if ((static_cast<unsigned char>(c) < 0x20 && c != '\n') || c == 0x7f) return fail("raw bytes in the message");
  if (!mustSay.empty() && run.Err.find(mustSay) == std::string::npos)
    fail("the refusal does not say '" + mustSay + "': " + run.Err);
}

void Write(const std::string& path, const TBytes& bytes) { WriteBytes(path, bytes); }
void Write(const std::string& path, const std::string& text) { WriteBytes(path, TBytes(text.begin(), text.end())); }

TBytes Random(std::mt19937_64& rng, size_t n) {
  TBytes b(n);
  for (uint8_t& x : b) x = static_cast<uint8_t>(rng());
  return b;
}

// ---- sample inputs made by the game's own writers ----

TObjekt SampleModel(int frames) {
  TObjekt m;
  for (int f = 0; f < frames; ++f) m.Frames.push_back({{0, 0, 0}, {1, 0.1 * f, 0}, {0, 1, 0}, {1, 1, 0.5}});
  m.TexCoords = {{0, 0}, {1, 0}, {0, 1}};
  m.Faces = {{0, 0, 1, 1, 2, 2}, {1, 1, 3, 0, 2, 2}};
  return m;
}

TMap SampleMap() {
  TMap map;
  auto piece = std::make_unique<TObjekt>(SampleModel(1));
  piece->PieceKind = 3;
  piece->Frames[0] = {{-50, 0, -50}, {50, 0, -50}, {50, 0, 50}, {-50, 0, 50}};
  piece->Faces = {{0, 0, 1, 1, 2, 2}, {0, 0, 2, 2, 3, 1}};
  map.Objects.push_back(std::move(piece));
  for (int k = 0; k < 3; ++k) {
    auto m = std::make_unique<TMultiOb>();
    m->Kind = 2;
    m->Position = {3.0 + k, 0, 2};
    map.Monsters.push_back(std::move(m));
  }
  return map;
}

TMap Crowd(size_t count, int list, double spread) {
  TMap map = SampleMap();
  std::mt19937_64 rng(count + list);
  std::uniform_real_distribution<double> at(-spread, spread);
  auto& entities = list == 0 ? map.Monsters : list == 1 ? map.Plants : map.Decos;
  entities.clear();
  for (size_t i = 0; i < count; ++i) {
    auto e = std::make_unique<TMultiOb>();
    e->Kind = list == 0 ? 2 : static_cast<int32_t>(i % 2);
    e->Position = {at(rng), 0, at(rng)};
    e->Scale = {1, 1, 1};
    entities.push_back(std::move(e));
  }
  return map;
}

// A mirror of a data pack in links, so that one file can be replaced per case
// without copying the pack.
void MirrorPack(const fs::path& from, const fs::path& to) {
  fs::remove_all(to);
  for (const auto& e : fs::recursive_directory_iterator(from)) {
    const fs::path target = to / fs::relative(e.path(), from);
    if (e.is_directory())
      fs::create_directories(target);
    else
      fs::create_symlink(fs::absolute(e.path()), target);
  }
}

} // namespace

int main(int argc, char** argv) {
  fs::path bin = fs::absolute(argv[0]).parent_path();
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--bin" && i + 1 < argc) bin = fs::absolute(argv[++i]);
    else if (a == "--keep") keep = true;
    else {
      std::fprintf(stderr, "usage: vresk-hostile [--bin DIR] [--keep]\n");
      return 2;
    }
  }
  std::string pattern = (fs::temp_directory_path() / "vresk-hostile-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  const fs::path dir = pattern;
  const fs::path scratch = dir / "runs";
  fs::create_directories(scratch);
  StartLauncher(scratch);

  const std::string inspect = (bin / "vresk-inspect").string(), mapc = (bin / "vresk-mapc").string(),
                    obj = (bin / "vresk-obj").string(), sim = (bin / "vresk-sim").string();
  const TReader modelReader{"inspect model", [&](const std::string& f) { return std::vector<std::string>{inspect, "model", f}; }, 1};
  const TReader mapReader{"inspect map", [&](const std::string& f) { return std::vector<std::string>{inspect, "map", f}; }, 1};
  const TReader pngReader{"inspect png", [&](const std::string& f) { return std::vector<std::string>{inspect, "png", f}; }, 1};
  const TReader wavReader{"inspect wav",
                          [&](const std::string& f) {
                            return std::vector<std::string>{inspect, "wav", f};
                          },
                          1};
  const TReader mapcReader{"vresk-mapc", [&](const std::string& f) {
                             return std::vector<std::string>{mapc, f, "-o", (dir / "out.map").string()};
                           }, 1};
  const TReader decompileReader{"vresk-mapc --decompile", [&](const std::string& f) {
                                  return std::vector<std::string>{mapc, "--decompile", f, "-o", (dir / "out.vmap").string()};
                                }, 1};
  const TReader objReader{"vresk-obj import", [&](const std::string& f) {
                            return std::vector<std::string>{obj, "import", f, "-o", (dir / "out.model").string()};
                          }, 1};
  const std::string emptyPack = (dir / "nodata").string();
  fs::create_directories(emptyPack);
  const TReader simReader{"vresk-sim", [&](const std::string& f) { return std::vector<std::string>{sim, f}; }, 2};
  const std::vector<const TReader*> readers = {&modelReader, &mapReader,       &pngReader, &wavReader,
                                               &mapcReader,  &decompileReader, &objReader, &simReader};

  // Valid inputs of each kind, and the baseline resident size of each reader.
  const std::string model = (dir / "sample.model").string(), map = (dir / "sample.map").string(),
                    png = (dir / "sample.png").string(), vmap = (dir / "sample.vmap").string(),
                    objFile = (dir / "sample.obj").string(), script = (dir / "sample.sim").string(),
                    wav = (dir / "sample.wav").string();
  WriteModelFile(model, SampleModel(3));
  WriteMapFile(map, SampleMap());
  TBytes pixels(16 * 16 * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 29);
  Write(png, EncodePng(16, 16, pixels));
  TWave sound;
  sound.Channels = 2;
  for (int i = 0; i < 2000; ++i) sound.Samples.push_back(static_cast<int16_t>(i * 97));
  const TBytes wavBytes = SerializeWave(sound);
  Write(wav, wavBytes);
  Write(vmap, std::string("floor -5 -5 5 5 0\nbox 1 0 1 2 1 2\nmonster 2 3 0 3\n"));
  Write(objFile, std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/1\n"));
  Write(script, std::string("frame\nframe 3\nprint PlayerX\n"));
  const std::map<const TReader*, std::string> samples = {
      {&modelReader, model}, {&mapReader, map},       {&pngReader, png},     {&wavReader, wav},
      {&mapcReader, vmap},   {&decompileReader, map}, {&objReader, objFile}, {&simReader, script}};
  for (const TReader* r : readers) {
    const TRun run = Run(r->Args(samples.at(r)), scratch);
    if (run.Status != 0) {
      std::fprintf(stderr, "vresk-hostile: %s refuses its valid sample (%d): %s\n", r->Name.c_str(), run.Status,
                   run.Err.c_str());
      return 1;
    }
    // The largest of three runs: a low baseline would make noise a fault.
    uint64_t base = run.MaxRssKb;
    for (int i = 0; i < 2; ++i) base = std::max(base, Run(r->Args(samples.at(r)), scratch).MaxRssKb);
    BaselineKb[r->Name] = base;
  }

  // ---- special files in place of every input ----
  const std::string fifo = (dir / "fifo").string();
  ::mkfifo(fifo.c_str(), 0600);
  for (const TReader* r : readers) {
    Check("FIFO without a writer in place of the input", *r, fifo, scratch, TExpect::Refusal, "not a regular file");
    for (const char* device : {"/dev/zero", "/dev/urandom", "/dev/full", "/dev/null"}) {
      const std::string link = (dir / (std::string("link-") + (device + 5))).string();
      fs::remove(link);
      fs::create_symlink(device, link);
      Check("link to /dev/zero, /dev/urandom, /dev/full or /dev/null", *r, link, scratch, TExpect::Refusal,
            "not a regular file");
    }
    const std::string grows = (dir / "grows").string();
    fs::remove(grows);
    fs::create_symlink("/proc/self/status", grows);
    Check("file that holds more than its size at open (/proc)", *r, grows, scratch, TExpect::Refusal, "grew");
    const std::string folder = (dir / "folder").string(), loop = (dir / "loop").string(),
                      dangling = (dir / "dangling").string();
    fs::create_directories(folder);
    fs::remove(loop);
    fs::create_symlink("loop", loop);
    fs::remove(dangling);
    fs::create_symlink("nowhere", dangling);
    Check("directory, link loop or dangling link", *r, folder, scratch, TExpect::Refusal);
    Check("directory, link loop or dangling link", *r, loop, scratch, TExpect::Refusal);
    Check("directory, link loop or dangling link", *r, dangling, scratch, TExpect::Refusal);
  }

  // Every file of the default pack replaced in turn, through the whole
  // start-up as the game runs it (vresk-inspect data).
  const fs::path pack = bin / "data";
  if (fs::is_directory(pack)) {
    const TReader dataReader{"inspect data", [&](const std::string&) {
                               return std::vector<std::string>{inspect, "data", (dir / "pack").string()};
                             }, 1};
    MirrorPack(pack, dir / "pack" / "data");
    for (int i = 0; i < 3; ++i)
      BaselineKb[dataReader.Name] = std::max(BaselineKb[dataReader.Name], Run(dataReader.Args(""), scratch).MaxRssKb);
    std::vector<fs::path> files;
    // Of the icons, start-up reads the window's; the others are for the
    // desktop and the Windows build.
    const std::string windowIcon = WindowIconFile;
    const std::string windowIconName = windowIcon.substr(windowIcon.find_last_of('\\') + 1);
    for (const auto& e : fs::recursive_directory_iterator(dir / "pack" / "data"))
      if (!e.is_directory() &&
          (e.path().parent_path().filename() != "icons" || e.path().filename() == windowIconName))
        files.push_back(e.path());
    const char* const faults[] = {"fifo", "/dev/zero", "/dev/urandom", "grows", "loop"};
    for (const fs::path& f : files) {
      const fs::path original = fs::read_symlink(f);
      for (const char* fault : faults) {
        fs::remove(f);
        const std::string what = fault;
        if (what == "fifo") ::mkfifo(f.c_str(), 0600);
        else if (what == "grows") fs::create_symlink("/proc/self/status", f);
        else if (what == "loop") fs::create_symlink(f.filename(), f);
        else fs::create_symlink(fault, f);
        Check("every file of the default pack as a FIFO, device, growing file or link loop (start-up)", dataReader,
              f.string(), scratch, TExpect::Refusal, "", 0);
      }
      fs::remove(f);
      fs::create_symlink(original, f);
    }
  }

  // ---- damaged files ----
  std::mt19937_64 rng(20261221);
  const TBytes modelBytes = SerializeModel(SampleModel(3)), mapBytes = SerializeMap(SampleMap());
  const TBytes pngBytes = EncodePng(16, 16, pixels);
  const std::string cut = (dir / "cut").string();
  for (const auto& [reader, bytes] :
       {std::pair{&modelReader, modelBytes}, std::pair{&mapReader, mapBytes}, std::pair{&decompileReader, mapBytes},
        std::pair{&pngReader, pngBytes}, std::pair{&wavReader, wavBytes}}) {
    for (int i = 0; i < 40; ++i) {
      const size_t n = i == 0 ? 0 : static_cast<size_t>(rng() % bytes.size());
      Write(cut, TBytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
      // A PNG cut inside its final chunk may still hold the whole picture.
      Check("file cut short (model, map, picture, sound)", *reader, cut, scratch,
            reader == &pngReader && n + 12 > bytes.size() ? TExpect::Either : TExpect::Refusal);
    }
  }
  for (const TReader* r : readers) {
    for (int i = 0; i < 12; ++i) {
      Write(cut, Random(rng, 1 + rng() % (i < 10 ? 4096 : 200 * 1024)));
      Check("random bytes, 1 byte to 200 KB", *r, cut, scratch, TExpect::Refusal);
    }
  }
  // Counts that claim far more than the file holds, or overflow.
  for (int32_t claim : {-1, 0x7fffffff, 0x40000000, 0x0aaaaaab, 0x15555556}) {
    for (int field = 0; field < 4; ++field) {
      TBytes m = field < 2 ? modelBytes : mapBytes;
      const size_t at = field == 0 ? 0 : field == 1 ? 4 : field == 2 ? 0 : mapBytes.size() - 4;
      for (int k = 0; k < 4; ++k) m[at + k] = static_cast<uint8_t>(static_cast<uint32_t>(claim) >> (8 * k));
      Write(cut, m);
      Check("absurd, negative or overflowing counts", field < 2 ? modelReader : mapReader, cut, scratch, TExpect::Refusal);
    }
  }
  // The WAV file's chunk sizes: the format's (at 16) and the samples' (at 40).
  for (int32_t claim : {-1, 0x7fffffff, 0x40000000, 0x0aaaaaab, 0x15555556}) {
    for (size_t at : {16, 40}) {
      TBytes w = wavBytes;
      for (int k = 0; k < 4; ++k) w[at + k] = static_cast<uint8_t>(static_cast<uint32_t>(claim) >> (8 * k));
      Write(cut, w);
      Check("absurd, negative or overflowing counts", wavReader, cut, scratch, TExpect::Refusal, "chunk");
    }
  }
  // PNG: bytes after the end chunk are ignored; a forged chunk length is not.
  for (size_t extra : {1, 7, 5000}) {
    TBytes p = pngBytes;
    const TBytes more = Random(rng, extra);
    p.insert(p.end(), more.begin(), more.end());
    Write(cut, p);
    Check("PNG with bytes after its end chunk", pngReader, cut, scratch, TExpect::Acceptance);
  }

  // ---- text inputs at the edges ----
  const std::pair<std::string, std::string> objCases[] = {
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4294967297\n", "names vertex 4294967297 of 3"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 2147483648\n", "names vertex 2147483648 of 3"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 12345678901234567890\n", "is too large"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 -4\n", "come before it"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 0\n", "index 0"},
      {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1 2 3\n", "texture coordinate"},
      {"v 0 0 0\nv 1 nan 0\n", "not finite"},
      {std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\0 junk\n", 38), "not text"},
  };
  const std::string objBad = (dir / "bad.obj").string();
  for (const auto& [text, says] : objCases) {
    Write(objBad, text);
    Check("OBJ indices past 32 bits, zero, before the first vertex; NaN; binary", objReader, objBad, scratch,
          TExpect::Refusal, says);
  }
  Write(objBad, std::string("v 0 0 0 # c\nv 1 0 0\nv 0 1 0\nvt 0 0 # uv\nf 1/1 2/1 3/1 # face\n"));
  Check("OBJ with trailing comments", objReader, objBad, scratch, TExpect::Acceptance);
  const std::pair<std::string, std::string> mapcCases[] = {
      {"box -1000001 0 0 1 1 1\n", "coordinate -1000001 outside +-1000000"},
      {"box 0 0 0 1 1e999 1\n", "beyond the largest number"},
      {std::string("box 0 0 0 1 1\0junk 1\n", 21), "\\x00"},
      {"bx\x01\xff 0\n", "\\x01\\xff"},
      {"monster 2147483648 0 0 0\n", "monster"},
      {"mesh\nv 0 0 0\nf 0 0 0 0 0 0\nend\n", "texcoord index 0 out of range"},
  };
  const std::string vmapBad = (dir / "bad.vmap").string();
  for (const auto& [text, says] : mapcCases) {
    Write(vmapBad, text);
    Check("map language: numbers beyond their range, NUL and binary bytes", mapcReader, vmapBad, scratch,
          TExpect::Refusal, says);
  }
  Write(vmapBad, std::string("mesh\nv 4.9e-324 0 0\nv 1 0 0\nv 0 0 1\nt 0 0\nf 0 0 1 0 2 0\nend\n"));
  Check("map language: the smallest double", mapcReader, vmapBad, scratch, TExpect::Acceptance);
  const std::pair<std::string, std::string> simCases[] = {
      {"frame 2147483647\n", "1 to 100000000"},
      {"step 99999999999\n", "0 to 1000000000"},
      {"mouse 1000001 0\n", "-1000000 to 1000000"},
      {std::string("fr\0me\n", 6), "\\x00"},
      {"down \x1b[2J\n", "\\x1b"},
  };
  const std::string simBad = (dir / "bad.sim").string();
  for (const auto& [text, says] : simCases) {
    Write(simBad, text);
    Check("simulator script: limits, NUL and escape bytes", simReader, simBad, scratch, TExpect::Refusal, says);
  }

  // ---- valid inputs of very many entities ----
  if (fs::is_directory(pack)) {
    for (const auto& [count, list] : {std::pair{100000, 0}, std::pair{100000, 1}, std::pair{100000, 2}, std::pair{10000, 0}}) {
      MirrorPack(pack, dir / "crowd" / "data");
      const fs::path mapFile = dir / "crowd" / "data" / "Maps" / "E1M1";
      fs::remove(mapFile);
      WriteMapFile(mapFile.string(), Crowd(static_cast<size_t>(count), list, count == 10000 ? 50 : 150));
      Write(script, std::string("frame\nframe 10\n"));
      const TReader crowdReader{"vresk-sim 11 frames", [&](const std::string& f) {
                                  return std::vector<std::string>{sim, "--data", (dir / "crowd").string(), f};
                                }, 2};
      if (!BaselineKb.count(crowdReader.Name)) {
        MirrorPack(pack, dir / "plain" / "data");
        for (int i = 0; i < 3; ++i)
          BaselineKb[crowdReader.Name] = std::max(
              BaselineKb[crowdReader.Name], Run({sim, "--data", (dir / "plain").string(), script}, scratch).MaxRssKb);
      }
      Check("valid maps of 10 000 to 100 000 monsters, plants or decorations, played 11 frames", crowdReader,
            script, scratch, TExpect::Acceptance, "", InputBytes(mapFile.string()));
      WriteMapFile(map, Crowd(static_cast<size_t>(count), list, 150));
      Check("valid maps of 10 000 to 100 000 entities through the inspector and the decompiler", mapReader, map,
            scratch, TExpect::Acceptance);
      Check("valid maps of 10 000 to 100 000 entities through the inspector and the decompiler", decompileReader,
            map, scratch, TExpect::Acceptance);
    }
  }
  // A model of many frames whose faces are flat in all but the last.
  {
    TObjekt m;
    m.Frames.assign(10000, std::vector<TGLVectord3>(30, TGLVectord3{0, 0, 0}));
    for (int v = 0; v < 30; ++v) m.Frames.back()[v] = {v * 1.0, v * v * 1.0, 0};
    m.TexCoords = {{0, 0}};
    for (int32_t a = 0; a < 30; ++a)
      for (int32_t b = a + 1; b < 30; ++b)
        for (int32_t c = b + 1; c < 30; ++c) m.Faces.push_back({a, 0, b, 0, c, 0});
    for (int k = 0; k < 7; ++k) m.Faces.insert(m.Faces.end(), m.Faces.begin(), m.Faces.begin() + 4060);
    WriteModelFile(model, m);
    Check("model of 10 000 frames and 32 480 faces flat in all but the last", modelReader, model, scratch,
          TExpect::Acceptance);
  }

  // ---- names and text from outside: escaping, byte-order marks, paths ----
  {
    // Every byte a program prints about outside input is printable ASCII, a
    // newline or well-formed UTF-8, on standard output as on standard error.
    auto cleanText = [](const std::string& text) {
      for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n' || (c >= 0x20 && c < 0x7f)) {
          ++i;
        } else if (const size_t n = Utf8SequenceAt(text, i); n > 0) {
          i += n;
        } else {
          return false;
        }
      }
      return true;
    };
    // Like Check, for inputs whose own name holds such bytes: the refusal
    // names the file as the messages quote it, and nothing printed is raw.
    auto checkPrintable = [&](const std::string& cls, const TReader& reader, const std::string& file, TExpect expect,
                              const std::string& mustSay, uint64_t inputBytes) {
      if (!Results.count(cls)) ClassOrder.push_back(cls);
      TClassResult& r = Results[cls];
      ++r.Tried;
      const TRun run = Run(reader.Args(file), scratch);
      const std::string out = ReadAll((scratch / "stdout").string());
      r.Slowest = std::max(r.Slowest, run.Seconds);
      auto fail = [&](const std::string& why) {
        ++r.Failed;
        if (r.Failures.size() < 5) r.Failures.push_back(reader.Name + " " + PrintableText(file) + ": " + why);
      };
      if (run.Status == -1) return fail("still running after 5 s");
      const uint64_t base = BaselineKb[reader.Name];
      const uint64_t above = run.MaxRssKb > base ? (run.MaxRssKb - base) * 1024 : 0;
      if (above > MemoryFactor * inputBytes + 4 * 1024 * 1024)
        fail("resident size " + std::to_string(run.MaxRssKb) + " KB for an input of " + std::to_string(inputBytes) +
             " bytes");
      if (!cleanText(run.Err) || !cleanText(out)) return fail("raw bytes in the output: " + PrintableText(run.Err + out));
      if (run.Status == 0) {
        ++r.Accepted;
        if (expect == TExpect::Refusal) fail("accepted");
        return;
      }
      if (run.Status != reader.RefusedStatus) return fail("status " + std::to_string(run.Status) + ": " + PrintableText(run.Err));
      ++r.Refused;
      if (expect == TExpect::Acceptance) return fail("refused: " + PrintableText(run.Err));
      if (run.Err.find(PrintableText(file)) == std::string::npos)
        return fail("the refusal does not name the file: " + PrintableText(run.Err));
      if (!mustSay.empty() && run.Err.find(mustSay) == std::string::npos)
        fail("the refusal does not say '" + mustSay + "': " + PrintableText(run.Err));
    };

    // A folder named with an escape sequence, a bell and bytes that are not UTF-8.
    const fs::path odd = dir / "odd\x1b]0;title\x07\x1b[31m\xff\xfe";
    fs::create_directories(odd);
    const std::string oddMap = (odd / "E1M1").string(), oddModel = (odd / "m.model").string(),
                      oddVmap = (odd / "s.vmap").string();
    WriteMapFile(oddMap, SampleMap());
    WriteModelFile(oddModel, SampleModel(3));
    Write(oddVmap, std::string("floor -5 -5 5 5 0\nbox 1 0 1 2 1 2\n"));
    const TReader jsonMap{"inspect --json map", [&](const std::string& f) { return std::vector<std::string>{inspect, "--json", "map", f}; }, 1};
    const TReader jsonModel{"inspect --json model", [&](const std::string& f) { return std::vector<std::string>{inspect, "--json", "model", f}; }, 1};
    BaselineKb[jsonMap.Name] = BaselineKb[mapReader.Name];
    BaselineKb[jsonModel.Name] = BaselineKb[modelReader.Name];
    const std::string named = "files in a folder named with control bytes and bytes that are not UTF-8 (inspector text "
                              "and JSON, compiler)";
    for (const TReader* r : {&jsonMap, &mapReader}) checkPrintable(named, *r, oddMap, TExpect::Acceptance, "", 0);
    for (const TReader* r : {&jsonModel, &modelReader}) checkPrintable(named, *r, oddModel, TExpect::Acceptance, "", 0);
    checkPrintable(named, mapcReader, oddVmap, TExpect::Acceptance, "", 0);
    for (const TReader* r : {&jsonMap, &mapReader, &mapcReader, &objReader})
      checkPrintable(named, *r, (odd / "missing").string(), TExpect::Refusal, "", 0);
    Write(oddVmap, std::string("box 0 0 0 1 1 \x9b" "31m\xc3\n"));
    checkPrintable(named, mapcReader, oddVmap, TExpect::Refusal, "\\x9b31m\\xc3", 0);

    // Text sources saved "UTF-8 with signature": the mark is skipped.
    const std::string bom = "\xEF\xBB\xBF";
    Write(vmapBad, bom + "floor -5 -5 5 5 0\nbox 1 0 1 2 1 2\nmonster 2 3 0 3\n");
    Check("map language and OBJ files that start with a byte-order mark", mapcReader, vmapBad, scratch,
          TExpect::Acceptance);
    Write(objBad, bom + "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/1\n");
    Check("map language and OBJ files that start with a byte-order mark", objReader, objBad, scratch,
          TExpect::Acceptance);

    // A data directory whose own name holds a backslash: only the
    // catalogue's paths use it as a separator.
    if (fs::is_directory(pack)) {
      const fs::path weird = dir / "we\\ird";
      MirrorPack(pack, weird / "data");
      Write(script, std::string("frame\nframe 3\nprint PlayerX\n"));
      const TReader weirdSim{"vresk-sim", [&](const std::string& f) {
                               return std::vector<std::string>{sim, "--data", weird.string(), f};
                             }, 2};
      const TReader weirdData{"inspect data", [&](const std::string&) {
                                return std::vector<std::string>{inspect, "data", weird.string()};
                              }, 1};
      Check("a data directory whose own name holds a backslash (simulator, whole start-up)", weirdSim, script,
            scratch, TExpect::Acceptance);
      Check("a data directory whose own name holds a backslash (simulator, whole start-up)", weirdData, script,
            scratch, TExpect::Acceptance);
    }

    // The game's settings file, with no display to show a dialog on: a
    // sparse gigabyte is refused by its size before it is read, a NUL or
    // escape bytes in a line are named, never printed raw.
    const std::string game = (bin / "vresk").string();
    if (fs::exists(game) && fs::is_directory(pack)) {
      const fs::path config = dir / "config";
      fs::create_directories(config / "vresk");
      const std::string cfg = (config / "vresk" / "vresk.cfg").string();
      const TReader settings{"vresk (settings file)", [&](const std::string&) {
                               return std::vector<std::string>{"/usr/bin/env", "-u", "DISPLAY", "-u", "WAYLAND_DISPLAY",
                                                               "-u", "SDL_VIDEODRIVER",
                                                               "XDG_CONFIG_HOME=" + config.string(), game};
                             }, 2};
      Write(cfg, std::string("speed = 3\n"));
      for (int i = 0; i < 3; ++i)
        BaselineKb[settings.Name] = std::max(BaselineKb[settings.Name], Run(settings.Args(""), scratch).MaxRssKb);
      const std::string cls = "game settings file: a sparse gigabyte, NUL, escape and non-UTF-8 bytes";
      Write(cfg, std::string("#"));
      fs::resize_file(cfg, uint64_t(1) << 30);
      checkPrintable(cls, settings, cfg, TExpect::Refusal, "over 1 MB", 0);
      const std::pair<std::string, std::string> lines[] = {
          {std::string("window = 800x600\0junk\n", 22), "NUL byte"},
          {"window\x1b[2J = \x07\n", "\\x1b[2J"},
          {"mouse = \xff\xc3(\n", "'\\xff\\xc3('"},
          {"data = /nowhere\n", cfg + ":1: data = /nowhere: there is no data directory"},
      };
      for (const auto& [text, says] : lines) {
        Write(cfg, text);
        checkPrintable(cls, settings, cfg, TExpect::Refusal, says, 0);
      }
      // The mark of "UTF-8 with signature" is skipped: the file is read and its value blamed as its own.
      Write(cfg, bom + "display = 63\n");
      checkPrintable(cls, settings, cfg, TExpect::Refusal, cfg + ":1: display = 63: there is no such display", 0);
    }
  }

  // ---- what the tools write: every output a new file or one of its kind ----
  {
    const std::string outFile = (dir / "target").string();
    const std::string settingsText = "fov 90\nsensitivity 1.5\n";
    const TReader mapcOut{"vresk-mapc -o",
                          [&](const std::string& f) {
                            return std::vector<std::string>{mapc, vmap, "-o", f};
                          },
                          1};
    const TReader decompileOut{"vresk-mapc --decompile -o",
                               [&](const std::string& f) {
                                 return std::vector<std::string>{mapc, "--decompile", map, "-o", f};
                               },
                               1};
    const TReader importOut{"vresk-obj import -o",
                            [&](const std::string& f) {
                              return std::vector<std::string>{obj, "import", objFile, "-o", f};
                            },
                            1};
    const TReader exportOut{
        "vresk-obj export -o",
        [&](const std::string& f) { return std::vector<std::string>{obj, "export", model, "--frame", "0", "-o", f}; },
        1};
    WriteModelFile(model, SampleModel(3));
    WriteMapFile(map, SampleMap());
    const std::string folder = (dir / "folder").string();
    for (const TReader* r : {&mapcOut, &decompileOut, &importOut, &exportOut}) {
      BaselineKb[r->Name] = BaselineKb[r == &mapcOut        ? mapcReader.Name
                                       : r == &decompileOut ? decompileReader.Name
                                                            : objReader.Name];
      Check("output: a FIFO without a reader, a device, a directory or a link to one", *r, fifo, scratch,
            TExpect::Refusal, "not written: it is a FIFO");
      for (const char* device : {"/dev/null", "/dev/full", "/dev/zero"}) {
        const std::string link = (dir / (std::string("out-") + (device + 5))).string();
        fs::remove(link);
        fs::create_symlink(device, link);
        Check("output: a FIFO without a reader, a device, a directory or a link to one", *r, link, scratch,
              TExpect::Refusal, "not written: it is a character device");
      }
      Check("output: a FIFO without a reader, a device, a directory or a link to one", *r, folder, scratch,
            TExpect::Refusal, "not written: it is a directory");
      // Files of another kind keep their bytes: a settings file, a picture,
      // the other format of the same tool.
      const std::vector<TBytes> others = {TBytes(settingsText.begin(), settingsText.end()), pngBytes,
                                          r == &decompileOut ? mapBytes
                                          : r == &exportOut  ? modelBytes
                                                             : Random(rng, 300)};
      for (const TBytes& other : others) {
        fs::remove(outFile);
        Write(outFile, other);
        const std::string cls = "output: an existing file of another kind (settings, picture, the other format)";
        Check(cls, *r, outFile, scratch, TExpect::Refusal, "not overwritten: the existing file is not");
        const std::string now = ReadAll(outFile);
        if (TBytes(now.begin(), now.end()) != other) {
          ++Results[cls].Failed;
          Results[cls].Failures.push_back(r->Name + " " + outFile + ": the refused file was changed");
        }
      }
      // Its own kind is replaced, and nothing is left beside it.
      fs::remove(outFile);
      Check("output: a file of the kind written, replaced", *r, outFile, scratch, TExpect::Acceptance);
      Check("output: a file of the kind written, replaced", *r, outFile, scratch, TExpect::Acceptance);
      for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".part") {
          ++Results["output: a file of the kind written, replaced"].Failed;
          Results["output: a file of the kind written, replaced"].Failures.push_back(e.path().string() +
                                                                                     ": a temporary left behind");
        }
    }

    // A short source asking for a huge map, and coordinates moved past the
    // range by the offset. The map is bounded by the compiler's limits, not
    // by the source: its resident size is held to 256 MB.
    std::string steps;
    for (int i = 0; i < 4000; ++i) steps += "steps 0 0 0 10 1 10 up +x count 1000\n";
    Write(vmapBad, steps);
    Check("map language: 4 000 flights of 1 000 steps (148 KB) stop at the face limit", mapcReader, vmapBad, scratch,
          TExpect::Refusal, "faces, the most a map may have", 12 * 1024 * 1024);
    std::string vertices = "mesh\n";
    for (int i = 0; i < 1000001; ++i) vertices += "v 0 0 0\n";
    Write(vmapBad, vertices);
    Check("map language: a raw mesh past the vertex limit", mapcReader, vmapBad, scratch, TExpect::Refusal,
          "vertices, the most a map may have", 12 * 1024 * 1024);
    Write(vmapBad, std::string("set offset 900000 0 0\nbox 200000 0 0 200001 1 1\n"));
    Check("map language: coordinates moved past +-1000000 by the offset", mapcReader, vmapBad, scratch,
          TExpect::Refusal, "after the offset (900000 0 0) outside +-1000000");

    // Exporting every frame of a model of more frames than one export writes.
    TObjekt many;
    many.Frames.assign(100000, {{0, 0, 0}});
    const std::string manyFile = (dir / "many.model").string();
    WriteModelFile(manyFile, many);
    const TReader exportAll{"vresk-obj export all frames",
                            [&](const std::string& f) {
                              return std::vector<std::string>{obj, "export", f, "-o", (dir / "frames.obj").string()};
                            },
                            1};
    BaselineKb[exportAll.Name] = BaselineKb[objReader.Name];
    Check("vresk-obj export of 100 000 frames: refused, not 100 000 files", exportAll, manyFile, scratch,
          TExpect::Refusal, "export writes at most 1000 files at once");
    size_t frameFiles = 0;
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename().string().rfind("frames_", 0) == 0) ++frameFiles;
    if (frameFiles) {
      ++Results["vresk-obj export of 100 000 frames: refused, not 100 000 files"].Failed;
      Results["vresk-obj export of 100 000 frames: refused, not 100 000 files"].Failures.push_back(
          std::to_string(frameFiles) + " frame files written");
    }
  }

  int failed = 0;
  std::printf("| input class | tried | refused, naming the file | accepted | slowest | worst memory / input byte | faults |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (const std::string& cls : ClassOrder) {
    const TClassResult& r = Results[cls];
    char ratio[32] = "—";
    if (r.WorstMemoryRatio > 0) std::snprintf(ratio, sizeof ratio, "%.1f", r.WorstMemoryRatio);
    std::printf("| %s | %d | %d | %d | %.2f s | %s | %d |\n", cls.c_str(), r.Tried, r.Refused, r.Accepted, r.Slowest,
                ratio, r.Failed);
    failed += r.Failed;
  }
  int total = 0;
  for (const auto& [cls, r] : Results) total += r.Tried;
  std::printf("%d inputs, %d faults\n", total, failed);
  for (const std::string& cls : ClassOrder)
    for (const std::string& f : Results[cls].Failures) std::printf("FAULT %s: %s\n", cls.c_str(), f.c_str());
  if (!keep) {
    std::error_code ec;
    fs::remove_all(dir, ec);
  } else {
    std::printf("inputs kept in %s\n", dir.c_str());
  }
  return failed ? 1 : 0;
}
