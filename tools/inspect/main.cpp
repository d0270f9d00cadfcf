// vresk-inspect: the inspector on the command line (docs/tools.md).
#include <iostream>
#include <string>
#include <vector>

#include "inspect/Inspect.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return RunInspect(args, std::cout, std::cerr);
}
