// TByteReader: the one bounds-checked cursor over a data file held in memory,
// used by the model, map and demo readers. Every read checks the bytes left first
// and reports a fault as a TDataError naming the file, the field and the byte
// offset; counts are checked against the bytes left before anything is sized.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

#include "world/Types.h"

// File images are little-endian; on such hosts records are copied as they
// lie, elsewhere they are decoded field by field.
constexpr bool HostIsLittleEndian = std::endian::native == std::endian::little;

class TByteReader {
public:
  TByteReader(const uint8_t* data, size_t size, const std::string& fileName)
      : Data(data), Size(size), FileName(fileName) {}

  size_t Offset() const { return Pos; }
  size_t Remaining() const { return Size - Pos; }

  // Context printed before each fault, e.g. "piece 3".
  void SetContext(std::string context) {
    Context = std::move(context);
    ContextName = nullptr;
  }
  // The same as name and index, put into words only for a fault: readers set
  // it for every piece and entity.
  void SetContext(const char* name, size_t index) {
    Context.clear();
    ContextName = name;
    ContextIndex = index;
  }

  int32_t ReadInt32(const char* field);
  double ReadDouble(const char* field);
  // A little-endian unsigned number of 1 to 8 bytes.
  uint64_t ReadUnsigned(size_t bytes, const char* field);
  // The next size bytes as they lie (a text field).
  std::string ReadBytes(size_t size, const char* field);
  // Steps over bytes that must be present (an unknown chunk, padding).
  void Skip(size_t bytes, const char* field);

  // Reads a record count and checks that count records of at least
  // minRecordBytes each fit in the bytes that follow it. The product is taken
  // in 64 bits, so no count, however large, passes on overflow.
  int32_t ReadCount(const char* field, size_t minRecordBytes);

  // Appends count records of a type that is an exact image of the file's
  // little-endian layout (TGLVectord3, TGLVectord2, TFace) to out, which is
  // sized once. The count must have passed ReadCount with the record's size.
  template <typename T, typename Decode>
  void ReadRecords(const char* field, std::vector<T>& out, size_t count, Decode decode) {
    static_assert(std::is_trivially_copyable_v<T>);
    Require(count * sizeof(T), field);
    out.reserve(out.size() + count);
    const uint8_t* p = Data + Pos;
    for (size_t i = 0; i < count; ++i, p += sizeof(T)) {
      if constexpr (HostIsLittleEndian) {
        T record;
        std::memcpy(&record, p, sizeof(T));
        out.push_back(record);
      } else {
        out.push_back(decode(p));
      }
    }
    Pos += count * sizeof(T);
  }

  // Throws a TDataError: "<file>: <context>: <what> at byte <offset>".
  [[noreturn]] void Fail(const std::string& what, size_t offset) const;

  static int32_t DecodeInt32(const uint8_t* p) {
    const uint32_t u = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                       static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    return static_cast<int32_t>(u);
  }
  static double DecodeDouble(const uint8_t* p) {
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i) u = u << 8 | p[i];
    return std::bit_cast<double>(u);
  }

private:
  void Require(size_t bytes, const char* field) const;

  const uint8_t* Data;
  size_t Size;
  size_t Pos = 0;
  std::string FileName;
  std::string Context;
  const char* ContextName = nullptr;
  size_t ContextIndex = 0;
};

// Three doubles, x then y then z, each checked as the field named.
inline TGLVectord3 ReadVector3(TByteReader& r, const char* field) {
  TGLVectord3 v;
  v.X = r.ReadDouble(field);
  v.Y = r.ReadDouble(field);
  v.Z = r.ReadDouble(field);
  return v;
}
