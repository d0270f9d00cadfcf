// Hostile inputs in place of the files the readers read: special files, the
// default pack's files, damaged files and valid inputs of very many entities.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "Classes.h"
#include "Samples.h"
#include "assets/Picture.h"
#include "assets/Startup.h"
#include "world/Writers.h"

// Puts hostile or very large input where the readers and the game's start-up expect ordinary
// files, and checks how each run ends. The functions share the bench's folder, random generator
// and samples, so SetUpBench has to come first. Damage is done to copies of the sample bytes, but
// ManyEntities writes over the sample model, map and script files themselves, and code that runs
// after it has to write them again before relying on them.
void SpecialFiles(TBench& b) {
  for (const TReader* r : b.Readers) {
    Check("FIFO without a writer in place of the input", *r, b.Fifo, b.Scratch, TExpect::Refusal, "not a regular file");
    for (const char* device : {"/dev/zero", "/dev/urandom", "/dev/full", "/dev/null"}) {
      const std::string link = (b.Dir / (std::string("link-") + (device + 5))).string();
      fs::remove(link);
      fs::create_symlink(device, link);
      Check("link to /dev/zero, /dev/urandom, /dev/full or /dev/null", *r, link, b.Scratch, TExpect::Refusal,
            "not a regular file");
    }
    const std::string grows = (b.Dir / "grows").string();
    fs::remove(grows);
    // /proc/self/status is a regular file that reports size 0 and still yields text, so it passes
    // a test of the file type and only reading past the stated size shows the fault. "self" is
    // whichever process opens it, here the reader.
    fs::create_symlink("/proc/self/status", grows);
    Check("file that holds more than its size at open (/proc)", *r, grows, b.Scratch, TExpect::Refusal, "grew");
    const std::string folder = (b.Dir / "folder").string(), loop = (b.Dir / "loop").string(),
                      dangling = (b.Dir / "dangling").string();
    fs::create_directories(folder);
    fs::remove(loop);
    fs::create_symlink("loop", loop);
    fs::remove(dangling);
    fs::create_symlink("nowhere", dangling);
    Check("directory, link loop or dangling link", *r, folder, b.Scratch, TExpect::Refusal);
    Check("directory, link loop or dangling link", *r, loop, b.Scratch, TExpect::Refusal);
    Check("directory, link loop or dangling link", *r, dangling, b.Scratch, TExpect::Refusal);
  }
}

void PackFiles(TBench& b) {
  // Every file of the default pack replaced in turn, through the whole
  // start-up as the game runs it (vresk-inspect data).
  if (fs::is_directory(b.Pack)) {
    const TReader dataReader{"inspect data",
                             [&](const std::string&) {
                               return std::vector<std::string>{b.Inspect, "data", (b.Dir / "pack").string()};
                             },
                             1};
    MirrorPack(b.Pack, b.Dir / "pack" / "data");
    MeasureBaseline(dataReader, dataReader.Args(""), b.Scratch);
    std::vector<fs::path> files;
    // Of the icons, start-up reads the window's; the others are for the
    // desktop and the Windows build.
    const std::string windowIcon = WindowIconFile;
    // The name is cut after the last backslash; without one, npos + 1 wraps to 0 and the whole
    // string is kept.
    const std::string windowIconName = windowIcon.substr(windowIcon.find_last_of('\\') + 1);
    // The paths are gathered before anything is replaced, because the loop below removes and
    // creates entries in this same tree.
    for (const auto& e : fs::recursive_directory_iterator(b.Dir / "pack" / "data"))
      if (!e.is_directory() && (e.path().parent_path().filename() != "icons" || e.path().filename() == windowIconName))
        files.push_back(e.path());
    const char* const faults[] = {"fifo", "/dev/zero", "/dev/urandom", "grows", "loop"};
    for (const fs::path& f : files) {
      // Each file in the mirror is a link to the real one. Its target is kept so that the link can
      // be restored after the five faults, which leaves one bad file at a time.
      const fs::path original = fs::read_symlink(f);
      for (const char* fault : faults) {
        fs::remove(f);
        const std::string what = fault;
        if (what == "fifo")
          ::mkfifo(f.c_str(), 0600);
        else if (what == "grows")
          fs::create_symlink("/proc/self/status", f);
        else if (what == "loop")
          fs::create_symlink(f.filename(), f);
        else
          fs::create_symlink(fault, f);
        // An input size of 0 gives no allowance for the input, so the run may go above its
        // baseline by the noise alone.
        Check("every file of the default pack as a FIFO, device, growing file or link loop (start-up)", dataReader,
              f.string(), b.Scratch, TExpect::Refusal, "", 0);
      }
      fs::remove(f);
      fs::create_symlink(original, f);
    }
  }
}

