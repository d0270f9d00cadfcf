// The content pack's search order: the places in order for each kind of
// environment, and the first place holding data/ found on a real disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "assets/DataSearch.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Stands in for the process environment. The map is captured by value, so the lookup stays valid
// after the caller's map is gone. A variable that is not in the map reads as an empty string.
TEnvironmentLookup Env(std::map<std::string, std::string> vars) {
  return [vars](const char* name) {
    auto it = vars.find(name);
    return it == vars.end() ? std::string() : it->second;
  };
}

} // namespace

#ifndef _WIN32
TEST(DataSearch, PlacesFollowTheOrderAndTheXdgRules) {
  // ExeDir, Vars and Installed go into the search, and Places is the full list expected from it,
  // in order.
  struct TCase {
    const char* Name;
    std::string ExeDir;
    std::map<std::string, std::string> Vars;
    std::string Installed;
    std::vector<std::string> Places;
  };
  // In the XDG defaults case, Installed equals the first default folder and is listed once. In the
  // last case "/usr/bin/" loses its separator, and its neighbour /usr/share/vresk is also named by
  // XDG_DATA_DIRS and by Installed: it keeps its first position, second in the list, and is not
  // repeated.
  const TCase cases[] = {
      {"every variable set",
       "/opt/game/bin",
       {{"HOME", "/home/p"}, {"XDG_DATA_HOME", "/home/p/data"}, {"XDG_DATA_DIRS", "/a:/b/"}},
       "/usr/share/vresk",
       {"/opt/game/bin", "/opt/game/share/vresk", "/home/p/data/vresk", "/a/vresk", "/b/vresk", "/usr/share/vresk"}},
      {"the XDG defaults",
       "/opt/game/bin",
       {{"HOME", "/home/p"}},
       "/usr/local/share/vresk",
       {"/opt/game/bin", "/opt/game/share/vresk", "/home/p/.local/share/vresk", "/usr/local/share/vresk",
        "/usr/share/vresk"}},
      {"relative and empty entries are ignored",
       "/opt/game/bin",
       {{"HOME", "/home/p"}, {"XDG_DATA_HOME", "rel"}, {"XDG_DATA_DIRS", "::rel:/c//"}},
       "/x/share/vresk",
       {"/opt/game/bin", "/opt/game/share/vresk", "/home/p/.local/share/vresk", "/c/vresk", "/x/share/vresk"}},
      {"no home at all",
       "/opt/game/bin",
       {{"XDG_DATA_DIRS", "/usr/share"}},
       "/usr/share/vresk",
       {"/opt/game/bin", "/opt/game/share/vresk", "/usr/share/vresk"}},
      {"an installed game names each place once",
       "/usr/bin/",
       {{"HOME", "/home/p"}, {"XDG_DATA_DIRS", "/usr/share:/usr/local/share"}},
       "/usr/share/vresk",
       {"/usr/bin", "/usr/share/vresk", "/home/p/.local/share/vresk", "/usr/local/share/vresk"}},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    EXPECT_EQ(DataSearchPlaces(c.ExeDir, Env(c.Vars), c.Installed), c.Places);
  }
}
#endif

// An installed-looking tree in a temporary folder: tree/bin for the
// executable, the XDG folders and the compiled-in prefix beside it.
struct TTree {
  // Has to be declared before Vars: members are initialised in declaration order, and the
  // initialiser of Vars calls Dir.File.
  TTempDir Dir;
  std::map<std::string, std::string> Vars{{"HOME", Dir.File("home")},
                                          {"XDG_DATA_HOME", Dir.File("xdg-home")},
                                          {"XDG_DATA_DIRS", Dir.File("xdg-a") + ":" + Dir.File("xdg-b")}};
  TTree() { fs::create_directories(Dir.File("tree/bin")); }
  // Every place searched lies inside the temporary folder, so a game installed on the machine
  // running the test cannot be found by accident.
  TDataSearch Find() const { return FindContentPack(Dir.File("tree/bin"), Env(Vars), Dir.File("prefix/share/vresk")); }
  // A place counts as a pack by its data folder. Maps is made along with it but stays empty.
  void MakePack(const std::string& place) const { fs::create_directories(Dir.File(place + "/data/Maps")); }
};

TEST(DataSearchOnDisk, TheFirstPlaceHoldingDataWins) {
  struct TCase {
    const char* Name;
    std::vector<std::string> Packs; // places in the tree given a data/ folder
    std::string Found;
    // How many places were looked at, the successful one included. Off Windows the order is
    // tree/bin, tree/share/vresk, xdg-home, xdg-a, xdg-b, prefix, so a pack in xdg-b gives 5.
    size_t Tried;
  };
  // Where a row names two packs, the second lies later in the order and must lose to the first.
  const TCase cases[] = {
      {"beside the executable", {"tree/bin", "tree/share/vresk"}, "tree/bin", 1},
      {"the installed tree, wherever it is", {"tree/share/vresk", "xdg-home/vresk"}, "tree/share/vresk", 2},
#ifndef _WIN32
      {"the player's data folder", {"xdg-home/vresk", "xdg-a/vresk"}, "xdg-home/vresk", 3},
      {"the second system data folder", {"xdg-b/vresk", "prefix/share/vresk"}, "xdg-b/vresk", 5},
      {"the compiled-in prefix", {"prefix/share/vresk"}, "prefix/share/vresk", 6},
#endif
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // A new tree for each case, so that packs made for one row cannot satisfy the next.
    TTree t;
    for (const std::string& p : c.Packs) t.MakePack(p);
    const TDataSearch s = t.Find();
    // Normalised, with the system's separators (Windows: "\\").
    EXPECT_EQ(fs::path(s.Found), fs::path(t.Dir.File(c.Found)).lexically_normal());
    EXPECT_EQ(s.Tried.size(), c.Tried);
  }
}

TEST(DataSearchOnDisk, AFileNamedDataIsNoPackAndTheFailureNamesEveryPlace) {
  TTree t;
  // An ordinary file takes the name in the very first place. The search must pass over it and go
  // on to the end of the list.
  std::ofstream(t.Dir.File("tree/bin/data")) << "not a folder";
  const TDataSearch s = t.Find();
  EXPECT_EQ(s.Found, "");
#ifdef _WIN32
  ASSERT_EQ(s.Tried.size(), 2u);
#else
  // With nothing found, Tried holds the whole list: the executable's folder, its share neighbour,
  // three XDG folders and the prefix. Windows has only the first two.
  ASSERT_EQ(s.Tried.size(), 6u);
#endif
  const std::string message = DataSearchFailure(s);
  for (const std::string& place : s.Tried) EXPECT_NE(message.find(place), std::string::npos) << message;
  // The message must also name the option with which the player can point to the data.
  EXPECT_NE(message.find("--data"), std::string::npos) << message;
}
