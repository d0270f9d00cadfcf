// Running the inspector in-process for its tests: its status and both
// output streams, the loading error a piece of data gives, and its warnings.
#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "inspect/Inspect.h"
#include "world/DataError.h"

struct TRun {
  int Status;
  std::string Out, Err;
};

inline TRun Inspect(const std::vector<std::string>& args) {
  std::ostringstream out, err;
  const int status = RunInspect(args, out, err);
  return {status, out.str(), err.str()};
}

// The message of the data error load throws, to compare with the
// inspector's own report of the same file.
inline std::string ErrorOf(const std::function<void()>& load) {
  try {
    load();
  } catch (const TDataError& e) {
    return e.what();
  }
  return "(no error)";
}

inline std::vector<std::string> Warnings(const TReport& r) {
  std::vector<std::string> out;
  if (const TReport* w = r.Find("warnings"))
    for (const TReport& item : w->Items()) out.push_back(item.StringValue());
  return out;
}

inline std::string Joined(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\n";
  return s;
}
