// The layering of src/: every folder is one library, stacked from platform at
// the bottom to app at the top, and a file may include only headers of its
// own layer and of layers below it. Only platform includes SDL; world, state
// and game include no GL. The tools, benchmarks and fuzz targets sit above
// app and include no SDL either. A new folder in src/ must be placed in the
// order here and in src/CMakeLists.txt.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Bottom to top, as src/CMakeLists.txt links them.
const std::vector<std::string> Layers = {"platform", "world", "state", "game", "assets", "sound", "render", "app"};
const std::vector<std::string> NoGL = {"world", "state", "game", "sound"};

int LayerIndex(const std::string& name) {
  auto it = std::find(Layers.begin(), Layers.end(), name);
  return it == Layers.end() ? -1 : static_cast<int>(it - Layers.begin());
}

// The faults of one file's includes, one line each, "file:line: what".
// layer is the file's folder in src/, or "" for code above app (tools,
// benchmarks, fuzz targets), which may use every layer but not SDL.
std::vector<std::string> IncludeFaults(const std::string& layer, const std::string& file, const std::string& text) {
  std::vector<std::string> faults;
  const int own = layer.empty() ? static_cast<int>(Layers.size()) : LayerIndex(layer);
  const bool noGL = std::find(NoGL.begin(), NoGL.end(), layer) != NoGL.end();
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    size_t p = line.find_first_not_of(" \t");
    if (p == std::string::npos || line.compare(p, 1, "#") != 0) continue;
    p = line.find_first_not_of(" \t", p + 1);
    if (p == std::string::npos || line.compare(p, 7, "include") != 0) continue;
    const size_t open = line.find_first_of("<\"", p + 7);
    if (open == std::string::npos) continue;
    const size_t close = line.find(line[open] == '<' ? '>' : '"', open + 1);
    if (close == std::string::npos) continue;
    const std::string header = line.substr(open + 1, close - open - 1);
    const std::string where = file + ":" + std::to_string(number) + ": ";
    if (header.rfind("SDL", 0) == 0 || header.find("/SDL") != std::string::npos) {
      if (layer != "platform") faults.push_back(where + "includes " + header + " outside platform");
      continue;
    }
    if (header.rfind("GL/", 0) == 0) {
      if (noGL) faults.push_back(where + "includes " + header + " in " + layer + ", which knows no GL");
      continue;
    }
    if (line[open] == '<' || layer.empty()) continue;
    const size_t slash = header.find('/');
    const int target = slash == std::string::npos ? -1 : LayerIndex(header.substr(0, slash));
    if (target < 0)
      faults.push_back(where + "includes " + header + ", which names no layer (write \"layer/File.h\")");
    else if (target > own)
      faults.push_back(where + "includes " + header + ": " + Layers[target] + " lies above " + layer);
  }
  return faults;
}

// The headers a file includes with quotes ("layer/File.h").
std::vector<std::string> QuotedIncludes(const std::string& text) {
  std::vector<std::string> headers;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    const size_t p = line.find_first_not_of(" \t");
    if (p == std::string::npos || line.compare(p, 1, "#") != 0) continue;
    const size_t open = line.find('"', p);
    const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
    if (close != std::string::npos && line.find("include", p) < open)
      headers.push_back(line.substr(open + 1, close - open - 1));
  }
  return headers;
}

// Modules (a header with its source file: "game/Geometry") that include each
// other, directly or round a longer loop; each loop found once, written
// "a -> b -> a". A loop makes two modules one in all but name.
std::vector<std::string> IncludeLoops(const std::map<std::string, std::set<std::string>>& includes) {
  std::vector<std::string> loops;
  std::map<std::string, int> state; // 0 not seen, 1 on the path, 2 done
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& module) {
    state[module] = 1;
    path.push_back(module);
    if (auto it = includes.find(module); it != includes.end())
      for (const std::string& next : it->second) {
        if (state[next] == 1) {
          std::string loop;
          for (auto m = std::find(path.begin(), path.end(), next); m != path.end(); ++m) loop += *m + " -> ";
          loops.push_back(loop + next);
        } else if (state[next] == 0) {
          visit(next);
        }
      }
    path.pop_back();
    state[module] = 2;
  };
  for (const auto& [module, next] : includes)
    if (state[module] == 0) visit(module);
  return loops;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool IsSource(const fs::path& p) {
  const std::string e = p.extension().string();
  return e == ".h" || e == ".cpp";
}

std::string Join(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}

