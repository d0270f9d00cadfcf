// Data paths as the catalogue writes them (a pattern with "\" separators
// below AppDir) turned into native paths; each component that does not exist
// with its exact case is matched case-insensitively (ASCII letters), so a data
// set made on a case-insensitive system loads unchanged. Start-up and the
// tools call it before opening a data file.
#pragma once

#include <string>

// Both separators count; repeated ones collapse. Where a component has no
// match, it and the rest are kept as written, so that the error names them.
// The whole path is taken as a catalogue path.
std::string ResolveDataPath(const std::string& path);
// A catalogue path below root (AppDir: a native directory path, with or
// without its final separator). Only the catalogue's part is converted: on
// Linux a backslash in root is part of a folder's name, and root is used as
// it is written.
std::string ResolveDataPath(const std::string& root, const std::string& relative);
// The file test of the start-up code: a directory counts as missing, a link
// that cannot be followed as present (reading it then says why).
bool DataFileExists(const std::string& path);
bool DataFileExists(const std::string& root, const std::string& relative);

// The directory --data names, made absolute and normal, without a final
// separator (UTF-8 in and out, on Windows too).
std::string DataDirectory(const std::string& given);
