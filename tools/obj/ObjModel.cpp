// OBJ import and export: each frame's OBJ file is read with tinyobjloader and
// checked against the first frame's corners; export writes every frame's
// vertices with the shared texture coordinates and triangles.
#include "obj/ObjModel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <new>
#include <sstream>
#include <string_view>

#include <tiny_obj_loader.h>

#include "common/Args.h"
#include "common/Numbers.h"
#include "world/DataError.h"
#include "world/FileRead.h"
#include "world/Writers.h"

namespace {

// Turns polygon text into an indexed triangle model and back, with the command line that drives
// both. On import ScanNumbers reads exact numbers and checks indices, the library then parses the
// comment-free text the scan produced, and ReadObjFile cross-checks the two. Later files are
// compared with the first before its polygons go through Triangulate, so one face list serves all
// frames. Export runs the other way, from one frame's vertices to text. Failures travel as
// TDataError up to RunObjTool, which prints them and picks the exit code.
struct TCorner {
  int32_t V = 0;
  int32_t T = -1; // no texture coordinate
};

// One OBJ file as the import needs it: exact numbers, polygons in file order.
struct TObjFile {
  std::string Path;
  std::vector<TGLVectord3> Vertices;
  std::vector<TGLVectord2> TexCoords;
  // Runs parallel to PolygonStarts and PolygonLines: polygon i owns the PolygonSizes[i] entries of
  // Corners from PolygonStarts[i] on.
  std::vector<uint32_t> PolygonSizes;
  std::vector<size_t> PolygonStarts; // into Corners
  std::vector<TCorner> Corners;
  // 0 where the line is not known; messages then leave the line out.
  std::vector<int64_t> PolygonLines;
  // Counted only to tell the user what the import left out.
  int64_t LinesAndPoints = 0;
};

// The library reads numbers with a fast parser that can miss the nearest
// double by a few units in the last place, so the "v" and "vt" lines are read
// a second time here with a correctly rounded parser. The library's share is
// the face structure: index forms, relative indices, groups.
struct TScanCorner {
  // 64 bits wide because an index may have ten digits: 9999999999 must still compare correctly
  // with the vertex count instead of wrapping.
  int64_t V = 0;  // from 0
  int64_t T = -1; // from 0; -1: none
};

struct TNumberScan {
  std::vector<TGLVectord3> Vertices;
  std::vector<TGLVectord2> TexCoords;
  // Parallel to FaceCorners, whose sum is the length of Corners. Polygon i of these lists is "face
  // i + 1" in messages.
  std::vector<int64_t> FaceLines;      // polygons of three or more corners
  std::vector<uint32_t> FaceCorners;
  std::vector<TScanCorner> Corners;    // of those polygons, in order
  std::string Text;                    // the file without its comments, for the library
};

// Form feed and vertical tab pass the scan's byte check but do not separate words here; they stay
// part of the token.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The words are views into the caller's buffer and must not outlive it. A run of blanks separates
// like a single one.
std::vector<std::string_view> Tokens(std::string_view s) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && IsBlank(s[i])) ++i;
    const size_t start = i;
    while (i < s.size() && !IsBlank(s[i])) ++i;
    // Trailing blanks leave start at the end of the text; without this test they would add an
    // empty word.
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

std::string At(const std::string& path, int64_t line) { return path + ":" + std::to_string(line) + ": "; }

double ParseCoordinate(std::string_view token, const std::string& path, int64_t line) {
  double value = 0;
  if (!ParseReal(token, value)) throw TDataError(At(path, line) + "'" + Printable(token) + "' is not a number");
  // Refused here because a NaN makes the comparisons in Triangulate false, and because
  // ObjFrameText could not write the value back.
  if (!std::isfinite(value))
    throw TDataError(At(path, line) + "coordinate '" + Printable(token) + "' is not finite");
  return value;
}

// The statements of the OBJ format; a line that starts with anything else is
// not OBJ (random bytes, another format), and the file is refused rather than
// read as an empty model.
bool IsObjStatement(std::string_view word) {
  // Matched exactly, case included. ObjTextKind hands this same test to TextFileKind, so a change
  // to the list affects both which files are read and which count as OBJ text when writing.
  static const char* const Words[] = {
      "v",     "vt",    "vn",       "vp",       "f",   "fo",      "l",      "p",          "g",         "o",
      "s",     "mg",    "mtllib",   "usemtl",   "cstype", "deg",  "bmat",   "step",       "curv",      "curv2",
      "surf",  "parm",  "trim",     "hole",     "scrv", "sp",     "end",    "con",        "bevel",     "c_interp",
      "d_interp", "lod", "maplib",  "usemap",   "shadow_obj", "trace_obj", "ctech", "stech", "call", "csh"};
  for (const char* w : Words)
    if (word == w) return true;
  return false;
}

