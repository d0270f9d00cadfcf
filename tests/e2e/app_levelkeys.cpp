// The level's keys in the real game: F5 writes the quick save into the
// player's data folder, F9 refuses a cut one with its fault named on stderr
// and loads a whole one, F2 restarts, and Escape still ends the game.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "support/GameRun.h"

namespace {

using namespace std::chrono_literals;

bool WaitForFile(const std::string& path) {
  for (int i = 0; i < 100 && !std::filesystem::is_regular_file(path); ++i) std::this_thread::sleep_for(100ms);
  return std::filesystem::is_regular_file(path);
}

} // namespace

TEST(GameLevelKeys, F5SavesIntoTheDataFolderF9RefusesACutSaveAndLoadsAWholeOne) {
  TXServer x;
  ASSERT_TRUE(x.Ready());
  TTempDir tmp;
  const std::string save = tmp.File("share/vresk/saves/quick.vsav");
  std::unique_ptr<TProcess> game = StartGame(x, tmp, {"--window", "800x600"}, {"XDG_DATA_HOME=" + tmp.File("share")});
  ASSERT_FALSE(WaitForWindow(x, *game, "Vresk 3").empty()) << ReadText(tmp.File("err"));
  std::this_thread::sleep_for(1000ms);

  x.Shell("xdotool key F5");
  ASSERT_TRUE(WaitForFile(save)) << ReadText(tmp.File("err"));
  std::this_thread::sleep_for(300ms);
  const std::string whole = ReadText(save);
  EXPECT_EQ(whole.substr(0, 8), "VRESKSAV");

  std::ofstream(save, std::ios::binary) << whole.substr(0, 100);
  x.Shell("xdotool key F9");
  std::this_thread::sleep_for(500ms);
  EXPECT_NE(ReadText(tmp.File("err")).find(save + ": truncated save: the file holds 100 of its"), std::string::npos)
      << ReadText(tmp.File("err"));

  std::ofstream(save, std::ios::binary) << whole;
  const std::string before = ReadText(tmp.File("err"));
  x.Shell("xdotool keydown w sleep 0.5 keyup w key F9 sleep 0.3 key F2 sleep 0.3 key Escape");
  ASSERT_TRUE(game->WaitFor(20s)) << "Escape was not answered";
  EXPECT_EQ(game->ExitStatus(), 0) << ReadText(tmp.File("err"));
  EXPECT_EQ(ReadText(tmp.File("err")), before) << "the whole save was refused";
}
