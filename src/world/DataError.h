// The error raised for a data file that cannot be used: missing, unreadable,
// or damaged. Its text names the file and, for a damaged file, the field and
// the byte offset at which the fault was found.
#pragma once

#include <stdexcept>
#include <string>

class TDataError : public std::runtime_error {
public:
  explicit TDataError(const std::string& message) : std::runtime_error(message) {}
};
