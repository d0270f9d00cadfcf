// The level's keys through the game's own start-up, key-down handler and
// frame loop: a minute played after a quick load is the minute played after
// the save, bit for bit; a restart is the start-up at that moment; Enter
// restarts only the dead; and a demo that restarts (and saves, and is refused
// a load) replays to the state it was recorded with.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/CornerNotice.h"
#include "app/HotKeys.h"
#include "app/LevelKeys.h"
#include "app/Options.h"
#include "app/ShellState.h"
#include "app/Unit1.h"
#include "app/WindowPlacement.h"
#include "assets/DataDigest.h"
#include "assets/Startup.h"
#include "game/SaveGame.h"
#include "platform/Demo.h"
#include "world/DemoFile.h"
#include "platform/Forms.h"
#include "platform/ScriptedPlatform.h"
#include "sim/DemoRun.h"
#include "sim/SimRunner.h"
#include "state/StateTable.h"
#include "support/CloseForm.h"
#include "support/StartupData.h"
#include "support/TempDir.h"

namespace {

constexpr int VK_F2 = 0x71, VK_F5 = 0x74, VK_F9 = 0x78;

std::unique_ptr<TObjekt> Quad(int32_t kind, TGLVectord3 a, TGLVectord3 b, TGLVectord3 c, TGLVectord3 d) {
  auto piece = std::make_unique<TObjekt>();
  piece->PieceKind = kind;
  piece->Color = {0.8, 0.8, 0.8};
  piece->Frames = {{a, b, c, d}};
  piece->TexCoords = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  piece->Faces = {{0, 0, 1, 1, 2, 2}, {0, 0, 2, 2, 3, 3}};
  return piece;
}

// A walled hall 24 x 40, a hunter within a bite of the start and one
// farther off, a plant and a decoration; in the pit
// variant the floor lies 20 units below the start, a fall no one survives.
void WriteLevel(const std::string& root, bool pit) {
  TMap map;
  const double y = pit ? -20 : 0;
  map.Objects.push_back(Quad(FloorPiece, {-12, y, -20}, {12, y, -20}, {12, y, 20}, {-12, y, 20}));
  map.Objects.push_back(Quad(WallPiece, {-12, y, 20}, {12, y, 20}, {12, y + 3, 20}, {-12, y + 3, 20}));
  map.Objects.push_back(Quad(WallPiece, {12, y, -20}, {-12, y, -20}, {-12, y + 3, -20}, {12, y + 3, -20}));
  map.Objects.push_back(Quad(WallPiece, {12, y, 20}, {12, y, -20}, {12, y + 3, -20}, {12, y + 3, 20}));
  map.Objects.push_back(Quad(WallPiece, {-12, y, -20}, {-12, y, 20}, {-12, y + 3, 20}, {-12, y + 3, -20}));
  map.Monsters.push_back(startup_data::Entity(HunterKind, 0.54, -0.72));
  map.Monsters.push_back(startup_data::Entity(HunterKind, -6, 10));
  map.Monsters.back()->Rotation.Y = 180;
  map.Plants.push_back(startup_data::Entity(0, 3, 3));
  map.Decos.push_back(startup_data::Entity(1, -3, 3));
  startup_data::WriteDataSet(root, map);
}

double Field(const std::string& dump, const std::string& name) {
  const size_t at = dump.find("\"" + name + "\":");
  return at == std::string::npos ? -1e9 : std::stod(dump.substr(at + name.size() + 3));
}

std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Every number of the catalogue by name, and the dump with the entities.
std::string PrintEverything() {
  std::string names;
  for (const TSimVar& v : SimVariables()) names += std::string(" ") + v.Name;
  return "print" + names + "\ndump\n";
}

// A minute of play at a frame rate that changes: shots at the hunter that
// comes, then walking and turning, jumps, running sideways, still moments.
// Frames last whole milliseconds: the scripted clock derives the tick from
// the counter in whole milliseconds, so only then do the tick and counter
// after the load read, frame by frame, what they read after the save.
std::string PlayedMinute() {
  const char* const steps[] = {"step 7\n", "step 16\n", "step 17\n", "step 41\n", "step 33\n"};
  std::string s;
  for (int block = 0; block < 60; ++block) {
    s += steps[block % 5];
    if (block < 12) {
      s += "down LBUTTON\nframe 6\nup LBUTTON\nframe 20\n";
      continue;
    }
    s += "down W\nmouse " + std::to_string(block % 2 ? 90 : -70) + " 3\nframe 20\n";
    s += "down LBUTTON\nframe 4\nup LBUTTON\n";
    if (block % 4 == 0) s += "down SPACE\nframe 10\nup SPACE\n";
    if (block % 5 == 2) s += "down SHIFT\ndown A\nframe 15\nup A\nup SHIFT\n";
    s += "up W\nmouse 0 -3\nframe 20\n";
  }
  return s;
}

// What the corner showed when the last script ended (its end resets the shell).
std::string LastNotice;

std::vector<std::string> RunScript(const std::string& root, const std::string& saves, const std::string& script,
                                   const TTempDir& tmp) {
  TSimOptions o;
  o.DataDir = root;
  o.SaveDir = saves;
  std::FILE* out = std::fopen(tmp.File("out").c_str(), "w+");
  std::FILE* err = std::fopen(tmp.File("err").c_str(), "w+");
  const int status = RunSimScript(o, ParseSimScript(script), out, err);
  std::fclose(out);
  std::fclose(err);
  EXPECT_EQ(status, 0) << ReadText(tmp.File("err"));
  EXPECT_EQ(ReadText(tmp.File("err")), "");
  LastNotice = CornerNoticeText();
  CloseMainForm();
  return Lines(ReadText(tmp.File("out")));
}

TEST(QuickSave, AMinuteAfterALoadIsTheMinuteAfterTheSave) {
  TTempDir tmp;
  WriteLevel(tmp.File("pack"), false);
  const std::string minute = PlayedMinute();
  // Turned to face the near hunter (the first frame turned the view by 120
  // degrees, as the game's first frame does), then saved in the fight.
  const std::string fight = "down LBUTTON\nframe 6\nup LBUTTON\nframe 20\n";
  const std::string script = "frame\nmouse -665 0\nframe\n" + fight + fight + "dump\nkeydown F5\n" + minute +
                             PrintEverything() + "mouse 333 -77\nwait 5000\n" + "keydown F9\n" + minute +
                             PrintEverything();
  const std::vector<std::string> out = RunScript(tmp.File("pack"), tmp.File("saves"), script, tmp);
  ASSERT_EQ(out.size(), 5u);
  EXPECT_NE(out[0].find("\"Gores\":[{"), std::string::npos) << "saved without a gore: " << out[0];
  EXPECT_EQ(out[1], out[3]) << "the numbers after the minute differ";
  EXPECT_EQ(out[2], out[4]) << "the state after the minute differs";
  // The minute was one of play: the hunter bit and was shot dead.
  EXPECT_GT(Field(out[2], "TickNow"), 1000000 + 60000);
  EXPECT_NE(out[2].find("\"State\":3"), std::string::npos) << "the hunter was not shot dead: " << out[2];
  EXPECT_LT(Field(out[2], "PlayerHealth"), 100) << "the hunter did not bite";
  EXPECT_TRUE(std::filesystem::is_regular_file(tmp.File("saves/quick.vsav")));
}

TEST(QuickSave, TheKeysSayWhatTheyDidAndARefusedLoadChangesNothing) {
  TTempDir tmp;
  WriteLevel(tmp.File("pack"), false);
  const std::string saves = tmp.File("saves");
  const std::string played = "frame 3\ndown W\nframe 10\nKEY\nframe 5\ndump\n";
  auto with = [&](const std::string& key, const std::string& folder) {
    std::string script = played;
    script.replace(script.find("KEY"), 3, key);
    return RunScript(tmp.File("pack"), folder, script, tmp);
  };
  const std::vector<std::string> untouched = with("", saves);
  ASSERT_EQ(untouched.size(), 1u);

  EXPECT_EQ(with("keydown F9", saves), untouched);
  EXPECT_EQ(LastNotice, "No quick save");
  std::filesystem::create_directories(saves);
  std::ofstream(tmp.File("saves/quick.vsav")) << "not a save";
  EXPECT_EQ(with("keydown F9", saves), untouched);
  EXPECT_EQ(LastNotice, "Save refused");
  EXPECT_EQ(with("keydown F5", saves), untouched);
  EXPECT_EQ(LastNotice, "Saving failed");
  EXPECT_EQ(ReadText(tmp.File("saves/quick.vsav")), "not a save") << "F5 replaced what is not a save";
  // Without a folder both keys are off.
  EXPECT_EQ(with("keydown F5", ""), untouched);
  EXPECT_EQ(LastNotice, "Quick save is off");
  EXPECT_EQ(with("keydown F9", ""), untouched);
  EXPECT_EQ(LastNotice, "Quick load is off");
}

// ---- the game driven directly, for restarts and demos ----

// The game's own start-up on a scripted backend (or a recorder over one).
TScriptedPlatform& StartGame(const std::string& root, uint32_t tick, uint32_t seed, const std::string& record = "") {
  ResetGameState();
  auto owned = std::make_unique<TScriptedPlatform>();
  TScriptedPlatform& p = *owned;
  p.Tick = tick;
  p.CounterValue = static_cast<int64_t>(tick) * (p.Frequency / 1000);
  if (record.empty()) {
    SetPlatformBackend(std::move(owned));
  } else {
    TDemoHeader header;
    header.DataDigest = DataPackDigest(root);
    header.Seed = seed;
    header.Settings = DemoSettingsText(TGameOptions());
    SetPlatformBackend(
        std::make_unique<TDemoRecorder>(std::move(owned), std::make_unique<TDemoFileWriter>(record, header)));
  }
  GraphicsEnabled = false;
  Application.Initialize();
  Application.ExeName = root + "/vresk";
  SeedRandom(seed);
  Application.CreateForm(Form1);
  ApplyViewOptions(TGameOptions());
  InstallHotKeys();
  return p;
}

void EndGame() { CloseMainForm(); }

void Frames(TScriptedPlatform& p, int n) {
  for (int i = 0; i < n; ++i) {
    p.AdvanceMicroseconds(16667);
    Application.ProcessOnce(true);
  }
}

void Press(TScriptedPlatform& p, int vk) {
  p.Hold(vk, true);
  p.QueueKeyDown(vk);
  Frames(p, 1);
  p.Hold(vk, false);
}

// Every number, the entities with all their fields, and the level's start.
std::string Everything() {
  std::string s = DumpSimState();
  for (const TSimVar& v : SimVariables()) {
    TSimRef ref;
    ref.Var = &v;
    s += std::string(" ") + v.Name + "=" + FormatSimRef(ref);
  }
  for (const auto* list : {&GameMap->Monsters, &GameMap->Plants, &GameMap->Decos})
    for (const auto& e : *list) s += " " + std::to_string(e->AnimLength) + "/" + std::to_string(e->FallStart);
  return s;
}

TEST(Restart, IsTheStartUpAtThatMomentWithThatGenerator) {
  TTempDir tmp;
  WriteLevel(tmp.File("pack"), false);
  constexpr uint32_t Moment = 2000000;
  SeedRandom(9);
  const TRandomState generator = RandomGeneratorState();
  StartGame(tmp.File("pack"), Moment, 9);
  const std::string started = Everything();
  EndGame();

  // Played for a while from an earlier start: walked, shot, bitten.
  TScriptedPlatform& p = StartGame(tmp.File("pack"), 1000000, 9);
  p.Hold(VK_W, true);
  Frames(p, 200);
  p.Hold(VK_LBUTTON, true);
  Frames(p, 30);
  p.Hold(VK_LBUTTON, false);
  p.Hold(VK_W, false);
  ASSERT_NE(Everything(), started);
  p.Tick = Moment;
  p.CounterValue = static_cast<int64_t>(Moment) * (p.Frequency / 1000);
  SetRandomGeneratorState(generator);
  RestartMap();
  EXPECT_EQ(Everything(), started);
  EXPECT_TRUE(GameMap->Gores.empty());
  EndGame();
}

TEST(Restart, EnterRestartsTheDeadOnlyAndF2AnyoneAtAnyTime) {
  TTempDir tmp;
  WriteLevel(tmp.File("pack"), false);
  struct TCase {
    const char* What;
    bool Dead, Alt;
    int Key;
    bool Restarts;
  } cases[] = {
      {"Enter, alive", false, false, VK_RETURN, false},
      {"Enter, dead", true, false, VK_RETURN, true},
      {"Alt+Enter, dead", true, true, VK_RETURN, false},
      {"F2, alive", false, false, VK_F2, true},
      {"F2, dead", true, false, VK_F2, true},
      {"Space, dead", true, false, VK_SPACE, false},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    TScriptedPlatform& p = StartGame(tmp.File("pack"), 1000000, 3);
    p.Hold(VK_W, true);
    Frames(p, 40);
    p.Hold(VK_W, false);
    Frames(p, 5);
    ASSERT_GT(std::hypot(PlayerX, PlayerZ), 1);
    if (c.Dead) PlayerHealth = 0;
    Frames(p, 1);
    ASSERT_EQ(PlayerDead, c.Dead);
    if (c.Alt) p.Hold(VK_MENU, true);
    Press(p, c.Key);
    p.Hold(VK_MENU, false);
    EXPECT_EQ(PlayerX == 0 && PlayerZ == 0 && PlayerHealth == 100 && !PlayerDead, c.Restarts) << PlayerZ;
    EXPECT_EQ(static_cast<uint32_t>(TitleUntil) == p.Tick + 3000, c.Restarts) << TitleUntil;
    EndGame();
  }
}

TEST(Restart, ADemoThatRestartsSavesAndIsRefusedALoadReplaysToItsState) {
  TTempDir tmp;
  WriteLevel(tmp.File("pack"), true);
  const std::string demo = tmp.File("r.demo");
  TScriptedPlatform& p = StartGame(tmp.File("pack"), 1000000, 5, demo);
  Shell.QuickSaveFolder = tmp.File("recorded");
  auto& recorder = static_cast<TDemoRecorder&>(PlatformBackend());
  Frames(p, 150); // the fall kills
  ASSERT_TRUE(PlayerDead);
  Press(p, VK_RETURN);
  EXPECT_FALSE(PlayerDead);
  EXPECT_EQ(PlayerY, 0) << "the restart put the player back at the top";
  Frames(p, 20);
  Press(p, VK_F5);
  EXPECT_TRUE(std::filesystem::is_regular_file(tmp.File("recorded/quick.vsav"))) << "a recording saves";
  Frames(p, 20);
  const double falling = PlayerY;
  Press(p, VK_F9);
  EXPECT_EQ(CornerNoticeText(), "No quick load in a demo");
  EXPECT_LT(PlayerY, falling) << "the load was not refused";
  Frames(p, 10);
  Press(p, VK_F2);
  Frames(p, 150);
  ASSERT_TRUE(PlayerDead) << "dead again after the second restart";
  p.Hold(VK_ESCAPE, true);
  p.QueueKeyDown(VK_ESCAPE);
  Application.ProcessOnce(true);
  std::string error;
  ASSERT_TRUE(recorder.Finish(error)) << error;
  const std::string recorded = DumpSimState() + "\n";
  EndGame();

  // Replayed: the same end, and nothing written where the replay could save.
  Shell.QuickSaveFolder = tmp.File("replayed");
  TSimOptions o;
  o.DataDir = tmp.File("pack");
  // Binary: the dump compared is the simulator's bytes, on Windows too.
  std::FILE* out = std::fopen(tmp.File("out").c_str(), "wb+");
  std::FILE* err = std::fopen(tmp.File("err").c_str(), "wb+");
  const int status = RunSimDemo(o, demo, "", out, err);
  std::fclose(out);
  std::fclose(err);
  EndGame();
  EXPECT_EQ(status, 0) << ReadText(tmp.File("err"));
  EXPECT_EQ(ReadText(tmp.File("out")), recorded);
  EXPECT_FALSE(std::filesystem::exists(tmp.File("replayed")));
}

} // namespace
