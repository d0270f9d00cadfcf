// The battery's harness: runs through a launcher process, verdicts, results.
#include "Battery.h"

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/PrintableText.h"
#include "world/Writers.h"

namespace {

// Wall-clock seconds a run gets before RunHere kills it. Check and CheckPrintable write "5 s" out
// in their messages, so a change here needs one there.
constexpr double TimeLimit = 5.0;
// Bytes of resident size above the baseline allowed for each input byte, on top of a flat 4 MB: an
// input of 1 MB may take 24 MB.
constexpr uint64_t MemoryFactor = 20;

// Failed counts faults, not runs: one run can add a memory fault and a status fault, and Fault
// adds one without a run. A hang or a wrong status counts as neither Refused nor Accepted.
struct TClassResult {
  int Tried = 0, Refused = 0, Accepted = 0, Failed = 0;
  double Slowest = 0;
  double WorstMemoryRatio = 0; // resident size above the baseline, per input byte
  std::vector<std::string> Failures;
};

// Results sorts by name, so ClassOrder keeps the order of first use for the printed table.
std::map<std::string, TClassResult> Results;
std::vector<std::string> ClassOrder;
std::map<std::string, uint64_t> BaselineKb; // per reader

// The reference stays valid while other classes are added, since a std::map does not move its
// elements; Check holds it across a whole run.
TClassResult& Tally(const std::string& cls) {
  if (!Results.count(cls)) ClassOrder.push_back(cls);
  return Results[cls];
}

// Printable ASCII, newlines and well-formed UTF-8 only.
bool CleanText(const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    // char may be signed, and bytes from 0x80 up would then compare as negative.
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
}

} // namespace

