// TObjekt: one mesh, either a model loaded from a model file (animation frames
// of vertex positions sharing one list of texture coordinates and triangles)
// or a static map piece filled by the map reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/Types.h"

class TObjekt {
public:
  std::vector<std::vector<TGLVectord3>> Frames;
  std::vector<TFace> Faces;
  std::vector<TGLVectord2> TexCoords;
  int32_t TextureIndex = 0; // map pieces: index into WorldTextures
  int32_t PieceKind = 0;    // map pieces: WallPiece, FloorPiece, other: drawn only
  TGLVectord3 Color;        // map pieces: red, green, blue in 0..1

  TObjekt() = default;

  // Reads a model file, replacing Frames, TexCoords and Faces. Throws
  // TDataError naming the file (and field and offset) when the file is missing
  // or damaged; the object then keeps its previous lists.
  void LoadFromFile(const std::string& fileName);

  int32_t FrameCount() const { return static_cast<int32_t>(Frames.size()); }
  int32_t VertexCount() const { return Frames.empty() ? 0 : static_cast<int32_t>(Frames[0].size()); }
  int32_t FaceCount() const { return static_cast<int32_t>(Faces.size()); }
  int32_t TexCoordCount() const { return static_cast<int32_t>(TexCoords.size()); }
};

// Parses a model file image held in memory; fileName is used in errors only.
void ParseModel(const uint8_t* data, size_t size, const std::string& fileName, TObjekt& out);
