// The installed game from the outside: `cmake --install` of this build into a
// temporary prefix, the tree then moved elsewhere, started with an empty home:
// it finds its content pack as ../share/vresk, its window's class is the one
// the desktop entry names, and without the pack the error names every place
// it looked; every installed program and the documents name the one version.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "assets/DataSearch.h"
#include "support/Processes.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The environment for a player with an empty home and no XDG settings but
// the data folders, which point at empty places of the test's own.
std::vector<std::string> PlayerEnvironment(const TXServer& x, const TTempDir& tmp) {
  std::vector<std::string> env;
  for (const std::string& e : EnvironmentFor(x.Display))
    if (e.rfind("HOME=", 0) != 0 && e.rfind("XDG_", 0) != 0) env.push_back(e);
  env.push_back("HOME=" + tmp.File("home"));
  env.push_back("XDG_DATA_DIRS=" + tmp.File("system-data"));
  return env;
}

class InstalledGame : public ::testing::Test {
protected:
  void SetUp() override {
    fs::create_directories(Tmp.File("home"));
    const std::string build = fs::path(VRESK_BIN_DIR).parent_path().string();
    const int status = std::system(("cmake --install '" + build + "' --prefix '" + Tmp.File("staged") + "' >'" +
                                    Tmp.File("install.log") + "' 2>&1")
                                       .c_str());
    ASSERT_EQ(status, 0) << ReadText(Tmp.File("install.log"));
    // Anywhere, not where it was installed to.
    fs::rename(Tmp.File("staged"), Tmp.File("moved"));
    Game = Tmp.File("moved/bin/vresk");
  }
  TTempDir Tmp;
  TXServer x;
  std::string Game;
};

TEST_F(InstalledGame, FindsItsPackAndItsWindowClassIsTheDesktopEntrys) {
  ASSERT_TRUE(x.Ready()) << "Xvfb did not start";
  std::string wmClass;
  for (const auto& entry : fs::directory_iterator(Tmp.File("moved/share/applications"))) {
    std::istringstream lines(ReadText(entry.path().string()));
    for (std::string line; std::getline(lines, line);)
      if (line.rfind("StartupWMClass=", 0) == 0) wmClass = line.substr(15);
  }
  ASSERT_FALSE(wmClass.empty()) << "no StartupWMClass in the desktop entry";

  TProcess game({Game}, PlayerEnvironment(x, Tmp), "/dev/null", Tmp.File("stderr"));
  const std::string id = WaitForWindow(x, game, "Vresk 3");
  ASSERT_FALSE(id.empty()) << "no game window; stderr: " << ReadText(Tmp.File("stderr"));
  // xprop: WM_CLASS(STRING) = "instance", "class"
  const std::string classes = x.Shell("xprop -id " + id + " WM_CLASS");
  EXPECT_NE(classes.find(", \"" + wmClass + "\""), std::string::npos) << classes;
  x.Shell("xdotool windowfocus --sync " + id + " key Escape");
  ASSERT_TRUE(game.WaitFor(5s)) << "still running after Escape";
  EXPECT_EQ(game.ExitStatus(), 0) << ReadText(Tmp.File("stderr"));
}

TEST_F(InstalledGame, WithoutItsPackTheErrorNamesEveryPlaceTried) {
  if (fs::is_directory(InstalledDataDir() + "/data"))
    GTEST_SKIP() << "a game is installed in " << InstalledDataDir() << ", which the search would find";
  ASSERT_TRUE(x.Ready()) << "Xvfb did not start";
  fs::remove_all(Tmp.File("moved/share/vresk"));
  TProcess game({Game}, PlayerEnvironment(x, Tmp), "/dev/null", Tmp.File("stderr"));
  const std::string dialog = WaitForWindow(x, game, "Vresk Remake");
  ASSERT_FALSE(dialog.empty()) << "no error dialog; stderr: " << ReadText(Tmp.File("stderr"));
  const std::string err = ReadText(Tmp.File("stderr"));
  for (const std::string& place :
       {Tmp.File("moved/bin"), Tmp.File("moved/share/vresk"), Tmp.File("home/.local/share/vresk"),
        Tmp.File("system-data/vresk"), InstalledDataDir()})
    EXPECT_NE(err.find(place), std::string::npos) << place << " not named in: " << err;
  // Return picks "End".
  x.Shell("xdotool windowfocus --sync " + dialog + " key Return");
  ASSERT_TRUE(game.WaitFor(5s)) << "still running after the dialog was answered";
  EXPECT_EQ(game.ExitStatus(), 1);
}

TEST_F(InstalledGame, WithoutADisplayTheHintNamesTheProgramWhereItIs) {
  std::vector<std::string> env;
  for (const std::string& e : EnvironmentFor(""))
    if (e.rfind("SDL_VIDEODRIVER=", 0) != 0) env.push_back(e);
  TProcess game({Game}, env, "/dev/null", Tmp.File("stderr"));
  ASSERT_TRUE(game.WaitFor(10s)) << "still running without a display";
  EXPECT_EQ(game.ExitStatus(), 1);
  const std::string err = ReadText(Tmp.File("stderr"));
  EXPECT_NE(err.find("xvfb-run -a -s \"-screen 0 1920x1080x24\" " + Game + "\n"), std::string::npos) << err;
}

TEST_F(InstalledGame, EveryProgramTheMetainfoAndTheDocumentsNameTheOneVersion) {
  const std::string version = VRESK_VERSION;
  for (const char* program : {"vresk", "vresk-mapc", "vresk-inspect", "vresk-obj", "vresk-sim"}) {
    SCOPED_TRACE(program);
    const std::string path = Tmp.File(std::string("moved/bin/") + program);
    if (std::string(program) == "vresk-obj" && !fs::exists(path)) continue; // built with tinyobjloader only
    TProcess run({path, "--version"}, EnvironmentFor(""), Tmp.File("version"), Tmp.File("stderr"));
    ASSERT_TRUE(run.WaitFor(10s));
    EXPECT_EQ(run.ExitStatus(), 0) << ReadText(Tmp.File("stderr"));
    const std::string out = ReadText(Tmp.File("version"));
    // "NAME (Vresk Remake) X.Y.Z" or "Vresk Remake X.Y.Z (demo format N)"
    EXPECT_TRUE(out.find(" " + version + "\n") != std::string::npos ||
                out.find(" " + version + " ") != std::string::npos)
        << out;
  }
  const std::string metainfo = ReadText(Tmp.File("moved/share/metainfo/org.vreskremake.vresk.metainfo.xml"));
  EXPECT_NE(metainfo.find("<release version=\"" + version + "\""), std::string::npos) << metainfo;

  // Versions written out in the documents: package names and the tools' output.
  const std::regex written(
      R"(vresk[_-]([0-9]+\.[0-9]+\.[0-9]+)[_-]|\(Vresk Remake\) ([0-9]+\.[0-9]+\.[0-9]+)|\(now ([0-9]+\.[0-9]+\.[0-9]+)\))");
  int found = 0;
  for (const char* doc : {"README.md", "docs/tools.md"}) {
    const std::string text = ReadText(std::string(VRESK_SOURCE_DIR) + "/" + doc);
    for (std::sregex_iterator m(text.begin(), text.end(), written), end; m != end; ++m, ++found) {
      const std::string named = (*m)[1].matched ? (*m)[1] : (*m)[2].matched ? (*m)[2] : (*m)[3];
      EXPECT_EQ(named, version) << doc << ": " << m->str();
    }
  }
  EXPECT_GE(found, 3) << "the documents no longer name the version where they did";
}

} // namespace
