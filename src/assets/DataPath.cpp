// Catalogue paths ("\" separators, names cased as on the system the data was
// made on) turned into paths this system can open. Start-up calls it for every
// data file; the tools call it for theirs.
#include "assets/DataPath.h"

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/Platform.h"

namespace {

enum class TEntry { Missing, File, Directory };

TEntry EntryAt(const std::string& path) {
  if (DirectoryExists(path)) return TEntry::Directory;
  return FileExists(path) ? TEntry::File : TEntry::Missing;
}

// Paths are UTF-8 in our strings; on Windows std::filesystem would otherwise
// read narrow names in the ANSI code page.
std::filesystem::path NativePath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8Name(const std::filesystem::path& p) {
  const std::u8string name = p.filename().u8string();
  return std::string(name.begin(), name.end());
}

// ASCII folding only: bytes of multi-byte UTF-8 characters compare exactly.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
    if (x >= 'A' && x <= 'Z') x = static_cast<unsigned char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<unsigned char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The entry of directory dir whose name equals name but for case. Several can
// match on a case-sensitive disk; a directory is preferred where more names
// follow, a non-directory for the last name, then the smallest name, so the
// choice never depends on the order the directory lists its entries in.
std::optional<std::string> FindIgnoringCase(const std::string& dir, const std::string& name,
                                            bool last) {
  std::error_code ec;
  std::filesystem::directory_iterator it(NativePath(dir.empty() ? std::string(".") : dir), ec);
  if (ec) return std::nullopt;
  std::optional<std::string> best;
  bool bestPreferred = false;
  for (const std::filesystem::directory_iterator end; it != end; it.increment(ec)) {
    if (ec) break;
    std::string entry = Utf8Name(it->path());
    if (!SameIgnoringCase(entry, name)) continue;
    const bool isDirectory = EntryAt(dir + entry) == TEntry::Directory;
    const bool preferred = last ? !isDirectory : isDirectory;
    if (!best || (preferred && !bestPreferred) || (preferred == bestPreferred && entry < *best)) {
      best = std::move(entry);
      bestPreferred = preferred;
    }
  }
  return best;
}

// The catalogue path's names resolved one by one below resolved (empty, or a
// directory path ending in a separator, taken as it is).
std::string ResolveBelow(std::string resolved, const std::string& path) {
  // Split on either separator; empty components (a doubled separator) vanish.
  std::vector<std::string> names;
  std::string current;
  for (char c : path) {
    if (c == '\\' || c == '/') {
      if (!current.empty()) names.push_back(std::move(current));
      current.clear();
    } else {
      current += c;
    }
  }
  if (!current.empty()) names.push_back(std::move(current));

  const bool trailing = !path.empty() && (path.back() == '/' || path.back() == '\\');
  // Once a name has no match, nothing below it can exist: the rest is kept
  // as written so that an error names the path the data asked for.
  bool searching = true;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    const bool last = i + 1 == names.size();
    std::string chosen = name;
    if (searching && EntryAt(resolved + name) == TEntry::Missing) {
      if (std::optional<std::string> match = FindIgnoringCase(resolved, name, last))
        chosen = *match;
      else
        searching = false;
    }
    resolved += chosen;
    if (!last || trailing) resolved += '/';
  }
  return resolved;
}

} // namespace

std::string ResolveDataPath(const std::string& path) {
  auto separator = [](char c) { return c == '/' || c == '\\'; };
  std::string start = !path.empty() && separator(path[0]) ? "/" : "";
#ifdef _WIN32
  // A network path (\\server\share\...) keeps its leading pair; a drive
  // letter ("C:") is a first name like any other and exists in every case.
  if (path.size() > 1 && separator(path[0]) && separator(path[1])) start = "//";
#endif
  return ResolveBelow(start, path);
}

std::string ResolveDataPath(const std::string& root, const std::string& relative) {
  // No root: below the working directory, even where the catalogue path
  // starts with a separator.
  if (root.empty()) return ResolveBelow("", relative);
#ifdef _WIN32
  // Both separators are separators in the root as well.
  return ResolveDataPath(root + "\\" + relative);
#else
  // On this system a backslash in the root is part of a folder's name.
  return ResolveBelow(root.back() == '/' ? root : root + "/", relative);
#endif
}

std::string DataDirectory(const std::string& given) {
  // UTF-8 in and out: on Windows the narrow conversions would use the ANSI
  // code page and lose any name outside it.
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(NativePath(given), ec);
  const std::u8string normal = (ec ? NativePath(given) : absolute).lexically_normal().u8string();
  std::string dir(normal.begin(), normal.end());
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == std::filesystem::path::preferred_separator))
    dir.pop_back();
  return dir;
}

namespace {

// A link that cannot be followed (a loop, a missing target) is an entry all
// the same and counts as present, so that reading it names the file and the
// reason instead of the data ending there unnoticed. A link to a directory
// stays a directory.
bool ResolvedFileExists(const std::string& resolved) {
  if (FileExists(resolved)) return true;
  std::error_code ec;
  const std::filesystem::path native = NativePath(resolved);
  if (!std::filesystem::is_symlink(std::filesystem::symlink_status(native, ec)) || ec) return false;
  const std::filesystem::file_status target = std::filesystem::status(native, ec);
  return ec || target.type() == std::filesystem::file_type::not_found;
}

} // namespace

bool DataFileExists(const std::string& path) { return ResolvedFileExists(ResolveDataPath(path)); }

bool DataFileExists(const std::string& root, const std::string& relative) {
  return ResolvedFileExists(ResolveDataPath(root, relative));
}
