// vresk-fuzz-seeds OUT [--pack DIR] [--copy TARGET FILE]...: writes the seed
// corpora of the fuzz targets below OUT, one folder per target. Binary seeds
// come from the game's own writers (models, maps, pictures of every PNG colour
// type, bit depth and interlacing); with --pack, the default content's models,
// map and pictures are added, whole when they are small and cut down to a few
// frames or pieces otherwise, so that the fuzzer does not spend its time on
// megabyte inputs. Every map seed is also a seed of the map played, behind
// three bytes of held keys, turning and frame count. --copy adds a text file
// (a level, a script) as it is.
#include <algorithm>
#include <cctype>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <png.h>

#include "SaveWorld.h"
#include "assets/Picture.h"
#include "game/Jumping.h"
#include "game/SaveGame.h"
#include "platform/ScriptedPlatform.h"
#include "state/GameState.h"
#include "world/DataError.h"
#include "world/DemoFile.h"
#include "world/Map.h"
#include "world/Objekt.h"
#include "world/FileRead.h"
#include "world/Writers.h"

namespace fs = std::filesystem;

namespace {

using TBytes = std::vector<uint8_t>;

// Seeds larger than this are cut down (models, maps) or left out (pictures).
constexpr size_t MaxSeedBytes = 64 * 1024;

struct TSeeds {
  fs::path Root;
  std::map<std::string, int> Counts;

