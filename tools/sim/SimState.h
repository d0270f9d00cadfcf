// The simulator's names for the game state: the table lives with the
// catalogue, where the game's own state dump reads it too; the script's names
// and values are read here.
#pragma once

#include <string>

#include "state/StateTable.h"

// Resolves a name; false with a reason when it names nothing. Entity indices
// are checked against the live lists only when the reference is used.
bool ParseSimRef(const std::string& name, TSimRef& out, std::string& error);

// A value for set, checked against the reference's type.
bool ParseSimValue(const TSimRef& ref, const std::string& text, TSimValue& out, std::string& error);
