// The writers of the model and map formats, field for field as the readers
// take them, and the file kinds that say what an existing file must be for a
// writer to replace it.
#include "world/Writers.h"

#include <bit>
#include <cstring>
#include <limits>

#include "world/DataError.h"

namespace {

// Appends little-endian fields whatever the host's byte order.
class TByteWriter {
public:
  // Public so that the serializers can reserve it beforehand and move it out at the end.
  std::vector<uint8_t> Bytes;

  // Shifts the unsigned form, lowest byte first: -2 is stored as FE FF FF FF.
  void Int32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) Bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  // Stores the bit pattern unchanged, so negative zero and NaN are kept as they are.
  void Double(double v) {
    const uint64_t u = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) Bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  void Vector3(const TGLVectord3& v) {
    Double(v.X);
    Double(v.Y);
    Double(v.Z);
  }
  // The readers take counts as signed 32-bit numbers, so a longer list is refused here instead of
  // being stored with a wrapped count. what names the items in the error.
  void Count(size_t n, const char* what) {
    if (n > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
      throw TDataError(std::string("cannot store ") + std::to_string(n) + " " + what +
                       ": the format holds at most 2147483647");
    Int32(static_cast<int32_t>(n));
  }

  // The mesh lists as the model format and the map pieces share them.
  void Vertices(const std::vector<TGLVectord3>& vertices) {
    Count(vertices.size(), "vertices");
    for (const TGLVectord3& v : vertices) Vector3(v);
  }
  void TexCoordsAndFaces(const TObjekt& mesh) {
    Count(mesh.TexCoords.size(), "texture coordinates");
    for (const TGLVectord2& t : mesh.TexCoords) {
      Double(t.U);
      Double(t.V);
    }
    Count(mesh.Faces.size(), "faces");
    // Vertex and texture indices alternate corner by corner, the order in which DecodeFace takes
    // them.
    for (const TFace& f : mesh.Faces) {
      Int32(f.V0);
      Int32(f.T0);
      Int32(f.V1);
      Int32(f.T1);
      Int32(f.V2);
      Int32(f.T2);
    }
  }
  // Stores 4 + 3 * 24 = 76 bytes for each entity, the EntityBytes of the map reader. Health, State
  // and the other playing state are not kept; plants get a new animation phase when the map is
  // read.
  void Entities(const std::vector<std::unique_ptr<TMultiOb>>& list, const char* what) {
    Count(list.size(), what);
    for (const auto& e : list) {
      Int32(e->Kind);
      Vector3(e->Position);
      Vector3(e->Rotation);
      Vector3(e->Scale);
    }
  }
};

// The two counts take 8 bytes, a texture coordinate 16 and a face 24, so one triangle with three
// texture coordinates needs 8 + 48 + 24 = 80. Used only to reserve space; a new field in
// TexCoordsAndFaces belongs here too.
size_t MeshBytes(const TObjekt& mesh) { return 8 + 16 * mesh.TexCoords.size() + 24 * mesh.Faces.size(); }

} // namespace

std::vector<uint8_t> SerializeModel(const TObjekt& model) {
  TByteWriter w;
  size_t size = 4 + MeshBytes(model);
  for (const auto& frame : model.Frames) size += 4 + 24 * frame.size();
  w.Bytes.reserve(size);

  // Frames are written as they are, even of different lengths, so that tools
  // and tests can also produce files the reader must refuse.
  w.Count(model.Frames.size(), "frames");
  for (const auto& frame : model.Frames) w.Vertices(frame);
  w.TexCoordsAndFaces(model);
  // The move is needed because Bytes is a member of w, which a plain return would copy.
  return std::move(w.Bytes);
}

// The lists must follow in the order ParseMap reads them, as nothing in the format marks where one
// begins but its count. Gores and Serial are not stored.
std::vector<uint8_t> SerializeMap(const TMap& map) {
  static const std::vector<TGLVectord3> NoVertices;
  TByteWriter w;
  // 16 is the four list counts. The 36 for each piece below is TextureIndex, Color, PieceKind and
  // VertexCount; its other two counts are in MeshBytes.
  size_t size = 16 + 76 * (map.Monsters.size() + map.Plants.size() + map.Decos.size());
  for (const auto& piece : map.Objects)
    size += 36 + (piece->Frames.empty() ? 0 : 24 * piece->Frames[0].size()) + MeshBytes(*piece);
  w.Bytes.reserve(size);

  // A piece holds one frame; a piece without frames is stored with none of
  // its vertices, and frames after the first are not stored.
  w.Count(map.Objects.size(), "map pieces");
  for (const auto& piece : map.Objects) {
    w.Int32(piece->TextureIndex);
    w.Vector3(piece->Color);
    w.Int32(piece->PieceKind);
    w.Vertices(piece->Frames.empty() ? NoVertices : piece->Frames[0]);
    w.TexCoordsAndFaces(*piece);
  }
  w.Entities(map.Monsters, "monsters");
  w.Entities(map.Plants, "plants");
  w.Entities(map.Decos, "decorations");
  return std::move(w.Bytes);
}

// An existing file counts as a model when ParseModel accepts all of it; a refusal arrives as an
// exception and becomes false. The kind is static because WriteModelFile passes its address on.
const TFileKind& ModelFileKind() {
  static const TFileKind kind{"a model file", SIZE_MAX, [](const uint8_t* data, size_t size) {
                                try {
                                  TObjekt model;
                                  ParseModel(data, size, "", model);
                                  return true;
                                } catch (const std::exception&) {
                                  return false;
                                }
                              }};
  return kind;
}

