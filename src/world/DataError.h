// The error raised for a data file that cannot be used: missing, unreadable,
// or damaged. Its text names the file and, for a damaged file, the field and
// the byte offset at which the fault was found.
#pragma once

#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

class TDataError : public std::runtime_error {
public:
  explicit TDataError(const std::string& message) : std::runtime_error(message) {}
};

// Bytes of a file quoted in a message, made safe to print: printable ASCII
// stays, anything else (a NUL, a control character, a byte of a binary file)
// becomes \xNN, so that a message is neither cut short nor echoes binary to
// a terminal. Longer quotes are cut after Max bytes with "...".
inline std::string Printable(std::string_view bytes, size_t Max = 60) {
  std::string out;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (i == Max) return out + "...";
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
    }
  }
  return out;
}
