// InitGame and its steps: the data directory, renderer and window, the asset
// catalogue, the map with its impostor targets, the cross-checks, and last the
// frame loop. An error leaves InitGame where it happens, so the frame loop is
// installed only after everything loaded.
#include "assets/Startup.h"

#include "assets/DataPath.h"
#include "assets/Picture.h"
#include "assets/Renderer.h"
#include "assets/ShellHooks.h"
#include "assets/Textures.h"
#include "game/SpatialIndex.h"
#include "platform/Forms.h"
#include "platform/Platform.h"
#include "world/DataError.h"
#include "world/Definitions.h"
#include "world/Writers.h"

bool GraphicsEnabled = true;
TLoadedAssets LoadedAssets;
TShellHooks ShellHooks;

namespace {

uint64_t NextAssetSerial() {
  static uint64_t serial = 0;
  return ++serial;
}

std::vector<const TObjekt*> ModelPointers(const TModelList& list) {
  std::vector<const TObjekt*> pointers;
  for (const auto& m : list) pointers.push_back(m.get());
  return pointers;
}

// The resolved map path, for the cross-checks' errors.
std::string LoadedMapPath;

std::string DataPath(const std::string& relative) { return ResolveDataPath(AppDir, relative); }

// Headless start-up still decodes every picture (without uploading it), so
// that a data set the game would refuse is refused here with the same error.
void LoadPicture(const std::string& relative, TTextureName& name, bool* opaque = nullptr) {
  const std::string path = DataPath(relative);
  if (GraphicsEnabled)
    LoadTexture(path, name, opaque);
  else
    ReadPicture(path);
}

std::vector<std::string> NumberedFiles(const std::string& prefix, int32_t count, int32_t first,
                                       const std::string& suffix) {
  std::vector<std::string> files;
  for (int32_t i = 0; i < count; ++i) files.push_back(prefix + std::to_string(first + i) + suffix);
  return files;
}

void CreateRenderTargets(std::vector<TTextureName>& list, size_t count, int32_t size) {
  list.assign(count, 0);
  if (!GraphicsEnabled) return;
  for (TTextureName& name : list) CreateRenderTexture(size, name);
}

const char* Plural(size_t n, const char* one, const char* many) { return n == 1 ? one : many; }

void CheckKinds(const std::vector<std::unique_ptr<TMultiOb>>& entities, const TModelList& models,
                const char* what) {
  for (size_t i = 0; i < entities.size(); ++i) {
    const int32_t kind = entities[i]->Kind;
    if (kind < 0 || static_cast<size_t>(kind) >= models.size())
      throw TDataError(LoadedMapPath + ": " + what + " " + std::to_string(i) + " has Kind " +
                       std::to_string(kind) + ", but there " + Plural(models.size(), "is ", "are ") +
                       std::to_string(models.size()) + " " + what + " " +
                       Plural(models.size(), "model", "models") + " (kinds 0 to " +
                       std::to_string(static_cast<int64_t>(models.size()) - 1) + ")");
  }
}

} // namespace

const std::vector<TModelCatalogueEntry>& ModelCatalogue() {
  static const std::vector<TModelCatalogueEntry> catalogue = {
      {"MonsterModels", &MonsterModels, "data\\monsters\\monster_", MonsterKinds},
      {"GunModels", &GunModels, "data\\guns\\gun_", GunKinds},
      {"GoreModels", &GoreModels, "data\\gores\\gore_", GoreKinds},
      {"DecoModels", &DecoModels, "data\\decos\\deco_", DecoKinds},
      {"PlantModels", &PlantModels, "data\\Plants\\plant_", PlantKinds},
  };
  return catalogue;
}

const std::vector<TTextureCatalogueEntry>& TextureCatalogue() {
  // Each skin list is as long as its model list, whose length is fixed.
  static const std::vector<TTextureCatalogueEntry> catalogue = {
      {"SkyboxTextures", &SkyboxTextures, NumberedFiles("data\\skybox\\", 6, 1, ".png")},
      {"MonsterSkins", &MonsterSkins, NumberedFiles("data\\monsters\\monster_", MonsterKinds, 0, ".png")},
      {"GunSkins", &GunSkins, NumberedFiles("data\\guns\\gun_", GunKinds, 0, ".png")},
      {"GoreSkins", &GoreSkins, NumberedFiles("data\\gores\\gore_", GoreKinds, 0, ".png")},
      {"DecoSkins", &DecoSkins, NumberedFiles("data\\decos\\deco_", DecoKinds, 0, ".png")},
      {"PlantSkins", &PlantSkins, NumberedFiles("data\\plants\\plant_", PlantKinds, 0, ".png")},
      {"InterfaceTextures", &InterfaceTextures,
       {"data\\interface\\vreskscreen.png", "data\\interface\\font.png"}},
  };
  return catalogue;
}

