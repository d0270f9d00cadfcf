// The tools' command-line reader.
#include "common/Args.h"

#include <cstdio>

#include "platform/PrintableText.h"

// Walks args once, left to right, and stops at the first error. The list is cleared at the start,
// so after a false return items holds just what was read before the bad argument.
bool ParseArgs(const std::vector<std::string>& args, const std::vector<TToolOption>& options,
               std::vector<TArgItem>& items, std::string& error) {
  items.clear();
  bool wordsOnly = false;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (wordsOnly || a.size() < 2 || a[0] != '-') {
      items.push_back({"", a});
      continue;
    }
    if (a == "--") {
      wordsOnly = true;
      continue;
    }
    std::string name = a, value;
    const size_t eq = a.find('=');
    // Only names that begin with "--" split at '='. A short option such as "-o=x" is looked up
    // whole, '=' included.
    const bool inline_ = a.rfind("--", 0) == 0 && eq != std::string::npos;
    if (inline_) {
      name = a.substr(0, eq);
      value = a.substr(eq + 1);
    }
    const TToolOption* option = nullptr;
    for (const TToolOption& o : options)
      if (name == o.Name) option = &o;
    if (!option) {
      error = "unknown option '" + name + "'";
      return false;
    }
    if (!option->TakesValue && inline_) {
      error = name + " takes no value";
      return false;
    }
    if (option->TakesValue && !inline_) {
      if (i + 1 >= args.size()) {
        error = name + " needs a value";
        return false;
      }
      // The next argument is taken whatever it looks like: "--seed -5" gives the value "-5", and
      // even "--" becomes a value here.
      value = args[++i];
    }
    items.push_back({name, value});
  }
  return true;
}

int UsageFailure(const char* tool, const char* usage, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n%s", tool, PrintableText(what).c_str(), usage);
  return 2;
}
