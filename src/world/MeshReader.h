// The mesh lists that the model format and the map pieces share: vertices,
// texture coordinates and faces, with every face index checked against its
// list. Used by the model reader (Objekt.cpp) and the map reader (Map.cpp).
#pragma once

#include <cstdint>
#include <vector>

#include "world/ByteReader.h"
#include "world/Types.h"

// Reads one frame's VertexCount and vertices. When expected is not negative
// the count must equal it (all frames of a model have the same vertices).
void ReadFrame(TByteReader& r, std::vector<TGLVectord3>& out, int64_t expected = -1);

// Reads TexCoordCount, the texture coordinates, FaceCount and the faces, and
// checks each face against vertexCount and the texture coordinates read.
// owner ("model", "piece") words the range errors.
void ReadTexCoordsAndFaces(TByteReader& r, size_t vertexCount, const char* owner,
                           std::vector<TGLVectord2>& texCoords, std::vector<TFace>& faces);
