// The inspector: each summary is built from the game's own readers and
// start-up steps, so that what it reports is what the game would load.
#include "inspect/Inspect.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <unordered_map>

#include "app/Unit1.h"
#include "common/Args.h"
#include "platform/PrintableText.h"
#include "assets/DataPath.h"
#include "assets/Picture.h"
#include "assets/Startup.h"
#include "platform/Platform.h"
#include "platform/ScriptedPlatform.h"
#include "sound/Sound.h"
#include "world/DataError.h"
#include "world/Definitions.h"
#include "world/Wave.h"

using TWarnings = std::vector<std::string>;

int32_t FramesSelected(const std::string& listName, int32_t index) {
  // Monster kind 0 idles through 0..39; kind 1 idles 0..59, chases 61..80 and
  // attacks 82..98; kind 2 idles 0..49, chases 51..66, attacks 68..83 and
  // dies 85..97. The gun idles 0..59 and fires 60..69. A gore counts frames at
  // 33 ms until it expires after 410 ms (kind 0: up to frame 12) or 528 ms
  // (kind 1: up to frame 16). Plants sway through 300 and 150 frames;
  // decorations are always drawn in frame 0.
  struct TNeed {
    const char* List;
    std::vector<int32_t> Frames;
  };
  static const TNeed Needs[] = {
      {"MonsterModels", {40, 99, 98}}, {"GunModels", {70}},       {"GoreModels", {13, 17}},
      {"PlantModels", {300, 150}},     {"DecoModels", {1, 1}},
  };
  for (const TNeed& n : Needs)
    if (listName == n.List && index >= 0 && static_cast<size_t>(index) < n.Frames.size())
      return n.Frames[static_cast<size_t>(index)];
  return 0;
}

