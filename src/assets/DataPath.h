// Data paths as the catalogue writes them (AppDir + a pattern with "\"
// separators) turned into native paths; each component that does not exist
// with its exact case is matched case-insensitively.
#pragma once

#include <string>

std::string ResolveDataPath(const std::string& path);
// The file test of the start-up code: a directory counts as missing.
bool DataFileExists(const std::string& path);
