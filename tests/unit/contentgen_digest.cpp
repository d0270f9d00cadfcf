// The content pack is the same bytes on every machine: its digest against a
// recorded value, the generator's own arithmetic against the C library's, its
// PNG writer read back by libpng, and no call in the generator's sources to a
// C library function whose last bits differ between systems.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <vector>

#include "assets/Picture.h"
#include "contentgen/Content.h"
#include "contentgen/Maths.h"
#include "contentgen/PngFile.h"
#include "mapc/MapCompiler.h"
#include "support/TempDir.h"
#include "world/FileRead.h"
#include "world/Writers.h"

namespace fs = std::filesystem;

namespace {

// The digest of the whole pack as the build makes it (data/ with its maps).
// A change to the generator or to a level changes it. When the change is
// meant, put the new value here and re-record the benchmark demo with
// bench/demos/record: the game refuses a demo recorded on other data.
constexpr uint64_t RecordedPackDigest = 0x477d3e208faeb9e6ULL;

// FNV-1a over every file in path order: its path, its size and its bytes.
uint64_t PackDigest(const fs::path& root) {
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files.push_back(fs::relative(e.path(), root).generic_string());
  std::sort(files.begin(), files.end());
  uint64_t h = 0xcbf29ce484222325ULL;
  auto mix = [&h](const uint8_t* p, size_t n) {
    for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 0x100000001b3ULL;
  };
  for (const std::string& f : files) {
    const std::vector<uint8_t> bytes = ReadWholeFile((root / f).string());
    const std::string head = f + '\0' + std::to_string(bytes.size()) + '\0';
    mix(reinterpret_cast<const uint8_t*>(head.data()), head.size());
    mix(bytes.data(), bytes.size());
  }
  return h;
}

std::string Hex(uint64_t v) {
  char text[32];
  std::snprintf(text, sizeof text, "0x%016llxULL", static_cast<unsigned long long>(v));
  return text;
}

} // namespace

TEST(PackDigest, MatchesTheRecordedValue) {
  TTempDir dir;
  const fs::path data = fs::path(dir.Path) / "data";
  GenerateContent(data.string());
  fs::create_directories(data / "Maps");
  for (const auto& e : fs::directory_iterator(VRESK_SOURCE_DIR "/content/maps"))
    if (e.path().extension() == ".vmap")
      WriteMapFile((data / "Maps" / e.path().stem()).string(), CompileMapFile(e.path().string()));
  // The desktop's icon theme takes these by name.
  for (int side : IconSides) {
    const std::string icon = (data / "icons" / ("vresk-" + std::to_string(side) + ".png")).string();
    EXPECT_EQ(ReadPicture(icon).Width, static_cast<uint32_t>(side)) << icon;
  }
  const uint64_t digest = PackDigest(data);
  EXPECT_EQ(digest, RecordedPackDigest)
      << "The generated data pack has changed (digest " << Hex(digest) << ", recorded " << Hex(RecordedPackDigest)
      << "). If the change is meant, set RecordedPackDigest in tests/unit/contentgen_digest.cpp to " << Hex(digest)
      << " and re-record the benchmark demo with bench/demos/record (under Xvfb), which the game otherwise "
         "refuses as recorded on other data.";
}

TEST(PackDigest, GeneratorSourcesCallNoLibraryTranscendentals) {
  const std::regex call(R"(std::(sin|cos|tan|asin|acos|atan|atan2|sinh|cosh|tanh|exp|exp2|expm1|log|log2|log10|)"
                        R"(log1p|pow|hypot|cbrt|erf|tgamma|lgamma)\s*\()");
  int files = 0;
  for (const auto& e : fs::directory_iterator(VRESK_SOURCE_DIR "/tools/contentgen")) {
    const std::string ext = e.path().extension().string();
    if (ext != ".cpp" && ext != ".h") continue;
    ++files;
    std::ifstream in(e.path());
    std::stringstream text;
    text << in.rdbuf();
    const std::string s = text.str();
    std::smatch m;
    EXPECT_FALSE(std::regex_search(s, m, call))
        << e.path().filename().string() << " calls " << m.str() << "): use contentgen/Maths.h, whose results do "
        << "not depend on the C library";
  }
  EXPECT_GT(files, 5);
}

