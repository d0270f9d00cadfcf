// The map language compiler: a statement reader for the tokens and values of
// one line, and the compiler that turns each statement (pieces, shapes,
// entities, styles) into the pieces and entities of a TMap. Errors name the
// file, the line and the statement.
#include "mapc/MapCompiler.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>
#include <new>
#include <memory>
#include <optional>
#include <sstream>
#include <tuple>
#include <vector>

#include "common/Numbers.h"
#include "world/DataError.h"
#include "world/Definitions.h"
#include "world/FileRead.h"
#include "world/Writers.h"

namespace {

// Entity kinds are checked against the game's model lists (MonsterKinds,
// PlantKinds, DecoKinds): a kind outside them would fail the start-up checks
// much later and far from the line that caused it.
constexpr int32_t MaxStepCount = 1000;
// Generated geometry multiplies and divides coordinates; within this range
// every result stays finite. Raw meshes and entities take any finite value.
constexpr double MaxCoordinate = 1e6;
constexpr double MinScale = 1e-3, MaxScale = 1e6;
static_assert(MaxMapFaces <= std::numeric_limits<int32_t>::max() &&
              MaxMapVertices <= std::numeric_limits<int32_t>::max());
// How far under a ramp or a flight of steps its hidden copy lies (Slope):
// deep enough to catch a stride that climbs 0.3 in one frame (two treads of
// 0.15), shallow enough that the surface is within the 0.2 step-up from it.
constexpr double CatchDepth = 0.1;

struct TStyle {
  int32_t Tex = 0;
  int32_t Kind = 0;
  TGLVectord3 Color{1, 1, 1};
  double Scale = 1; // world units per texture repeat
  TGLVectord3 Offset;
};

enum TOption : unsigned {
  OptTex = 1u << 0,
  OptKind = 1u << 1,
  OptColor = 1u << 2,
  OptScale = 1u << 3,
  OptOffset = 1u << 4,
  OptSkip = 1u << 5,
  OptUp = 1u << 6,
  OptCount = 1u << 7,
  OptUv = 1u << 8,
  OptSide = 1u << 9, // sidetex, sidecolor
  OptRot = 1u << 10,
  OptEntityScale = 1u << 11,
};
constexpr unsigned PieceOptions = OptTex | OptKind | OptColor | OptScale;

// Box faces by outward axis, in the order they are emitted.
enum TBoxFace { FaceNegX, FacePosZ, FacePosX, FaceNegZ, FacePosY, FaceNegY, BoxFaceCount };

struct TDirection {
  int Axis = 2; // 0 = x, 2 = z
  int Sign = 1;
};

// What a statement's options produced beyond the style.
struct TExtras {
  bool Skip[BoxFaceCount] = {};
  std::optional<TDirection> Up;
  std::optional<int32_t> Count;
  std::vector<double> Uv;
  std::optional<int32_t> SideTex;
  std::optional<TGLVectord3> SideColor;
  TGLVectord3 Rotation;
  TGLVectord3 Scale{1, 1, 1};
};

bool SamePoint(const TGLVectord3& a, const TGLVectord3& b) { return a.X == b.X && a.Y == b.Y && a.Z == b.Z; }

// Newell's normal of a polygon: robust for quads that are not quite planar.
TGLVectord3 PolygonNormal(const std::vector<TGLVectord3>& p) {
  TGLVectord3 n;
  for (size_t i = 0; i < p.size(); ++i) {
    const TGLVectord3& a = p[i];
    const TGLVectord3& b = p[(i + 1) % p.size()];
    n.X += (a.Y - b.Y) * (a.Z + b.Z);
    n.Y += (a.Z - b.Z) * (a.X + b.X);
    n.Z += (a.X - b.X) * (a.Y + b.Y);
  }
  return n;
}

// One map piece under construction: vertices shared by exact position,
// texture coordinates one per face corner.
class TPieceBuilder {
public:
  TPieceBuilder(int32_t tex, int32_t kind, const TGLVectord3& color, double scale) : Scale(scale) {
    Piece = std::make_unique<TObjekt>();
    Piece->Frames.resize(1);
    Piece->TextureIndex = tex;
    Piece->PieceKind = kind;
    Piece->Color = color;
  }

