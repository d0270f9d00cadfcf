// The one way the tools read their command lines. Options are "-x" or
// "--name"; an option that takes a value has it as the next argument or after
// "=" ("--seed 5", "--seed=5"). Everything else is a word, "-" alone included
// (standard input); after "--" everything is a word. Each tool then walks the
// items in command-line order.
#pragma once

#include <string>
#include <vector>

struct TToolOption {
  const char* Name; // "-o", "--json"
  bool TakesValue;
};

struct TArgItem {
  std::string Option; // empty for a word
  std::string Value;  // the option's value, or the word
  bool IsWord() const { return Option.empty(); }
};

// Splits args (without the program name) by the tool's options. False with a
// reason naming the argument: "unknown option '--x'", "--seed needs a value",
// "--json takes no value".
bool ParseArgs(const std::vector<std::string>& args, const std::vector<TToolOption>& options,
               std::vector<TArgItem>& items, std::string& error);

// A usage error: "tool: what", then the usage text, on standard error; the
// tools' exit status for bad usage, 2.
int UsageFailure(const char* tool, const char* usage, const std::string& what);
