// The map decompiler: every number is written so that the compiler reads back
// the same bits, in decimal where that is exact and in hex otherwise.
#include "mapc/Decompile.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "common/Numbers.h"
#include "mapc/MapCompiler.h"
#include "world/DataError.h"
#include "world/Definitions.h"
#include "world/Writers.h"

namespace {

bool SameBits(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }

// Whether the compiler reads the text back as exactly these bits.
bool ReadsBack(const char* text, double v) {
  double d = 0;
  return ParseFiniteReal(text, d) && SameBits(d, v);
}

class TDecompiler {
public:
  std::string Run(const TMap& map) {
    for (size_t i = 0; i < map.Objects.size(); ++i) {
      Where = "piece " + std::to_string(i);
      Piece(*map.Objects[i]);
    }
    Entities(map.Monsters, "monster", "monster", MonsterKinds);
    Entities(map.Plants, "plant", "plant", PlantKinds);
    Entities(map.Decos, "deco", "decoration", DecoKinds);
    return std::move(Out);
  }

private:
  [[noreturn]] void Fail(const std::string& what) const { throw TDataError(Where + ": " + what); }

  // Appends " <number>". The shortest decimal that reads back is the usual
  // form; a C library may raise a range error for an inexact subnormal
  // decimal, so such values go out as hexadecimal, which is exact.
  template <class TWhat> void Number(double v, TWhat&& what) {
    if (std::isnan(v)) Fail(what() + " is NaN; the map language writes finite numbers only");
    if (std::isinf(v)) Fail(what() + " is infinite; the map language writes finite numbers only");
    char text[64];
    char* const last = text + sizeof text - 1;
    *std::to_chars(text, last, v).ptr = '\0';
    if (!ReadsBack(text, v)) {
      char* p = text;
      if (std::signbit(v)) *p++ = '-';
      *p++ = '0';
      *p++ = 'x';
      *std::to_chars(p, last, std::fabs(v), std::chars_format::hex).ptr = '\0';
      if (!ReadsBack(text, v)) Fail(what() + " " + text + " does not read back exactly");
    }
    Out += ' ';
    Out += text;
  }

  void Whole(int32_t v) {
    Out += ' ';
    Out += std::to_string(v);
  }

  template <class TWhat> void Vector(const TGLVectord3& v, TWhat&& what) {
    Number(v.X, [&] { return what() + " X"; });
    Number(v.Y, [&] { return what() + " Y"; });
    Number(v.Z, [&] { return what() + " Z"; });
  }

  // NaN is left to Number, which names it as such.
  void Colour(const TGLVectord3& c) {
    const char* const names[3] = {"red", "green", "blue"};
    const double values[3] = {c.X, c.Y, c.Z};
    for (int i = 0; i < 3; ++i) {
      const char* const part = names[i];
      const double value = values[i];
      if (value < 0 || value > 1) {
        char text[64];
        *std::to_chars(text, text + sizeof text - 1, value).ptr = '\0';
        Fail(std::string("Color ") + part + " " + text + " lies outside 0..1, the range color takes");
      }
      Number(value, [&] { return std::string("Color ") + part; });
    }
  }