// An index as written: an optional sign and up to ten digits. More digits are
// refused outright, so that no index is ever wrapped to 32 bits.
bool ParseIndex(std::string_view text, int64_t& out, bool& tooLarge) {
  // The result has three outcomes: false for text that is no index, true with tooLarge set and out
  // left untouched, or true with out filled. Callers must test tooLarge before they use the value.
  tooLarge = false;
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // A sign alone, such as "-", ends here.
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  while (text.size() > 1 && text[0] == '0') text.remove_prefix(1);
  // Leading zeros are gone by now, so "000000000012" counts as two digits. Ten digits fit easily
  // in 64 bits, so the sum below cannot overflow.
  if (text.size() > 10) {
    tooLarge = true;
    return true;
  }
  int64_t v = 0;
  for (char c : text) v = v * 10 + (c - '0');
  out = negative ? -v : v;
  return true;
}

// One corner of an "f" line (v, v/t, v//n or v/t/n), resolved against the
// counts read so far for relative indices; positive ones are checked against
// the whole file's counts afterwards.
TScanCorner ParseCorner(std::string_view token, size_t vertices, size_t texCoords, const std::string& where) {
  std::string_view parts[3];
  size_t n = 0, from = 0;
  // Runs one step past the end so that the last part is closed like those before a slash: "7//3"
  // gives "7", an empty part and "3", with n = 3.
  for (size_t i = 0; i <= token.size(); ++i)
    if (i == token.size() || token[i] == '/') {
      // Once n is 4 it stays 4, so further slashes neither write past parts nor bring the count
      // back into the accepted range.
      if (n >= 3) n = 4; // too many parts: not a corner
      else parts[n++] = token.substr(from, i - from);
      from = i + 1;
    }
  // Only the middle part of three may be empty. "7//3" passes, while "7/", "7//" and "/2" are
  // refused.
  const bool shape = n >= 1 && n <= 3 && !parts[0].empty() && (n != 2 || !parts[1].empty()) &&
                     (n != 3 || !parts[2].empty());
  const std::string notCorner = where + ": '" + Printable(token) + "' is not a corner (v, v/t, v//n or v/t/n)";
  if (!shape) throw TDataError(notCorner);

  TScanCorner corner;
  // Turns a written index into one that counts from 0. The count of items read so far matters only
  // for negative indices.
  auto resolve = [&](std::string_view text, size_t before, const char* what, const char* whats) {
    int64_t v = 0;
    bool tooLarge = false;
    if (!ParseIndex(text, v, tooLarge)) throw TDataError(notCorner);
    if (tooLarge) throw TDataError(where + ": index '" + Printable(text) + "' is too large");
    if (v == 0) throw TDataError(where + ": index 0 names nothing (indices start at 1)");
    if (v > 0) return v - 1;
    // With 8 vertices read, -1 gives 7 and -8 gives 0, while -9 would fall before the first vertex
    // and is refused.
    if (-v > static_cast<int64_t>(before))
      throw TDataError(where + " names " + what + " " + std::to_string(v) + ", but " + std::to_string(before) + " " +
                       whats + " come before it");
    return static_cast<int64_t>(before) + v;
  };
  corner.V = resolve(parts[0], vertices, "vertex", "vertices");
  if (n >= 2 && !parts[1].empty())
    corner.T = resolve(parts[1], texCoords, "texture coordinate", "texture coordinates");
  // The model built here stores no normals, so this index is checked for form and length and then
  // dropped.
  if (n == 3) {
    int64_t unused = 0;
    bool tooLarge = false;
    if (!ParseIndex(parts[2], unused, tooLarge)) throw TDataError(notCorner);
    if (tooLarge) throw TDataError(where + ": index '" + Printable(parts[2]) + "' is too large");
  }
  return corner;
}

