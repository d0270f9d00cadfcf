// Screenshots: one pending request at a time, taken before the next frame is
// presented; the presented frame read back, turned top row first and made
// opaque (the buffer's alpha is not part of the picture), then written under
// a fresh name reserved with an exclusive create. libpng writes rows of any
// width the window can have; the file goes through the platform's writer, by
// UTF-8 name on every system.
#include "app/Screenshot.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <filesystem>
#include <memory>

#include "app/ShellState.h"
#include "assets/GLHeaders.h"
#include "assets/Picture.h"
#include "platform/FileWrite.h"
#include "platform/Platform.h"
#include "platform/UserFolders.h"
#include "state/GameState.h"

namespace {
bool Pending = false;
int DroppedPresses = 0;

bool ReadFromPlatform(TFrameImage& image) {
  return PlatformBackend().ReadPresentedFrame(image.Width, image.Height, image.Pixels);
}

std::filesystem::path NativePath(const std::string& utf8) {
  return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// libpng's output and errors, kept for the message. Errors leave through the
// jump buffer, as libpng requires.
struct TPngSink {
  TFileWriter* File = nullptr;
  std::string Error;
};

void PngError(png_structp png, png_const_charp message) {
  auto* sink = static_cast<TPngSink*>(png_get_error_ptr(png));
  if (sink->Error.empty()) sink->Error = sink->File->Path() + ": cannot encode the picture (libpng: " + message + ")";
  png_longjmp(png, 1);
}

void PngWarning(png_structp, png_const_charp) {}

void PngWrite(png_structp png, png_bytep data, size_t size) {
  auto* sink = static_cast<TPngSink*>(png_get_io_ptr(png));
  bool failed = false;
  try {
    sink->File->Write(data, size);
  } catch (const std::exception& e) {
    sink->Error = e.what();
    failed = true;
  }
  if (failed) png_error(png, "write failed");
}

void PngFlush(png_structp) {}

// The rows, top first, as an 8-bit RGBA PNG; each row's alpha is set opaque
// in a copy of the row. Returns false with sink.Error set.
bool EncodePng(TPngSink& sink, const TFrameImage& image, std::vector<uint8_t>& row) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, PngError, PngWarning);
  if (!png) {
    sink.Error = sink.File->Path() + ": libpng cannot start";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (sink.Error.empty()) sink.Error = sink.File->Path() + ": libpng cannot start";
    return false;
  }
  png_set_write_fn(png, &sink, PngWrite, PngFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(image.Width), static_cast<png_uint_32>(image.Height), 8,
               PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_write_info(png, info);
  const size_t rowBytes = static_cast<size_t>(image.Width) * 4;
  for (int32_t y = 0; y < image.Height; ++y) {
    const uint8_t* from = image.Pixels.data() + rowBytes * static_cast<size_t>(y);
    std::copy_n(from, rowBytes, row.data());
    for (size_t i = 3; i < rowBytes; i += 4) row[i] = 255;
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}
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

std::function<bool(TFrameImage&)> PresentedFrameSource = ReadFromPlatform;

bool TakeScreenshot() {
  if (KeyDownIsRepeat) return false;
  if (Pending) {
    ++DroppedPresses;
    return false;
  }
  Pending = true;
  return true;
}

// No frame is presented between the press and this call, so the presented
// frame is still the one on screen when the key went down.
std::string ScreenshotBeforePresent() {
  if (!Pending) return {};
  Pending = false;
  if (DroppedPresses > 0) {
    std::fprintf(stderr, "vresk: screenshot: %d more press%s ignored: one picture is written at a time\n",
                 DroppedPresses, DroppedPresses == 1 ? "" : "es");
    DroppedPresses = 0;
  }
  TFrameImage image;
  if (!PresentedFrameSource || !PresentedFrameSource(image)) image = ReadBackBuffer();
  return WriteScreenshot(std::move(image));
}

std::string ScreenshotDirectory() {
  return Shell.ScreenshotFolder.empty() ? DefaultScreenshotFolder() : Shell.ScreenshotFolder;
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

std::string WriteScreenshot(TFrameImage image) {
  if (image.Width <= 0 || image.Height <= 0 ||
      image.Pixels.size() != static_cast<size_t>(image.Width) * static_cast<size_t>(image.Height) * 4) {
    std::fprintf(stderr, "vresk: screenshot: no frame to save\n");
    return {};
  }
  const std::string dir = ScreenshotDirectory();
  std::error_code ec;
  std::filesystem::create_directories(NativePath(dir), ec);
  const int64_t now = static_cast<int64_t>(std::time(nullptr));
  std::unique_ptr<TFileWriter> file;
  for (int serial = 0; serial < 1000 && !file; ++serial) {
    const std::string candidate = dir + "/" + ScreenshotName(now, serial);
    try {
      file = std::make_unique<TFileWriter>(candidate, TWriteRules{true, nullptr});
    } catch (const TFileWriteError& e) {
      // A name taken is tried with the next serial; anything else ends it.
      if (!FileExists(candidate) && !DirectoryExists(candidate)) {
        std::fprintf(stderr, "vresk: screenshot: %s%s\n", e.what(),
                     ec ? (" (the folder could not be made: " + ec.message() + ")").c_str() : "");
        return {};
      }
    }
  }
  if (!file) {
    std::fprintf(stderr, "vresk: screenshot: 1000 screenshots in %s this second already\n", dir.c_str());
    return {};
  }
  TPngSink sink;
  sink.File = file.get();
  std::vector<uint8_t> row(static_cast<size_t>(image.Width) * 4);
  bool written = EncodePng(sink, image, row);
  if (written) {
    try {
      file->Close();
    } catch (const TFileWriteError& e) {
      sink.Error = e.what();
      written = false;
    }
  }
  if (!written) {
    file->Remove();
    std::fprintf(stderr, "vresk: screenshot: %s\n", sink.Error.c_str());
    return {};
  }
  std::printf("%s\n", file->Path().c_str());
  std::fflush(stdout);
  return file->Path();
}