  void Piece(const TObjekt& piece) {
    if (piece.TextureIndex < 0)
      Fail("TextureIndex " + std::to_string(piece.TextureIndex) + " is negative; tex takes 0 and up");
    Out += "# " + Where + "\nmesh tex";
    Whole(piece.TextureIndex);
    Out += " kind";
    Whole(piece.PieceKind);
    Out += " color";
    Colour(piece.Color);
    Out += '\n';

    // Pieces hold one frame; the map format stores no other.
    static const std::vector<TGLVectord3> NoVertices;
    const std::vector<TGLVectord3>& vertices = piece.Frames.empty() ? NoVertices : piece.Frames[0];
    for (size_t i = 0; i < vertices.size(); ++i) {
      Out += 'v';
      Vector(vertices[i], [&] { return "vertex " + std::to_string(i); });
      Out += '\n';
    }
    for (size_t i = 0; i < piece.TexCoords.size(); ++i) {
      Out += 't';
      Number(piece.TexCoords[i].U, [&] { return "texcoord " + std::to_string(i) + " U"; });
      Number(piece.TexCoords[i].V, [&] { return "texcoord " + std::to_string(i) + " V"; });
      Out += '\n';
    }
    // Every vertex and texture coordinate comes before the first face, so any
    // index within the lists is one the compiler has seen.
    for (size_t i = 0; i < piece.Faces.size(); ++i) {
      const TFace& f = piece.Faces[i];
      const int32_t corners[6] = {f.V0, f.T0, f.V1, f.T1, f.V2, f.T2};
      Out += 'f';
      for (int k = 0; k < 6; ++k) {
        const bool vertex = k % 2 == 0;
        const size_t count = vertex ? vertices.size() : piece.TexCoords.size();
        if (corners[k] < 0 || static_cast<size_t>(corners[k]) >= count)
          Fail("face " + std::to_string(i) + ": " + (vertex ? "vertex" : "texcoord") + " index " +
               std::to_string(corners[k]) + " out of range (piece has " + std::to_string(count) +
               (vertex ? " vertices)" : " texcoords)"));
        Whole(corners[k]);
      }
      Out += '\n';
    }
    Out += "end\n\n";
  }

  void Entities(const std::vector<std::unique_ptr<TMultiOb>>& list, const char* keyword, const char* name,
                int32_t kinds) {
    for (size_t i = 0; i < list.size(); ++i) {
      Where = std::string(name) + " " + std::to_string(i);
      const TMultiOb& e = *list[i];
      if (e.Kind < 0 || e.Kind >= kinds)
        Fail("Kind " + std::to_string(e.Kind) + " has no model; the map language takes " + keyword + " kinds 0.." +
             std::to_string(kinds - 1));
      Out += keyword;
      Whole(e.Kind);
      Vector(e.Position, [] { return std::string("Position"); });
      // The short forms stand for exactly these bits: "rot A" for (+0, A, +0)
      // and "scale S" for (S, S, S); the defaults are left out.
      const TGLVectord3& r = e.Rotation;
      if (!(SameBits(r.X, 0) && SameBits(r.Y, 0) && SameBits(r.Z, 0))) {
        Out += " rot";
        if (SameBits(r.X, 0) && SameBits(r.Z, 0))
          Number(r.Y, [] { return std::string("Rotation Y"); });
        else
          Vector(r, [] { return std::string("Rotation"); });
      }
      const TGLVectord3& s = e.Scale;
      if (!(SameBits(s.X, 1) && SameBits(s.Y, 1) && SameBits(s.Z, 1))) {
        Out += " scale";
        if (SameBits(s.X, s.Y) && SameBits(s.X, s.Z))
          Number(s.X, [] { return std::string("Scale X"); });
        else
          Vector(s, [] { return std::string("Scale"); });
      }
      Out += '\n';
    }
  }

  std::string Out;
  std::string Where; // the piece or entity being written, for errors
};

} // namespace

std::string DecompileMap(const TMap& map) {
  std::string text = TDecompiler().Run(map);
  // The compiler has the last word on what the language means: should it
  // change, a map that no longer compiles back the same is refused here rather
  // than written.
  const std::vector<uint8_t> want = SerializeMap(map);
  std::vector<uint8_t> got;
  try {
    got = SerializeMap(CompileMapText(text, "decompiled text"));
  } catch (const TDataError& e) {
    throw TDataError(std::string("the decompiled text does not compile: ") + e.what());
  }
  if (got != want) {
    const size_t at = static_cast<size_t>(std::mismatch(want.begin(), want.end(), got.begin(), got.end()).first -
                                          want.begin());
    throw TDataError("the decompiled text compiles to different bytes, first at byte " + std::to_string(at));
  }
  return text;
}