// Takes the text in one pass, line by line, then checks positive indices in a second pass once the
// totals are known. The path serves only for messages.
TNumberScan ScanNumbers(const std::string& text, const std::string& path) {
  TNumberScan scan;
  scan.Text.reserve(text.size());
  int64_t line = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = pos;
    while (end < text.size() && text[end] != '\n' && text[end] != '\r') ++end;
    ++line;
    std::string_view s(text.data() + pos, end - pos);
    pos = end + 1;
    // "\r\n" is one line end, while a lone "\r" or "\n" also ends a line. Counting the pair twice
    // would shift the line numbers in messages.
    if (end + 1 < text.size() && text[end] == '\r' && text[end + 1] == '\n') ++pos;

    // A comment runs from "#" to the end of its line, after a statement too.
    if (const size_t hash = s.find('#'); hash != std::string_view::npos) s = s.substr(0, hash);
    // Runs after the comment is cut off, so control bytes inside a comment do no harm. Bytes from
    // 0x80 up pass, which lets names in other alphabets through.
    for (char c : s) {
      const unsigned char u = static_cast<unsigned char>(c);
      if ((u < 0x20 && c != '\t' && c != '\f' && c != '\v') || u == 0x7f) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02x", u);
        throw TDataError(At(path, line) + "byte " + hex + " is not text (not an OBJ file)");
      }
    }
    // Appended before blank lines are skipped, so the library's text has one line for each source
    // line, with every line end turned into "\n".
    scan.Text.append(s);
    scan.Text.push_back('\n');

    while (!s.empty() && IsBlank(s[0])) s.remove_prefix(1);
    // Past this point the line holds at least one non-blank character, so words[0] exists.
    if (s.empty()) continue;
    const std::vector<std::string_view> words = Tokens(s);
    if (!IsObjStatement(words[0]))
      throw TDataError(At(path, line) + "'" + Printable(words[0]) + "' is not an OBJ statement");
    if (words[0] == "v") {
      // The count includes the keyword itself, so 4 words mean three coordinates. Values after the
      // third are not read.
      if (words.size() < 4) throw TDataError(At(path, line) + "a vertex needs three coordinates");
      scan.Vertices.push_back({ParseCoordinate(words[1], path, line), ParseCoordinate(words[2], path, line),
                               ParseCoordinate(words[3], path, line)});
    } else if (words[0] == "vt") {
      // One value is enough: "vt 0.5" is stored as (0.5, 0). A third value is not read.
      if (words.size() < 2) throw TDataError(At(path, line) + "a texture coordinate needs a value");
      scan.TexCoords.push_back(
          {ParseCoordinate(words[1], path, line), words.size() > 2 ? ParseCoordinate(words[2], path, line) : 0.0});
    } else if (words[0] == "f") {
      const size_t corners = words.size() - 1;
      // ReadObjFile takes each polygon's size from the library as an unsigned char, which holds at
      // most 255; a size of 256 would become 0 there.
      if (corners > 255)
        throw TDataError(At(path, line) + "a polygon of " + std::to_string(corners) +
                         " corners; at most 255 are supported");
      // The number is one more than the polygons kept so far, so a face of one or two corners does
      // not use up a number.
      const std::string face = path + ":" + std::to_string(line) + ": face " + std::to_string(scan.FaceLines.size() + 1);
      std::vector<TScanCorner> parsed;
      // The counts passed are those up to this line, which is what a relative index refers to.
      for (size_t k = 0; k < corners; ++k)
        parsed.push_back(ParseCorner(words[k + 1], scan.Vertices.size(), scan.TexCoords.size(),
                                     face + " corner " + std::to_string(k + 1)));
      // Shorter faces have had their corners checked above but leave no polygon behind.
      if (corners >= 3) {
        scan.FaceLines.push_back(line);
        scan.FaceCorners.push_back(static_cast<uint32_t>(corners));
        scan.Corners.insert(scan.Corners.end(), parsed.begin(), parsed.end());
      }
    }
  }

  // Positive indices may name vertices defined further down.
  size_t at = 0;
  // The counter "at" walks the flat corner list in step with both loops and must advance once for
  // each corner of each face.
  for (size_t i = 0; i < scan.FaceLines.size(); ++i)
    for (uint32_t k = 0; k < scan.FaceCorners[i]; ++k, ++at) {
      const TScanCorner& c = scan.Corners[at];
      const std::string where = At(path, scan.FaceLines[i]) + "face " + std::to_string(i + 1) + " corner " +
                                std::to_string(k + 1);
      // Stored indices start at 0 and messages at 1: with 8 vertices, a written 9 is held as 8,
      // fails here and is reported as "vertex 9 of 8".
      if (c.V >= static_cast<int64_t>(scan.Vertices.size()))
        throw TDataError(where + " names vertex " + std::to_string(c.V + 1) + " of " +
                         std::to_string(scan.Vertices.size()));
      // The cast to a signed type matters: compared as unsigned, the -1 of a corner without a
      // texture coordinate would look like a huge index and be refused.
      if (c.T >= static_cast<int64_t>(scan.TexCoords.size()))
        throw TDataError(where + " names texture coordinate " + std::to_string(c.T + 1) + " of " +
                         std::to_string(scan.TexCoords.size()));
    }
  return scan;
}

// Materials play no part in a model; the "mtllib" files are not even opened.
class TNoMaterials : public tinyobj::MaterialReader {
public:
  bool operator()(const std::string&, std::vector<tinyobj::material_t>*, std::map<std::string, int>*,
                  std::string*, std::string*) override {
    // Success with nothing filled in makes the library treat the "mtllib" line as dealt with
    // instead of warning about a missing file.
    return true;
  }
};

// Keeps a library message of several lines from breaking the one-line form of the tool's errors.
std::string FirstLine(const std::string& s) {
  const size_t n = s.find('\n');
  return n == std::string::npos ? s : s.substr(0, n);
}

