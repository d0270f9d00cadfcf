// Windows calls behind Win32.h: UTF-8/UTF-16 conversion, the command line,
// the system tick, binary standard output and replacing a file by another.
#ifdef _WIN32
#include "platform/Win32.h"

#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#include <shellapi.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <io.h>

std::wstring WidePath(const std::string& utf8) {
  if (utf8.empty()) return {};
  const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  // Bytes that are not UTF-8 (a name in the old code page) are taken as such.
  const UINT codePage = n > 0 ? CP_UTF8 : CP_ACP;
  const int size = n > 0 ? n : MultiByteToWideChar(CP_ACP, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(codePage, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string Utf8FromWide(const std::wstring& wide) {
  if (wide.empty()) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<size_t>(n > 0 ? n : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), n, nullptr, nullptr);
  return utf8;
}

uint32_t SystemTickCount() {
  // GetTickCount moves in steps of the timer interrupt (about 16 ms, under
  // Wine too), which would make frame lengths jump between 0 and 16. The
  // performance counter also counts from boot, to the millisecond.
  LARGE_INTEGER counter, frequency;
  QueryPerformanceCounter(&counter);
  QueryPerformanceFrequency(&frequency);
  const uint64_t c = static_cast<uint64_t>(counter.QuadPart), f = static_cast<uint64_t>(frequency.QuadPart);
  return static_cast<uint32_t>(c / f * 1000 + c % f * 1000 / f);
}

int MoveFileOver(const std::wstring& from, const std::wstring& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return 0;
  const DWORD error = GetLastError();
  return error == ERROR_ACCESS_DENIED || error == ERROR_SHARING_VIOLATION ? EACCES
         : error == ERROR_PATH_NOT_FOUND || error == ERROR_FILE_NOT_FOUND ? ENOENT
         : error == ERROR_DISK_FULL                                       ? ENOSPC
                                                                          : EIO;
}

std::vector<std::string> CommandLineUtf8() {
  int count = 0;
  LPWSTR* words = CommandLineToArgvW(GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 0; words && i < count; ++i) args.push_back(Utf8FromWide(words[i]));
  if (words) LocalFree(words);
  return args;
}

void SetBinaryStdout() {
  std::fflush(stdout);
  _setmode(_fileno(stdout), _O_BINARY);
}
#endif