std::string WorldTextureFile(int32_t i) { return "\\data\\Textures\\t" + std::to_string(i) + ".png"; }

int32_t CountWorldTextures() {
  int32_t n = 0;
  while (DataFileExists(AppDir, WorldTextureFile(n))) ++n;
  return n;
}

void InitGame() {
  const std::string& exe = Application.ExeName;
  AppDir = exe.substr(0, exe.find_last_of("/\\") + 1); // npos + 1 == 0: no directory part
  if (GraphicsEnabled) InitRenderer();
  FitWindowToScreen();
  LoadWindowIcon();
  LoadModels();
  LoadTextures();
  StartMap();
  CheckLoadedData();
  Application.OnIdle = ShellHooks.FrameLoop;
}

// One of the sizes the content generator draws.
const char* const WindowIconFile = "data\\icons\\vresk-64.png";

void LoadWindowIcon() {
  const std::string path = DataPath(WindowIconFile);
  if (!DataFileExists(path)) return;
  const TPicture icon = ReadPicture(path);
  const size_t stride = static_cast<size_t>(icon.Width) * 4;
  std::vector<uint8_t> topFirst;
  topFirst.reserve(icon.Pixels.size());
  for (size_t row = icon.Height; row-- > 0;)
    topFirst.insert(topFirst.end(), icon.Pixels.begin() + row * stride, icon.Pixels.begin() + (row + 1) * stride);
  SetWindowIcon(static_cast<int32_t>(icon.Width), static_cast<int32_t>(icon.Height), topFirst);
}

void LoadModels() {
  LoadedAssets.Serial = NextAssetSerial();
  LoadedAssets.MonsterModels.clear();
  LoadedAssets.GunModels.clear();
  LoadedAssets.GoreModels.clear();
  for (const TModelCatalogueEntry& entry : ModelCatalogue()) {
    entry.List->clear();
    entry.List->resize(static_cast<size_t>(entry.Count));
    for (int32_t i = 0; i < entry.Count; ++i) {
      // Stored before it is read: after an error the list holds what was made.
      auto& model = (*entry.List)[static_cast<size_t>(i)];
      model = std::make_unique<TObjekt>();
      model->LoadFromFile(DataPath(entry.Pattern + std::to_string(i)));
    }
  }
  LoadedAssets.MonsterModels = ModelPointers(MonsterModels);
  LoadedAssets.GunModels = ModelPointers(GunModels);
  LoadedAssets.GoreModels = ModelPointers(GoreModels);
}

void LoadTextures() {
  LoadedAssets = {NextAssetSerial(), LoadedAssets.MonsterModels, LoadedAssets.GunModels,
                  LoadedAssets.GoreModels, {}, {}, {}, {}, {}};
  bool worldOpaque = true, skyOpaque = true;
  WorldTextures.assign(static_cast<size_t>(CountWorldTextures()), 0);
  for (size_t i = 0; i < WorldTextures.size(); ++i) {
    bool opaque = false;
    LoadPicture(WorldTextureFile(static_cast<int32_t>(i)), WorldTextures[i], &opaque);
    worldOpaque = worldOpaque && opaque;
  }

  for (const TTextureCatalogueEntry& entry : TextureCatalogue()) {
    entry.List->assign(entry.Files.size(), 0);
    for (size_t i = 0; i < entry.Files.size(); ++i) {
      bool opaque = false;
      LoadPicture(entry.Files[i], (*entry.List)[i], &opaque);
      if (entry.List == &SkyboxTextures) skyOpaque = skyOpaque && opaque;
    }
  }
  LoadedAssets.MonsterSkins = MonsterSkins;
  LoadedAssets.GunSkins = GunSkins;
  LoadedAssets.GoreSkins = GoreSkins;
  if (GraphicsEnabled && worldOpaque && skyOpaque) {
    LoadedAssets.OpaqueWorldTextures = WorldTextures;
    LoadedAssets.OpaqueSkyTextures = SkyboxTextures;
  }
}