// The scan must come first: it refuses what is not OBJ with a line number and makes the text for
// the library. The result takes its numbers from the scan and its polygons from the library, after
// the two have been compared.
TObjFile ReadObjFile(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadWholeFile(path);
  // A byte-order mark (an editor's "UTF-8 with signature") is no part of the first statement.
  const size_t bom = bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF ? 3 : 0;
  const std::string text(bytes.begin() + static_cast<std::ptrdiff_t>(bom), bytes.end());
  TNumberScan scan = ScanNumbers(text, path);

  tinyobj::attrib_t attrib;
  std::vector<tinyobj::shape_t> shapes;
  std::vector<tinyobj::material_t> materials;
  std::string warn, err;
  std::istringstream in(scan.Text);
  TNoMaterials noMaterials;
  // Triangulation stays off because the comparison below needs one library polygon for each "f"
  // line, and because Triangulate does the cutting itself.
  if (!tinyobj::LoadObj(&attrib, &shapes, &materials, &warn, &err, &in, &noMaterials,
                        /*triangulate=*/false, /*default_vcols_fallback=*/false))
    throw TDataError(path + ": not a readable OBJ file (" + Printable(FirstLine(err)) + ")");
  // The library's arrays are flat, three values to a vertex and two to a texture coordinate. Equal
  // counts are needed before its indices can be applied to the scan's numbers.
  if (attrib.vertices.size() != 3 * scan.Vertices.size() || attrib.texcoords.size() != 2 * scan.TexCoords.size())
    throw TDataError(path + ": the vertex lines could not be read consistently");

  TObjFile file;
  file.Path = path;
  // From here on the scan's vertex and texture lists are moved away, so the later checks must use
  // those in file; the scan's face lists are still whole.
  file.Vertices = std::move(scan.Vertices);
  file.TexCoords = std::move(scan.TexCoords);
  for (const tinyobj::shape_t& shape : shapes) {
    // Each shape has its own index array, so the position restarts at 0, while file.Corners runs
    // on across all shapes.
    size_t next = 0;
    for (const unsigned char n : shape.mesh.num_face_vertices) {
      if (next + n > shape.mesh.indices.size())
        throw TDataError(path + ": the polygons could not be read consistently");
      file.PolygonStarts.push_back(file.Corners.size());
      file.PolygonSizes.push_back(n);
      for (size_t k = 0; k < n; ++k) {
        const tinyobj::index_t& ix = shape.mesh.indices[next + k];
        // The library's indices are already resolved and count from 0, with -1 for a missing
        // texture coordinate, the same meaning TCorner gives them.
        file.Corners.push_back({ix.vertex_index, ix.texcoord_index});
      }
      next += n;
    }
    // A polyline counts once however many vertices it has, whereas points count one by one: "l 1 2
    // 3" adds 1 and "p 1 2 3" adds 3.
    file.LinesAndPoints += static_cast<int64_t>(shape.lines.num_line_vertices.size() + shape.points.indices.size());
  }

  // Each polygon the library returns matches one "f" line of the scan; where
  // they agree the errors can name lines.
  bool linesKnown = scan.FaceLines.size() == file.PolygonSizes.size();
  for (size_t i = 0; linesKnown && i < file.PolygonSizes.size(); ++i)
    linesKnown = scan.FaceCorners[i] == file.PolygonSizes[i];
  file.PolygonLines = linesKnown ? scan.FaceLines : std::vector<int64_t>(file.PolygonSizes.size(), 0);
  // The scan checked every index; the library must have read the same ones.
  if (linesKnown) {
    // Equal polygon counts and sizes mean both corner lists have the same length, so one index is
    // valid in both.
    for (size_t i = 0; i < file.Corners.size(); ++i)
      if (file.Corners[i].V != scan.Corners[i].V || file.Corners[i].T != scan.Corners[i].T)
        throw TDataError(path + ": the polygons could not be read consistently");
  }

  const size_t vertexCount = file.Vertices.size();
  const size_t texCount = file.TexCoords.size();
  // This range check does not depend on linesKnown, so even when the two readings could not be
  // matched no index leaves its array. The import uses the indices later without testing them
  // again.
  for (size_t i = 0; i < file.PolygonSizes.size(); ++i) {
    for (size_t k = 0; k < file.PolygonSizes[i]; ++k) {
      const TCorner& c = file.Corners[file.PolygonStarts[i] + k];
      // The sign is tested before the cast, since a negative index would turn into a large
      // unsigned number.
      const bool vertexBad = c.V < 0 || static_cast<size_t>(c.V) >= vertexCount;
      const bool texBad = c.T < -1 || (c.T >= 0 && static_cast<size_t>(c.T) >= texCount);
      if (!vertexBad && !texBad) continue;
      const std::string where = file.PolygonLines[i] > 0 ? ":" + std::to_string(file.PolygonLines[i]) : "";
      throw TDataError(path + where + ": face " + std::to_string(i + 1) + " corner " + std::to_string(k + 1) +
                       (vertexBad ? " names vertex " + std::to_string(static_cast<int64_t>(c.V) + 1) + " of " +
                                        std::to_string(vertexCount)
                                  : " names texture coordinate " + std::to_string(static_cast<int64_t>(c.T) + 1) +
                                        " of " + std::to_string(texCount)));
    }
  }
  return file;
}

std::string FaceName(const TObjFile& f, size_t polygon) {
  std::string s = "face " + std::to_string(polygon + 1);
  if (f.PolygonLines[polygon] > 0) s += " (line " + std::to_string(f.PolygonLines[polygon]) + ")";
  return s;
}

// Frames count from 0, as they do for --frame, whereas faces, corners and vertices in these
// messages count from 1.
std::string FrameName(const TObjFile& f, size_t frame) {
  return "frame " + std::to_string(frame) + " (" + f.Path + ")";
}