namespace {

bool Finite(const TGLVectord3& v) { return std::isfinite(v.X) && std::isfinite(v.Y) && std::isfinite(v.Z); }

std::string Plural(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

class TBounds {
public:
  void Add(const TGLVectord3& v) {
    if (!Finite(v)) return;
    const double c[3] = {v.X, v.Y, v.Z};
    for (int i = 0; i < 3; ++i) {
      Min[i] = std::min(Min[i], c[i]);
      Max[i] = std::max(Max[i], c[i]);
    }
    Any = true;
  }
  void Add(const TObjekt& mesh) {
    for (const auto& frame : mesh.Frames)
      for (const TGLVectord3& v : frame) Add(v);
  }
  TReport Report() const {
    if (!Any) return TReport::Str("none");
    return TReport::Object()
        .Add("min", TReport::Vector(Min[0], Min[1], Min[2]))
        .Add("max", TReport::Vector(Max[0], Max[1], Max[2]));
  }

private:
  double Min[3] = {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::infinity()};
  double Max[3] = {-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity()};
  bool Any = false;
};

// A map report lists at most this many pieces and entities of each list: a
// report of every one of 100 000 would cost 25 times the map's size.
constexpr size_t MaxListed = 1000;

// The zero-area check tests at most this many faces in frames per vertex
// record and face of the mesh, plus a fixed allowance.
constexpr uint64_t ZeroAreaTestsPerRecord = 16;
constexpr uint64_t ZeroAreaTestsFree = 1000000;

// Zero against the size of the triangle, so that rounding in a face whose
// corners lie on one line still counts as zero.
bool ZeroArea(const std::vector<TGLVectord3>& p, const TFace& f) {
  const TGLVectord3& a = p[static_cast<size_t>(f.V0)];
  const TGLVectord3& b = p[static_cast<size_t>(f.V1)];
  const TGLVectord3& c = p[static_cast<size_t>(f.V2)];
  const double ux = b.X - a.X, uy = b.Y - a.Y, uz = b.Z - a.Z;
  const double vx = c.X - a.X, vy = c.Y - a.Y, vz = c.Z - a.Z;
  const double cx = uy * vz - uz * vy, cy = uz * vx - ux * vz, cz = ux * vy - uy * vx;
  const double cross = std::sqrt(cx * cx + cy * cy + cz * cz);
  const double scale = std::max(ux * ux + uy * uy + uz * uz, vx * vx + vy * vy + vz * vz);
  return cross <= 1e-12 * scale;
}

// Non-finite numbers and faces that can never be seen. The readers have
// checked every index already.
void CheckMesh(const TObjekt& mesh, const std::string& owner, TWarnings& w) {
  int64_t badVertices = 0;
  size_t firstFrame = 0, firstVertex = 0;
  for (size_t f = 0; f < mesh.Frames.size(); ++f)
    for (size_t v = 0; v < mesh.Frames[f].size(); ++v)
      if (!Finite(mesh.Frames[f][v]) && badVertices++ == 0) {
        firstFrame = f;
        firstVertex = v;
      }
  if (badVertices > 0)
    w.push_back(owner + ": " + Plural(badVertices, "vertex position is", "vertex positions are") +
                " not finite (first: vertex " + std::to_string(firstVertex) + " of frame " +
                std::to_string(firstFrame) + ")");

  int64_t badTex = 0;
  size_t firstTex = 0;
  for (size_t t = 0; t < mesh.TexCoords.size(); ++t)
    if ((!std::isfinite(mesh.TexCoords[t].U) || !std::isfinite(mesh.TexCoords[t].V)) && badTex++ == 0) firstTex = t;
  if (badTex > 0)
    w.push_back(owner + ": " + Plural(badTex, "texture coordinate is", "texture coordinates are") +
                " not finite (first: " + std::to_string(firstTex) + ")");

  // A face that collapses in some frames is animation; one that is flat in
  // every frame is never seen. Faces with the same corners share one answer,
  // so each distinct corner triple is tested once; and a budget in proportion
  // to the mesh keeps a hostile file (many frames of faces that are flat in
  // all but the last) from costing minutes: when it runs out, the warning
  // says how far the check got.
  if (mesh.Frames.empty() || mesh.Faces.empty()) return;
  size_t vertexRecords = 0;
  for (const auto& frame : mesh.Frames) vertexRecords += frame.size();
  const uint64_t budget = ZeroAreaTestsPerRecord * (vertexRecords + mesh.Faces.size()) + ZeroAreaTestsFree;
  uint64_t tests = 0;
  struct TCornersHash {
    size_t operator()(const std::array<int32_t, 3>& c) const {
      uint64_t h = static_cast<uint32_t>(c[0]) * 0x9E3779B97F4A7C15ull;
      h ^= static_cast<uint32_t>(c[1]) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
      h ^= static_cast<uint32_t>(c[2]) * 0x165667B19E3779F9ull + (h >> 31);
      return static_cast<size_t>(h);
    }
  };
  std::unordered_map<std::array<int32_t, 3>, bool, TCornersHash> known;
  int64_t flat = 0;
  size_t firstFlat = 0, checked = 0;
  for (; checked < mesh.Faces.size(); ++checked) {
    const TFace& face = mesh.Faces[checked];
    const std::array<int32_t, 3> corners{face.V0, face.V1, face.V2};
    auto it = known.find(corners);
    if (it == known.end()) {
      if (tests + mesh.Frames.size() > budget) break;
      bool always = true;
      for (const auto& frame : mesh.Frames) {
        ++tests;
        if (!ZeroArea(frame, face)) {
          always = false;
          break;
        }
      }
      it = known.emplace(corners, always).first;
    }
    if (it->second && flat++ == 0) firstFlat = checked;
  }
  if (flat > 0)
    w.push_back(owner + ": " + Plural(flat, "face has", "faces have") + " zero area" +
                (mesh.Frames.size() > 1 ? " in every frame" : "") + " (first: face " + std::to_string(firstFlat) +
                ")");
  if (checked < mesh.Faces.size())
    w.push_back(owner + ": zero-area check stopped after " + std::to_string(tests) + " face tests, at face " +
                std::to_string(checked) + " of " + std::to_string(mesh.Faces.size()) +
                " (too many distinct faces times frames)");
}

struct TRole {
  std::string List; // empty: not a catalogue model
  int32_t Index = 0;
};

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// A catalogue file name such as "monster_1" gives the model's list and entry.
TRole RoleFromName(const std::string& name) {
  const std::string base = Lower(name.substr(name.find_last_of("/\\") + 1));
  for (const TModelCatalogueEntry& e : ModelCatalogue()) {
    const std::string pattern = e.Pattern;
    const std::string prefix = Lower(pattern.substr(pattern.find_last_of('\\') + 1));
    if (base.size() <= prefix.size() || base.compare(0, prefix.size(), prefix) != 0) continue;
    const std::string digits = base.substr(prefix.size());
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) continue;
    const int32_t index = std::stoi(digits);
    if (std::to_string(index) == digits && index < e.Count) return {e.ListName, index};
  }
  return {};
}

// showRole: the role is not evident from where the summary lists the model.
TReport ModelReport(const TObjekt& m, const std::string& file, const std::string& owner, const TRole& role,
                    bool showRole, TWarnings& w) {
  TBounds bounds;
  bounds.Add(m);
  TReport r = TReport::Object();
  r.Add("file", TReport::Str(file));
  if (showRole && !role.List.empty())
    r.Add("role", TReport::Str(role.List + "[" + std::to_string(role.Index) + "]"));
  r.Add("frames", TReport::Int(m.FrameCount()));
  if (!role.List.empty()) {
    const int32_t needed = FramesSelected(role.List, role.Index);
    r.Add("frames_selected", TReport::Int(needed));
    if (m.FrameCount() < needed)
      w.push_back(owner + ": " + Plural(m.FrameCount(), "frame", "frames") +
                  ", but the animation selects frames up to " + std::to_string(needed - 1) +
                  "; those past the last draw as the last one");
  }
  r.Add("vertices", TReport::Int(m.VertexCount()));
  r.Add("tex_coords", TReport::Int(m.TexCoordCount()));
  r.Add("faces", TReport::Int(m.FaceCount()));
  r.Add("bounds", bounds.Report());
  CheckMesh(m, owner, w);
  return r;
}

const char* PieceUse(int32_t kind) {
  switch (kind) {
  case WallPiece: return "wall";
  case FloorPiece: return "floor";
  default: return "drawn only";
  }
}

// The catalogue's model count for an entity list, so that kinds are judged
// against the lists the game will have.
int32_t ModelCount(const char* listName) {
  for (const TModelCatalogueEntry& e : ModelCatalogue())
    if (std::string(e.ListName) == listName) return e.Count;
  return 0;
}

TReport EntityList(const std::vector<std::unique_ptr<TMultiOb>>& list, const char* what, const char* models,
                   TWarnings& w) {
  TReport a = TReport::Array();
  const int32_t kinds = ModelCount(models);
  for (size_t i = 0; i < list.size(); ++i) {
    const TMultiOb& e = *list[i];
    const std::string owner = std::string(what) + " " + std::to_string(i);
    if (i < MaxListed)
      a.Push(TReport::Object()
                 .Add("kind", TReport::Int(e.Kind))
                 .Add("position", TReport::Vector(e.Position.X, e.Position.Y, e.Position.Z))
                 .Add("rotation", TReport::Vector(e.Rotation.X, e.Rotation.Y, e.Rotation.Z))
                 .Add("scale", TReport::Vector(e.Scale.X, e.Scale.Y, e.Scale.Z)));
    if (e.Kind < 0 || e.Kind >= kinds)
      w.push_back(owner + ": kind " + std::to_string(e.Kind) + " has no model (the game has " +
                  Plural(kinds, "model", "models") + " for it) and refuses to start");
    if (!Finite(e.Position) || !Finite(e.Rotation) || !Finite(e.Scale))
      w.push_back(owner + ": position, rotation or scale not finite");
  }
  return a;
}

// worldTextures < 0: the pictures beside the map are unknown.
TReport MapReport(const TMap& map, const std::string& file, int32_t worldTextures, TWarnings& w) {
  TReport r = TReport::Object();
  r.Add("file", TReport::Str(file));
  if (worldTextures >= 0) r.Add("world_textures", TReport::Int(worldTextures));

  TBounds all;
  TReport pieces = TReport::Array();
  for (size_t i = 0; i < map.Objects.size(); ++i) {
    const TObjekt& p = *map.Objects[i];
    const std::string owner = "piece " + std::to_string(i);
    TBounds b;
    b.Add(p);
    all.Add(p);
    if (i < MaxListed)
      pieces.Push(TReport::Object()
                      .Add("kind", TReport::Int(p.PieceKind))
                      .Add("use", TReport::Str(PieceUse(p.PieceKind)))
                      .Add("colour", TReport::Vector(p.Color.X, p.Color.Y, p.Color.Z))
                      .Add("texture", TReport::Int(p.TextureIndex))
                      .Add("vertices", TReport::Int(p.VertexCount()))
                      .Add("faces", TReport::Int(p.FaceCount()))
                      .Add("bounds", b.Report()));
    if (worldTextures >= 0 && (p.TextureIndex < 0 || p.TextureIndex >= worldTextures))
      w.push_back(owner + ": TextureIndex " + std::to_string(p.TextureIndex) + " has no picture (" +
                  (worldTextures == 0   ? std::string("there are no world textures")
                   : worldTextures == 1 ? std::string("the one world texture is t0.png")
                                        : "the world textures are t0.png to t" + std::to_string(worldTextures - 1) +
                                              ".png") +
                  ")");
    if (!Finite(p.Color)) w.push_back(owner + ": colour not finite");
    CheckMesh(p, owner, w);
  }
  r.Add("bounds", all.Report());
  r.Add("pieces", std::move(pieces));
  r.Add("monsters", EntityList(map.Monsters, "monster", "MonsterModels", w));
  r.Add("plants", EntityList(map.Plants, "plant", "PlantModels", w));
  r.Add("decorations", EntityList(map.Decos, "decoration", "DecoModels", w));
  // Past the listing limit only the counts are given; every entry is checked.
  const std::pair<const char*, size_t> counts[] = {{"pieces_not_listed", map.Objects.size()},
                                                   {"monsters_not_listed", map.Monsters.size()},
                                                   {"plants_not_listed", map.Plants.size()},
                                                   {"decorations_not_listed", map.Decos.size()}};
  for (const auto& [key, count] : counts)
    if (count > MaxListed) r.Add(key, TReport::Int(static_cast<int64_t>(count - MaxListed)));
  if (!map.Monsters.empty() && map.Objects.empty())
    w.push_back("the map has monsters but no pieces for them to stand on; the game refuses to start");
  return r;
}

TReport PictureReport(const TPicture& p, const std::string& file) {
  int64_t transparent = 0, translucent = 0;
  for (size_t i = 3; i < p.Pixels.size(); i += 4) {
    if (p.Pixels[i] == 0) ++transparent;
    else if (p.Pixels[i] < 255) ++translucent;
  }
  return TReport::Object()
      .Add("file", TReport::Str(file))
      .Add("width", TReport::Int(p.Width))
      .Add("height", TReport::Int(p.Height))
      .Add("transparency", TReport::Bool(transparent + translucent > 0))
      .Add("transparent_pixels", TReport::Int(transparent))
      .Add("translucent_pixels", TReport::Int(translucent));
}

TReport WaveReport(const TWave& wave, const std::string& file, TWarnings& w) {
  int32_t peak = 0;
  for (int16_t v : wave.Samples) peak = std::max(peak, v < 0 ? -static_cast<int32_t>(v) : static_cast<int32_t>(v));
  const size_t frames = wave.FrameCount();
  if (peak >= 32767) w.push_back(file + ": reaches full scale; it may have been clipped");
  return TReport::Object()
      .Add("file", TReport::Str(file))
      .Add("sample_rate", TReport::Int(wave.SampleRate))
      .Add("channels", TReport::Int(wave.Channels))
      .Add("frames", TReport::Int(static_cast<int64_t>(frames)))
      .Add("seconds", TReport::Real(static_cast<double>(frames) / wave.SampleRate))
      .Add("peak", TReport::Real(std::min(1.0, peak / 32767.0)));
}

TReport WarningList(const TWarnings& w) {
  TReport a = TReport::Array();
  for (const std::string& s : w) a.Push(TReport::Str(s));
  return a;
}

// Puts AppDir and the graphics switch back when the inspection ends, however
// it ends.
class TGlobalsGuard {
public:
  TGlobalsGuard() : SavedAppDir(AppDir), SavedGraphics(GraphicsEnabled) {}
  ~TGlobalsGuard() {
    AppDir = SavedAppDir;
    GraphicsEnabled = SavedGraphics;
  }
  TGlobalsGuard(const TGlobalsGuard&) = delete;
  TGlobalsGuard& operator=(const TGlobalsGuard&) = delete;

private:
  std::string SavedAppDir;
  bool SavedGraphics;
};

std::string WithSeparator(const std::string& dir) {
  if (dir.empty()) return "./";
#ifdef _WIN32
  if (dir.back() == '\\') return dir;
#endif
  // Elsewhere a final backslash is part of the folder's name.
  return dir.back() == '/' ? dir : dir + "/";
}

// Paths are UTF-8 in our strings, on Windows too.
std::filesystem::path NativePath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8(const std::filesystem::path& p) {
  const std::u8string text = p.u8string();
  return std::string(text.begin(), text.end());
}

// Paths below the inspected directory are shown relative to it.
std::string Shown(const std::string& path, const std::string& root) {
  return path.compare(0, root.size(), root) == 0 ? path.substr(root.size()) : path;
}

} // namespace

