// vresk-obj: OBJ import and export on the command line (docs/tools.md).
#include <cstdio>
#include <iostream>
#include <string>
#include <vector>

#include "obj/ObjModel.h"

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "--version") {
    std::printf("%s (Vresk Remake) %s\n", "vresk-obj", VRESK_VERSION);
    return 0;
  }
  const std::vector<std::string> args(argv + 1, argv + argc);
  return RunObjTool(args, std::cout, std::cerr);
}