// Every frame shares the first frame's faces, so a later frame must hold the
// same vertices in the same polygons.
void CheckSameLayout(const TObjFile& first, const TObjFile& other, size_t frame) {
  if (other.Vertices.size() != first.Vertices.size())
    throw TDataError(FrameName(other, frame) + ": " + std::to_string(other.Vertices.size()) + " vertices, " +
                     FrameName(first, 0) + " has " + std::to_string(first.Vertices.size()));
  if (other.PolygonSizes.size() != first.PolygonSizes.size())
    throw TDataError(FrameName(other, frame) + ": " + std::to_string(other.PolygonSizes.size()) + " faces, " +
                     FrameName(first, 0) + " has " + std::to_string(first.PolygonSizes.size()));
  // The totals are equal by now, so i is valid in both files; likewise the size test in the loop
  // must come before the corners are compared.
  for (size_t i = 0; i < first.PolygonSizes.size(); ++i) {
    if (other.PolygonSizes[i] != first.PolygonSizes[i])
      throw TDataError(FrameName(other, frame) + ": " + FaceName(other, i) + " has " +
                       std::to_string(other.PolygonSizes[i]) + " corners, frame 0 has " +
                       std::to_string(first.PolygonSizes[i]));
    for (size_t k = 0; k < first.PolygonSizes[i]; ++k) {
      // Only vertex indices are compared. Texture coordinates may differ in later files, because
      // the import takes them from the first.
      const int32_t a = first.Corners[first.PolygonStarts[i] + k].V;
      const int32_t b = other.Corners[other.PolygonStarts[i] + k].V;
      if (a != b)
        throw TDataError(FrameName(other, frame) + ": " + FaceName(other, i) + " corner " + std::to_string(k + 1) +
                         " uses vertex " + std::to_string(static_cast<int64_t>(b) + 1) + ", frame 0 uses vertex " +
                         std::to_string(static_cast<int64_t>(a) + 1));
    }
  }
}

struct TPoint2 {
  double X, Y;
};

// Twice the signed area of the triangle o, a, b, positive when it turns counter-clockwise: (0,0),
// (1,0), (0,1) gives 1, and swapping the last two gives -1.
double Cross(const TPoint2& o, const TPoint2& a, const TPoint2& b) {
  return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
}

// Cuts one polygon (corner positions in order) into triangles by ear
// clipping in the plane it lies closest to; returns corner numbers, three per
// triangle, each triangle in the polygon's own winding. A convex polygon gives
// the fan from its first corner. A polygon with no ear left (self-crossing or
// flat) is finished as a fan.
std::vector<uint32_t> Triangulate(const std::vector<TGLVectord3>& p) {
  const size_t n = p.size();
  std::vector<uint32_t> out;
  if (n < 3) return out;

  // Newell's normal picks the projection plane.
  double nx = 0, ny = 0, nz = 0;
  for (size_t i = 0; i < n; ++i) {
    const TGLVectord3& a = p[i];
    const TGLVectord3& b = p[(i + 1) % n];
    // Summing over all edges gives a usable normal even when some corners lie in line or the
    // polygon is not quite flat. The unit square in the XY plane, counter-clockwise from the
    // origin, gives (0, 0, 2), twice its area.
    nx += (a.Y - b.Y) * (a.Z + b.Z);
    ny += (a.Z - b.Z) * (a.X + b.X);
    nz += (a.X - b.X) * (a.Y + b.Y);
  }
  std::vector<TPoint2> q(n);
  const double ax = std::fabs(nx), ay = std::fabs(ny), az = std::fabs(nz);
  for (size_t i = 0; i < n; ++i) {
    // Dropping the axis with the largest normal component keeps the polygon from collapsing to a
    // line. Ties go to Z first, then X.
    if (az >= ax && az >= ay) q[i] = {p[i].X, p[i].Y};
    else if (ax >= ay) q[i] = {p[i].Y, p[i].Z};
    else q[i] = {p[i].Z, p[i].X};
  }
  double area2 = 0;
  for (size_t i = 0; i < n; ++i) area2 += q[i].X * q[(i + 1) % n].Y - q[(i + 1) % n].X * q[i].Y;
  // Multiplying by this sign makes a convex corner positive for either winding, so isEar needs a
  // single set of tests and the triangles keep the polygon's order.
  const double orientation = area2 >= 0 ? 1.0 : -1.0;

  double extent = 0;
  for (size_t i = 0; i < n; ++i)
    extent = std::max({extent, std::fabs(q[i].X - q[0].X), std::fabs(q[i].Y - q[0].Y)});
  // Cross products are areas, so the tolerance grows with the square of the size: an extent of
  // 1000 gives 1e-6. If all points coincide it is 0, and isEar still refuses them because its test
  // includes equality.
  const double eps = 1e-12 * extent * extent;

  // Corner numbers not yet cut off, in polygon order; each ear removes one.
  std::vector<uint32_t> left(n);
  for (size_t i = 0; i < n; ++i) left[i] = static_cast<uint32_t>(i);

  // The corner at this position is an ear when it is convex and no other remaining corner lies in
  // or on the triangle it makes with its neighbours.
  auto isEar = [&](size_t at) {
    const size_t m = left.size();
    // Adding m before subtracting 1 keeps the unsigned position from wrapping below 0 at the first
    // corner.
    const uint32_t a = left[(at + m - 1) % m], b = left[at], c = left[(at + 1) % m];
    if (orientation * Cross(q[a], q[b], q[c]) <= eps) return false;
    for (const uint32_t o : left) {
      if (o == a || o == b || o == c) continue;
      const TPoint2& t = q[o];
      // A polygon joined to its hole by a bridge visits the same point twice. Such a twin lies
      // exactly on the triangle's corner and would otherwise block the ear.
      if ((t.X == q[a].X && t.Y == q[a].Y) || (t.X == q[b].X && t.Y == q[b].Y) || (t.X == q[c].X && t.Y == q[c].Y))
        continue;
      // The tolerance counts points on an edge as inside, so no triangle is cut along a line that
      // touches another corner.
      if (orientation * Cross(q[a], q[b], t) >= -eps && orientation * Cross(q[b], q[c], t) >= -eps &&
          orientation * Cross(q[c], q[a], t) >= -eps)
        return false;
    }
    return true;
  };

  // Starting at 1 is what gives a convex polygon its fan from corner 0: a pentagon yields 0 1 2,
  // then 0 2 3, and the closing loop adds 0 3 4.
  size_t at = 1;
  size_t misses = 0;
  // A whole round without an ear ends the search, so the loop finishes even for a polygon that
  // crosses itself.
  while (left.size() > 3 && misses < left.size()) {
    at %= left.size();
    if (isEar(at)) {
      const size_t m = left.size();
      out.insert(out.end(), {left[(at + m - 1) % m], left[at], left[(at + 1) % m]});
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(at));
      // Removing a corner changes its neighbours' angles, so corners refused before may be ears
      // now and get a full new round. The position stays, as it already points at the next corner.
      misses = 0;
    } else {
      ++at;
      ++misses;
    }
  }
  // Normally three corners are left and this adds the last triangle. After an early stop it fans
  // the rest, so n corners give n - 2 triangles in either case.
  for (size_t i = 1; i + 1 < left.size(); ++i) out.insert(out.end(), {left[0], left[i], left[i + 1]});
  return out;
}

