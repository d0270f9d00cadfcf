// The game's real main window through the SDL backend: made from the form
// description, given its context and render state, then made to cover the
// screen, with the first frame drawn at full size.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/Unit1.h"
#include "assets/Renderer.h"

namespace {

// The form without its start-up: only the window and renderer are wanted.
struct TBareForm : TForm1 {
  TBareForm() { OnCreate = nullptr; }
};

std::string Capture(const std::string& command) {
  std::string out;
  if (FILE* p = ::popen(command.c_str(), "r")) {
    std::array<char, 256> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), p)) out += buffer.data();
    ::pclose(p);
  }
  return out;
}

class MainWindow : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    SetPlatformBackend(MakeSdlBackend());
    // Connects to the display, so that the atom made next outlives xprop:
    // Xvfb forgets atoms when its last client leaves. A window manager would
    // have made it; with it present the backend states its borderlessness.
    ScreenSize();
    Capture("xprop -root -f _MOTIF_WM_HINTS 32c -set _MOTIF_WM_HINTS 0");
    TBareForm* form = nullptr;
    Application.CreateForm(form);
    Form1 = form;
    InitRenderer();
    FitWindowToScreen();
  }
};

TEST_F(MainWindow, IsBorderlessWithItsCaptionAndCoversTheScreen) {
  const TPoint screen = ScreenSize();
  EXPECT_EQ(screen.X, 1920);
  EXPECT_EQ(screen.Y, 1080);
  TRect r = PlatformBackend().WindowBounds();
  EXPECT_EQ(r.Left, 0);
  EXPECT_EQ(r.Top, 0);
  EXPECT_EQ(r.Width, screen.X);
  EXPECT_EQ(r.Height, screen.Y);
  EXPECT_EQ(Form1->Width(), screen.X);
  EXPECT_EQ(Form1->Height(), screen.Y);
  EXPECT_NE(Form1->DeviceContext, nullptr);
  EXPECT_NE(Form1->RenderContext, nullptr);

  // Other tests may have windows of the same caption on this display: ask for
  // the one of this process. xdotool abandons the whole search when one of
  // their windows goes away while it walks the tree: ask again then.
  std::string id;
  for (int attempt = 0; attempt < 10 && id.empty(); ++attempt) {
    if (attempt > 0) ::usleep(100000);
    id = Capture("xdotool search --all --pid " + std::to_string(::getpid()) +
                 " --name '^Vresk 3$' 2>/dev/null | head -n 1");
    while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
  }
  ASSERT_FALSE(id.empty()) << "no window of this process is called Vresk 3";
  std::string info = Capture("xwininfo -id " + id);
  EXPECT_NE(info.find("Absolute upper-left X:  0\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Width: 1920\n"), std::string::npos) << info;
  EXPECT_NE(info.find("Height: 1080\n"), std::string::npos) << info;
  // Motif hints: flags 2 (decorations given), decorations 0.
  std::string hints = Capture("xprop -id " + id + " _MOTIF_WM_HINTS");
  EXPECT_NE(hints.find("= 0x2, 0x0"), std::string::npos) << hints;
}

TEST_F(MainWindow, FirstFrameAfterTheResizeCoversTheWholeScreen) {
  glClearColor(1, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  std::array<uint8_t, 4> px{};
  glReadBuffer(GL_BACK);
  glReadPixels(1919, 1079, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  EXPECT_EQ(px, (std::array<uint8_t, 4>{255, 0, 0, 255}));
  glClearColor(1, 1, 1, 1);
}

TEST_F(MainWindow, ContextHasAlphaAndTheInitialRenderState) {
  GLint alphaBits = 0, depthBits = 0, doubleBuffer = 0;
  glGetIntegerv(GL_ALPHA_BITS, &alphaBits);
  glGetIntegerv(GL_DEPTH_BITS, &depthBits);
  glGetIntegerv(GL_DOUBLEBUFFER, &doubleBuffer);
  EXPECT_GE(alphaBits, 8);
  EXPECT_GE(depthBits, 24);
  EXPECT_TRUE(doubleBuffer);

  GLfloat clear[4] = {};
  glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
  EXPECT_EQ(clear[0] + clear[1] + clear[2] + clear[3], 4.0f);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_TRUE(glIsEnabled(GL_ALPHA_TEST));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  GLint value = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &value);
  EXPECT_EQ(value, GL_LEQUAL);
  glGetIntegerv(GL_SHADE_MODEL, &value);
  EXPECT_EQ(value, GL_SMOOTH);
  glGetIntegerv(GL_CULL_FACE_MODE, &value);
  EXPECT_EQ(value, GL_BACK);
  glGetIntegerv(GL_ALPHA_TEST_FUNC, &value);
  EXPECT_EQ(value, GL_GREATER);
  GLfloat ref = 0;
  glGetFloatv(GL_ALPHA_TEST_REF, &ref);
  EXPECT_NEAR(ref, 0.01f, 1e-6f);
  EXPECT_NE(MultiTexCoord2f, nullptr);
}

TEST_F(MainWindow, BecomesActiveOnceShownAndPresentsToTheScreen) {
  EXPECT_FALSE(PlatformBackend().WindowActive()); // hidden until Run shows it
  PlatformBackend().ShowMainWindow();
  for (int i = 0; i < 50 && !Form1->Active(); ++i) Application.ProcessOnce(false);
  EXPECT_TRUE(Form1->Active());
  EXPECT_FALSE(PlatformBackend().WindowMinimised());

  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  PresentFrame();
  glFinish();
  std::string pixel = Capture("import -window root -depth 8 -crop 1x1+1919+1079 txt:- 2>/dev/null");
  EXPECT_NE(pixel.find("(0,0,255)"), std::string::npos) << pixel;
}

} // namespace

// The icon reaches the window manager pixel for pixel: _NET_WM_ICON holds
// width, height, then one ARGB word a pixel, top row first.
TEST_F(MainWindow, CarriesTheIconItIsGiven) {
  const std::vector<uint8_t> rgba = {255, 0, 0, 255, 0, 255, 0, 128, 0, 0, 255, 255,
                                     0,   0, 0, 0,   9, 9,   9, 255, 255, 255, 255, 255};
  SetWindowIcon(3, 2, rgba);
  ScreenSize(); // a round trip to the display, so that the property is there
  std::string icon;
  for (int attempt = 0; attempt < 10 && icon.find("= 3, 2") == std::string::npos; ++attempt) {
    if (attempt > 0) ::usleep(100000);
    const std::string id = Capture("xdotool search --all --pid " + std::to_string(::getpid()) +
                                   " --name '^Vresk 3$' 2>/dev/null | head -n 1");
    icon = Capture("xprop -id " + id.substr(0, id.find('\n')) + " -f _NET_WM_ICON 32c _NET_WM_ICON");
  }
  EXPECT_NE(icon.find("= 3, 2, 4294901760, 2147548928, 4278190335, 0, 4278782217, 4294967295"),
            std::string::npos)
      << icon;
}