  void Add(const std::string& target, const std::string& name, const TBytes& bytes) {
    const fs::path dir = Root / target;
    fs::create_directories(dir);
    WriteBytes((dir / name).string(), bytes);
    ++Counts[target];
    // Every map is played too: walking and firing while turning, and
    // running sideways with a jump.
    if (target == "map") {
      for (const TBytes& controls : {TBytes{0x21, 6, 24}, TBytes{0x58, 0xf0, 31}}) {
        TBytes played = controls;
        played.insert(played.end(), bytes.begin(), bytes.end());
        Add("mapplay", name + "-" + std::to_string(controls[0]), played);
      }
      // Grown: 2 000 monsters on a grid 0.1 apart, 20 000 of each kind of
      // entity scattered, 1 000 on one spot.
      for (const TBytes& crowd : {TBytes{0x00, 0xe8, 0x03, 1}, TBytes{0x0b, 0x10, 0x27, 2}, TBytes{0x0c, 0xf4, 0x01, 0}}) {
        TBytes grown = crowd;
        grown.insert(grown.end(), bytes.begin(), bytes.end());
        Add("mapcrowd", name + "-" + std::to_string(crowd[0]), grown);
      }
      Add("decompile", name, bytes);
      TBytes inspected = {7};
      inspected.insert(inspected.end(), bytes.begin(), bytes.end());
      Add("inspect", name, inspected);
    }
    if (target == "model") {
      TBytes inspected = {1}; // as monster_1
      inspected.insert(inspected.end(), bytes.begin(), bytes.end());
      Add("inspect", "model-" + name, inspected);
    }
  }
};

// ---- models and maps from the writers ----

TObjekt Cube(int frames) {
  TObjekt m;
  for (int f = 0; f < frames; ++f) {
    std::vector<TGLVectord3> v;
    for (int i = 0; i < 8; ++i) v.push_back({(i & 1) + 0.1 * f, double((i >> 1) & 1), double((i >> 2) & 1)});
    m.Frames.push_back(v);
  }
  m.TexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const int quads[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
  for (const auto& q : quads) {
    m.Faces.push_back({q[0], 0, q[1], 1, q[2], 2});
    m.Faces.push_back({q[0], 0, q[2], 2, q[3], 3});
  }
  return m;
}

TObjekt Triangle() {
  TObjekt m;
  m.Frames = {{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, 0}, {1, 0.5, 0}, {0, 1, -0.5}}};
  m.TexCoords = {{0, 0}, {1, 0}, {0, 1}};
  m.Faces = {{0, 0, 1, 1, 2, 2}};
  return m;
}

std::unique_ptr<TMultiOb> Entity(int32_t kind, double x, double z) {
  auto e = std::make_unique<TMultiOb>();
  e->Kind = kind;
  e->Position = {x, 0, z};
  e->Rotation = {0, 45.0 * kind, 0};
  e->Scale = {1, 1.5, 1};
  return e;
}

TMap SmallMap() {
  TMap map;
  for (int32_t kind : {3, 2, 0}) {
    auto piece = std::make_unique<TObjekt>(Cube(1));
    piece->TextureIndex = kind;
    piece->PieceKind = kind;
    piece->Color = {0.5, 0.75, 1};
    map.Objects.push_back(std::move(piece));
  }
  for (int32_t kind : {0, 1, 2}) map.Monsters.push_back(Entity(kind, kind, 2));
  for (int32_t kind : {0, 1, 2}) map.Plants.push_back(Entity(kind, -kind, 1));
  map.Decos.push_back(Entity(1, 3, 3));
  return map;
}

// Frame 0 of a model as OBJ text, as the exporter writes it (numbers that read
// back exactly, indices from 1).
TBytes ObjText(const TObjekt& m) {
  std::string text = "# written by the seed writer\n";
  char line[160];
  for (const TGLVectord3& v : m.Frames[0]) {
    std::snprintf(line, sizeof line, "v %.17g %.17g %.17g\n", v.X, v.Y, v.Z);
    text += line;
  }
  for (const TGLVectord2& t : m.TexCoords) {
    std::snprintf(line, sizeof line, "vt %.17g %.17g\n", t.U, t.V);
    text += line;
  }
  for (const TFace& f : m.Faces) {
    std::snprintf(line, sizeof line, "f %d/%d %d/%d %d/%d\n", f.V0 + 1, f.T0 + 1, f.V1 + 1, f.T1 + 1, f.V2 + 1,
                  f.T2 + 1);
    text += line;
  }
  return TBytes(text.begin(), text.end());
}

void WriterSeeds(TSeeds& s) {
  s.Add("obj", "cube.obj", ObjText(Cube(1)));
  s.Add("obj", "triangle.obj", ObjText(Triangle()));

  s.Add("model", "empty", SerializeModel(TObjekt{}));
  s.Add("model", "triangle-2-frames", SerializeModel(Triangle()));
  s.Add("model", "cube", SerializeModel(Cube(1)));
  s.Add("model", "cube-4-frames", SerializeModel(Cube(4)));
  TBytes trailing = SerializeModel(Cube(1));
  trailing.insert(trailing.end(), {0xff, 0xff, 0xff, 0x7f, 0, 1, 2});
  s.Add("model", "cube-trailing-bytes", trailing);

  s.Add("map", "empty", SerializeMap(TMap{}));
  s.Add("map", "small", SerializeMap(SmallMap()));
  TMap one;
  one.Objects.push_back(std::make_unique<TObjekt>(Triangle()));
  one.Objects[0]->Frames.resize(1);
  one.Monsters.push_back(Entity(0, 1, 1));
  s.Add("map", "one-piece-one-monster", SerializeMap(one));

  TWave mono;
  mono.Samples = {0, 4000, -4000, 32767, -32768, 0};
  s.Add("wave", "mono-16", SerializeWave(mono));
  TWave stereo = mono;
  stereo.Channels = 2;
  stereo.SampleRate = 44100;
  s.Add("wave", "stereo-16", SerializeWave(stereo));
}

// ---- pictures of every kind libpng reads ----

struct TPngShape {
  const char* Name;
  int ColorType;
  int BitDepth;
  int Interlace;
  bool Transparency; // tRNS
  bool Ancillary;    // gAMA, sRGB-free colour chunks, text, background
  uint32_t Width, Height;
};

void AppendToVector(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<TBytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// A picture written with libpng's full interface, for the colour types, bit
// depths and interlacing that our own encoder never produces.
TBytes WritePngWith(const TPngShape& shape) {
  TBytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw TDataError(std::string("seed picture ") + shape.Name + ": libpng could not write it");
  }
  png_set_write_fn(png, &out, AppendToVector, nullptr);
  png_set_IHDR(png, info, shape.Width, shape.Height, shape.BitDepth, shape.ColorType, shape.Interlace,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  const int entries = 1 << std::min(shape.BitDepth, 8);
  std::vector<png_color> palette;
  if (shape.ColorType == PNG_COLOR_TYPE_PALETTE) {
    for (int i = 0; i < entries; ++i)
      palette.push_back({png_byte(i * 37), png_byte(255 - i * 11), png_byte(i * 5)});
    png_set_PLTE(png, info, palette.data(), entries);
  }
  std::vector<png_byte> alphas(static_cast<size_t>(entries), 128);
  png_color_16 key{};
  if (shape.Transparency) {
    if (shape.ColorType == PNG_COLOR_TYPE_PALETTE) {
      png_set_tRNS(png, info, alphas.data(), entries / 2 + 1, nullptr);
    } else {
      key.gray = 1;
      key.red = key.green = key.blue = 1;
      png_set_tRNS(png, info, nullptr, 0, &key);
    }
  }
  if (shape.Ancillary) {
    png_set_gAMA(png, info, 0.45455);
    png_color_16 background{};
    background.red = background.green = background.blue = background.gray = 0;
    png_set_bKGD(png, info, &background);
    png_set_pHYs(png, info, 2835, 2835, PNG_RESOLUTION_METER);
    png_text text{};
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    text.key = const_cast<char*>("Comment");
    text.text = const_cast<char*>("seed");
    png_set_text(png, info, &text, 1);
  }
  png_write_info(png, info);

  const size_t rowBytes = png_get_rowbytes(png, info);
  std::vector<TBytes> rows(shape.Height, TBytes(rowBytes));
  for (uint32_t y = 0; y < shape.Height; ++y)
    for (size_t i = 0; i < rowBytes; ++i) rows[y][i] = png_byte(y * 29 + i * 13 + (i >> 3));
  std::vector<png_bytep> pointers;
  for (TBytes& r : rows) pointers.push_back(r.data());
  png_write_image(png, pointers.data());
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

void PictureSeeds(TSeeds& s) {
  s.Add("picture", "rgba-1x1.png", EncodePng(1, 1, {1, 2, 3, 4}));
  TBytes pixels(3 * 2 * 4);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = uint8_t(i * 21);
  s.Add("picture", "rgba-3x2.png", EncodePng(3, 2, pixels));

  constexpr int G = PNG_COLOR_TYPE_GRAY, GA = PNG_COLOR_TYPE_GRAY_ALPHA, RGB = PNG_COLOR_TYPE_RGB,
                RGBA = PNG_COLOR_TYPE_RGB_ALPHA, P = PNG_COLOR_TYPE_PALETTE;
  constexpr int No = PNG_INTERLACE_NONE, Adam7 = PNG_INTERLACE_ADAM7;
  const TPngShape shapes[] = {
      {"gray1.png", G, 1, No, false, false, 9, 3},    {"gray2.png", G, 2, No, false, false, 5, 4},
      {"gray4.png", G, 4, Adam7, false, false, 7, 7}, {"gray8-trns.png", G, 8, No, true, true, 4, 4},
      {"gray16.png", G, 16, Adam7, true, false, 3, 5}, {"ga8.png", GA, 8, No, false, false, 4, 2},
      {"ga16.png", GA, 16, Adam7, false, true, 5, 3}, {"rgb8-trns.png", RGB, 8, No, true, false, 3, 3},
      {"rgb16.png", RGB, 16, No, false, true, 2, 2},  {"rgba16-adam7.png", RGBA, 16, Adam7, false, false, 9, 9},
      {"pal1.png", P, 1, No, false, false, 10, 2},    {"pal2-trns.png", P, 2, Adam7, true, false, 6, 6},
      {"pal4.png", P, 4, No, true, true, 5, 5},       {"pal8.png", P, 8, No, false, false, 16, 16},
  };
  for (const TPngShape& shape : shapes) s.Add("picture", shape.Name, WritePngWith(shape));
}

// ---- the default content ----

bool IsMapDirectory(const fs::path& dir) {
  std::string name = dir.filename().string();
  for (char& c : name) c = char(std::tolower(static_cast<unsigned char>(c)));
  return name == "maps";
}

std::string SeedName(const fs::path& pack, const fs::path& file) {
  std::string name = fs::relative(file, pack).string();
  for (char& c : name)
    if (c == '/') c = '-';
  return "pack-" + name;
}

void PackModel(TSeeds& s, const std::string& name, const TBytes& bytes) {
  if (bytes.size() <= MaxSeedBytes) s.Add("model", name, bytes);
  TObjekt m;
  ParseModel(bytes.data(), bytes.size(), name, m);
  if (m.Frames.size() > 2) m.Frames.resize(2);
  TBytes small = SerializeModel(m);
  if (small.size() > MaxSeedBytes) return; // too many vertices or faces even so
  if (small != bytes) s.Add("model", name + "-2-frames", small);
}

void PackMap(TSeeds& s, const std::string& name, const TBytes& bytes) {
  if (bytes.size() <= MaxSeedBytes) s.Add("map", name, bytes);
  TMap m;
  ParseMap(bytes.data(), bytes.size(), name, m);
  // The first pieces and entities of each list, until the seed is small.
  for (size_t keep : {16u, 4u, 1u}) {
    if (m.Objects.size() > keep) m.Objects.resize(keep);
    for (auto* list : {&m.Monsters, &m.Plants, &m.Decos})
      if (list->size() > keep) list->resize(keep);
    TBytes small = SerializeMap(m);
    if (small.size() <= MaxSeedBytes) {
      if (small != bytes) s.Add("map", name + "-cut", small);
      return;
    }
  }
}

// Demos for the whole replay (the harness makes the data digest and the
// checksum right): in a window of its own and full screen, the cursor moving
// out of the re-centring band, Alt+Enter and F11 pressed, the window moved,
// the clock running at 10 MHz. Then the same with the readings a crafted
// demo may give, each of which once overflowed: the window's corner and the
// cursor at the ends of the 32-bit range, counters leaping by 2^62 at
// frequency 1, the largest screen.
TDemo SeedDemo(bool windowed) {
  TDemo d;
  d.Header.Seed = 3;
  d.Header.Settings = std::string("window = 800x600\nfullscreen = ") + (windowed ? "false" : "true") +
                      "\nsensitivity = 8\ninvert-mouse = false\n";
  d.TurnStart = {0};
  d.Records.push_back({TDemoTag::Screen, 0, 0, 0, 1920, 1080});
  d.Records.push_back({TDemoTag::Window, 0, 0, 0, 560, 240, 800, 600});
  for (int t = 1; t <= 24; ++t) {
    d.TurnStart.push_back(d.Records.size());
    if (t % 8 == 0) {
      d.Records.push_back({TDemoTag::Key, 0, 0x12, 1});
      d.Records.push_back({TDemoTag::KeyDown, 0, 13});
    }
    if (t == 5) d.Records.push_back({TDemoTag::KeyDown, 1, 0x7A});
    d.Records.push_back({TDemoTag::Active, 0, 0, 1});
    d.Records.push_back({TDemoTag::Minimised, 0, 0, 0});
    d.Records.push_back({TDemoTag::Window, 0, 0, 0, 560 + t, 240, 800, 600});
    d.Records.push_back({TDemoTag::Tick, 0, 0, 1000 + 16 * t});
    d.Records.push_back({TDemoTag::Frequency, 0, 0, 10000000});
    d.Records.push_back({TDemoTag::Counter, 0, 0, 160000LL * t});
    d.Records.push_back({TDemoTag::Key, 0, 'W', t > 4 && t < 16});
    d.Records.push_back({TDemoTag::Key, 0, 0x01, t % 6 == 0});
    d.Records.push_back({TDemoTag::Cursor, 0, 0, 0, 960 + 40 * t, 540 - 30 * t});
    d.Records.push_back({TDemoTag::Cursor, 0, 0, 0, 960 + 40 * t, 540 - 30 * t});
  }
  d.TurnStart.push_back(d.Records.size());
  d.Records.push_back({TDemoTag::Close, 0});
  return d;
}

void DemoSeeds(TSeeds& s) {
  const auto add = [&s](const std::string& name, const TDemo& d) {
    const std::string bytes = DemoBytes(d);
    s.Add("demoplay", name, TBytes(bytes.begin(), bytes.end()));
  };
  add("windowed", SeedDemo(true));
  add("fullscreen", SeedDemo(false));
  const auto edited = [](const std::function<void(TDemoRecord&, size_t)>& edit) {
    TDemo d = SeedDemo(true);
    for (size_t i = 0; i < d.Records.size(); ++i) edit(d.Records[i], i);
    return d;
  };
  add("window-corner-at-the-ends", edited([](TDemoRecord& r, size_t i) {
        if (r.Tag == TDemoTag::Window) r.A = i % 2 ? INT32_MAX - 100 : INT32_MIN, r.B = i % 3 ? INT32_MIN : INT32_MAX;
      }));
  add("cursor-at-the-ends", edited([](TDemoRecord& r, size_t i) {
        if (r.Tag == TDemoTag::Cursor) r.A = i % 2 ? INT32_MAX : INT32_MIN, r.B = i % 3 ? INT32_MIN : INT32_MAX;
      }));
  add("counter-leaps-at-frequency-1", edited([](TDemoRecord& r, size_t i) {
        if (r.Tag == TDemoTag::Frequency) r.Value = 1;
        if (r.Tag == TDemoTag::Counter) r.Value = i % 2 ? int64_t{1} << 62 : -(int64_t{1} << 62);
      }));
  add("largest-screen", edited([](TDemoRecord& r, size_t) {
        if (r.Tag == TDemoTag::Screen) r.A = r.B = MaxWindowSide;
        if (r.Tag == TDemoTag::Window) r.C = r.D = MaxWindowSide;
      }));
}

// Saves of the save target's level (the harness makes the digest right): at
// its start; in a fight, with gores, a shot on its way, the player in a jump
// and a monster falling; with the most gores there can be; and with the
// numbers a crafted save may hold (NaN and infinite reals, ticks at the wrap).
void SaveSeeds(TSeeds& s) {
  const auto add = [&s](const std::string& name, const std::function<void()>& set) {
    ResetGameState();
    TScriptedPlatform& p = UseScriptedPlatform();
    p.Cursor = {960, 540};
    SeedRandom(1);
    GameMap = SaveWorldMap();
    MonsterImpostorSize = GunImpostorSize = 128;
    GoreImpostorSize = 32;
    ViewWidth = 1920;
    ViewHeight = 1080;
    PlayerHealth = 100;
    StartCounter = p.CounterValue;
    CounterFrequency = p.Frequency;
    set();
    const std::string bytes = SaveGameBytes(0);
    s.Add("savegame", name, TBytes(bytes.begin(), bytes.end()));
  };
  const auto gores = [](int count) {
    for (int i = 0; i < count; ++i) {
      auto gore = SaveWorldEntity(i % 2, 0.5, -0.5);
      gore->AnimStart = static_cast<int32_t>(GetTickCount()) - 40 * i;
      GameMap->Gores.push_back(std::move(gore));
    }
  };
  add("level-start", [] {});
  add("in-a-fight", [&] {
    gores(3);
    TMultiOb& hunter = *GameMap->Monsters[0];
    hunter.State = MonsterAttacking;
    hunter.AnimStart = static_cast<int32_t>(GetTickCount()) - 200;
    TMultiOb& other = *GameMap->Monsters[1];
    other.Position.Y = 3;
    other.Falling = true;
    other.FallStart = static_cast<int32_t>(GetTickCount()) - 50;
    StartFall(other, 3);
    GunState = GunFiring;
    GunAnimStart = static_cast<int32_t>(GetTickCount()) - 66;
    ShotPending = true;
    IsJumping = true;
    JumpStartTick = GetTickCount() - 120;
    BuildJumpProfile(JumpTable.data(), JumpTable.size(), 0);
    PlayerHealth = 37;
    TickNow = static_cast<int32_t>(GetTickCount()) - 16;
    TimeFactor = 0.123;
  });
  add("most-gores", [&] { gores(MaxGores); });
  add("odd-numbers", [] {
    PlayerX = std::numeric_limits<double>::quiet_NaN();
    PlayerZ = std::numeric_limits<double>::infinity();
    TimeFactor = 1e300;
    MousePitch = -80;
    TickNow = INT32_MAX;
    JumpStartTick = UINT32_MAX;
    GameMap->Monsters[0]->Position.X = -std::numeric_limits<double>::infinity();
    GameMap->Plants[0]->AnimStart = INT32_MIN;
    JumpTable.fill(std::numeric_limits<double>::quiet_NaN());
  });
  ResetGameState();
}

void PackSeeds(TSeeds& s, const fs::path& pack) {
  if (!fs::is_directory(pack)) throw TDataError(pack.string() + ": no such content directory");
  std::vector<fs::path> files;
  for (const auto& entry : fs::recursive_directory_iterator(pack))
    if (entry.is_regular_file()) files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& file : files) {
    const TBytes bytes = ReadWholeFile(file.string());
    const std::string name = SeedName(pack, file);
    if (file.extension() == ".png") {
      if (bytes.size() <= MaxSeedBytes) s.Add("picture", name, bytes);
    } else if (!file.has_extension()) {
      if (IsMapDirectory(file.parent_path()))
        PackMap(s, name, bytes);
      else
        PackModel(s, name, bytes);
    }
  }
}

} // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: vresk-fuzz-seeds OUT [--pack DIR] [--copy TARGET FILE]...\n");
    return 2;
  }
  try {
    TSeeds seeds;
    seeds.Root = argv[1];
    fs::remove_all(seeds.Root);
    WriterSeeds(seeds);
    PictureSeeds(seeds);
    DemoSeeds(seeds);
    SaveSeeds(seeds);
    for (int i = 2; i < argc; ++i) {
      const std::string arg = argv[i];
      if (arg == "--pack" && i + 1 < argc) {
        PackSeeds(seeds, argv[++i]);
      } else if (arg == "--copy" && i + 2 < argc) {
        const std::string target = argv[++i];
        const fs::path file = argv[++i];
        seeds.Add(target, file.filename().string(), ReadWholeFile(file.string()));
      } else {
        std::fprintf(stderr, "vresk-fuzz-seeds: unexpected argument '%s'\n", arg.c_str());
        return 2;
      }
    }
    for (const auto& [target, count] : seeds.Counts) std::printf("%s: %d seeds\n", target.c_str(), count);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vresk-fuzz-seeds: %s\n", e.what());
    return 1;
  }
  return 0;
}
