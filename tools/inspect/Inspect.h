// The content inspector behind vresk-inspect: summaries of a model, a map, a
// picture or a whole data directory loaded as the game loads it, with warnings
// for content the game accepts but will not show as intended. The command-line
// tool and its tests call it.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "inspect/Report.h"

// Each returns the summary with a "warnings" array as its last member, or
// throws the reader's TDataError when the game would refuse the data.

// asName names the model's place in the catalogue ("monster_1", "gun_0"...);
// empty means: take it from the file name when that is a catalogue name.
TReport InspectModelFile(const std::string& path, const std::string& asName = "");
TReport InspectMapFile(const std::string& path);
TReport InspectPictureFile(const std::string& path);
TReport InspectWaveFile(const std::string& path);
// dir holds data/. Installs the scripted platform and loads headless through
// the start-up steps and cross-checks, so it replaces the game state.
TReport InspectDataDir(const std::string& dir);

// How many frames the animation selects from entry index of the catalogue
// list listName: one more than the highest frame it shows; 0 if unknown.
int32_t FramesSelected(const std::string& listName, int32_t index);

// The command line without the program name. Returns the exit status: 0 valid
// (warnings allowed), 1 invalid (the reader's error goes to err), 2 usage.
int RunInspect(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
