// What the tools write: every output a new file or one of its kind, and
// the limits that bound what a short source may ask for.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "Classes.h"
#include "Samples.h"
#include "world/Writers.h"

// Aims each writing tool at output paths it has to refuse, then at one it may replace, and ends
// with sources that ask for far too much. In the first part four local readers hand the path under
// test to -o while the input stays a valid sample, so a refusal concerns the target. Their
// baselines come from readers that SetUpBench has already measured, so that has to run first.
void Outputs(TBench& b) {
  {
    const std::string outFile = (b.Dir / "target").string();
    const std::string settingsText = "fov 90\nsensitivity 1.5\n";
    const TReader mapcOut{"vresk-mapc -o",
                          [&](const std::string& f) {
                            return std::vector<std::string>{b.Mapc, b.Vmap, "-o", f};
                          },
                          1};
    const TReader decompileOut{"vresk-mapc --decompile -o",
                               [&](const std::string& f) {
                                 return std::vector<std::string>{b.Mapc, "--decompile", b.Map, "-o", f};
                               },
                               1};
    const TReader importOut{"vresk-obj import -o",
                            [&](const std::string& f) {
                              return std::vector<std::string>{b.Obj, "import", b.ObjFile, "-o", f};
                            },
                            1};
    const TReader exportOut{"vresk-obj export -o",
                            [&](const std::string& f) {
                              return std::vector<std::string>{b.Obj, "export", b.Model, "--frame", "0", "-o", f};
                            },
                            1};
    // ManyEntities runs earlier and leaves a 10 000-frame model, and with a pack a crowded map, in
    // these two files, so the small samples are written again before the tools read them.
    WriteModelFile(b.Model, SampleModel(3));
    WriteMapFile(b.Map, SampleMap());
    const std::string folder = (b.Dir / "folder").string();
    fs::create_directories(folder);
    for (const TReader* r : {&mapcOut, &decompileOut, &importOut, &exportOut}) {
      ShareBaseline(*r, r == &mapcOut ? b.MapcReader : r == &decompileOut ? b.DecompileReader : b.ObjReader);
      // Opening a FIFO for writing blocks until a reader comes, so a tool that opened its target
      // before looking at its type would run into the time limit.
      Check("output: a FIFO without a reader, a device, a directory or a link to one", *r, b.Fifo, b.Scratch,
            TExpect::Refusal, "not written: it is a FIFO");
      for (const char* device : {"/dev/null", "/dev/full", "/dev/zero"}) {
        // Skipping the 5 characters of "/dev/" turns /dev/null into out-null. The link left by the
        // previous tool is removed first, since create_symlink throws on a name that exists.
        const std::string link = (b.Dir / (std::string("out-") + (device + 5))).string();
        fs::remove(link);
        fs::create_symlink(device, link);
        Check("output: a FIFO without a reader, a device, a directory or a link to one", *r, link, b.Scratch,
              TExpect::Refusal, "not written: it is a character device");
      }
      Check("output: a FIFO without a reader, a device, a directory or a link to one", *r, folder, b.Scratch,
            TExpect::Refusal, "not written: it is a directory");
      // Files of another kind keep their bytes: a settings file, a picture,
      // the other format of the same tool.
      const std::vector<TBytes> others = {TBytes(settingsText.begin(), settingsText.end()), b.PngBytes,
                                          r == &decompileOut ? b.MapBytes
                                          : r == &exportOut  ? b.ModelBytes
                                                             : Random(b.Rng, 300)};
      for (const TBytes& other : others) {
        fs::remove(outFile);
        Write(outFile, other);
        const std::string cls = "output: an existing file of another kind (settings, picture, the other format)";
        Check(cls, *r, outFile, b.Scratch, TExpect::Refusal, "not overwritten: the existing file is not");
        const std::string now = ReadAll(outFile);
        // The status alone would not show a tool that truncates the file and then refuses, so the
        // bytes are compared too.
        if (TBytes(now.begin(), now.end()) != other)
          Fault(cls, r->Name + " " + outFile + ": the refused file was changed");
      }
      // Its own kind is replaced, and nothing is left beside it.
      fs::remove(outFile);
      // The first run finds no file and creates it; the second finds that output and has to
      // replace it.
      Check("output: a file of the kind written, replaced", *r, outFile, b.Scratch, TExpect::Acceptance);
      Check("output: a file of the kind written, replaced", *r, outFile, b.Scratch, TExpect::Acceptance);
      for (const auto& e : fs::directory_iterator(b.Dir))
        if (e.path().extension() == ".part")
          Fault("output: a file of the kind written, replaced", e.path().string() + ": a temporary left behind");
    }

    // A short source asking for a huge map, and coordinates moved past the
    // range by the offset. The map is bounded by the compiler's limits, not
    // by the source: its resident size is held to 256 MB.
    std::string steps;
    for (int i = 0; i < 4000; ++i) steps += "steps 0 0 0 10 1 10 up +x count 1000\n";
    Write(b.VmapBad, steps);
    // 12 MB takes the place of the source's 148 KB as the input size: 20 times that is 240 MB
    // above the baseline, plus 4 MB of noise.
    Check("map language: 4 000 flights of 1 000 steps (148 KB) stop at the face limit", b.MapcReader, b.VmapBad,
          b.Scratch, TExpect::Refusal, "faces, the most a map may have", 12 * 1024 * 1024);
    std::string vertices = "mesh\n";
    for (int i = 0; i < 1000001; ++i) vertices += "v 0 0 0\n";
    Write(b.VmapBad, vertices);
    Check("map language: a raw mesh past the vertex limit", b.MapcReader, b.VmapBad, b.Scratch, TExpect::Refusal,
          "vertices, the most a map may have", 12 * 1024 * 1024);
    // Each number is within range by itself, but 200000 + 900000 = 1100000 is not, so the test has
    // to follow the addition.
    Write(b.VmapBad, std::string("set offset 900000 0 0\nbox 200000 0 0 200001 1 1\n"));
    Check("map language: coordinates moved past +-1000000 by the offset", b.MapcReader, b.VmapBad, b.Scratch,
          TExpect::Refusal, "after the offset (900000 0 0) outside +-1000000");

    // Exporting every frame of a model of more frames than one export writes.
    TObjekt many;
    // One vertex a frame keeps the file small while the frame count is 100 times the 1000 an
    // export may write.
    many.Frames.assign(100000, {{0, 0, 0}});
    const std::string manyFile = (b.Dir / "many.model").string();
    WriteModelFile(manyFile, many);
    const TReader exportAll{
        "vresk-obj export all frames",
        [&](const std::string& f) {
          return std::vector<std::string>{b.Obj, "export", f, "-o", (b.Dir / "frames.obj").string()};
        },
        1};
    ShareBaseline(exportAll, b.ObjReader);
    Check("vresk-obj export of 100 000 frames: refused, not 100 000 files", exportAll, manyFile, b.Scratch,
          TExpect::Refusal, "export writes at most 1000 files at once");
    size_t frameFiles = 0;
    // rfind at position 0 is a test for the prefix. Even one such file is a fault, as the count
    // has to be checked before the first is written.
    for (const auto& e : fs::directory_iterator(b.Dir))
      if (e.path().filename().string().rfind("frames_", 0) == 0) ++frameFiles;
    if (frameFiles)
      Fault("vresk-obj export of 100 000 frames: refused, not 100 000 files",
            std::to_string(frameFiles) + " frame files written");
  }
}