std::string Number(double v) {
  char buf[40];
  // Seventeen significant digits are enough for a double to read back as the same value; 0.1 is
  // written as 0.10000000000000001.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

bool EndsWithObj(const std::string& s) {
  if (s.size() < 4) return false;
  std::string tail = s.substr(s.size() - 4);
  for (char& c : tail) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return tail == ".obj";
}

} // namespace

// Reads every file before building anything, and fills notes, which may be null, only when the
// import has succeeded.
TObjekt ImportObjFrames(const std::vector<std::string>& paths, TObjImportNotes* notes) {
  if (paths.empty()) throw TDataError("no OBJ file given");
  std::vector<TObjFile> files;
  files.reserve(paths.size());
  for (size_t f = 0; f < paths.size(); ++f) {
    try {
      files.push_back(ReadObjFile(paths[f]));
    } catch (const std::bad_alloc&) {
      // RunObjTool catches only TDataError, so running out of memory is turned into one, with the
      // name of the file being read.
      throw TDataError(paths[f] + ": not enough memory to import it");
    }
    if (f > 0) CheckSameLayout(files[0], files[f], f);
  }
  const TObjFile& first = files[0];
  constexpr size_t Limit = static_cast<size_t>(std::numeric_limits<int32_t>::max());
  // The texture limit is one tighter than the vertex limit because a (0, 0) entry may still be
  // added, and its index must fit in 32 bits.
  if (first.Vertices.size() > Limit || first.TexCoords.size() >= Limit)
    throw TDataError(first.Path + ": too many vertices or texture coordinates for a model");

  TObjekt model;
  model.TexCoords = first.TexCoords;
  // The index the extra texture coordinate will have. Faces use it before the entry exists, so
  // nothing else may be appended to TexCoords in between.
  const int32_t missingTex = static_cast<int32_t>(model.TexCoords.size());
  TObjImportNotes counted;
  for (size_t i = 0; i < first.PolygonSizes.size(); ++i) {
    const size_t n = first.PolygonSizes[i];
    const TCorner* corners = &first.Corners[first.PolygonStarts[i]];
    std::vector<TGLVectord3> positions(n);
    for (size_t k = 0; k < n; ++k) positions[k] = first.Vertices[static_cast<size_t>(corners[k].V)];
    // The cut is chosen from the first frame's positions and holds for every frame, since a model
    // has one face list.
    const std::vector<uint32_t> tri = Triangulate(positions);
    if (n > 3) ++counted.PolygonsTriangulated;
    // Counts polygon corners before the cut: a quad without texture coordinates adds 4, although
    // its two triangles have 6 corners.
    for (size_t k = 0; k < n; ++k)
      if (corners[k].T < 0) ++counted.CornersWithoutTexCoord;
    for (size_t t = 0; t + 2 < tri.size(); t += 3) {
      const TCorner& a = corners[tri[t]];
      const TCorner& b = corners[tri[t + 1]];
      const TCorner& c = corners[tri[t + 2]];
      auto tex = [&](const TCorner& x) { return x.T < 0 ? missingTex : x.T; };
      model.Faces.push_back({a.V, tex(a), b.V, tex(b), c.V, tex(c)});
    }
  }
  // Added at the end so that the indices taken from the file keep their meaning.
  if (counted.CornersWithoutTexCoord > 0) model.TexCoords.push_back({0.0, 0.0});
  if (model.Faces.size() > Limit) throw TDataError(first.Path + ": too many faces for a model");

  counted.LinesAndPointsIgnored = first.LinesAndPoints;
  model.Frames.reserve(files.size());
  for (const TObjFile& f : files) model.Frames.push_back(f.Vertices);
  if (notes) *notes = counted;
  return model;
}