TEST(SourceLayers, CheckerFindsEachKindOfFault) {
  struct TCase {
    const char* Layer;
    const char* Text;
    const char* Fault; // a part of the one expected fault, or "" for none
  };
  const TCase cases[] = {
      {"game", "#include \"state/GameState.h\"\n#include \"game/Geometry.h\"\n#include <cmath>\n", ""},
      {"game", "#include \"assets/Renderer.h\"\n", "assets lies above game"},
      {"state", "  #  include \"render/Frame.h\"\n", "render lies above state"},
      {"render", "#include <SDL2/SDL.h>\n", "outside platform"},
      {"", "#include \"SDL.h\"\n", "outside platform"},
      {"platform", "#include <SDL2/SDL.h>\n#include <GL/gl.h>\n", ""},
      {"world", "#include <GL/gl.h>\n", "knows no GL"},
      {"game", "#include <GL/glu.h>\n", "knows no GL"},
      {"assets", "#include <GL/gl.h>\n#include \"game/SpatialIndex.h\"\n", ""},
      {"app", "#include \"Unit1.h\"\n", "names no layer"},
      {"", "#include \"app/Unit1.h\"\n#include \"sim/SimState.h\"\n#include <GL/gl.h>\n", ""},
      {"game", "// #include \"render/Frame.h\"\nint x; // include \"app/Unit1.h\"\n", ""},
  };
  for (const TCase& c : cases) {
    std::vector<std::string> faults = IncludeFaults(c.Layer, "f.cpp", c.Text);
    if (*c.Fault == '\0') {
      EXPECT_TRUE(faults.empty()) << c.Text << Join(faults);
    } else {
      ASSERT_EQ(faults.size(), 1u) << c.Text << Join(faults);
      EXPECT_NE(faults[0].find(c.Fault), std::string::npos) << faults[0];
      EXPECT_EQ(faults[0].rfind("f.cpp:1: ", 0), 0u) << faults[0];
    }
  }
}

TEST(SourceLayers, EveryFolderOfSrcIsALayerAndIncludesPointDown) {
  const fs::path src = fs::path(VRESK_SOURCE_DIR) / "src";
  std::vector<std::string> faults;
  int files = 0;
  for (const fs::directory_entry& d : fs::directory_iterator(src)) {
    if (!d.is_directory()) continue;
    const std::string layer = d.path().filename().string();
    if (LayerIndex(layer) < 0) {
      faults.push_back("src/" + layer + " is no layer: place it in the order");
      continue;
    }
    for (const fs::directory_entry& f : fs::recursive_directory_iterator(d.path())) {
      if (!f.is_regular_file() || !IsSource(f.path())) continue;
      ++files;
      std::vector<std::string> more =
          IncludeFaults(layer, fs::relative(f.path(), VRESK_SOURCE_DIR).string(), ReadText(f.path()));
      faults.insert(faults.end(), more.begin(), more.end());
    }
  }
  EXPECT_GT(files, 50);
  EXPECT_TRUE(faults.empty()) << Join(faults);
}

TEST(SourceLayers, CodeAboveTheGameIncludesNoSdl) {
  std::vector<std::string> faults;
  for (const char* top : {"tools", "bench", "fuzz", "tests"}) {
    for (const fs::directory_entry& f : fs::recursive_directory_iterator(fs::path(VRESK_SOURCE_DIR) / top)) {
      if (!f.is_regular_file() || !IsSource(f.path())) continue;
      std::vector<std::string> more =
          IncludeFaults("", fs::relative(f.path(), VRESK_SOURCE_DIR).string(), ReadText(f.path()));
      faults.insert(faults.end(), more.begin(), more.end());
    }
  }
  EXPECT_TRUE(faults.empty()) << Join(faults);
}

TEST(SourceLayers, NoTwoModulesIncludeEachOther) {
  // The checker itself: a loop of two and one of three are found, a line is not.
  const std::map<std::string, std::set<std::string>> sample = {{"a/A", {"a/B"}}, {"a/B", {"a/A", "a/C"}},
                                                               {"a/C", {"a/D"}}, {"a/D", {"a/E"}},
                                                               {"a/E", {"a/C"}}, {"a/F", {"a/A"}}};
  EXPECT_EQ(IncludeLoops(sample), (std::vector<std::string>{"a/A -> a/B -> a/A", "a/C -> a/D -> a/E -> a/C"}));

  const fs::path src = fs::path(VRESK_SOURCE_DIR) / "src";
  std::map<std::string, std::set<std::string>> includes;
  for (const fs::directory_entry& f : fs::recursive_directory_iterator(src)) {
    if (!f.is_regular_file() || !IsSource(f.path())) continue;
    const std::string module = fs::relative(f.path(), src).replace_extension().generic_string();
    for (const std::string& header : QuotedIncludes(ReadText(f.path()))) {
      const std::string target = fs::path(header).replace_extension().generic_string();
      if (target != module && fs::exists(src / header)) includes[module].insert(target);
    }
  }
  EXPECT_GT(includes.size(), 50u);
  EXPECT_TRUE(IncludeLoops(includes).empty()) << Join(IncludeLoops(includes));
}

} // namespace
