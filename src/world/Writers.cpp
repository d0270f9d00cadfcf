#include "world/Writers.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Win32.h"
#include "world/DataError.h"

namespace {

// Files are opened by UTF-8 name and read and written as bytes: on Windows
// through the wide calls, and never in text mode, which would turn "\r\n"
// into "\n" and stop at a Ctrl-Z.
#ifdef _WIN32
// Windows refuses to open a directory with "permission denied"; the errors
// name the real reason, as on other systems.
bool IsDirectory(const std::string& path) {
  struct _stat64 st {};
  return ::_wstat64(WidePath(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
std::FILE* OpenForWriting(const std::string& path) {
  if (IsDirectory(path)) {
    errno = EISDIR;
    return nullptr;
  }
  return ::_wfopen(WidePath(path).c_str(), L"wb");
}
int OpenForReading(const std::string& path) {
  if (IsDirectory(path)) {
    errno = EISDIR;
    return -1;
  }
  return ::_wopen(WidePath(path).c_str(), O_RDONLY | O_BINARY);
}
#else
std::FILE* OpenForWriting(const std::string& path) { return std::fopen(path.c_str(), "wb"); }
int OpenForReading(const std::string& path) { return ::open(path.c_str(), O_RDONLY | O_CLOEXEC); }
#endif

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

namespace {

// Reads a whole file into storage that Grow(size, used) provides: it returns
// room for size bytes that keeps the first used bytes read so far.
template <class TGrow>
size_t ReadFileInto(const std::string& path, TGrow grow) {
  const int fd = OpenForReading(path);
  if (fd < 0) throw TDataError(path + ": cannot open: " + std::strerror(errno));
  struct Closer {
    int Fd;
    ~Closer() { ::close(Fd); }
  } closer{fd};

  struct stat st {};
  if (::fstat(fd, &st) != 0) throw TDataError(path + ": cannot read: " + std::strerror(errno));
  if (S_ISDIR(st.st_mode)) throw TDataError(path + ": cannot read: " + std::strerror(EISDIR));

  // A regular file is read in one call of its size plus one byte, so that
  // the end is seen without growing the buffer; anything else (a pipe, a
  // device) or a file that grows meanwhile is read on until end of file.
  size_t capacity = S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<size_t>(st.st_size) + 1 : 65536;
  uint8_t* data = grow(capacity, 0);
  size_t used = 0;
  for (;;) {
    if (used == capacity) {
      capacity *= 2;
      data = grow(capacity, used);
    }
    const ssize_t n = ::read(fd, data + used, capacity - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw TDataError(path + ": cannot read: " + std::strerror(errno));
    }
    if (n == 0) break;
    used += static_cast<size_t>(n);
  }
  return used;
}

} // namespace

std::vector<uint8_t> ReadWholeFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  const size_t used = ReadFileInto(path, [&](size_t size, size_t) {
    bytes.resize(size);
    return bytes.data();
  });
  bytes.resize(used);
  return bytes;
}

TFileImage ReadFileImage(const std::string& path) {
  TFileImage image;
  image.Size = ReadFileInto(path, [&](size_t size, size_t used) {
    // Left uninitialised: every byte that counts is read into it.
    std::unique_ptr<uint8_t[]> bigger(new uint8_t[size]);
    if (used > 0) std::memcpy(bigger.get(), image.Bytes.get(), used);
    image.Bytes = std::move(bigger);
    return image.Bytes.get();
  });
  return image;
}
