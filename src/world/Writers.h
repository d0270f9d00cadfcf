// Writers beside the readers: byte-exact model and map files, for the content
// tools and for test fixtures. Every file is written whole (a temporary beside
// it, renamed over it when complete) and only over a new name or an existing
// regular file of the kind written (platform/FileWrite.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/FileWrite.h"

#include "world/Map.h"
#include "world/Objekt.h"
#include "world/Wave.h"

std::vector<uint8_t> SerializeModel(const TObjekt& model);
std::vector<uint8_t> SerializeMap(const TMap& map); // Gores are not stored
// A 16-bit PCM WAV file of the sound (the plain 44-byte header, then the samples).
std::vector<uint8_t> SerializeWave(const TWave& wave);

// What the writers replace: an existing model or map file is overwritten
// only when it reads as one.
const TFileKind& ModelFileKind();
const TFileKind& MapFileKind();
const TFileKind& WaveFileKind();
// A text in a line language: every whole line of its first 64 KB is blank,
// a comment (from the comment character on) or starts with a word the
// language knows; no NUL or other control byte but tab, CR, LF, FF. A UTF-8
// byte-order mark at the start is allowed.
TFileKind TextFileKind(const std::string& name, bool (*isStatement)(std::string_view word), char comment = '#');

// Write the bytes to a file; throw TDataError naming the path on failure,
// when the path is not a new or regular file, or when kind is given and the
// existing file is not of that kind. The target is never left cut short.
void WriteModelFile(const std::string& path, const TObjekt& model);
void WriteMapFile(const std::string& path, const TMap& map);
void WriteWaveFile(const std::string& path, const TWave& wave);
void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes, const TFileKind* kind = nullptr);