TReport InspectModelFile(const std::string& path, const std::string& asName) {
  TObjekt model;
  model.LoadFromFile(path);
  TWarnings w;
  TReport r = ModelReport(model, path, path, RoleFromName(asName.empty() ? path : asName), true, w);
  r.Add("warnings", WarningList(w));
  return r;
}

TReport InspectMapFile(const std::string& path) {
  TMap map;
  map.LoadFromFile(path);

  // Inside a data directory (ROOT/data/Maps/FILE) the world textures beside
  // the map are counted as the game counts them.
  int32_t worldTextures = -1;
  const std::filesystem::path maps = NativePath(path).parent_path();
  const std::filesystem::path data = maps.parent_path();
  if (Lower(Utf8(maps.filename())) == "maps" && Lower(Utf8(data.filename())) == "data") {
    TGlobalsGuard guard;
    // Never empty: the world-texture names begin with a separator of their own.
    AppDir = WithSeparator(Utf8(data.parent_path()));
    if (DirectoryExists(ResolveDataPath(AppDir, "data\\Textures"))) worldTextures = CountWorldTextures();
  }

  TWarnings w;
  TReport r = MapReport(map, path, worldTextures, w);
  r.Add("warnings", WarningList(w));
  return r;
}

TReport InspectPictureFile(const std::string& path) {
  TReport r = PictureReport(ReadPicture(path), path);
  r.Add("warnings", TReport::Array());
  return r;
}

