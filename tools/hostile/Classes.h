// The classes of hostile input, one function each, and what they share: the
// programs under test, how each reads its input, and valid samples to
// derive inputs from. main (Hostile.cpp) sets the bench up and runs the
// classes in order; each class writes the inputs it needs.
#pragma once

#include <random>
#include <string>
#include <vector>

#include "Battery.h"

struct TBench {
  fs::path Bin, Dir, Scratch; // the build's bin/, the battery's own folder, runs' output
  fs::path Pack;              // Bin/data, the default pack; classes that need it skip without it
  std::string Inspect, Mapc, Obj, Sim, Game;
  TReader ModelReader, MapReader, PngReader, WavReader, MapcReader, DecompileReader, ObjReader, SimReader;
  std::vector<const TReader*> Readers; // the eight above
  // Valid samples, each accepted by its reader at set-up. A class that
  // overwrites one writes it again before use.
  std::string Model, Map, Png, Wav, Vmap, ObjFile, Script;
  TBytes Pixels, ModelBytes, MapBytes, PngBytes, WavBytes;
  std::string Fifo;            // a FIFO nobody writes to
  std::string VmapBad, ObjBad; // sources the classes write their cases into
  std::mt19937_64 Rng{20261221};

  bool HasPack() const { return fs::is_directory(Pack); }
};

// Writes the samples and measures each reader's baseline; false (with the
// reason on stderr) when a reader refuses its valid sample.
bool SetUpBench(TBench& b);

// Readers.cpp
void SpecialFiles(TBench& b); // FIFOs, devices, growing files, directories and bad links
void PackFiles(TBench& b);    // every file of the default pack replaced by those, through start-up
void DamagedFiles(TBench& b); // cut, random, absurd counts and chunk sizes, PNG trailers
void ManyEntities(TBench& b); // valid maps and models of very many entities or frames
// Texts.cpp
void TextEdges(TBench& b);    // OBJ, map language and simulator scripts at the edges of their numbers
void NamesAndText(TBench& b); // names and text from outside: escaping, byte-order marks, paths, settings
// Outputs.cpp
void Outputs(TBench& b); // every output a new file or one of its kind; the compiler's limits
// Demos.cpp
void Demos(TBench& b); // what a shared demo may hold
