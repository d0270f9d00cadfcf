// Saved games: the whole state of the game in play as one file, and the game
// put back to it. A save holds every number of the catalogue, JumpTable,
// every entity of GameMap, the random generator's state, the clock and the
// cursor as they were when it was taken; the map's pieces, the models and the
// pictures are the data pack's, which the save names by its digest. The
// quick save and load keys (app/LevelKeys) call it; docs/formats.md has the
// format.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "world/DataError.h"

// Raised when a file was made by another format version of the game.
constexpr uint32_t SaveVersion = 1;

// A save that cannot be used: the message names the file and the fault.
class TSaveError : public TDataError {
public:
  using TDataError::TDataError;
};

// The file image of the game now. Takes one reading each of the tick, the
// high-resolution counter and the cursor (the moment and the place a load
// takes the game back to); changes nothing.
std::string SaveGameBytes(uint64_t dataDigest);

// Puts the game back to a save image: all of it, or nothing. Refused with a
// TSaveError naming the file when the image is not a save, of another format
// version, cut short, damaged (its checksum, a truth value, a count), made on
// data whose digest is not dataDigest or on a level other than the one in
// play; the game state is then exactly as it was. Once accepted, the clock
// and the cursor read what they read when the save was taken.
void LoadSaveGame(const uint8_t* data, size_t size, const std::string& name, uint64_t dataDigest);

// Files: writing puts an image from SaveGameBytes in place whole, and throws TFileWriteError (platform/FileWrite.h)
// naming the path, and never replaces a file that is not a save; reading
// throws TDataError when the file cannot be read and refuses one larger than
// the largest save of the level in play before reading it.
void WriteSaveGame(const std::string& path, const std::string& image);
void ReadSaveGame(const std::string& path, uint64_t dataDigest);

// The largest save the level in play can give (all its entities and the
// most gores there can be).
size_t MaxSaveBytes();

// The bytes a save starts with.
extern const char* const SaveSignature;
struct TFileKind;
const TFileKind& SaveFileKind();
