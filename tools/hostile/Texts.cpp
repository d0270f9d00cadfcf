// Text inputs: the tools' languages at the edges of their numbers, and
// names and text from outside (escaping, byte-order marks, paths, settings).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "Classes.h"
#include "Samples.h"
#include "platform/PrintableText.h"
#include "world/Writers.h"

// Feeds the game's command-line tools, and the game itself, inputs that are malformed, at a limit
// or oddly named, and states for each whether it must be refused or accepted. A case is written to
// a file under the bench's paths, then a reader is run on that file with the expected outcome and,
// for most refusals, a piece of the message. Cases share a few file names, so each write replaces
// the last input and must stand directly before its check. The second function adds whole
// start-ups, which depend on the data pack and the game binary being present.
void TextEdges(TBench& b) {
  // With three vertices, 4294967297 is 2^32 + 1 and would pass as vertex 1 if cut to 32 bits;
  // 2147483648 would turn negative in a signed one. The twenty-digit index exceeds even a signed
  // 64-bit number. Negative indices count back from the newest vertex, so -3 is the first and -4
  // lies before it. The last case gives its length, 38, because construction from a bare literal
  // would stop at the NUL and leave a valid file.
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
  for (const auto& [text, says] : objCases) {
    Write(b.ObjBad, text);
    Check("OBJ indices past 32 bits, zero, before the first vertex; NaN; binary", b.ObjReader, b.ObjBad, b.Scratch,
          TExpect::Refusal, says);
  }
  // Each corner here names the one vt line, unlike the refused `f 1/1 2 3`, so the comments are
  // the only unusual thing in the file.
  Write(b.ObjBad, std::string("v 0 0 0 # c\nv 1 0 0\nv 0 1 0\nvt 0 0 # uv\nf 1/1 2/1 3/1 # face\n"));
  Check("OBJ with trailing comments", b.ObjReader, b.ObjBad, b.Scratch, TExpect::Acceptance);
  // Faces in this language are vertex and texcoord pairs counted from 0, so index 0 is wrong only
  // because that mesh has no t line. -1000001 is one step past the limit, 1e999 exceeds a double's
  // largest value of about 1.8e308, and 2147483648 is one more than a signed 32-bit kind can hold.
  const std::pair<std::string, std::string> mapcCases[] = {
      {"box -1000001 0 0 1 1 1\n", "coordinate -1000001 outside +-1000000"},
      {"box 0 0 0 1 1e999 1\n", "beyond the largest number"},
      {std::string("box 0 0 0 1 1\0junk 1\n", 21), "\\x00"},
      {"bx\x01\xff 0\n", "\\x01\\xff"},
      {"monster 2147483648 0 0 0\n", "monster"},
      {"mesh\nv 0 0 0\nf 0 0 0 0 0 0\nend\n", "texcoord index 0 out of range"},
  };
  for (const auto& [text, says] : mapcCases) {
    Write(b.VmapBad, text);
    Check("map language: numbers beyond their range, NUL and binary bytes", b.MapcReader, b.VmapBad, b.Scratch,
          TExpect::Refusal, says);
  }
  // 4.9e-324 is the smallest positive double. C's strtod may report a range error for it just as
  // for 1e999, so a reader that refuses on that error alone would wrongly refuse this mesh.
  Write(b.VmapBad, std::string("mesh\nv 4.9e-324 0 0\nv 1 0 0\nv 0 0 1\nt 0 0\nf 0 0 1 0 2 0\nend\n"));
  Check("map language: the smallest double", b.MapcReader, b.VmapBad, b.Scratch, TExpect::Acceptance);
  // 2147483647 still fits a signed 32-bit integer, so the frame case tests the script's own limit
  // and not the conversion. The escape case would clear a terminal if echoed raw; its message must
  // show the byte as text.
  const std::pair<std::string, std::string> simCases[] = {
      {"frame 2147483647\n", "1 to 100000000"},
      {"step 99999999999\n", "0 to 1000000000"},
      {"mouse 1000001 0\n", "-1000000 to 1000000"},
      {std::string("fr\0me\n", 6), "\\x00"},
      {"down \x1b[2J\n", "\\x1b"},
  };
  const std::string simBad = (b.Dir / "bad.sim").string();
  for (const auto& [text, says] : simCases) {
    Write(simBad, text);
    Check("simulator script: limits, NUL and escape bytes", b.SimReader, simBad, b.Scratch, TExpect::Refusal, says);
  }
}

