// vresk-sim --render: the frames are drawn, a shot writes the frame last
// presented, upright and at the screen's size, and the state comes out as
// in a replay without drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>

#include "assets/Picture.h"
#include "mapc/MapCompiler.h"
#include "support/TempDir.h"
#include "world/Writers.h"

namespace {

namespace fs = std::filesystem;

class SimRender : public ::testing::Test {
protected:
  void SetUp() override {
    if (!fs::exists(VRESK_BIN_DIR "/data/Maps")) GTEST_SKIP() << "the content pack is not built";
    if (!std::getenv("DISPLAY")) GTEST_SKIP() << "needs an X server (run the gl tests under xvfb-run)";
    fs::copy(VRESK_BIN_DIR "/data", Dir.File("data"), fs::copy_options::recursive);
    WriteMapFile(Dir.File("data/Maps/E1M1"), CompileMapFile(VRESK_SOURCE_DIR "/tests/sim/flat.vmap"));
  }

  // Runs a script, drawn unless told otherwise; returns the exit status,
  // with standard output in Out and standard error in Err.
  int Sim(const std::string& script, bool render = true) {
    std::ofstream(Dir.File("s.sim")) << script;
    std::string command = "SDL_VIDEODRIVER=x11 " VRESK_BIN_DIR "/vresk-sim " + std::string(render ? "--render " : "") +
                          "--data " + Dir.Path + " " + Dir.File("s.sim") + " >" + Dir.File("out") + " 2>" +
                          Dir.File("err");
    int status = std::system(command.c_str());
    std::ifstream out(Dir.File("out")), err(Dir.File("err"));
    Out.assign(std::istreambuf_iterator<char>(out), {});
    Err.assign(std::istreambuf_iterator<char>(err), {});
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static bool Red(const TPicture& p, uint32_t x, uint32_t yFromTop) {
    const uint8_t* px = &p.Pixels[((p.Height - 1 - yFromTop) * p.Width + x) * 4];
    return px[0] >= 180 && px[1] <= 50 && px[2] <= 70;
  }
  static int RedIn(const TPicture& p, uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
    int n = 0;
    for (uint32_t y = y0; y < y1; ++y)
      for (uint32_t x = x0; x < x1; ++x) n += Red(p, x, y);
    return n;
  }

  TTempDir Dir;
  std::string Out, Err;
};

TEST_F(SimRender, AShotIsTheLastFramePresentedUpright) {
  const std::string still = "set LastMouseX 960\nset LastMouseY 540\nframe 3\nshot " + Dir.File("a.png") + "\n";
  ASSERT_EQ(Sim(still + "mouse 200 0\nframe 3\nshot " + Dir.File("b.png") + "\nframe\n"), 0) << Err;
  TPicture a = ReadPicture(Dir.File("a.png"));
  ASSERT_EQ(a.Width, 1920u);
  ASSERT_EQ(a.Height, 1080u);
  // The health number is at the bottom left, the title across the middle;
  // a picture written upside down would have them at the top.
  EXPECT_GT(RedIn(a, 50, 1000, 190, 1080), 500);
  EXPECT_EQ(RedIn(a, 50, 0, 190, 80), 0);
  EXPECT_GT(RedIn(a, 732, 480, 1264, 600), 1000);

  // The second shot shows the turned view, not the first frame again.
  TPicture b = ReadPicture(Dir.File("b.png"));
  ASSERT_EQ(b.Pixels.size(), a.Pixels.size());
  EXPECT_NE(a.Pixels, b.Pixels);

  // The same script gives the same picture.
  ASSERT_EQ(Sim(still), 0) << Err;
  EXPECT_EQ(ReadPicture(Dir.File("a.png")).Pixels, a.Pixels);
}

// Walking bobs the weapon; the bob is part of the game's step, not of the
// drawing, so the walk ends in the same state either way.
TEST_F(SimRender, DrawingLeavesTheStateAsAReplayWithoutIt) {
  const std::string walk = "set LastMouseX 960\nset LastMouseY 540\nframe\ndown W\nframe 7\nprint BobOffset "
                           "BobCycleStart\nframe 11\nup W\nframe 2\ndump\n";
  ASSERT_EQ(Sim(walk, false), 0) << Err;
  const std::string headless = Out;
  EXPECT_EQ(headless.find("BobOffset=0 "), std::string::npos) << "the walk did not bob the weapon:\n" << headless;
  ASSERT_EQ(Sim(walk), 0) << Err;
  EXPECT_EQ(Out, headless);
}

TEST_F(SimRender, AShotBeforeAnyFrameIsAnError) {
  EXPECT_EQ(Sim("step 16\nshot " + Dir.File("x.png") + "\n"), 2);
  EXPECT_EQ(Err, Dir.File("s.sim") + ":2: shot before any frame was drawn\n");
  EXPECT_FALSE(fs::exists(Dir.File("x.png")));
}

} // namespace
