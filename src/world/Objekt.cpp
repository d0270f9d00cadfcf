// The model file reader: frames of vertex positions, then the texture
// coordinates and triangles all frames share, read through the byte reader;
// the map reader takes its pieces' meshes from here too (MeshReader.h).
#include "world/Objekt.h"

#include <algorithm>
#include <new>

#include "world/MeshReader.h"
#include "world/DataError.h"
#include "world/FileRead.h"

static_assert(sizeof(TGLVectord3) == 24 && sizeof(TGLVectord2) == 16 && sizeof(TFace) == 24,
              "the mesh records are copied as they lie in the file");

namespace {

TGLVectord3 DecodeVector3(const uint8_t* p) {
  return {TByteReader::DecodeDouble(p), TByteReader::DecodeDouble(p + 8), TByteReader::DecodeDouble(p + 16)};
}

TGLVectord2 DecodeVector2(const uint8_t* p) {
  return {TByteReader::DecodeDouble(p), TByteReader::DecodeDouble(p + 8)};
}

TFace DecodeFace(const uint8_t* p) {
  return {TByteReader::DecodeInt32(p),      TByteReader::DecodeInt32(p + 4),
          TByteReader::DecodeInt32(p + 8),  TByteReader::DecodeInt32(p + 12),
          TByteReader::DecodeInt32(p + 16), TByteReader::DecodeInt32(p + 20)};
}

} // namespace

void ReadFrame(TByteReader& r, std::vector<TGLVectord3>& out, int64_t expected) {
  const size_t at = r.Offset();
  const int32_t n = r.ReadCount("VertexCount", sizeof(TGLVectord3));
  if (expected >= 0 && n != expected)
    r.Fail("VertexCount " + std::to_string(n) + " differs from frame 0's " + std::to_string(expected), at);
  out.clear();
  r.ReadRecords("vertices", out, static_cast<size_t>(n), DecodeVector3);
}

void ReadTexCoordsAndFaces(TByteReader& r, size_t vertexCount, const char* owner,
                           std::vector<TGLVectord2>& texCoords, std::vector<TFace>& faces) {
  const int32_t texCount = r.ReadCount("TexCoordCount", sizeof(TGLVectord2));
  texCoords.clear();
  r.ReadRecords("texture coordinates", texCoords, static_cast<size_t>(texCount), DecodeVector2);

  const int32_t faceCount = r.ReadCount("FaceCount", sizeof(TFace));
  const size_t facesAt = r.Offset();
  faces.clear();
  r.ReadRecords("faces", faces, static_cast<size_t>(faceCount), DecodeFace);

  const uint64_t texLimit = texCoords.size();
  // Negative indices turn into values of 2^31 and more, past any list.
  const auto highest = [](int32_t a, int32_t b, int32_t c) {
    return std::max({static_cast<uint32_t>(a), static_cast<uint32_t>(b), static_cast<uint32_t>(c)});
  };
  for (size_t i = 0; i < faces.size(); ++i) {
    const TFace& f = faces[i];
    // One test for a sound face; the search below names the fault.
    if (highest(f.V0, f.V1, f.V2) < vertexCount && highest(f.T0, f.T1, f.T2) < texLimit) continue;
    const int32_t corners[6] = {f.V0, f.T0, f.V1, f.T1, f.V2, f.T2};
    for (int k = 0; k < 6; ++k) {
      const bool isVertex = k % 2 == 0;
      const uint64_t limit = isVertex ? vertexCount : texLimit;
      if (corners[k] >= 0 && static_cast<uint64_t>(corners[k]) < limit) continue;
      static const char* const Names[6] = {"V0", "T0", "V1", "T1", "V2", "T2"};
      const std::string what =
          "face " + std::to_string(i) + ": " + (isVertex ? "vertex" : "texture coordinate") + " index " +
          std::to_string(corners[k]) + " (" + Names[k] + ") out of range (" + owner + " has " +
          std::to_string(limit) + (isVertex ? " vertices)" : " texture coordinates)");
      r.Fail(what, facesAt + i * sizeof(TFace) + static_cast<size_t>(k) * 4);
    }
  }
}

void ParseModel(const uint8_t* data, size_t size, const std::string& fileName, TObjekt& out) {
  // Sizes are bounded by the file, so only a machine short of memory gets
  // here; the error still names the file.
  try {
    TByteReader r(data, size, fileName);

    // Each frame holds at least its VertexCount.
    const int32_t frameCount = r.ReadCount("FrameCount", 4);
    std::vector<std::vector<TGLVectord3>> frames(static_cast<size_t>(frameCount));
    for (size_t f = 0; f < frames.size(); ++f) {
      r.SetContext("frame", f);
      ReadFrame(r, frames[f], f == 0 ? -1 : static_cast<int64_t>(frames[0].size()));
    }
    r.SetContext("");

    // Without frames there is no vertex a face could name.
    const size_t vertexCount = frames.empty() ? 0 : frames[0].size();
    std::vector<TGLVectord2> texCoords;
    std::vector<TFace> faces;
    ReadTexCoordsAndFaces(r, vertexCount, "model", texCoords, faces);

    out.Frames = std::move(frames);
    out.TexCoords = std::move(texCoords);
    out.Faces = std::move(faces);
  } catch (const std::bad_alloc&) {
    throw TDataError(fileName + ": not enough memory to hold its contents (" + std::to_string(size) +
                     " bytes)");
  }
}

void TObjekt::LoadFromFile(const std::string& fileName) {
  const TFileImage image = ReadFileImage(fileName);
  ParseModel(image.Bytes.get(), image.Size, fileName, *this);
}