  // A convex polygon (3 or 4 corners) as a fan of triangles. Texture
  // coordinates come from uv (two per corner) or from the world position, so
  // that neighbouring pieces with the same scale tile seamlessly. Returns false
  // when the corners span no area.
  bool Polygon(const std::vector<TGLVectord3>& corners, const std::vector<double>& uv = {}) {
    TGLVectord3 n = PolygonNormal(corners);
    double len = std::sqrt(n.X * n.X + n.Y * n.Y + n.Z * n.Z);
    if (!(len > 1e-12)) return false;
    n = {n.X / len, n.Y / len, n.Z / len};
    std::vector<int32_t> vi, ti;
    for (size_t i = 0; i < corners.size(); ++i) {
      vi.push_back(Vertex(corners[i]));
      TGLVectord2 t = uv.empty() ? WorldUv(corners[i], n) : TGLVectord2{uv[2 * i], uv[2 * i + 1]};
      ti.push_back(static_cast<int32_t>(Piece->TexCoords.size()));
      Piece->TexCoords.push_back(t);
    }
    for (size_t i = 1; i + 1 < corners.size(); ++i)
      Piece->Faces.push_back(TFace{vi[0], ti[0], vi[i], ti[i], vi[i + 1], ti[i + 1]});
    return true;
  }

  // A vertical side from edge P->Q: bottom P, bottom Q, top Q, top P, with
  // corners that coincide dropped (a ramp's side is a triangle).
  void Side(const TGLVectord3& pBottom, const TGLVectord3& qBottom, const TGLVectord3& qTop, const TGLVectord3& pTop) {
    std::vector<TGLVectord3> c{pBottom, qBottom};
    if (!SamePoint(qTop, qBottom)) c.push_back(qTop);
    if (!SamePoint(pTop, pBottom)) c.push_back(pTop);
    if (c.size() >= 3) Polygon(c);
  }

  std::unique_ptr<TObjekt> Take() { return std::move(Piece); }
  bool Empty() const { return Piece->Faces.empty(); }

private:
  // Keyed by the bits of the position: exact, and free of the ordering
  // troubles of floating-point comparison.
  int32_t Vertex(const TGLVectord3& p) {
    auto key = std::make_tuple(std::bit_cast<uint64_t>(p.X), std::bit_cast<uint64_t>(p.Y), std::bit_cast<uint64_t>(p.Z));
    auto it = Index.find(key);
    if (it != Index.end()) return it->second;
    auto i = static_cast<int32_t>(Piece->Frames[0].size());
    Piece->Frames[0].push_back(p);
    Index.emplace(key, i);
    return i;
  }

  // Floors and ceilings are mapped from above (u along +X, v along -Z); walls
  // get u along their horizontal tangent, seen from the front, and v up.
  TGLVectord2 WorldUv(const TGLVectord3& p, const TGLVectord3& n) const {
    if (std::fabs(n.Y) >= std::max(std::fabs(n.X), std::fabs(n.Z)))
      return {p.X / Scale, (n.Y > 0 ? -p.Z : p.Z) / Scale};
    double h = std::sqrt(n.X * n.X + n.Z * n.Z);
    double rx = n.Z / h, rz = -n.X / h;
    return {(p.X * rx + p.Z * rz) / Scale, p.Y / Scale};
  }

  std::unique_ptr<TObjekt> Piece;
  double Scale;
  std::map<std::tuple<uint64_t, uint64_t, uint64_t>, int32_t> Index;
};

// The footprint and the climb of a ramp or a flight of steps: from Lo.Y at
// the low edge to Hi.Y at the high edge, climbing along Up.
struct TSlope {
  TGLVectord3 Lo, Hi;
  TDirection Up;