const TFileKind& MapFileKind() {
  static const TFileKind kind{"a map file", SIZE_MAX, [](const uint8_t* data, size_t size) {
                                try {
                                  // ParseMap also phases the plants of this temporary map, so a
                                  // check of a good map with plants draws from Random and uses up
                                  // map serials.
                                  TMap map;
                                  ParseMap(data, size, "", map);
                                  return true;
                                } catch (const std::exception&) {
                                  return false;
                                }
                              }};
  return kind;
}

const TFileKind& WaveFileKind() {
  static const TFileKind kind{"a WAV file", SIZE_MAX, [](const uint8_t* data, size_t size) {
                                try {
                                  ParseWave(data, size, "");
                                  return true;
                                } catch (const std::exception&) {
                                  return false;
                                }
                              }};
  return kind;
}

// Accepts text in which the first word of each line, comments and blank lines aside, satisfies
// isStatement. A file that is empty or holds only comments therefore passes.
TFileKind TextFileKind(const std::string& name, bool (*isStatement)(std::string_view word), char comment) {
  constexpr size_t Head = 64 * 1024;
  return TFileKind{name, Head, [isStatement, comment](const uint8_t* data, size_t size) {
                     std::string_view text(reinterpret_cast<const char*>(data), size);
                     // A UTF-8 byte order mark would otherwise become part of the first word.
                     if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
                     for (const char ch : text) {
                       // Where char is signed, bytes from 0x80 up would be negative and fall below
                       // 0x20, and UTF-8 text would be refused.
                       const unsigned char c = static_cast<unsigned char>(ch);
                       if ((c < 0x20 && c != '\t' && c != '\r' && c != '\n' && c != '\f') || c == 0x7f) return false;
                     }
                     // A head cut inside a line judges the whole lines only.
                     if (size == Head) {
                       // Without any line break in the head there is no whole line to judge, and
                       // the text is left empty.
                       const size_t lastBreak = text.rfind('\n');
                       text = text.substr(0, lastBreak == std::string_view::npos ? 0 : lastBreak);
                     }
                     while (!text.empty()) {
                       const size_t end = text.find('\n');
                       std::string_view line = text.substr(0, end);
                       text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
                       // With '#' as comment, "  volume 5 # loud" is cut to "  volume 5 " and
                       // isStatement gets "volume". Without a comment find gives npos and the line
                       // stays whole.
                       line = line.substr(0, line.find(comment));
                       // The carriage return counts as blank, so lines ending in CR LF are judged
                       // like the others.
                       const size_t start = line.find_first_not_of(" \t\r\f");
                       if (start == std::string_view::npos) continue;
                       line.remove_prefix(start);
                       if (!isStatement(line.substr(0, line.find_first_of(" \t\r\f")))) return false;
                     }
                     return true;
                   }};
}

// Turns a write error into TDataError, so callers handle the same type for serializing and for
// writing.
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, const TFileKind* kind) {
  try {
    WriteFileWhole(path, bytes.data(), bytes.size(), TWriteRules{false, kind});
  } catch (const TFileWriteError& e) {
    throw TDataError(e.what());
  }
}

// The bytes are complete before WriteBytes is called, so a model that cannot be stored throws
// before the file is touched.
void WriteModelFile(const std::string& path, const TObjekt& model) {
  WriteBytes(path, SerializeModel(model), &ModelFileKind());
}

void WriteMapFile(const std::string& path, const TMap& map) { WriteBytes(path, SerializeMap(map), &MapFileKind()); }

// Writes 16-bit PCM whatever the sound was read from, so an 8-bit file read and written again
// comes out with 16-bit samples.
std::vector<uint8_t> SerializeWave(const TWave& wave) {
  TByteWriter w;
  auto tag = [&](const char* t) { w.Bytes.insert(w.Bytes.end(), t, t + 4); };
  auto u16 = [&](uint32_t v) {
    w.Bytes.push_back(static_cast<uint8_t>(v));
    w.Bytes.push_back(static_cast<uint8_t>(v >> 8));
  };
  const uint64_t dataBytes = static_cast<uint64_t>(wave.Samples.size()) * 2;
  // Keeps the RIFF size, 36 + dataBytes, within a signed 32-bit field. The 36 is the WAVE tag (4),
  // the fmt chunk with its header (24) and the data chunk's header (8).
  if (dataBytes > 0x7fffffffu - 36) throw TDataError("cannot store a sound of " + std::to_string(dataBytes) + " bytes");
  const int32_t channels = wave.Channels;
  tag("RIFF");
  w.Int32(static_cast<int32_t>(36 + dataBytes));
  tag("WAVE");
  tag("fmt ");
  w.Int32(16);
  u16(1);
  u16(static_cast<uint32_t>(channels));
  w.Int32(wave.SampleRate);
  // Bytes per second: 22050 Hz mono gives 22050 * 1 * 2 = 44100. The block size after it is one
  // frame, 2 bytes for each channel.
  w.Int32(wave.SampleRate * channels * 2);
  u16(static_cast<uint32_t>(channels * 2));
  u16(16);
  tag("data");
  w.Int32(static_cast<int32_t>(dataBytes));
  // Two bytes a sample make the chunk's size even, so no padding byte follows.
  for (int16_t s : wave.Samples) u16(static_cast<uint16_t>(s));
  return std::move(w.Bytes);
}

void WriteWaveFile(const std::string& path, const TWave& wave) {
  WriteBytes(path, SerializeWave(wave), &WaveFileKind());
}