TReport InspectWaveFile(const std::string& path) {
  TWarnings w;
  TReport r = WaveReport(LoadWaveFile(path), path, w);
  r.Add("warnings", WarningList(w));
  return r;
}

TReport InspectDataDir(const std::string& dir) {
  if (!DirectoryExists(dir)) throw TDataError(dir + ": not a directory");
  if (!DirectoryExists(ResolveDataPath(WithSeparator(dir), "data")))
    throw TDataError(dir + ": has no data directory in it (give the directory that holds data/)");
  TGlobalsGuard guard;
  UseScriptedPlatform();
  ResetGameState();
  GraphicsEnabled = false;
  // The start-up reads the view size from the main form.
  static std::unique_ptr<TForm1> headlessForm;
  if (!Form1) {
    headlessForm = std::make_unique<TForm1>();
    Form1 = headlessForm.get();
  }
  const std::string root = WithSeparator(dir);
  AppDir = root;

  // The start-up steps in their order, with the pictures decoded where the
  // game decodes them (headless loading only opens them).
  LoadWindowIcon();
  LoadModels();
  LoadTextures();
  TReport pictures = TReport::Object();
  {
    TReport world = TReport::Array();
    for (size_t i = 0; i < WorldTextures.size(); ++i) {
      const std::string path = ResolveDataPath(AppDir, WorldTextureFile(static_cast<int32_t>(i)));
      world.Push(PictureReport(ReadPicture(path), Shown(path, root)));
    }
    pictures.Add("WorldTextures", std::move(world));
    for (const TTextureCatalogueEntry& e : TextureCatalogue()) {
      TReport list = TReport::Array();
      for (const std::string& file : e.Files) {
        const std::string path = ResolveDataPath(AppDir, file);
        list.Push(PictureReport(ReadPicture(path), Shown(path, root)));
      }
      pictures.Add(e.ListName, std::move(list));
    }
  }
  StartMap();
  CheckLoadedData();

  TWarnings w;
  TReport models = TReport::Object();
  for (const TModelCatalogueEntry& e : ModelCatalogue()) {
    TReport list = TReport::Array();
    for (int32_t i = 0; i < e.Count; ++i) {
      const std::string file = Shown(ResolveDataPath(AppDir, e.Pattern + std::to_string(i)), root);
      const std::string owner = std::string(e.ListName) + "[" + std::to_string(i) + "] (" + file + ")";
      list.Push(ModelReport(*(*e.List)[static_cast<size_t>(i)], file, owner, {e.ListName, i}, false, w));
    }
    models.Add(e.ListName, std::move(list));
  }

  // The sound effects, read as the game reads them on its first frame with
  // sound on. A missing one is silent in the game; a damaged one is refused.
  TReport sounds = TReport::Array();
  for (const std::string& name : SoundEffectNames()) {
    const std::string path = SoundFilePath(name);
    if (!DataFileExists(path)) {
      w.push_back(Shown(path, root) + ": missing; the game plays without this sound");
      continue;
    }
    sounds.Push(WaveReport(LoadWaveFile(path), Shown(path, root), w));
  }

  TReport r = TReport::Object();
  r.Add("data", TReport::Str(dir));
  r.Add("models", std::move(models));
  r.Add("pictures", std::move(pictures));
  r.Add("sounds", std::move(sounds));
  r.Add("map", MapReport(*GameMap, Shown(ResolveDataPath(AppDir, MapFile), root),
                         static_cast<int32_t>(WorldTextures.size()), w));
  r.Add("impostors", TReport::Object()
                         .Add("monsters", TReport::Int(static_cast<int64_t>(MonsterImpostors.size())))
                         .Add("gun", TReport::Int(static_cast<int64_t>(GunImpostor.size())))
                         .Add("gores", TReport::Int(static_cast<int64_t>(GoreImpostors.size()))));
  r.Add("warnings", WarningList(w));
  return r;
}

