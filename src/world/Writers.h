// Writers beside the readers: byte-exact model and map files, for the content
// tools and for test fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "world/Map.h"
#include "world/Objekt.h"
#include "world/Wave.h"

std::vector<uint8_t> SerializeModel(const TObjekt& model);
std::vector<uint8_t> SerializeMap(const TMap& map); // Gores are not stored
// A 16-bit PCM WAV file of the sound (the plain 44-byte header, then the samples).
std::vector<uint8_t> SerializeWave(const TWave& wave);

// Write the bytes to a file; throw TDataError naming the path on failure.
void WriteModelFile(const std::string& path, const TObjekt& model);
void WriteMapFile(const std::string& path, const TMap& map);
void WriteWaveFile(const std::string& path, const TWave& wave);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes);