namespace {

// The clock's origin, the player and the view as a level starts, at
// start-up and at every restart. The time origin and the title time come
// before the map is read, so the loading time counts into the first frame
// and the title's 3 seconds.
void StartPlayer() {
  CounterFrequency = HighResFrequency();
  StartCounter = HighResCounter();
  IsJumping = false;
  PlayerHealth = 100;
  PlayerDead = false;
  DamageFlashUntil = 0;
  TitleUntil = static_cast<int32_t>(GetTickCount() + 3000u);
  ShowCursor(false);
  ViewWidth = ShellHooks.Window->Width();
  ViewHeight = ShellHooks.Window->Height();
  SetCursorPos(Screen.Width() / 2, Screen.Height() / 2);
  PlayerX = PlayerY = PlayerZ = 0;
  CameraYaw = 0;
}

void StartWeapon() {
  GunState = 0;
  GunAnimStart = 0;
  BobOffset = 0;
  ShotPending = false;
}

std::vector<TMultiOb> Copies(const std::vector<std::unique_ptr<TMultiOb>>& list) {
  std::vector<TMultiOb> copies;
  for (const auto& e : list) copies.push_back(e ? *e : TMultiOb());
  return copies;
}

std::vector<std::unique_ptr<TMultiOb>> Entities(const std::vector<TMultiOb>& copies) {
  std::vector<std::unique_ptr<TMultiOb>> list;
  for (const TMultiOb& e : copies) list.push_back(std::make_unique<TMultiOb>(e));
  return list;
}

} // namespace

void StartMap() {
  StartPlayer();

  LoadedMapPath = DataPath(MapFile);
  GameMap = std::make_unique<TMap>();
  GameMap->LoadFromFile(LoadedMapPath);
  BuildSpatialIndex(); // the pieces never move: indexed once for the floor and wall queries
  LevelStart = {Copies(GameMap->Monsters), Copies(GameMap->Plants), Copies(GameMap->Decos)};

  StartWeapon();

  // Renders remembered for reuse belong to the assets and targets before.
  LoadedAssets.Serial = NextAssetSerial();
  MonsterImpostorSize = 128;
  CreateRenderTargets(MonsterImpostors, GameMap->Monsters.size(), MonsterImpostorSize);
  GunImpostorSize = 128;
  CreateRenderTargets(GunImpostor, GunKinds, GunImpostorSize);
  GoreImpostorSize = 32;
  CreateRenderTargets(GoreImpostors, MaxGores, GoreImpostorSize);
}

void RestartMap() {
  if (!GameMap || !ShellHooks.Window) return;
  // The impostor targets made at start-up stay, and so do their sides.
  const int32_t monsterSide = MonsterImpostorSize, gunSide = GunImpostorSize, goreSide = GoreImpostorSize;
  ResetPlayState();
  MonsterImpostorSize = monsterSide;
  GunImpostorSize = gunSide;
  GoreImpostorSize = goreSide;

  // StartMap's steps in StartMap's order, the map's reading replaced by the
  // entities it gave, so that the clock is read and Random drawn as then.
  StartPlayer();
  GameMap->Monsters = Entities(LevelStart.Monsters);
  GameMap->Plants = Entities(LevelStart.Plants);
  GameMap->Decos = Entities(LevelStart.Decos);
  GameMap->Gores.clear();
  PhasePlants(GameMap->Plants);
  StartWeapon();
}

void CheckLoadedData() {
  if (!GameMap) throw TDataError("no map loaded: " + DataPath(MapFile));
  CheckKinds(GameMap->Monsters, MonsterModels, "monster");
  CheckKinds(GameMap->Plants, PlantModels, "plant");
  CheckKinds(GameMap->Decos, DecoModels, "decoration");

  const size_t textures = WorldTextures.size();
  for (size_t i = 0; i < GameMap->Objects.size(); ++i) {
    const int32_t index = GameMap->Objects[i]->TextureIndex;
    if (index < 0 || static_cast<size_t>(index) >= textures)
      throw TDataError(LoadedMapPath + ": piece " + std::to_string(i) + " has TextureIndex " +
                       std::to_string(index) + ", but " +
                       (textures == 0 ? std::string("there are no world textures")
                                      : "the world textures are t0.png to t" +
                                            std::to_string(textures - 1) + ".png") +
                       " under " + DataPath("data\\Textures"));
  }

  // A monster's floor starts as piece 0 and the height step reads that piece.
  const int32_t pieces = GameMap->ObjectCount();
  for (size_t i = 0; i < GameMap->Monsters.size(); ++i) {
    const int32_t floor = GameMap->Monsters[i]->FloorIndex;
    if (floor < 0 || floor >= pieces)
      throw TDataError(LoadedMapPath + ": monster " + std::to_string(i) + " stands on piece " +
                       std::to_string(floor) + ", but the map has " + std::to_string(pieces) +
                       Plural(static_cast<size_t>(pieces), " piece", " pieces"));
  }
}