std::string ReadAll(const std::string& path) {
  // A file that cannot be opened gives an empty string, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

namespace {

// One program run, its output to files, killed past the time limit. The
// largest resident size the system reports for a child includes the memory
// of the process that started it (it is carried over the exec), so children
// are started by a small process forked before this one grew: the launcher.
TRun RunHere(const std::vector<std::string>& argv, const fs::path& scratch) {
  // Each run truncates both files, so their text must be read before the next run starts.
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
    // execv wants a null-terminated array of pointers and does not search PATH, so argv[0] must be
    // the program's path. The pointers lead into the child's own copy of argv.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    ::execv(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  struct rusage usage {};
  // Polls about every 2 ms, because a blocking wait could not watch the clock. The finished child
  // is looked for before the limit, so a run seen to end just past it still keeps its real status.
  for (;;) {
    const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    run.Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (done == pid) break;
    if (run.Seconds > TimeLimit) {
      ::kill(pid, SIGKILL);
      ::wait4(pid, &status, 0, &usage);
      // Exit statuses are 0 to 255 and signals start above 128, so -1 cannot be mistaken for
      // either. MaxRssKb stays 0 here.
      run.Status = -1;
      return run;
    }
    ::usleep(2000);
  }
  // A child killed by signal 11 gives 139.
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  run.MaxRssKb = static_cast<uint64_t>(usage.ru_maxrss);
  return run;
}

// The launcher reads NUL-separated command lines (an empty word ends one)
// and answers each with the status, seconds and resident size.
struct TLauncher {
  // While these are negative no launcher is running, and Run forks the program itself.
  int ToLauncher = -1, FromLauncher = -1;
  fs::path Scratch;
};
TLauncher Launcher;

} // namespace

void StartLauncher(const fs::path& scratch) {
  // Command lines go through down, answers come back through up.
  int down[2], up[2];
  if (::pipe(down) != 0 || ::pipe(up) != 0) return;
  const pid_t pid = ::fork();
  if (pid < 0) return;
  // The child must drop its copy of down's write end, or its own read would never reach end of
  // file. That end of file, when the battery closes its end or exits, is what ends the launcher.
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
      // For "a", "b" the bytes are a, NUL, b, NUL, NUL: the first two NULs each store a word, the
      // third finds the word empty and starts the run. An argument can therefore not be an empty
      // string.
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
  // The launcher writes to the scratch folder given here, so Run must be called with the same one
  // to read the right stderr.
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
    // Reads up to the newline that ends the answer. If the launcher has gone, the reply stays
    // empty and the defaults below stand, giving status 127.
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

uint64_t InputBytes(const std::string& file) {
  struct stat st {};
  if (::stat(file.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return 0;
  return static_cast<uint64_t>(st.st_size);
}

void Check(const std::string& cls, const TReader& reader, const std::string& file, const fs::path& scratch,
           TExpect expect, const std::string& mustSay, uint64_t inputBytes) {
  TClassResult& r = Tally(cls);
  ++r.Tried;
  // Taken before the run, so a file that changes during it does not move the bound.
  const uint64_t bytes = inputBytes == UINT64_MAX ? InputBytes(file) : inputBytes;
  const TRun run = Run(reader.Args(file), scratch);
  r.Slowest = std::max(r.Slowest, run.Seconds);
  // Only the first five texts are kept per class, while Failed goes on counting.
  auto fail = [&](const std::string& why) {
    ++r.Failed;
    if (r.Failures.size() < 5) r.Failures.push_back(reader.Name + " " + file + ": " + why);
  };
  if (run.Status == -1) return fail("still running after 5 s");
  const uint64_t base = BaselineKb[reader.Name];
  // The comparison keeps the unsigned subtraction from wrapping. With a baseline of 10000 KB, a
  // run of 12000 KB is 2048000 bytes above it, within the flat 4 MB.
  const uint64_t above = run.MaxRssKb > base ? (run.MaxRssKb - base) * 1024 : 0;
  // The resident size of the same run varies by a megabyte or so with the
  // load (shared library pages): 4 MB of it are allowed.
  const uint64_t allowed = MemoryFactor * bytes + 4 * 1024 * 1024;
  // Does not return: the status and message are still judged after a memory fault.
  if (above > allowed)
    fail("resident size " + std::to_string(run.MaxRssKb) + " KB for an input of " + std::to_string(bytes) + " bytes");
  // The ratio says something only where the input outweighs the noise.
  if (bytes >= 100 * 1024)
    r.WorstMemoryRatio = std::max(r.WorstMemoryRatio, static_cast<double>(above) / static_cast<double>(bytes));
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
  // In "a.map: bad size" the search starts just past the name, finds the colon there, and after +
  // 2 is the "b". Nothing or a newline at that place means no reason was given.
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

// One draw per byte, its low eight bits kept, so the same generator state gives the same bytes.
TBytes Random(std::mt19937_64& rng, size_t n) {
  TBytes b(n);
  for (uint8_t& x : b) x = static_cast<uint8_t>(rng());
  return b;
}
void CheckPrintable(const std::string& cls, const TReader& reader, const std::string& file, const fs::path& scratch,
                    TExpect expect, const std::string& mustSay, uint64_t inputBytes) {
  TClassResult& r = Tally(cls);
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
  // Comes before the status is judged, so accepted runs must print well-formed text too. The fault
  // text is itself escaped, as it ends up in the printed results.
  if (!CleanText(run.Err) || !CleanText(out)) return fail("raw bytes in the output: " + PrintableText(run.Err + out));
  if (run.Status == 0) {
    ++r.Accepted;
    if (expect == TExpect::Refusal) fail("accepted");
    return;
  }
  if (run.Status != reader.RefusedStatus)
    return fail("status " + std::to_string(run.Status) + ": " + PrintableText(run.Err));
  ++r.Refused;
  if (expect == TExpect::Acceptance) return fail("refused: " + PrintableText(run.Err));
  if (run.Err.find(PrintableText(file)) == std::string::npos)
    return fail("the refusal does not name the file: " + PrintableText(run.Err));
  if (!mustSay.empty() && run.Err.find(mustSay) == std::string::npos)
    fail("the refusal does not say '" + mustSay + "': " + PrintableText(run.Err));
}

void Fault(const std::string& cls, const std::string& what) {
  TClassResult& r = Tally(cls);
  ++r.Failed;
  if (r.Failures.size() < 5) r.Failures.push_back(what);
}

// Keeps the largest value seen, so measuring the same reader again can only raise its baseline.
void MeasureBaseline(const TReader& reader, const std::vector<std::string>& args, const fs::path& scratch) {
  uint64_t& base = BaselineKb[reader.Name];
  for (int i = 0; i < 3; ++i) base = std::max(base, Run(args, scratch).MaxRssKb);
}

// Copies the figure as it is now, so the other reader must be measured first.
void ShareBaseline(const TReader& reader, const TReader& like) { BaselineKb[reader.Name] = BaselineKb[like.Name]; }

int PrintResults() {
  int failed = 0;
  std::printf(
      "| input class | tried | refused, naming the file | accepted | slowest | worst memory / input byte | faults |\n");
  std::printf("|---|---|---|---|---|---|---|\n");
  for (const std::string& cls : ClassOrder) {
    const TClassResult& r = Results[cls];
    char ratio[32] = "—";
    // The dash stays when no input of 100 KB or more went above the baseline.
    if (r.WorstMemoryRatio > 0) std::snprintf(ratio, sizeof ratio, "%.1f", r.WorstMemoryRatio);
    std::printf("| %s | %d | %d | %d | %.2f s | %s | %d |\n", cls.c_str(), r.Tried, r.Refused, r.Accepted, r.Slowest,
                ratio, r.Failed);
    failed += r.Failed;
  }
  int total = 0;
  for (const auto& [cls, r] : Results) total += r.Tried;
  std::printf("%d inputs, %d faults\n", total, failed);
  // Lists the kept texts only; the returned count includes faults past the fifth of a class.
  for (const std::string& cls : ClassOrder)
    for (const std::string& f : Results[cls].Failures) std::printf("FAULT %s: %s\n", cls.c_str(), f.c_str());
  return failed;
}
