// The data-pack digest: the catalogue's files, found the way start-up finds
// them, read whole through the bounded reader.
#include "assets/DataDigest.h"

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "assets/DataPath.h"
#include "assets/Startup.h"
#include "world/FileRead.h"

namespace fs = std::filesystem;

namespace {

fs::path FromUtf8(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }
std::string Utf8(const fs::path& p) {
  const std::u8string s = p.generic_u8string();
  return std::string(s.begin(), s.end());
}

// Every file name start-up may load, as the catalogue writes it: the models,
// their skins and the other pictures, the world textures up to the first
// missing one, the map.
std::vector<std::string> CatalogueFiles(const std::string& appDir) {
  std::vector<std::string> files;
  for (const TModelCatalogueEntry& entry : ModelCatalogue())
    for (int32_t i = 0; i < entry.Count; ++i) files.push_back(entry.Pattern + std::to_string(i));
  for (const TTextureCatalogueEntry& entry : TextureCatalogue())
    files.insert(files.end(), entry.Files.begin(), entry.Files.end());
  for (int32_t i = 0; DataFileExists(appDir + WorldTextureFile(i)); ++i) files.push_back(WorldTextureFile(i));
  files.push_back(MapFile);
  return files;
}

} // namespace

uint64_t DataPackDigest(const std::string& dir) {
  const std::string appDir = dir.empty() || dir.back() == '/' || dir.back() == '\\' ? dir : dir + "/";
  const fs::path root = FromUtf8(appDir + "data");
  // The names found on the disk, relative to data/, once each and in order.
  std::set<std::string> found;
  for (const std::string& file : CatalogueFiles(appDir)) {
    const std::string path = ResolveDataPath(appDir + file);
    if (!DataFileExists(path)) continue;
    const fs::path relative = FromUtf8(path).lexically_normal().lexically_relative(root.lexically_normal());
    if (relative.empty() || *relative.begin() == "..") continue;
    found.insert(Utf8(relative));
  }
  uint64_t h = 0xcbf29ce484222325ULL;
  auto mix = [&h](const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 0x100000001b3ULL;
    }
  };
  for (const std::string& name : found) {
    mix(reinterpret_cast<const uint8_t*>(name.c_str()), name.size() + 1);
    const std::vector<uint8_t> bytes = ReadWholeFile(Utf8(root / FromUtf8(name)));
    mix(bytes.data(), bytes.size());
  }
  return h;
}