std::string ObjFrameText(const TObjekt& model, int32_t frame) {
  if (frame < 0 || frame >= model.FrameCount())
    throw TDataError("frame " + std::to_string(frame) + " does not exist: the model has " +
                     std::to_string(model.FrameCount()) + " frames");
  const std::vector<TGLVectord3>& vertices = model.Frames[static_cast<size_t>(frame)];
  std::string s = "# frame " + std::to_string(frame) + " of " + std::to_string(model.FrameCount()) + ": " +
                  std::to_string(vertices.size()) + " vertices, " + std::to_string(model.TexCoords.size()) +
                  " texture coordinates, " + std::to_string(model.Faces.size()) + " triangles\n";
  for (size_t i = 0; i < vertices.size(); ++i) {
    const TGLVectord3& v = vertices[i];
    // Checked before writing because ParseCoordinate would refuse an infinity or NaN when the text
    // is imported again.
    if (!std::isfinite(v.X) || !std::isfinite(v.Y) || !std::isfinite(v.Z))
      throw TDataError("frame " + std::to_string(frame) + " vertex " + std::to_string(i) +
                       " is not finite; OBJ cannot carry it");
    s += "v " + Number(v.X) + " " + Number(v.Y) + " " + Number(v.Z) + "\n";
  }
  for (size_t i = 0; i < model.TexCoords.size(); ++i) {
    const TGLVectord2& t = model.TexCoords[i];
    if (!std::isfinite(t.U) || !std::isfinite(t.V))
      throw TDataError("texture coordinate " + std::to_string(i) + " is not finite; OBJ cannot carry it");
    s += "vt " + Number(t.U) + " " + Number(t.V) + "\n";
  }
  for (const TFace& f : model.Faces) {
    // Widened to 64 bits so that adding 1 cannot overflow. OBJ counts from 1: vertex 0 with
    // texture coordinate 4 is written as "1/5".
    const int64_t c[6] = {f.V0, f.T0, f.V1, f.T1, f.V2, f.T2};
    s += "f";
    for (int k = 0; k < 6; k += 2) s += " " + std::to_string(c[k] + 1) + "/" + std::to_string(c[k + 1] + 1);
    s += "\n";
  }
  return s;
}

// Gives one name per frame, numbered from 0 and padded to one width so that the names sort in
// frame order. With "out.obj", 5 frames give out_000.obj to out_004.obj; 1000 frames still need
// three digits, and 1001 need four.
std::vector<std::string> NumberedObjNames(const std::string& path, int32_t frameCount) {
  const std::string stem = EndsWithObj(path) ? path.substr(0, path.size() - 4) : path;
  int digits = 3;
  for (int32_t n = 1000; n < frameCount && digits < 10; n *= 10) ++digits;
  std::vector<std::string> names;
  for (int32_t f = 0; f < frameCount; ++f) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "_%0*d", digits, f);
    names.push_back(stem + buf + ".obj");
  }
  return names;
}

namespace {

constexpr const char* Usage =
    "usage: vresk-obj import FRAME0.obj [FRAME1.obj ...] -o MODEL\n"
    "       vresk-obj export MODEL [--frame N] -o FILE.obj\n";

// Returns 2 for a wrong command line, while RunObjTool returns 1 when the files or their data are
// at fault.
int UsageError(std::ostream& err, const std::string& what) {
  err << "vresk-obj: " << PrintableText(what) << "\n" << Usage;
  return 2;
}

// Without a third argument the plural is the singular plus "s"; irregular words such as "vertices"
// must be passed in.
std::string Count(int64_t n, const std::string& one, const std::string& many = "") {
  return std::to_string(n) + " " + (n == 1 ? one : many.empty() ? one + "s" : many);
}

// Static because WriteText and CheckOutput pass its address on, and one object serves every call.
const TFileKind& ObjTextKind() {
  static const TFileKind kind = TextFileKind("an OBJ text", IsObjStatement);
  return kind;
}

void WriteText(const std::string& path, const std::string& text) {
  WriteBytes(path, std::vector<uint8_t>(text.begin(), text.end()), &ObjTextKind());
}

// Every output is looked at before any work: a FIFO, a device or a file of
// another kind is refused at once, and again when it is written.
void CheckOutput(const std::string& path, const TFileKind& kind) {
  try {
    CheckWriteTarget(path, TWriteRules{false, &kind});
  } catch (const TFileWriteError& e) {
    // Rethrown as TDataError so that the single handler in RunObjTool reports a refused output as
    // well.
    throw TDataError(e.what());
  }
}

} // namespace

