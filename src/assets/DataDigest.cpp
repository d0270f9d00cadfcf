// The data-pack digest: the catalogue's files, found the way start-up finds
// them, read whole through the bounded reader.
#include "assets/DataDigest.h"

#include <algorithm>
#include <map>
#include <vector>

#include "assets/DataPath.h"
#include "assets/Startup.h"
#include "world/FileRead.h"

namespace {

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
  // Each file that is there, by the name the catalogue gives it below data/
  // with '/' between names: the same on every system, whatever separators
  // the data directory's own path has and however a case-blind disk spells
  // it. Once each and in order; read where start-up finds it.
  std::map<std::string, std::string> found; // name -> the path it is read from
  for (const std::string& file : CatalogueFiles(appDir)) {
    const std::string path = ResolveDataPath(appDir + file);
    if (!DataFileExists(path)) continue;
    std::string name = file;
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.rfind("data/", 0) == 0) name.erase(0, 5);
    found.emplace(name, path);
  }
  uint64_t h = 0xcbf29ce484222325ULL;
  auto mix = [&h](const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      h ^= p[i];
      h *= 0x100000001b3ULL;
    }
  };
  for (const auto& [name, path] : found) {
    mix(reinterpret_cast<const uint8_t*>(name.c_str()), name.size() + 1);
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    mix(bytes.data(), bytes.size());
  }
  return h;
}
