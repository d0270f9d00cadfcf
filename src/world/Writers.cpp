#include "world/Writers.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/Win32.h"
#include "world/DataError.h"

#ifdef _WIN32
#include <sys/stat.h>
#endif

namespace {

// Files are created by UTF-8 name: on Windows through the wide call, since
// the narrow one reads names in the ANSI code page. Windows refuses to open
// a directory with "permission denied"; the error names the real reason.
std::FILE* OpenForWriting(const std::string& path) {
#ifdef _WIN32
  const std::wstring wide = WidePath(path);
  struct _stat64 st {};
  if (::_wstat64(wide.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    return nullptr;
  }
  return ::_wfopen(wide.c_str(), L"wb");
#else
  return std::fopen(path.c_str(), "wb");
#endif
}

// Appends little-endian fields whatever the host's byte order.
class TByteWriter {
public:
  std::vector<uint8_t> Bytes;

  void Int32(int32_t v) {
    const uint32_t u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i) Bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  void Double(double v) {
    const uint64_t u = std::bit_cast<uint64_t>(v);
    for (int i = 0; i < 8; ++i) Bytes.push_back(static_cast<uint8_t>(u >> (8 * i)));
  }
  void Vector3(const TGLVectord3& v) {
    Double(v.X);
    Double(v.Y);
    Double(v.Z);
  }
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
    for (const TFace& f : mesh.Faces) {
      Int32(f.V0);
      Int32(f.T0);
      Int32(f.V1);
      Int32(f.T1);
      Int32(f.V2);
      Int32(f.T2);
    }
  }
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
  return std::move(w.Bytes);
}

std::vector<uint8_t> SerializeMap(const TMap& map) {
  static const std::vector<TGLVectord3> NoVertices;
  TByteWriter w;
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

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::FILE* f = OpenForWriting(path);
  if (!f) throw TDataError(path + ": cannot create: " + std::strerror(errno));
  errno = 0;
  const size_t written = bytes.empty() ? 0 : std::fwrite(bytes.data(), 1, bytes.size(), f);
  const int writeErr = written == bytes.size() ? 0 : (errno ? errno : EIO);
  const int closeErr = std::fclose(f) == 0 ? 0 : errno;
  if (writeErr || closeErr)
    throw TDataError(path + ": cannot write: " + std::strerror(writeErr ? writeErr : closeErr));
}

void WriteModelFile(const std::string& path, const TObjekt& model) {
  WriteBytes(path, SerializeModel(model));
}

void WriteMapFile(const std::string& path, const TMap& map) { WriteBytes(path, SerializeMap(map)); }

std::vector<uint8_t> SerializeWave(const TWave& wave) {
  TByteWriter w;
  auto tag = [&](const char* t) { w.Bytes.insert(w.Bytes.end(), t, t + 4); };
  auto u16 = [&](uint32_t v) {
    w.Bytes.push_back(static_cast<uint8_t>(v));
    w.Bytes.push_back(static_cast<uint8_t>(v >> 8));
  };
  const uint64_t dataBytes = static_cast<uint64_t>(wave.Samples.size()) * 2;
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
  w.Int32(wave.SampleRate * channels * 2);
  u16(static_cast<uint32_t>(channels * 2));
  u16(16);
  tag("data");
  w.Int32(static_cast<int32_t>(dataBytes));
  for (int16_t s : wave.Samples) u16(static_cast<uint16_t>(s));
  return std::move(w.Bytes);
}

void WriteWaveFile(const std::string& path, const TWave& wave) { WriteBytes(path, SerializeWave(wave)); }