int RunObjTool(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
  if (args.empty()) return UsageError(err, "no command given");
  const std::string& command = args[0];
  if (command == "--help" || command == "-h") {
    out << Usage;
    return 0;
  }
  if (command != "import" && command != "export") return UsageError(err, "unknown command '" + command + "'");

  std::vector<std::string> inputs;
  std::string output;
  bool haveFrame = false;
  int32_t frame = 0;
  std::vector<TArgItem> items;
  std::string error;
  std::vector<TToolOption> options = {{"-o", true}};
  // Only export offers --frame to the parser, since an import always takes all its files as
  // frames.
  if (command == "export") options.push_back({"--frame", true});
  if (!ParseArgs(std::vector<std::string>(args.begin() + 1, args.end()), options, items, error))
    return UsageError(err, error);
  for (const TArgItem& item : items) {
    int64_t n = 0;
    if (item.IsWord()) {
      inputs.push_back(item.Value);
    } else if (item.Option == "-o") {
      output = item.Value;
    } else {
      // With "-o" handled above, --frame is the only option left for this branch; a new option
      // needs a branch of its own. The range given makes the cast to 32 bits exact.
      if (!ParseWhole(item.Value, 0, INT32_MAX, n))
        return UsageError(err, "--frame needs a frame number, not '" + item.Value + "'");
      frame = static_cast<int32_t>(n);
      haveFrame = true;
    }
  }
  if (output.empty()) return UsageError(err, "no output file given (-o)");
  if (inputs.empty()) return UsageError(err, command == "import" ? "no OBJ file given" : "no model file given");
  if (command == "export" && inputs.size() != 1) return UsageError(err, "export takes one model file");

  try {
    if (command == "import") {
      // Comes before the import so that a refused output costs no reading or cutting of polygons.
      CheckOutput(output, ModelFileKind());
      TObjImportNotes notes;
      const TObjekt model = ImportObjFrames(inputs, &notes);
      WriteModelFile(output, model);
      out << output << ": " << Count(model.FrameCount(), "frame") << ", " << Count(model.VertexCount(), "vertex", "vertices")
          << ", " << Count(model.TexCoordCount(), "texture coordinate") << ", " << Count(model.FaceCount(), "triangle")
          << "\n";
      if (notes.PolygonsTriangulated > 0)
        out << "note: " << Count(notes.PolygonsTriangulated, "polygon")
            << " of more than three corners cut into triangles\n";
      if (notes.CornersWithoutTexCoord > 0)
        out << "note: " << Count(notes.CornersWithoutTexCoord, "face corner")
            << " without a texture coordinate, given (0, 0), added as the last one\n";
      if (notes.LinesAndPointsIgnored > 0)
        out << "note: " << Count(notes.LinesAndPointsIgnored, "line or point element", "line and point elements")
            << " ignored\n";
      return 0;
    }

    TObjekt model;
    model.LoadFromFile(inputs[0]);
    // Without a frame the list of names below would be empty, and taking its front and back would
    // be undefined.
    if (model.FrameCount() == 0) throw TDataError(inputs[0] + ": the model has no frames to export");
    if (haveFrame) {
      // ObjFrameText makes the same test, but here the message can name the model file, and it
      // comes before the output is looked at.
      if (frame >= model.FrameCount())
        throw TDataError(inputs[0] + ": frame " + std::to_string(frame) + " does not exist (the model has " +
                         std::to_string(model.FrameCount()) + " frames)");
      CheckOutput(output, ObjTextKind());
      WriteText(output, ObjFrameText(model, frame));
      out << output << ": frame " << frame << "\n";
      return 0;
    }
    if (model.FrameCount() > MaxExportedFrames)
      throw TDataError(inputs[0] + ": the model has " + std::to_string(model.FrameCount()) +
                       " frames; export writes at most " + std::to_string(MaxExportedFrames) +
                       " files at once (choose one with --frame N)");
    const std::vector<std::string> names = NumberedObjNames(output, model.FrameCount());
    // All names are checked before the first file is written, so a target refused here stops the
    // export with nothing written yet.
    for (const std::string& name : names) CheckOutput(name, ObjTextKind());
    // Each frame's text is built just before it is written, so only one of them is in memory at a
    // time.
    for (int32_t f = 0; f < model.FrameCount(); ++f) WriteText(names[static_cast<size_t>(f)], ObjFrameText(model, f));
    out << names.front() << " .. " << names.back() << ": " << Count(model.FrameCount(), "frame") << "\n";
    return 0;
  } catch (const TDataError& e) {
    err << PrintableText(e.what()) << "\n";
    return 1;
  }
}
