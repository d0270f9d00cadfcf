// Text that came from outside (a file's bytes, a path, a command-line word)
// made safe to print in a message or a dialog. Every layer's messages go
// through it: the readers' quotes (world/DataError.h), the error dialog, the
// tools' errors and reports.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

// The length of the well-formed UTF-8 sequence of two to four bytes that
// starts at bytes[i] and is no control character (U+0080..U+009F), or 0:
// overlong forms, surrogates, code points beyond U+10FFFF and cut sequences
// are not UTF-8.
inline size_t Utf8SequenceAt(std::string_view bytes, size_t i) {
  const auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
  const unsigned char lead = at(i);
  size_t length = 0;
  char32_t code = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2, code = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3, code = lead & 0x0f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4, code = lead & 0x07;
  } else {
    return 0;
  }
  if (bytes.size() - i < length) return 0;
  for (size_t k = 1; k < length; ++k) {
    if ((at(i + k) & 0xc0) != 0x80) return 0;
    code = (code << 6) | (at(i + k) & 0x3f);
  }
  const char32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (code < least[length] || (code >= 0xd800 && code <= 0xdfff) || code > 0x10ffff) return 0;
  if (code < 0xa0) return 0; // the C1 controls
  return length;
}

// Printable ASCII and well-formed UTF-8 characters stay; every other byte (a
// NUL, a control character such as ESC or a newline, DEL, a byte that is not
// UTF-8) becomes \xNN, so that a message is one line, is neither cut short nor
// able to drive a terminal, and is valid UTF-8. After max bytes of the input
// the rest is cut with "..." (never inside a character).
inline std::string PrintableText(std::string_view bytes, size_t max = std::string_view::npos) {
  std::string out;
  for (size_t i = 0; i < bytes.size();) {
    if (i >= max) return out + "...";
    const unsigned char c = static_cast<unsigned char>(bytes[i]);
    if (c >= 0x20 && c < 0x7f) {
      out += static_cast<char>(c);
      ++i;
    } else if (const size_t n = Utf8SequenceAt(bytes, i); n > 0) {
      if (i + n > max) return out + "...";
      out.append(bytes.substr(i, n));
      i += n;
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      out += hex;
      ++i;
    }
  }
  return out;
}