// Valid contents under odd names come first, so that a failure there can be blamed on the name
// alone; hostile contents follow. The checks that need the data pack or the game binary are
// skipped when these are absent.
void NamesAndText(TBench& b) {
  {
    // A folder named with an escape sequence, a bell and bytes that are not UTF-8.
    const fs::path odd = b.Dir / "odd\x1b]0;title\x07\x1b[31m\xff\xfe";
    fs::create_directories(odd);
    const std::string oddMap = (odd / "E1M1").string(), oddModel = (odd / "m.model").string(),
                      oddVmap = (odd / "s.vmap").string();
    // The parent folder is not called "maps", so InspectMapFile leaves the texture count unknown
    // and does not judge the map's texture indices.
    WriteMapFile(oddMap, SampleMap());
    // "m.model" does not end in digits, so RoleFromName gives it no role and its three frames
    // raise no warning about too short an animation.
    WriteModelFile(oddModel, SampleModel(3));
    Write(oddVmap, std::string("floor -5 -5 5 5 0\nbox 1 0 1 2 1 2\n"));
    // The lambdas in these readers hold `b`, and further down `weird` and `config`, by reference,
    // so a reader must not outlive the block that declares it.
    TReader jsonMap{"inspect --json map",
                    [&](const std::string& f) {
                      return std::vector<std::string>{b.Inspect, "--json", "map", f};
                    },
                    1};
    TReader jsonModel{"inspect --json model",
                      [&](const std::string& f) {
                        return std::vector<std::string>{b.Inspect, "--json", "model", f};
                      },
                      1};
    ShareBaseline(jsonMap, b.MapReader);
    ShareBaseline(jsonModel, b.ModelReader);
    const std::string named = "files in a folder named with control bytes and bytes that are not UTF-8 (inspector text "
                              "and JSON, compiler)";
    for (const TReader* r : {&jsonMap, &b.MapReader})
      CheckPrintable(named, *r, oddMap, b.Scratch, TExpect::Acceptance, "", 0);
    for (const TReader* r : {&jsonModel, &b.ModelReader})
      CheckPrintable(named, *r, oddModel, b.Scratch, TExpect::Acceptance, "", 0);
    CheckPrintable(named, b.MapcReader, oddVmap, b.Scratch, TExpect::Acceptance, "", 0);
    // RunInspect writes its report only after the inspection succeeds, so even with --json a
    // missing file yields a plain error line holding the odd path.
    for (const TReader* r : {&jsonMap, &b.MapReader, &b.MapcReader, &b.ObjReader})
      CheckPrintable(named, *r, (odd / "missing").string(), b.Scratch, TExpect::Refusal, "", 0);
    // The literal is split because a hex escape takes every hex digit after it: "\x9b31" would be
    // read as one escape. Byte 9b alone is the one-byte form of ESC [, and c3 opens a two-byte
    // UTF-8 sequence that the newline breaks off.
    Write(oddVmap, std::string("box 0 0 0 1 1 \x9b"
                               "31m\xc3\n"));
    CheckPrintable(named, b.MapcReader, oddVmap, b.Scratch, TExpect::Refusal, "\\x9b31m\\xc3", 0);

    // Text sources saved "UTF-8 with signature": the mark is skipped.
    const std::string bom = "\xEF\xBB\xBF";
    Write(b.VmapBad, bom + "floor -5 -5 5 5 0\nbox 1 0 1 2 1 2\nmonster 2 3 0 3\n");
    Check("map language and OBJ files that start with a byte-order mark", b.MapcReader, b.VmapBad, b.Scratch,
          TExpect::Acceptance);
    Write(b.ObjBad, bom + "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nf 1/1 2/1 3/1\n");
    Check("map language and OBJ files that start with a byte-order mark", b.ObjReader, b.ObjBad, b.Scratch,
          TExpect::Acceptance);

    // A data directory whose own name holds a backslash: only the
    // catalogue's paths use it as a separator.
    if (fs::is_directory(b.Pack)) {
      const fs::path weird = b.Dir / "we\\ird";
      // The mirror goes one level down because both tools are given the directory that holds
      // data/, not data/ itself.
      MirrorPack(b.Pack, weird / "data");
      Write(b.Script, std::string("frame\nframe 3\nprint PlayerX\n"));
      const TReader weirdSim{"vresk-sim",
                             [&](const std::string& f) {
                               return std::vector<std::string>{b.Sim, "--data", weird.string(), f};
                             },
                             2};
      const TReader weirdData{"inspect data",
                              [&](const std::string&) {
                                return std::vector<std::string>{b.Inspect, "data", weird.string()};
                              },
                              1};
      Check("a data directory whose own name holds a backslash (simulator, whole start-up)", weirdSim, b.Script,
            b.Scratch, TExpect::Acceptance);
      // This reader's lambda ignores its file argument, so the script only fills the parameter.
      Check("a data directory whose own name holds a backslash (simulator, whole start-up)", weirdData, b.Script,
            b.Scratch, TExpect::Acceptance);
    }

    // The game's settings file, with no display to show a dialog on: a
    // sparse gigabyte is refused by its size before it is read, a NUL or
    // escape bytes in a line are named, never printed raw.
    const std::string game = (b.Bin / "vresk").string();
    if (fs::exists(game) && fs::is_directory(b.Pack)) {
      const fs::path config = b.Dir / "config";
      fs::create_directories(config / "vresk");
      const std::string cfg = (config / "vresk" / "vresk.cfg").string();
      // The game takes no file argument: it finds the settings through XDG_CONFIG_HOME, which also
      // keeps the user's own file out of the test. env needs its -u options before the assignment.
      const TReader settings{"vresk (settings file)",
                             [&](const std::string&) {
                               return std::vector<std::string>{"/usr/bin/env",
                                                               "-u",
                                                               "DISPLAY",
                                                               "-u",
                                                               "WAYLAND_DISPLAY",
                                                               "-u",
                                                               "SDL_VIDEODRIVER",
                                                               "XDG_CONFIG_HOME=" + config.string(),
                                                               game};
                             },
                             2};
      Write(cfg, std::string("speed = 3\n"));
      // Measured while the file holds one ordinary setting, so this must stay ahead of the hostile
      // writes below.
      MeasureBaseline(settings, settings.Args(""), b.Scratch);
      const std::string cls = "game settings file: a sparse gigabyte, NUL, escape and non-UTF-8 bytes";
      Write(cfg, std::string("#"));
      // The file must exist before it can be resized. Growing it to 2^30 bytes leaves a hole that
      // reads as zeros and, where the file system supports it, takes almost no disk space.
      fs::resize_file(cfg, uint64_t(1) << 30);
      CheckPrintable(cls, settings, cfg, b.Scratch, TExpect::Refusal, "over 1 MB", 0);
      // In the mouse case "(" cannot continue the sequence opened by c3, so both bytes are escaped
      // while "(" is shown as itself. The last case is plain text and pins the form of the
      // message: path, line number, then the setting.
      const std::pair<std::string, std::string> lines[] = {
          {std::string("window = 800x600\0junk\n", 22), "NUL byte"},
          {"window\x1b[2J = \x07\n", "\\x1b[2J"},
          {"mouse = \xff\xc3(\n", "'\\xff\\xc3('"},
          {"data = /nowhere\n", cfg + ":1: data = /nowhere: there is no data directory"},
      };
      for (const auto& [text, says] : lines) {
        Write(cfg, text);
        CheckPrintable(cls, settings, cfg, b.Scratch, TExpect::Refusal, says, 0);
      }
      // The mark of "UTF-8 with signature" is skipped: the file is read and its value blamed as its own.
      Write(cfg, bom + "display = 63\n");
      CheckPrintable(cls, settings, cfg, b.Scratch, TExpect::Refusal,
                     cfg + ":1: display = 63: there is no such display", 0);
    }
  }
}