TEST(PortableMaths, AgreesWithTheLibraryToTheLastBitsOnly) {
  double worst = 0, worstPower = 0; // absolute; relative for the power
  for (int i = -4000; i <= 4000; ++i) {
    const double x = i * 0.00731 + i * i * 1e-5; // up to about 190, both signs
    worst = std::max({worst, std::fabs(Sine(x) - std::sin(x)), std::fabs(Cosine(x) - std::cos(x))});
    const double t = i / 397.0;
    worst = std::max({worst, std::fabs(ArcTan2(t, 0.7) - std::atan2(t, 0.7)),
                      std::fabs(ArcTan2(0.3, -t) - std::atan2(0.3, -t)),
                      std::fabs(ArcTan2(-0.3, t) - std::atan2(-0.3, t))});
    const double u = i / 4000.0;
    worst = std::max(worst, std::fabs(ArcSine(u) - std::asin(u)));
    const double b = (i + 4001) / 8001.0; // (0, 1]
    for (double y : {0.7, 1.4, 6.0, 16.0})
      worstPower = std::max(worstPower, std::fabs(Power(b, y) - std::pow(b, y)) / std::pow(b, y));
    worst = std::max(worst, std::fabs(Hypot(t, u) - std::hypot(t, u)));
  }
  EXPECT_LT(worst, 4e-15);
  EXPECT_LT(worstPower, 5e-14);
  // Values the pictures rely on exactly.
  EXPECT_EQ(Sine(0), 0);
  EXPECT_EQ(Cosine(0), 1);
  EXPECT_EQ(Power(0, 1.4), 0);
  EXPECT_EQ(Power(0.3, 0), 1);
  EXPECT_EQ(Power(1, 6), 1);
  EXPECT_EQ(ArcTan2(0, 1), 0);
  EXPECT_NEAR(ArcTan2(1, 0), std::acos(0.0), 1e-16);
  EXPECT_NEAR(ArcTan2(0, -1), std::acos(-1.0), 1e-15);
}

TEST(PortablePng, LibpngReadsBackEveryPixel) {
  struct TCase {
    const char* Name;
    uint32_t W, H;
    int Kind; // 0 noise, 1 flat, 2 gradient, 3 stripes
  };
  // Noise spans several deflate blocks; flat pictures are long matches;
  // gradients and stripes pick every row filter.
  const TCase cases[] = {{"one pixel", 1, 1, 0},     {"noise", 300, 300, 0},   {"flat", 257, 64, 1},
                         {"gradient", 255, 17, 2},   {"stripes", 64, 129, 3}, {"thin column", 1, 500, 2}};
  for (const TCase& c : cases) {
    std::vector<uint8_t> rgba(static_cast<size_t>(c.W) * c.H * 4);
    uint32_t s = 12345;
    for (size_t i = 0; i < rgba.size(); ++i) {
      const size_t px = i / 4, x = px % c.W, y = px / c.W;
      s = s * 1103515245u + 12345u;
      switch (c.Kind) {
      case 0: rgba[i] = static_cast<uint8_t>(s >> 24); break;
      case 1: rgba[i] = static_cast<uint8_t>(i % 4 == 3 ? 255 : 40 * (i % 4)); break;
      case 2: rgba[i] = static_cast<uint8_t>(x * 3 + y * 5 + (i % 4) * 60); break;
      default: rgba[i] = static_cast<uint8_t>(((x / 3 + y / 2) % 2) * 200 + (s >> 30)); break;
      }
    }
    const std::vector<uint8_t> png = EncodePortablePng(c.W, c.H, rgba);
    EXPECT_EQ(png, EncodePortablePng(c.W, c.H, rgba)) << c.Name;
    TPicture pic;
    ASSERT_NO_THROW(pic = DecodePicture(png.data(), png.size(), c.Name)) << c.Name;
    ASSERT_EQ(pic.Width, c.W);
    ASSERT_EQ(pic.Height, c.H);
    // The decoder hands rows over bottom first.
    const size_t stride = static_cast<size_t>(c.W) * 4;
    bool same = true;
    for (uint32_t y = 0; y < c.H && same; ++y)
      same = std::equal(rgba.begin() + y * stride, rgba.begin() + (y + 1) * stride,
                        pic.Pixels.begin() + (c.H - 1 - y) * stride);
    EXPECT_TRUE(same) << c.Name << ": pixels differ after the round trip";
    if (c.Kind == 1) {
      EXPECT_LT(png.size(), 1000u) << "a flat picture is not compressed";
    }
  }
  EXPECT_THROW(EncodePortablePng(2, 2, std::vector<uint8_t>(15)), std::invalid_argument);
}
