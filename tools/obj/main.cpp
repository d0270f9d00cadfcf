// vresk-obj: OBJ import and export on the command line (docs/tools.md).
#include <iostream>
#include <string>
#include <vector>

#include "obj/ObjModel.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return RunObjTool(args, std::cout, std::cerr);
}
