/*
 * Creates the pack's folders under an output directory, then calls the makers and writes what they
 * return, with file names built from the kind, index or size. A model goes out together with its
 * skin, a PNG of the same base name. The folders come before the first asset, and nothing here
 * catches a failure, so files written before one stay in place.
 */
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "contentgen/Content.h"
#include "world/DataError.h"
#include "world/Writers.h"

namespace {

// A directory that already exists sets no error code, so only a real failure throws.
void MakeDir(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::create_directories(p, ec);
  if (ec) throw TDataError(p.string() + ": cannot create directory: " + ec.message());
}

void WriteAsset(const std::filesystem::path& dir, const std::string& name, const TModelAsset& a) {
  WriteModelFile((dir / name).string(), a.Model);
  a.Skin.Save((dir / (name + ".png")).string());
}

} // namespace

void GenerateContent(const std::string& outDir) {
  const std::filesystem::path out(outDir);
  // Plant models and skins share one folder: the game asks for both "Plants"
  // and "plants", and its path lookup matches either case.
  for (const char* d :
       {"monsters", "guns", "gores", "decos", "Plants", "Textures", "skybox", "interface", "icons", "sounds"})
    MakeDir(out / d);
  for (int k = 0; k < 3; ++k) WriteAsset(out / "monsters", "monster_" + std::to_string(k), MakeMonster(k));
  WriteAsset(out / "guns", "gun_0", MakeGun());
  for (int k = 0; k < 2; ++k) WriteAsset(out / "gores", "gore_" + std::to_string(k), MakeGore(k));
  for (int k = 0; k < 2; ++k) WriteAsset(out / "decos", "deco_" + std::to_string(k), MakeDeco(k));
  for (int k = 0; k < 2; ++k) WriteAsset(out / "Plants", "plant_" + std::to_string(k), MakePlant(k));
  for (int i = 0; i < WorldTextureCount; ++i)
    MakeWorldTexture(i).Save((out / "Textures" / ("t" + std::to_string(i) + ".png")).string());
  // Faces count from 1, giving 1.png to 6.png.
  for (int f = 1; f <= 6; ++f) MakeSkyFace(f).Save((out / "skybox" / (std::to_string(f) + ".png")).string());
  MakeDamagePicture().Save((out / "interface" / "vreskscreen.png").string());
  for (const TSoundAsset& s : MakeSounds()) WriteWaveFile((out / "sounds" / (s.Name + ".wav")).string(), s.Wave);
  MakeFont().Save((out / "interface" / "font.png").string());
  // The desktop's icon theme and the window take the PNGs; the Windows
  // build's resource takes the .ico.
  std::vector<int> sides(std::begin(IconSides), std::end(IconSides));
  for (int s : sides) MakeIcon(s).Save((out / "icons" / ("vresk-" + std::to_string(s) + ".png")).string());
  // Built from the same list as the PNGs, so a size added to IconSides reaches both.
  WriteBytes((out / "icons" / "vresk.ico").string(), IconFile(sides));
}
