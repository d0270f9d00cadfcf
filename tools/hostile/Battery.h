// The battery's harness: each input run by a program of the build in a
// process of its own with a time limit, and judged (ended in time, the
// documented status, the file and the fault named, no raw bytes, resident
// size in proportion to the input); the results kept per class of input and
// printed as one table.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

using TBytes = std::vector<uint8_t>;

struct TRun {
  int Status = -1; // exit status, 128 + signal, or -1 for a hang
  double Seconds = 0;
  uint64_t MaxRssKb = 0;
  std::string Err;
};

std::string ReadAll(const std::string& path);

// Starts the process that starts every run (before this one grows: a child's
// reported resident size includes its starter's).
void StartLauncher(const fs::path& scratch);
// One run; its standard output and error land in scratch/stdout, scratch/stderr.
TRun Run(const std::vector<std::string>& argv, const fs::path& scratch);

// A program and how it reads one input file: the command line for the file
// and the status of a refusal.
struct TReader {
  std::string Name;
  std::function<std::vector<std::string>(const std::string& file)> Args;
  int RefusedStatus;
};

enum class TExpect { Refusal, Acceptance, Either };

// What the input counts as for the memory bound: its own size, or for a
// device or FIFO nothing at all.
uint64_t InputBytes(const std::string& file);

// Runs reader on file and records the verdict under cls. A refusal must name
// the file, then what is wrong, and say mustSay where given. inputBytes
// overrides the size the memory bound allows for.
void Check(const std::string& cls, const TReader& reader, const std::string& file, const fs::path& scratch,
           TExpect expect, const std::string& mustSay = "", uint64_t inputBytes = UINT64_MAX);
// The same for inputs whose own name holds control bytes or bytes that are
// not UTF-8: the refusal names the file as messages quote it, and nothing the
// program prints, on either stream, is raw.
void CheckPrintable(const std::string& cls, const TReader& reader, const std::string& file, const fs::path& scratch,
                    TExpect expect, const std::string& mustSay, uint64_t inputBytes);
// A fault found outside a run's verdict (a file changed, one left behind).
void Fault(const std::string& cls, const std::string& what);

// The resident size a reader needs for a small valid input: the largest of
// three runs of args (a low baseline would make noise a fault).
void MeasureBaseline(const TReader& reader, const std::vector<std::string>& args, const fs::path& scratch);
// A reader that runs the same program as another takes its baseline.
void ShareBaseline(const TReader& reader, const TReader& like);

// Prints the table of classes and every fault; returns the number of faults.
int PrintResults();

void Write(const std::string& path, const TBytes& bytes);
void Write(const std::string& path, const std::string& text);
TBytes Random(std::mt19937_64& rng, size_t n);
