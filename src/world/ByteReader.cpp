// The byte reader's fault report: every refused read becomes one TDataError
// naming the file, the record being read, the field and the byte offset.
#include "world/ByteReader.h"

#include "world/DataError.h"

// Always throws, so callers need no return after it. A ContextName, with its index, takes
// precedence over the Context text.
void TByteReader::Fail(const std::string& what, size_t offset) const {
  std::string text = FileName + ": ";
  if (ContextName)
    text += std::string(ContextName) + " " + std::to_string(ContextIndex) + ": ";
  else if (!Context.empty())
    text += Context + ": ";
  text += what + " at byte " + std::to_string(offset);
  throw TDataError(text);
}

void TByteReader::Require(size_t bytes, const char* field) const {
  // Comparing with the bytes left, not Pos + bytes with Size, cannot overflow for a huge request.
  // It relies on Pos never passing Size, which holds as the reads advance only after this check.
  if (bytes > Size - Pos)
    Fail(std::string("file ends inside ") + field + " (" + std::to_string(bytes) + " bytes needed, " +
             std::to_string(Size - Pos) + " left)",
         Pos);
}

int32_t TByteReader::ReadInt32(const char* field) {
  Require(4, field);
  const int32_t v = DecodeInt32(Data + Pos);
  Pos += 4;
  return v;
}

void TByteReader::Skip(size_t bytes, const char* field) {
  Require(bytes, field);
  Pos += bytes;
}

double TByteReader::ReadDouble(const char* field) {
  Require(8, field);
  const double v = DecodeDouble(Data + Pos);
  Pos += 8;
  return v;
}

uint64_t TByteReader::ReadUnsigned(size_t bytes, const char* field) {
  Require(bytes, field);
  uint64_t v = 0;
  // Lowest byte first in the file, so the loop runs from the last byte down: 34 12 (hex) gives 12,
  // then 1234.
  for (size_t i = bytes; i-- > 0;) v = v << 8 | Data[Pos + i];
  Pos += bytes;
  return v;
}

std::string TByteReader::ReadBytes(size_t size, const char* field) {
  Require(size, field);
  std::string bytes(reinterpret_cast<const char*>(Data + Pos), size);
  Pos += size;
  return bytes;
}

int32_t TByteReader::ReadCount(const char* field, size_t minRecordBytes) {
  // Kept so that a refused count is reported at its own offset, not behind it.
  const size_t at = Pos;
  const int32_t count = ReadInt32(field);
  if (count < 0) Fail(std::string(field) + " " + std::to_string(count) + " is negative", at);
  // Multiplied in 64 bits so the product cannot wrap. A count of 1000 with 24-byte records needs
  // 24000 bytes; zero always passes.
  const uint64_t need = static_cast<uint64_t>(count) * minRecordBytes;
  if (need > Remaining())
    Fail(std::string(field) + " " + std::to_string(count) + " needs " + std::to_string(need) +
             " bytes but only " + std::to_string(Remaining()) + " follow",
         at);
  return count;
}
