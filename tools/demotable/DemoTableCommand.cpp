// demotable <folder>: writes the demo table (table/gfx, table/meta) and the
// common trophy archive (data/gui.jyp) below the folder.
#include <cstdio>
#include <string>

#include "tools/demotable/DemoTable.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: demotable <folder>\n");
    return 2;
  }
  std::string error;
  if (!DemoTable::writeDemoTable(argv[1], error)) {
    std::fprintf(stderr, "demotable: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