namespace {

constexpr const char* Usage = "usage: vresk-inspect [--json] model FILE [--as NAME]\n"
                              "       vresk-inspect [--json] map FILE\n"
                              "       vresk-inspect [--json] png FILE\n"
                              "       vresk-inspect [--json] wav FILE\n"
                              "       vresk-inspect [--json] data DIR   (DIR holds data/)\n";

std::string CatalogueModelNames() {
  std::string names;
  for (const TModelCatalogueEntry& e : ModelCatalogue()) {
    const std::string pattern = e.Pattern;
    for (int32_t i = 0; i < e.Count; ++i)
      names += (names.empty() ? "" : ", ") + pattern.substr(pattern.find_last_of('\\') + 1) + std::to_string(i);
  }
  return names;
}

int UsageError(std::ostream& err, const std::string& what) {
  err << "vresk-inspect: " << PrintableText(what) << "\n" << Usage;
  return 2;
}

} // namespace

int RunInspect(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  bool json = false;
  std::string asName;
  std::vector<std::string> words;
  std::vector<TArgItem> items;
  std::string error;
  if (!ParseArgs(args, {{"--json", false}, {"--as", true}, {"--help", false}, {"-h", false}}, items, error))
    return UsageError(err, error == "--as needs a value" ? "--as needs a model name such as monster_1" : error);
  for (const TArgItem& item : items) {
    if (item.IsWord()) {
      words.push_back(item.Value);
    } else if (item.Option == "--json") {
      json = true;
    } else if (item.Option == "--as") {
      asName = item.Value;
    } else {
      out << Usage;
      return 0;
    }
  }
  if (words.empty()) return UsageError(err, "no command given");
  const std::string& command = words[0];
  if (command != "model" && command != "map" && command != "png" && command != "wav" && command != "data")
    return UsageError(err, "unknown command '" + command + "'");
  if (words.size() != 2) return UsageError(err, command + " takes one " + (command == "data" ? "directory" : "file"));
  if (!asName.empty() && command != "model") return UsageError(err, "--as applies to models only");
  if (!asName.empty() && RoleFromName(asName).List.empty())
    return UsageError(err, "'" + asName + "' is not a model of the game (" + CatalogueModelNames() + ")");

  try {
    TReport report;
    if (command == "model") report = InspectModelFile(words[1], asName);
    else if (command == "map") report = InspectMapFile(words[1]);
    else if (command == "png") report = InspectPictureFile(words[1]);
    else if (command == "wav")
      report = InspectWaveFile(words[1]);
    else report = InspectDataDir(words[1]);
    out << (json ? report.Json() : report.Text());
    return 0;
  } catch (const TDataError& e) {
    err << PrintableText(e.what()) << "\n";
    return 1;
  } catch (const std::exception& e) {
    err << PrintableText(words[1] + ": " + e.what()) << "\n";
    return 1;
  }
}