  // Fraction of the way up the slope at a footprint position.
  double Along(double px, double pz) const {
    double a = Up.Axis == 0 ? px : pz;
    double a0 = Up.Axis == 0 ? Lo.X : Lo.Z, a1 = Up.Axis == 0 ? Hi.X : Hi.Z;
    double f = (a - a0) / (a1 - a0);
    return Up.Sign > 0 ? f : 1 - f;
  }
  double Height(double px, double pz) const { return Lo.Y + (Hi.Y - Lo.Y) * Along(px, pz); }
};

TGLVectord3 P(double x, double y, double z) { return {x, y, z}; }

// The sloped top and the sides of a ramp.
void RampFaces(TPieceBuilder& b, const TSlope& s, const bool skip[BoxFaceCount]) {
  const double xs[4] = {s.Lo.X, s.Lo.X, s.Hi.X, s.Hi.X}, zs[4] = {s.Lo.Z, s.Hi.Z, s.Hi.Z, s.Lo.Z};
  std::vector<TGLVectord3> top;
  for (int i = 0; i < 4; ++i) top.push_back(P(xs[i], s.Height(xs[i], zs[i]), zs[i]));
  b.Polygon(top);
  // Edge i runs from corner i to corner i+1; its outward side is box face i
  // (-x, +z, +x, -z).
  for (int i = 0; i < 4; ++i) {
    int j = (i + 1) % 4;
    if (!skip[i]) b.Side(P(xs[i], s.Lo.Y, zs[i]), P(xs[j], s.Lo.Y, zs[j]), top[j], top[i]);
  }
}

// A flight of n steps: each tread, its riser, and the sides down to the base.
void StepFaces(TPieceBuilder& b, const TSlope& s, const bool skip[BoxFaceCount], int32_t n) {
  const TGLVectord3 &lo = s.Lo, &hi = s.Hi;
  const TDirection d = s.Up;
  const double y0 = lo.Y, y1 = hi.Y;
  for (int32_t i = 0; i < n; ++i) {
    // Step i covers a slice 1/n of the run, counted from the low end.
    const int32_t slice = d.Sign > 0 ? i : n - 1 - i;
    double x0 = lo.X, x1 = hi.X, z0 = lo.Z, z1 = hi.Z;
    if (d.Axis == 0) {
      x0 = lo.X + (hi.X - lo.X) * double(slice) / n;
      x1 = lo.X + (hi.X - lo.X) * double(slice + 1) / n;
    } else {
      z0 = lo.Z + (hi.Z - lo.Z) * double(slice) / n;
      z1 = lo.Z + (hi.Z - lo.Z) * double(slice + 1) / n;
    }
    double top = y0 + (y1 - y0) * double(i + 1) / n;
    double prev = y0 + (y1 - y0) * double(i) / n;
    b.Polygon({P(x0, top, z0), P(x0, top, z1), P(x1, top, z1), P(x1, top, z0)});
    double xs[4] = {x0, x0, x1, x1}, zs[4] = {z0, z1, z1, z0};
    for (int e = 0; e < 4; ++e) {
      int j = (e + 1) % 4;
      // Outward normal of edge e (-x, +z, +x, -z), compared with the climb.
      int axis = (e == 0 || e == 2) ? 0 : 2;
      int sign = (e == 1 || e == 2) ? 1 : -1;
      bool front = axis == d.Axis && sign == -d.Sign;
      bool back = axis == d.Axis && sign == d.Sign;
      if (back && i + 1 < n) continue; // hidden against the next step
      if (skip[e]) continue;
      double bottom = front ? prev : y0;
      b.Side(P(xs[e], bottom, zs[e]), P(xs[j], bottom, zs[j]), P(xs[j], top, zs[j]), P(xs[e], top, zs[e]));
    }
  }
}

// A copy of the slope, hidden CatchDepth below it inside the solid: a stride
// that climbs more than the step-up allowance in one frame (a slow frame, two
// treads at once) lands here instead of dropping through, and steps back up
// onto the surface in the next frame.
void CatchFace(TPieceBuilder& b, const TSlope& s) {
  auto h = [&](double px, double pz) { return s.Height(px, pz) - CatchDepth; };
  const TGLVectord3 &lo = s.Lo, &hi = s.Hi;
  b.Polygon({P(lo.X, h(lo.X, lo.Z), lo.Z), P(lo.X, h(lo.X, hi.Z), hi.Z), P(hi.X, h(hi.X, hi.Z), hi.Z),
             P(hi.X, h(hi.X, lo.Z), lo.Z)});
}

// The reading half of the compiler: the tokens of one statement line and the
// values they spell (numbers, colours, directions, options), each refused
// with the file, the line and what was expected. The compiler below builds
// pieces and entities from what it reads here.
class TStatementReader {
public:
  explicit TStatementReader(std::string file) : File(std::move(file)) {}

protected:
  // The next line's tokens; comments ("#" on) are dropped.
  void StartLine(int number, const std::string& line) {
    LineNo = number;
    Tokens = Split(line);
    Pos = 0;
  }

  // What is quoted from the text is printed escaped: a NUL byte cannot cut the
  // message short, nor binary reach the terminal.
  [[noreturn]] void Fail(const std::string& what) const {
    throw TDataError(File + ":" + std::to_string(LineNo) + ": " + Printable(what, std::string::npos));
  }

