// PNG pictures through libpng's simplified API: every colour type, bit depth
// and interlacing is converted to RGBA8 by libpng itself, samples as stored.
#include "assets/Picture.h"

#include <cstring>
#include <png.h>

#include "world/DataError.h"
#include "world/FileRead.h"

namespace {

// png_image_free may run any number of times; finish_read calls it itself.
struct TImageGuard {
  png_image& Image;
  ~TImageGuard() { png_image_free(&Image); }
};

std::string LibpngMessage(const png_image& image) {
  // image.message is a fixed-size buffer that libpng always terminates, but
  // a stray unterminated one must not run off its end.
  return std::string(image.message, strnlen(image.message, sizeof image.message));
}

// Deflate produces at most 1032 bytes per input byte (a 258-byte match coded in
// two bits), so a file this short cannot hold the rows its header announces.
// Refusing it up front keeps a forged header from costing a large allocation.
// Only called once libpng has accepted the header, so the IHDR fields are
// there: bit depth at byte 24, colour type at 25.
bool DataTooShort(const uint8_t* data, size_t size, uint32_t width, uint32_t height) {
  static const uint32_t ChannelsOfType[7] = {1, 0, 3, 1, 2, 0, 4};
  const uint32_t type = data[25];
  const uint64_t bitsPerPixel = static_cast<uint64_t>(data[24]) * (type < 7 ? ChannelsOfType[type] : 1);
  const uint64_t rowBytes = 1 + (width * bitsPerPixel + 7) / 8; // with its filter byte
  return height * rowBytes > 1032 * (static_cast<uint64_t>(size) + 1);
}

png_image ImageFor(uint32_t width, uint32_t height, size_t pixelBytes, const std::string& name) {
  if (width == 0 || height == 0 || width > MaxPictureSide || height > MaxPictureSide)
    throw TDataError(name + ": cannot write a picture of " + std::to_string(width) + " x " +
                     std::to_string(height) + " pixels (each side 1 to " +
                     std::to_string(MaxPictureSide) + ")");
  if (pixelBytes != static_cast<size_t>(width) * height * 4)
    throw TDataError(name + ": " + std::to_string(pixelBytes) + " pixel bytes given for " +
                     std::to_string(width) + " x " + std::to_string(height) + " RGBA pixels");
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = width;
  image.height = height;
  image.format = PNG_FORMAT_RGBA;
  return image;
}

// libpng allocates the length an ancillary chunk announces before reading it,
// so a forged length would cost gigabytes: every chunk, its CRC included, must
// fit in the file. The walk ends at IEND, as libpng's reading does: whatever
// follows is not part of the picture. Returns what is wrong, or nothing.
std::string ChunkPastTheEnd(const uint8_t* data, size_t size) {
  for (uint64_t at = 8; at + 8 <= size;) {
    const uint64_t length = uint64_t(data[at]) << 24 | uint64_t(data[at + 1]) << 16 |
                            uint64_t(data[at + 2]) << 8 | uint64_t(data[at + 3]);
    if (at + 12 + length > size)
      return "chunk at byte " + std::to_string(at) + " claims " + std::to_string(length) +
             " bytes, more than the file holds";
    if (std::memcmp(data + at + 4, "IEND", 4) == 0) break;
    at += 12 + length;
  }
  return {};
}

} // namespace

TPicture DecodePicture(const uint8_t* data, size_t size, const std::string& nameForErrors) {
  if (size == 0) throw TDataError(nameForErrors + ": empty file, not a PNG picture");
  if (const std::string fault = ChunkPastTheEnd(data, size); !fault.empty())
    throw TDataError(nameForErrors + ": " + fault + " (truncated or damaged)");

  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  TImageGuard guard{image};

  if (!png_image_begin_read_from_memory(&image, data, size))
    throw TDataError(nameForErrors + ": not a readable PNG picture (" + LibpngMessage(image) + ")");

  if (image.width > MaxPictureSide || image.height > MaxPictureSide)
    throw TDataError(nameForErrors + ": picture of " + std::to_string(image.width) + " x " +
                     std::to_string(image.height) + " pixels is larger than " +
                     std::to_string(MaxPictureSide) + " on a side");
  if (DataTooShort(data, size, image.width, image.height))
    throw TDataError(nameForErrors + ": file of " + std::to_string(size) +
                     " bytes is too short for " + std::to_string(image.width) + " x " +
                     std::to_string(image.height) + " pixels (truncated or damaged)");

  image.format = PNG_FORMAT_RGBA;
  // Samples are taken as stored: without a gAMA (or sRGB, iCCP) chunk a
  // 16-bit picture is read as the same encoding as an 8-bit one and only
  // scaled to 8 bits, where libpng would otherwise take it for linear light
  // and brighten it (0x8000 would become 186, not 128). A gAMA chunk is
  // honoured, for 16 and 8 bits alike.
  image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
  TPicture picture;
  picture.Width = image.width;
  picture.Height = image.height;
  picture.Pixels.resize(static_cast<size_t>(image.width) * image.height * 4);

  // A negative stride makes libpng store the top row last: bottom row first,
  // as the texture upload wants it.
  const png_int_32 stride = -static_cast<png_int_32>(PNG_IMAGE_ROW_STRIDE(image));
  if (!png_image_finish_read(&image, nullptr, picture.Pixels.data(), stride, nullptr))
    throw TDataError(nameForErrors + ": damaged PNG picture (" + LibpngMessage(image) + ")");
  return picture;
}

TPicture ReadPicture(const std::string& path) {
  const std::vector<uint8_t> bytes = ReadWholeFile(path);
  return DecodePicture(bytes.data(), bytes.size(), path);
}

std::vector<uint8_t> EncodePng(uint32_t width, uint32_t height,
                               const std::vector<uint8_t>& rgbaTopFirst) {
  png_image image = ImageFor(width, height, rgbaTopFirst.size(), "PNG in memory");
  TImageGuard guard{image};
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(image, size, 0, rgbaTopFirst.data(), 0, nullptr))
    throw TDataError("PNG in memory: cannot encode (" + LibpngMessage(image) + ")");
  std::vector<uint8_t> bytes(size);
  if (!png_image_write_to_memory(&image, bytes.data(), &size, 0, rgbaTopFirst.data(), 0, nullptr))
    throw TDataError("PNG in memory: cannot encode (" + LibpngMessage(image) + ")");
  bytes.resize(size);
  return bytes;
}

void WritePng(const std::string& path, uint32_t width, uint32_t height,
              const std::vector<uint8_t>& rgbaTopFirst) {
  png_image image = ImageFor(width, height, rgbaTopFirst.size(), path);
  TImageGuard guard{image};
  if (!png_image_write_to_file(&image, path.c_str(), 0, rgbaTopFirst.data(), 0, nullptr))
    throw TDataError(path + ": cannot write PNG picture (" + LibpngMessage(image) + ")");
}
