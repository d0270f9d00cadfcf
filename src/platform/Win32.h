// The few Windows calls the platform layer and the file code make directly,
// kept apart from Platform.h, whose names (GetTickCount, SetCursorPos...)
// would clash with the system's headers. Strings are UTF-8 on our side and
// UTF-16 on the system's; paths may carry drive letters and either separator.
#pragma once

#ifdef _WIN32
#include <cstdint>
#include <string>
#include <vector>

std::wstring WidePath(const std::string& utf8);
std::string Utf8FromWide(const std::wstring& wide);
// Milliseconds since the system started, wrapping at 2^32, to the
// millisecond (GetTickCount's resolution is the timer interrupt's).
uint32_t SystemTickCount();
// The program's arguments as UTF-8, read from the UTF-16 command line (the
// narrow argv holds the old code page's rendering of any other letter).
std::vector<std::string> CommandLineUtf8();
// Standard output written byte for byte, without "\n" becoming "\r\n".
void SetBinaryStdout();
// Moves a file over another, replacing it (MoveFileEx); 0 or an errno value.
int MoveFileOver(const std::wstring& from, const std::wstring& to);
#endif