  static std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : line) {
      if (c == '#') break;
      if (c == ' ' || c == '\t' || c == '\r') {
        if (!cur.empty()) out.push_back(std::move(cur));
        cur.clear();
      } else {
        cur += c;
      }
    }
    if (!cur.empty()) out.push_back(std::move(cur));
    return out;
  }

  bool AtEnd() const { return Pos >= Tokens.size(); }
  const std::string& Next() { return Tokens[Pos++]; }

  static bool ParseDouble(const std::string& s, double& out) { return ParseFiniteReal(s, out); }
  // Shortest text that reads back as the same double: -1000001, not -1e+06.
  static std::string Exact(double d) {
    char buf[400];
    const double a = std::fabs(d);
    const bool plain = a == 0 || (a >= 1e-5 && a < 1e17);
    const auto r = plain ? std::to_chars(buf, buf + sizeof buf, d, std::chars_format::fixed)
                         : std::to_chars(buf, buf + sizeof buf, d);
    return std::string(buf, r.ptr);
  }
  bool PeekNumber() const {
    double d;
    return !AtEnd() && ParseDouble(Tokens[Pos], d);
  }

  double Number(const std::string& what) {
    if (AtEnd()) Fail(what + ": expected a number, found end of line");
    const std::string& s = Next();
    double d;
    if (!ParseDouble(s, d)) {
      double v = 0;
      if (ParseReal(s, v) && std::isinf(v) && s.find_first_of("iI") == std::string::npos)
        Fail(what + ": '" + s + "' is beyond the largest number (about 1.8e308)");
      Fail(what + ": '" + s + "' is not a finite number");
    }
    return d;
  }
  int32_t Whole(const std::string& what, int64_t lo, int64_t hi) {
    if (AtEnd()) Fail(what + ": expected a whole number, found end of line");
    const std::string& s = Next();
    int64_t v = 0;
    if (!ParseWhole(s, v)) Fail(what + ": '" + s + "' is not a whole number");
    if (v < lo || v > hi)
      Fail(what + ": " + s + " out of range " + std::to_string(lo) + ".." + std::to_string(hi));
    return static_cast<int32_t>(v);
  }
  std::vector<double> Numbers(const std::string& what, size_t n) {
    std::vector<double> v;
    for (size_t i = 0; i < n; ++i) {
      if (AtEnd())
        Fail(what + ": expected " + std::to_string(n) + " numbers, found " + std::to_string(i));
      v.push_back(Number(what));
    }
    return v;
  }
  // Coordinates of generated geometry, limited to +-MaxCoordinate.
  std::vector<double> Coordinates(const std::string& what, size_t n) {
    std::vector<double> v = Numbers(what, n);
    for (double d : v)
      if (std::fabs(d) > MaxCoordinate) Fail(what + ": coordinate " + Exact(d) + " outside +-" + Exact(MaxCoordinate));
    return v;
  }
  TGLVectord3 Colour(const std::string& what) {
    if (!AtEnd() && !PeekNumber()) {
      const std::string& name = Next();
      auto it = Colours.find(name);
      if (it == Colours.end()) Fail(what + ": unknown colour '" + name + "'");
      return it->second;
    }
    std::vector<double> v = Numbers(what, 3);
    for (double c : v) {
      if (c < 0 || c > 1) Fail(what + ": component " + Exact(c) + " outside 0..1");
    }
    return {v[0], v[1], v[2]};
  }

  // One or three numbers: a single value stands for the Y element (rot) or for
  // all three (scale).
  TGLVectord3 OneOrThree(const std::string& what, bool single_is_y) {
    std::vector<double> v;
    while (PeekNumber() && v.size() < 3) v.push_back(Number(what));
    if (v.size() == 1) return single_is_y ? TGLVectord3{0, v[0], 0} : TGLVectord3{v[0], v[0], v[0]};
    if (v.size() == 3) return {v[0], v[1], v[2]};
    Fail(what + ": expected 1 or 3 numbers, found " + std::to_string(v.size()));
  }

  TDirection Direction() {
    if (AtEnd()) Fail("up: expected +x, -x, +z or -z");
    const std::string& s = Next();
    if (s == "+x") return {0, 1};
    if (s == "-x") return {0, -1};
    if (s == "+z") return {2, 1};
    if (s == "-z") return {2, -1};
    Fail("up: '" + s + "' is not one of +x, -x, +z, -z");
  }

  void SkipList(TExtras& x) {
    if (AtEnd()) Fail("skip: expected faces such as +y,-y");
    std::string list = Next();
    static const std::pair<const char*, TBoxFace> names[] = {
        {"-x", FaceNegX}, {"+z", FacePosZ}, {"+x", FacePosX}, {"-z", FaceNegZ}, {"+y", FacePosY}, {"-y", FaceNegY}};
    size_t start = 0;
    while (start <= list.size()) {
      size_t comma = list.find(',', start);
      std::string item = list.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
      bool found = false;
      for (const auto& [name, face] : names)
        if (item == name) {
          x.Skip[face] = true;
          found = true;
        }
      if (!found) Fail("skip: '" + item + "' is not one of +x, -x, +y, -y, +z, -z");
      if (comma == std::string::npos) break;
      start = comma + 1;
    }
  }

  // Options of a statement, in any order; later ones win.
  void Options(const std::string& statement, unsigned allowed, TStyle& style, TExtras& x) {
    while (!AtEnd()) {
      const std::string name = Next();
      unsigned bit = name == "tex" ? OptTex
                     : name == "kind" ? OptKind
                     : name == "color" ? OptColor
                     : name == "scale" ? ((allowed & OptEntityScale) ? OptEntityScale : OptScale)
                     : name == "offset" ? OptOffset
                     : name == "skip" ? OptSkip
                     : name == "up" ? OptUp
                     : name == "count" ? OptCount
                     : name == "uv" ? OptUv
                     : (name == "sidetex" || name == "sidecolor") ? OptSide
                     : name == "rot" ? OptRot
                                     : 0u;
      if (!(bit & allowed)) Fail("unknown option '" + name + "' for " + statement);
      switch (bit) {
      case OptTex: style.Tex = Whole("tex", 0, std::numeric_limits<int32_t>::max()); break;
      case OptKind:
        style.Kind = Whole("kind", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        break;
      case OptColor: style.Color = Colour("color"); break;
      case OptScale:
        style.Scale = Number("scale");
        if (!(style.Scale >= MinScale && style.Scale <= MaxScale)) Fail("scale: must lie within 0.001 .. 1000000");
        break;
      case OptOffset: {
        std::vector<double> v = Coordinates("offset", 3);
        style.Offset = {v[0], v[1], v[2]};
        break;
      }
      case OptSkip: SkipList(x); break;
      case OptUp: x.Up = Direction(); break;
      case OptCount: x.Count = Whole("count", 1, MaxStepCount); break;
      case OptUv: x.Uv = Numbers("uv", statement == "tri" ? 6 : 8); break;
      case OptSide:
        if (name == "sidetex")
          x.SideTex = Whole("sidetex", 0, std::numeric_limits<int32_t>::max());
        else
          x.SideColor = Colour("sidecolor");
        break;
      case OptRot: x.Rotation = OneOrThree("rot", true); break;
      case OptEntityScale: x.Scale = OneOrThree("scale", false); break;
      default: break;
      }
    }
  }

  std::string File;
  int LineNo = 0;
  std::vector<std::string> Tokens;
  size_t Pos = 0;
  std::map<std::string, TGLVectord3> Colours; // names made by define
};

