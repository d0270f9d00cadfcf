// The error raised for a data file that cannot be used: missing, unreadable,
// or damaged. Its text names the file and, for a damaged file, the field and
// the byte offset at which the fault was found.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/PrintableText.h"

class TDataError : public std::runtime_error {
public:
  explicit TDataError(const std::string& message) : std::runtime_error(message) {}
};

// Bytes of a file quoted in a message, made safe to print (see
// PrintableText: printable ASCII and well-formed UTF-8 stay, a NUL, a control
// character or a byte of a binary file becomes \xNN), so that a message is
// neither cut short nor echoes binary to a terminal. Longer quotes are cut
// after Max bytes with "...".
inline std::string Printable(std::string_view bytes, size_t Max = 60) { return PrintableText(bytes, Max); }
