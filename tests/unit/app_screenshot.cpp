// Screenshots without a window: the frame comes from the installed source,
// as in the simulator. A burst of presses costs one picture, a frame of any
// width the window allows is written, a failed write leaves no file, and the
// folder is made and written by its UTF-8 name.
#include <gtest/gtest.h>

#include <png.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/Screenshot.h"
#include "app/ShellState.h"
#include "platform/Platform.h"
#include "support/TempDir.h"
#include "world/FileRead.h"

#ifndef _WIN32
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

TFrameImage Gradient(int32_t width, int32_t height) {
  TFrameImage image;
  image.Width = width;
  image.Height = height;
  image.Pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  for (size_t i = 0; i < image.Pixels.size(); ++i) image.Pixels[i] = static_cast<uint8_t>(i * 7 + i / 4093);
  return image;
}

std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir) {
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec)) files.push_back(e.path());
  return files;
}

std::filesystem::path Native(const std::string& utf8) { return std::u8string(utf8.begin(), utf8.end()); }

// libpng's own reading, which has no side limit: the picture as RGBA rows,
// top first.
bool ReadPng(const std::string& path, TFrameImage& image) {
  const std::vector<uint8_t> bytes = ReadWholeFile(path);
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return false;
  png.format = PNG_FORMAT_RGBA;
  image.Width = static_cast<int32_t>(png.width);
  image.Height = static_cast<int32_t>(png.height);
  image.Pixels.resize(PNG_IMAGE_SIZE(png));
  const bool ok = png_image_finish_read(&png, nullptr, image.Pixels.data(), 0, nullptr) != 0;
  png_image_free(&png);
  return ok;
}

class Screenshots : public testing::Test {
protected:
  void SetUp() override {
    Shell.ScreenshotFolder = Dir.File("shots");
    PresentedFrameSource = [this](TFrameImage& image) {
      ++Reads;
      image = Frame;
      return true;
    };
    KeyDownIsRepeat = false;
  }
  void TearDown() override {
    ResetShellState();
    PresentedFrameSource = nullptr;
    KeyDownIsRepeat = false;
    ScreenshotBeforePresent(); // nothing left pending for the next test
  }
  TTempDir Dir;
  TFrameImage Frame = Gradient(64, 48);
  int Reads = 0;
};

} // namespace

// A thousand presses before a frame is drawn, auto-repeats among them, give
// one picture and one message; the next press after it is taken again.
TEST_F(Screenshots, ABurstOfPressesIsOnePictureAndAutoRepeatIsIgnored) {
  KeyDownIsRepeat = true;
  EXPECT_FALSE(TakeScreenshot());
  EXPECT_EQ(ScreenshotBeforePresent(), "") << "an auto-repeat was taken";
  KeyDownIsRepeat = false;

  EXPECT_TRUE(TakeScreenshot());
  for (int i = 0; i < 999; ++i) EXPECT_FALSE(TakeScreenshot());
  testing::internal::CaptureStderr();
  const std::string path = ScreenshotBeforePresent();
  const std::string said = testing::internal::GetCapturedStderr();
  EXPECT_NE(said.find("999 more presses ignored: one picture is written at a time"), std::string::npos) << said;
  EXPECT_EQ(Reads, 1);
  ASSERT_FALSE(path.empty());
  EXPECT_EQ(FilesIn(Native(Shell.ScreenshotFolder)).size(), 1u);
  EXPECT_EQ(ScreenshotBeforePresent(), "");

  TFrameImage back;
  ASSERT_TRUE(ReadPng(path, back));
  EXPECT_EQ(back.Width, 64);
  EXPECT_EQ(back.Height, 48);
  for (size_t i = 0; i < back.Pixels.size(); ++i)
    ASSERT_EQ(back.Pixels[i], i % 4 == 3 ? 255 : Frame.Pixels[i]) << "byte " << i;

  EXPECT_TRUE(TakeScreenshot());
  EXPECT_NE(ScreenshotBeforePresent(), "");
  EXPECT_EQ(FilesIn(Native(Shell.ScreenshotFolder)).size(), 2u);
}

// Wider than the game's textures may be: libpng writes it as it is.
TEST_F(Screenshots, FramesWiderThanTheTextureLimitAreWritten) {
  const TFrameImage wide = Gradient(9000, 3);
  const std::string path = WriteScreenshot(wide);
  TFrameImage back;
  ASSERT_TRUE(ReadPng(path, back));
  EXPECT_EQ(back.Width, 9000);
  EXPECT_EQ(back.Height, 3);
  EXPECT_EQ(back.Pixels[(2 * 9000 + 8999) * 4], wide.Pixels[(2 * 9000 + 8999) * 4]);
}

// The settings folder of a user named in another script: made and written
// under the very name, not a reading of it in another code page.
TEST_F(Screenshots, TheFolderIsMadeAndWrittenByItsUtf8Name) {
  Shell.ScreenshotFolder = Dir.File("j\xC3\xB6rg/\xD0\xB1\xD0\xBE\xD0\xB9");
  TakeScreenshot();
  const std::string path = ScreenshotBeforePresent();
  ASSERT_FALSE(path.empty());
  const std::vector<std::filesystem::path> top = FilesIn(Native(Dir.Path));
  ASSERT_EQ(top.size(), 1u);
  EXPECT_TRUE(top[0].filename().u8string() == u8"j\u00F6rg") << "the folder's name is not the UTF-8 one given";
  const std::vector<std::filesystem::path> shots = FilesIn(Native(Shell.ScreenshotFolder));
  ASSERT_EQ(shots.size(), 1u);
  TFrameImage back;
  EXPECT_TRUE(ReadPng(path, back));
}

#ifndef _WIN32
// A write that fails part way (here the file size limit) gives the reserved
// name back: no empty or cut picture stays behind.
TEST_F(Screenshots, AFailedWriteLeavesNoFile) {
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1000;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  testing::internal::CaptureStderr();
  const std::string path = WriteScreenshot(Gradient(640, 480));
  const std::string said = testing::internal::GetCapturedStderr();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, oldHandler);
  EXPECT_EQ(path, "");
  EXPECT_NE(said.find("vresk: screenshot: " + Shell.ScreenshotFolder + "/vresk-"), std::string::npos) << said;
  EXPECT_NE(said.find(": cannot write: "), std::string::npos) << said;
  EXPECT_TRUE(FilesIn(Native(Shell.ScreenshotFolder)).empty());
}
#endif