void DamagedFiles(TBench& b) {
  const std::string cut = (b.Dir / "cut").string();
  for (const auto& [reader, bytes] : {std::pair{&b.ModelReader, b.ModelBytes}, std::pair{&b.MapReader, b.MapBytes},
                                      std::pair{&b.DecompileReader, b.MapBytes}, std::pair{&b.PngReader, b.PngBytes},
                                      std::pair{&b.WavReader, b.WavBytes}}) {
    for (int i = 0; i < 40; ++i) {
      const size_t n = i == 0 ? 0 : static_cast<size_t>(b.Rng() % bytes.size());
      // The end chunk of a PNG takes 12 bytes. For a 500-byte picture a cut to 489 to 499 bytes
      // lands inside it and may go either way, while 488 loses the whole chunk and has to be
      // refused.
      Write(cut, TBytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n)));
      // A PNG cut inside its final chunk may still hold the whole picture.
      Check("file cut short (model, map, picture, sound)", *reader, cut, b.Scratch,
            reader == &b.PngReader && n + 12 > bytes.size() ? TExpect::Either : TExpect::Refusal);
    }
  }
  for (const TReader* r : b.Readers) {
    for (int i = 0; i < 12; ++i) {
      Write(cut, Random(b.Rng, 1 + b.Rng() % (i < 10 ? 4096 : 200 * 1024)));
      Check("random bytes, 1 byte to 200 KB", *r, cut, b.Scratch, TExpect::Refusal);
    }
  }
  // Counts that claim far more than the file holds, or overflow.
  for (int32_t claim : {-1, 0x7fffffff, 0x40000000, 0x0aaaaaab, 0x15555556}) {
    for (int field = 0; field < 4; ++field) {
      TBytes m = field < 2 ? b.ModelBytes : b.MapBytes;
      // Fields 0 and 1 are bytes 0 to 3 and 4 to 7 of the model, 2 and 3 the first and last four
      // bytes of the map.
      const size_t at = field == 0 ? 0 : field == 1 ? 4 : field == 2 ? 0 : b.MapBytes.size() - 4;
      // The claim is stored low byte first, so 0x0aaaaaab becomes ab aa aa 0a. Such a count can
      // look small once multiplied: times 24 it is 2^32 + 8, which wraps to 8 in 32 bits.
      for (int k = 0; k < 4; ++k) m[at + k] = static_cast<uint8_t>(static_cast<uint32_t>(claim) >> (8 * k));
      Write(cut, m);
      Check("absurd, negative or overflowing counts", field < 2 ? b.ModelReader : b.MapReader, cut, b.Scratch,
            TExpect::Refusal);
    }
  }
  // The WAV file's chunk sizes: the format's (at 16) and the samples' (at 40).
  for (int32_t claim : {-1, 0x7fffffff, 0x40000000, 0x0aaaaaab, 0x15555556}) {
    for (size_t at : {16, 40}) {
      TBytes w = b.WavBytes;
      for (int k = 0; k < 4; ++k) w[at + k] = static_cast<uint8_t>(static_cast<uint32_t>(claim) >> (8 * k));
      Write(cut, w);
      Check("absurd, negative or overflowing counts", b.WavReader, cut, b.Scratch, TExpect::Refusal, "chunk");
    }
  }
  // PNG: bytes after the end chunk are ignored; a forged chunk length is not.
  for (size_t extra : {1, 7, 5000}) {
    TBytes p = b.PngBytes;
    const TBytes more = Random(b.Rng, extra);
    p.insert(p.end(), more.begin(), more.end());
    Write(cut, p);
    Check("PNG with bytes after its end chunk", b.PngReader, cut, b.Scratch, TExpect::Acceptance);
  }
}

