// vresk-hostile: a battery of hostile inputs run against the built programs
// from the outside, each in a process of its own with a 5-second limit: FIFOs,
// devices and growing files in place of every file a program reads, files
// cut short, random bytes, absurd counts, numbers at the edges of their
// range, valid maps of very many entities, names and text from outside, the
// tools' outputs and shared demos. For every input it checks that the program
// ends in time, that a refusal has the status the program documents and
// names the file and the fault, that nothing crashes, and that the largest
// resident size stays within 20 times the input's size (and 4 MB of noise)
// above what the program needs for a small valid input. Prints one line per
// class of input (docs/reliability.md has the table).
//
//   vresk-hostile [--bin DIR] [--keep]
//
// Battery.h runs and judges; Classes.h lists the classes, each a function in
// Readers.cpp, Texts.cpp, Outputs.cpp or Demos.cpp; Samples.h makes the
// valid inputs they start from.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "Classes.h"
#include "Samples.h"
#include "assets/Picture.h"
#include "world/Wave.h"
#include "world/Writers.h"

bool SetUpBench(TBench& b) {
  b.Pack = b.Bin / "data";
  b.Inspect = (b.Bin / "vresk-inspect").string();
  b.Mapc = (b.Bin / "vresk-mapc").string();
  b.Obj = (b.Bin / "vresk-obj").string();
  b.Sim = (b.Bin / "vresk-sim").string();
  b.Game = (b.Bin / "vresk").string();
  const std::string inspect = b.Inspect, mapc = b.Mapc, obj = b.Obj, sim = b.Sim;
  const fs::path dir = b.Dir;
  b.ModelReader = {"inspect model",
                   [=](const std::string& f) {
                     return std::vector<std::string>{inspect, "model", f};
                   },
                   1};
  b.MapReader = {"inspect map", [=](const std::string& f) { return std::vector<std::string>{inspect, "map", f}; }, 1};
  b.PngReader = {"inspect png", [=](const std::string& f) { return std::vector<std::string>{inspect, "png", f}; }, 1};
  b.WavReader = {"inspect wav", [=](const std::string& f) { return std::vector<std::string>{inspect, "wav", f}; }, 1};
  b.MapcReader = {"vresk-mapc",
                  [=](const std::string& f) {
                    return std::vector<std::string>{mapc, f, "-o", (dir / "out.map").string()};
                  },
                  1};
  b.DecompileReader = {"vresk-mapc --decompile",
                       [=](const std::string& f) {
                         return std::vector<std::string>{mapc, "--decompile", f, "-o", (dir / "out.vmap").string()};
                       },
                       1};
  b.ObjReader = {"vresk-obj import",
                 [=](const std::string& f) {
                   return std::vector<std::string>{obj, "import", f, "-o", (dir / "out.model").string()};
                 },
                 1};
  b.SimReader = {"vresk-sim", [=](const std::string& f) { return std::vector<std::string>{sim, f}; }, 2};
  b.Readers = {&b.ModelReader, &b.MapReader,       &b.PngReader, &b.WavReader,
               &b.MapcReader,  &b.DecompileReader, &b.ObjReader, &b.SimReader};

  b.Model = (dir / "sample.model").string();
  b.Map = (dir / "sample.map").string();
  b.Png = (dir / "sample.png").string();
  b.Wav = (dir / "sample.wav").string();
  b.Vmap = (dir / "sample.vmap").string();
  b.ObjFile = (dir / "sample.obj").string();
  b.Script = (dir / "sample.sim").string();
  b.Fifo = (dir / "fifo").string();
  b.VmapBad = (dir / "bad.vmap").string();
  b.ObjBad = (dir / "bad.obj").string();
  ::mkfifo(b.Fifo.c_str(), 0600);

  b.Pixels.resize(16 * 16 * 4);
  for (size_t i = 0; i < b.Pixels.size(); ++i) b.Pixels[i] = static_cast<uint8_t>(i * 29);
  b.ModelBytes = SerializeModel(SampleModel(3));
  b.MapBytes = SerializeMap(SampleMap());
  b.PngBytes = EncodePng(16, 16, b.Pixels);
  TWave sound;
  sound.Channels = 2;
  for (int i = 0; i < 2000; ++i) sound.Samples.push_back(static_cast<int16_t>(i * 97));
  b.WavBytes = SerializeWave(sound);
  WriteModelFile(b.Model, SampleModel(3));
  WriteMapFile(b.Map, SampleMap());
  Write(b.Png, b.PngBytes);
  Write(b.Wav, b.WavBytes);
  Write(b.Vmap, std::string("floor -5 -5 5 5 0\nbox 1 0 1 2 1 2\nmonster 2 3 0 3\n"));
  Write(b.ObjFile, std::string("v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/1\n"));
  Write(b.Script, std::string("frame\nframe 3\nprint PlayerX\n"));

  const std::pair<const TReader*, std::string> samples[] = {
      {&b.ModelReader, b.Model}, {&b.MapReader, b.Map},       {&b.PngReader, b.Png},     {&b.WavReader, b.Wav},
      {&b.MapcReader, b.Vmap},   {&b.DecompileReader, b.Map}, {&b.ObjReader, b.ObjFile}, {&b.SimReader, b.Script}};
  for (const auto& [reader, sample] : samples) {
    const TRun run = Run(reader->Args(sample), b.Scratch);
    if (run.Status != 0) {
      std::fprintf(stderr, "vresk-hostile: %s refuses its valid sample (%d): %s\n", reader->Name.c_str(), run.Status,
                   run.Err.c_str());
      return false;
    }
    MeasureBaseline(*reader, reader->Args(sample), b.Scratch);
  }
  return true;
}

int main(int argc, char** argv) {
  TBench b;
  b.Bin = fs::absolute(argv[0]).parent_path();
  bool keep = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--bin" && i + 1 < argc)
      b.Bin = fs::absolute(argv[++i]);
    else if (a == "--keep") keep = true;
    else {
      std::fprintf(stderr, "usage: vresk-hostile [--bin DIR] [--keep]\n");
      return 2;
    }
  }
  std::string pattern = (fs::temp_directory_path() / "vresk-hostile-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) return 1;
  b.Dir = pattern;
  b.Scratch = b.Dir / "runs";
  fs::create_directories(b.Scratch);
  StartLauncher(b.Scratch);
  if (!SetUpBench(b)) return 1;

  for (void (*run)(TBench&) :
       {SpecialFiles, PackFiles, DamagedFiles, TextEdges, ManyEntities, NamesAndText, Outputs, Demos})
    run(b);

  const int failed = PrintResults();
  if (!keep) {
    std::error_code ec;
    fs::remove_all(b.Dir, ec);
  } else {
    std::printf("inputs kept in %s\n", b.Dir.c_str());
  }
  return failed ? 1 : 0;
}
