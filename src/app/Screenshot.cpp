// Screenshots: the presented frame read back, turned top row first and made
// opaque (the buffer's alpha is not part of the picture), then written under
// a fresh name reserved with O_EXCL.
#include "app/Screenshot.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <exception>

#include "app/Options.h"
#include "assets/GLHeaders.h"
#include "assets/Picture.h"
#include "platform/ExePath.h"
#include "platform/Platform.h"
#include "state/GameState.h"

std::string ScreenshotFolder;

namespace {
bool Pending = false;

bool ReadFromPlatform(TFrameImage& image) {
  return PlatformBackend().ReadPresentedFrame(image.Width, image.Height, image.Pixels);
}

std::string WriteScreenshot(const TFrameImage& image);
} // namespace

TFrameImage ReadBackBuffer() {
  TFrameImage image;
  image.Width = ViewWidth;
  image.Height = ViewHeight;
  if (image.Width <= 0 || image.Height <= 0) return image;
  std::vector<uint8_t> bottom(static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height) * 4, 0);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, image.Width, image.Height, GL_RGBA, GL_UNSIGNED_BYTE, bottom.data());
  const size_t row = static_cast<size_t>(image.Width) * 4;
  image.Pixels.resize(bottom.size());
  for (int32_t y = 0; y < image.Height; ++y)
    std::copy_n(bottom.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(image.Height - 1 - y)), row,
                image.Pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<size_t>(y)));
  return image;
}

void ScreenshotBeforePresent() {
  if (!Pending) return;
  Pending = false;
  WriteScreenshot(ReadBackBuffer());
}

std::function<bool(TFrameImage&)> PresentedFrameSource = ReadFromPlatform;

std::string ScreenshotDirectory() {
  if (!ScreenshotFolder.empty()) return ScreenshotFolder;
  // UTF-8 on every system (on Windows the folders are read by the UTF-16 calls).
  const std::string pictures = EnvironmentText("XDG_PICTURES_DIR");
  if (!pictures.empty() && pictures[0] == '/') return pictures + "/vresk";
  const std::string settings = SettingsFolder();
  return settings.empty() ? "." : settings;
}

std::string ScreenshotName(int64_t unixSeconds, int serial) {
  std::time_t t = static_cast<std::time_t>(unixSeconds);
  std::tm local{};
#ifdef _WIN32
  localtime_s(&local, &t);
#else
  localtime_r(&t, &local);
#endif
  char name[64];
  std::snprintf(name, sizeof name, "vresk-%04d%02d%02d-%02d%02d%02d-%03d.png", local.tm_year + 1900,
                local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec, serial);
  return name;
}

std::string TakeScreenshot() {
  TFrameImage image;
  if (PresentedFrameSource && PresentedFrameSource(image)) return WriteScreenshot(image);
  Pending = true;
  return {};
}

namespace {
std::string WriteScreenshot(const TFrameImage& image) {
  if (image.Width <= 0 || image.Height <= 0 ||
      image.Pixels.size() != static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height) * 4) {
    std::fprintf(stderr, "vresk: screenshot: no frame to save\n");
    return {};
  }
  const std::string dir = ScreenshotDirectory();
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  std::string path;
  for (int serial = 0; serial < 1000 && path.empty(); ++serial) {
    const std::string candidate = dir + "/" + ScreenshotName(now, serial);
    int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd >= 0) {
      ::close(fd);
      path = candidate;
    } else if (errno != EEXIST) {
      std::fprintf(stderr, "vresk: screenshot: cannot create %s: %s\n", candidate.c_str(), std::strerror(errno));
      return {};
    }
  }
  if (path.empty()) {
    std::fprintf(stderr, "vresk: screenshot: 1000 screenshots in %s this second already\n", dir.c_str());
    return {};
  }
  std::vector<uint8_t> top = image.Pixels;
  for (size_t i = 3; i < top.size(); i += 4) top[i] = 255;
  try {
    WritePng(path, static_cast<uint32_t>(image.Width), static_cast<uint32_t>(image.Height), top);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vresk: screenshot: %s\n", e.what());
    return {};
  }
  std::printf("%s\n", path.c_str());
  std::fflush(stdout);
  return path;
}
} // namespace