void ManyEntities(TBench& b) {
  bool measured = false;
  if (fs::is_directory(b.Pack)) {
    for (const auto& [count, list] :
         {std::pair{100000, 0}, std::pair{100000, 1}, std::pair{100000, 2}, std::pair{10000, 0}}) {
      MirrorPack(b.Pack, b.Dir / "crowd" / "data");
      const fs::path mapFile = b.Dir / "crowd" / "data" / "Maps" / "E1M1";
      // E1M1 in the mirror is a link into the real pack; it is removed so that the crowd becomes a
      // new file and cannot be written through the link.
      fs::remove(mapFile);
      // The smaller crowd gets a smaller square, so both are about equally dense: 100000 on 300 by
      // 300 is 1.1 per unit of area, 10000 on 100 by 100 is 1.
      WriteMapFile(mapFile.string(), Crowd(static_cast<size_t>(count), list, count == 10000 ? 50 : 150));
      Write(b.Script, std::string("frame\nframe 10\n"));
      const TReader crowdReader{"vresk-sim 11 frames",
                                [&](const std::string& f) {
                                  return std::vector<std::string>{b.Sim, "--data", (b.Dir / "crowd").string(), f};
                                },
                                2};
      if (!measured) {
        // The baseline plays the same script on an unchanged mirror, so that the pack's own needs
        // are not counted against the crowd.
        MirrorPack(b.Pack, b.Dir / "plain" / "data");
        MeasureBaseline(crowdReader, {b.Sim, "--data", (b.Dir / "plain").string(), b.Script}, b.Scratch);
        measured = true;
      }
      Check("valid maps of 10 000 to 100 000 monsters, plants or decorations, played 11 frames", crowdReader, b.Script,
            b.Scratch, TExpect::Acceptance, "", InputBytes(mapFile.string()));
      WriteMapFile(b.Map, Crowd(static_cast<size_t>(count), list, 150));
      Check("valid maps of 10 000 to 100 000 entities through the inspector and the decompiler", b.MapReader, b.Map,
            b.Scratch, TExpect::Acceptance);
      Check("valid maps of 10 000 to 100 000 entities through the inspector and the decompiler", b.DecompileReader,
            b.Map, b.Scratch, TExpect::Acceptance);
    }
  }
  // A model of many frames whose faces are flat in all but the last.
  {
    TObjekt m;
    m.Frames.assign(10000, std::vector<TGLVectord3>(30, TGLVectord3{0, 0, 0}));
    // The points (v, v * v) lie on a parabola, where no three are in line, so each face has an
    // area in the last frame. In the other 9999 every vertex is at the origin.
    for (int v = 0; v < 30; ++v) m.Frames.back()[v] = {v * 1.0, v * v * 1.0, 0};
    m.TexCoords = {{0, 0}};
    // a < b < c picks each set of three vertices once: 30 * 29 * 28 / 6 = 4060 faces. The inner b
    // hides the bench.
    for (int32_t a = 0; a < 30; ++a)
      for (int32_t b = a + 1; b < 30; ++b)
        for (int32_t c = b + 1; c < 30; ++c) m.Faces.push_back({a, 0, b, 0, c, 0});
    for (int k = 0; k < 7; ++k) m.Faces.insert(m.Faces.end(), m.Faces.begin(), m.Faces.begin() + 4060);
    WriteModelFile(b.Model, m);
    Check("model of 10 000 frames and 32 480 faces flat in all but the last", b.ModelReader, b.Model, b.Scratch,
          TExpect::Acceptance);
  }
}
