// Data paths as the catalogue writes them (AppDir + a pattern with "\"
// separators) turned into native paths; each component that does not exist
// with its exact case is matched case-insensitively (ASCII letters), so a data
// set made on a case-insensitive system loads unchanged. Start-up and the
// tools call it before opening a data file.
#pragma once

#include <string>

// Both separators count; repeated ones collapse. Where a component has no
// match, it and the rest are kept as written, so that the error names them.
std::string ResolveDataPath(const std::string& path);
// The file test of the start-up code: a directory counts as missing, a link
// that cannot be followed as present (reading it then says why).
bool DataFileExists(const std::string& path);