class TCompiler : private TStatementReader {
public:
  explicit TCompiler(std::string file) : TStatementReader(std::move(file)) {}

  TMap Compile(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
      StartLine(++number, line);
      if (Tokens.empty()) continue;
      const std::string word = Next();
      if (MeshOpen) {
        MeshLine(word);
        continue;
      }
      Statement(word);
    }
    if (MeshOpen) {
      LineNo = MeshLineNo;
      Fail("mesh has no 'end'");
    }
    return std::move(Map);
  }

private:
  TGLVectord3 Point(const std::string& what) {
    std::vector<double> v = Coordinates(what, 3);
    return Placed(what, {v[0], v[1], v[2]});
  }
  // Generated geometry stays within +-MaxCoordinate after the offset too.
  TGLVectord3 Placed(const std::string& what, const TGLVectord3& given) {
    const TGLVectord3 p = Place(given);
    for (double d : {p.X, p.Y, p.Z})
      if (std::fabs(d) > MaxCoordinate)
        Fail(what + ": coordinate " + Exact(d) + " after the offset (" + Exact(Style.Offset.X) + " " +
             Exact(Style.Offset.Y) + " " + Exact(Style.Offset.Z) + ") outside +-" + Exact(MaxCoordinate));
    return p;
  }
  // The current offset moves everything placed after it; an offset of zero
  // leaves values untouched, so that -0.0 survives a round trip.
  TGLVectord3 Place(const TGLVectord3& p) const {
    const TGLVectord3& o = Style.Offset;
    if (o.X == 0 && o.Y == 0 && o.Z == 0) return p;
    return {p.X + o.X, p.Y + o.Y, p.Z + o.Z};
  }

  void Statement(const std::string& word) {
    if (word == "define") return Define();
    if (word == "set") {
      TExtras x;
      Options("set", PieceOptions | OptOffset, Style, x);
      return;
    }
    if (word == "box") return Box();
    if (word == "block") return Block();
    if (word == "floor") return Floor();
    if (word == "wall") return Wall();
    if (word == "quad") return Corners("quad", 4);
    if (word == "tri") return Corners("tri", 3);
    if (word == "ramp") return Slope(false);
    if (word == "steps") return Slope(true);
    if (word == "mesh") return MeshBegin();
    if (word == "monster") return Entity(word, MonsterKinds, Map.Monsters);
    if (word == "plant") return Entity(word, PlantKinds, Map.Plants);
    if (word == "deco") return Entity(word, DecoKinds, Map.Decos);
    if (word == "v" || word == "t" || word == "f" || word == "end") Fail("'" + word + "' outside a mesh block");
    Fail("unknown keyword '" + word + "'");
  }

  void Define() {
    if (AtEnd()) Fail("define: expected a name and a colour");
    std::string name = Next();
    double d;
    if (ParseDouble(name, d)) Fail("define: '" + name + "' is a number, not a name");
    if (Colours.count(name)) Fail("define: colour '" + name + "' is already defined");
    TGLVectord3 c = Colour("define");
    if (!AtEnd()) Fail("define: unexpected '" + Tokens[Pos] + "'");
    Colours[name] = c;
  }

  void Emit(TPieceBuilder& b, const std::string& what) {
    if (b.Empty()) Fail(what + ": has no area");
    Add(b.Take(), what);
  }

  // Every piece goes into the map here, counted against the map's limits.
  void Add(std::unique_ptr<TObjekt> piece, const std::string& what) {
    Count(what, piece->Faces.size(), piece->Frames[0].size());
    Faces += piece->Faces.size();
    Vertices += piece->Frames[0].size();
    Map.Objects.push_back(std::move(piece));
  }
  // Fails when pieces holding this much more would pass a limit.
  void Count(const std::string& what, size_t faces, size_t vertices) const {
    if (faces > MaxMapFaces - Faces)
      Fail(what + ": the map would hold more than " + std::to_string(MaxMapFaces) + " faces, the most a map may have");
    if (vertices > MaxMapVertices - Vertices)
      Fail(what + ": the map would hold more than " + std::to_string(MaxMapVertices) +
           " vertices, the most a map may have");
  }

  // Two opposite corners, ordered, each extent checked.
  void Extent(const std::string& what, TGLVectord3& lo, TGLVectord3& hi, bool allowFlatY) {
    TGLVectord3 a = Point(what), b = Point(what);
    lo = {std::min(a.X, b.X), std::min(a.Y, b.Y), std::min(a.Z, b.Z)};
    hi = {std::max(a.X, b.X), std::max(a.Y, b.Y), std::max(a.Z, b.Z)};
    if (lo.X == hi.X) Fail(what + ": zero extent along x");
    if (lo.Z == hi.Z) Fail(what + ": zero extent along z");
    if (!allowFlatY && lo.Y == hi.Y) Fail(what + ": zero extent along y");
  }

  static void BoxFaces(TPieceBuilder& b, const TGLVectord3& lo, const TGLVectord3& hi, const bool skip[BoxFaceCount]) {
    const double x0 = lo.X, y0 = lo.Y, z0 = lo.Z, x1 = hi.X, y1 = hi.Y, z1 = hi.Z;
    // Corners counter-clockwise seen from outside.
    const std::vector<TGLVectord3> faces[BoxFaceCount] = {
        {{x0, y0, z0}, {x0, y0, z1}, {x0, y1, z1}, {x0, y1, z0}},
        {{x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1}, {x0, y1, z1}},
        {{x1, y0, z1}, {x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1}},
        {{x1, y0, z0}, {x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0}},
        {{x0, y1, z0}, {x0, y1, z1}, {x1, y1, z1}, {x1, y1, z0}},
        {{x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1}, {x0, y0, z1}},
    };
    for (int f = 0; f < BoxFaceCount; ++f)
      if (!skip[f]) b.Polygon(faces[f]);
  }

  void Box() {
    TGLVectord3 lo, hi;
    Extent("box", lo, hi, false);
    TStyle s = Style;
    TExtras x;
    Options("box", PieceOptions | OptSkip, s, x);
    TPieceBuilder b(s.Tex, s.Kind, s.Color, s.Scale);
    BoxFaces(b, lo, hi, x.Skip);
    Emit(b, "box");
  }

  // A solid one can stand on: its top is a floor piece, its sides a wall piece.
  void Block() {
    TGLVectord3 lo, hi;
    Extent("block", lo, hi, false);
    TStyle s = Style;
    TExtras x;
    Options("block", OptTex | OptColor | OptScale | OptSide | OptSkip, s, x);
    if (x.Skip[FacePosY]) Fail("block: the top cannot be skipped; use box");
    TPieceBuilder top(s.Tex, FloorPiece, s.Color, s.Scale);
    top.Polygon({{lo.X, hi.Y, lo.Z}, {lo.X, hi.Y, hi.Z}, {hi.X, hi.Y, hi.Z}, {hi.X, hi.Y, lo.Z}});
    Emit(top, "block");
    TPieceBuilder sides(x.SideTex.value_or(s.Tex), WallPiece, x.SideColor.value_or(s.Color), s.Scale);
    x.Skip[FacePosY] = true;
    BoxFaces(sides, lo, hi, x.Skip);
    if (!sides.Empty()) Add(sides.Take(), "block");
  }

  void Floor() {
    std::vector<double> v = Coordinates("floor", 5);
    TGLVectord3 a = Placed("floor", {v[0], v[4], v[1]}), c = Placed("floor", {v[2], v[4], v[3]});
    double x0 = std::min(a.X, c.X), x1 = std::max(a.X, c.X), z0 = std::min(a.Z, c.Z), z1 = std::max(a.Z, c.Z);
    if (x0 == x1 || z0 == z1) Fail("floor: has no area");
    TStyle s = Style;
    TExtras x;
    Options("floor", PieceOptions, s, x);
    TPieceBuilder b(s.Tex, s.Kind, s.Color, s.Scale);
    b.Polygon({{x0, a.Y, z0}, {x0, a.Y, z1}, {x1, a.Y, z1}, {x1, a.Y, z0}});
    Emit(b, "floor");
  }

  void Wall() {
    std::vector<double> v = Coordinates("wall", 6);
    TGLVectord3 a = Placed("wall", {v[0], v[4], v[1]}), q = Placed("wall", {v[2], v[4], v[3]});
    double top = Placed("wall", {0, v[5], 0}).Y;
    if (!(top > a.Y)) Fail("wall: top must be above bottom");
    TStyle s = Style;
    TExtras x;
    Options("wall", PieceOptions, s, x);
    TPieceBuilder b(s.Tex, s.Kind, s.Color, s.Scale);
    b.Polygon({a, q, {q.X, top, q.Z}, {a.X, top, a.Z}});
    Emit(b, "wall");
  }

  void Corners(const std::string& what, size_t n) {
    std::vector<TGLVectord3> c;
    for (size_t i = 0; i < n; ++i) c.push_back(Point(what));
    TStyle s = Style;
    TExtras x;
    Options(what, PieceOptions | OptUv, s, x);
    TPieceBuilder b(s.Tex, s.Kind, s.Color, s.Scale);
    if (!b.Polygon(c, x.Uv)) Fail(what + ": corners lie on one line");
    Emit(b, what);
  }

  // ramp: a slope from the low edge up to the high edge, with sides.
  // steps: the same rise as a flight of count steps, each with its riser.
  void Slope(bool stepped) {
    const std::string what = stepped ? "steps" : "ramp";
    TSlope slope;
    Extent(what, slope.Lo, slope.Hi, false);
    TStyle s = Style;
    TExtras x;
    Options(what, PieceOptions | OptUp | OptSkip | (stepped ? OptCount : 0u), s, x);
    if (!x.Up) Fail(what + ": needs 'up +x|-x|+z|-z'");
    if (x.Skip[FacePosY] || x.Skip[FaceNegY]) Fail(what + ": only sides (+x, -x, +z, -z) can be skipped");
    if (stepped && !x.Count) Fail("steps: needs 'count N'");
    slope.Up = *x.Up;
    TPieceBuilder b(s.Tex, s.Kind, s.Color, s.Scale);
    if (stepped)
      StepFaces(b, slope, x.Skip, *x.Count);
    else
      RampFaces(b, slope, x.Skip);
    CatchFace(b, slope);
    Emit(b, what);
  }

  void MeshBegin() {
    TStyle s = Style;
    TExtras x;
    Options("mesh", OptTex | OptKind | OptColor, s, x);
    Mesh = std::make_unique<TObjekt>();
    Mesh->Frames.resize(1);
    Mesh->TextureIndex = s.Tex;
    Mesh->PieceKind = s.Kind;
    Mesh->Color = s.Color;
    MeshOpen = true;
    MeshLineNo = LineNo;
  }

  // Raw mesh lines keep their numbers exactly as written (no offset), so a
  // decompiled piece compiles back to the same bytes.
  void MeshLine(const std::string& word) {
    if (word == "v") {
      std::vector<double> v = Numbers("v", 3);
      Count("v", Mesh->Faces.size(), Mesh->Frames[0].size() + 1);
      Mesh->Frames[0].push_back({v[0], v[1], v[2]});
    } else if (word == "t") {
      std::vector<double> v = Numbers("t", 2);
      if (Mesh->TexCoords.size() >= MaxMapVertices)
        Fail("t: a mesh may hold at most " + std::to_string(MaxMapVertices) + " texture coordinates");
      Mesh->TexCoords.push_back({v[0], v[1]});
    } else if (word == "f") {
      const int64_t nv = static_cast<int64_t>(Mesh->Frames[0].size());
      const int64_t nt = static_cast<int64_t>(Mesh->TexCoords.size());
      int32_t idx[6];
      for (int i = 0; i < 6; ++i) {
        const bool vertex = i % 2 == 0;
        const int64_t count = vertex ? nv : nt;
        if (AtEnd()) Fail("f: expected 6 whole numbers (vertex, texcoord per corner), found " + std::to_string(i));
        const std::string s = Tokens[Pos];
        int32_t k = Whole("f", std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
        if (k < 0 || k >= count)
          Fail(std::string("f: ") + (vertex ? "vertex" : "texcoord") + " index " + s + " out of range (mesh has " +
               std::to_string(count) + (vertex ? " vertices so far)" : " texcoords so far)"));
        idx[i] = k;
      }
      Count("f", Mesh->Faces.size() + 1, Mesh->Frames[0].size());
      Mesh->Faces.push_back(TFace{idx[0], idx[1], idx[2], idx[3], idx[4], idx[5]});
    } else if (word == "end") {
      MeshOpen = false;
      Add(std::move(Mesh), "end");
    } else {
      Fail("'" + word + "' inside a mesh block (expected v, t, f or end)");
    }
    if (!AtEnd()) Fail(word + ": unexpected '" + Tokens[Pos] + "'");
  }

  void Entity(const std::string& what, int32_t kinds, std::vector<std::unique_ptr<TMultiOb>>& list) {
    auto e = std::make_unique<TMultiOb>();
    e->Kind = Whole(what + " kind", 0, kinds - 1);
    std::vector<double> p = Numbers(what, 3);
    e->Position = Place({p[0], p[1], p[2]});
    TStyle s = Style;
    TExtras x;
    Options(what, OptRot | OptEntityScale, s, x);
    e->Rotation = x.Rotation;
    e->Scale = x.Scale;
    list.push_back(std::move(e));
  }

  TStyle Style;
  TMap Map;
  size_t Faces = 0, Vertices = 0; // in Map.Objects
  bool MeshOpen = false;
  int MeshLineNo = 0;
  std::unique_ptr<TObjekt> Mesh;
};

} // namespace

bool IsMapStatement(std::string_view word) {
  static const char* const Words[] = {"define", "set",  "box",     "block", "floor", "wall", "quad", "tri", "ramp",
                                      "steps",  "mesh", "monster", "plant", "deco",  "v",    "t",    "f",   "end"};
  for (const char* w : Words)
    if (word == w) return true;
  return false;
}

const TFileKind& MapSourceKind() {
  static const TFileKind kind = TextFileKind("a map source text", IsMapStatement);
  return kind;
}

TMap CompileMapText(const std::string& text, const std::string& fileNameForErrors) {
  // An editor saving "UTF-8 with signature" puts a byte-order mark first; it is no part of the source.
  const bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
  return TCompiler(fileNameForErrors).Compile(bom ? text.substr(3) : text);
}

TMap CompileMapFile(const std::string& path) {
  std::vector<uint8_t> bytes = ReadWholeFile(path);
  // The map is bounded by the text; only a machine short of memory gets here.
  try {
    return CompileMapText(std::string(bytes.begin(), bytes.end()), path);
  } catch (const std::bad_alloc&) {
    throw TDataError(path + ": not enough memory to compile it");
  }
}
