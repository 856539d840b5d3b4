// demotable <folder>: writes the demo table (table/gfx, table/meta) below
// the folder.
// demotable --playfield-art FILE.ppm: writes the playfield's art as an
// image, for a look at it.
// demotable --night-shift <folder> <version>: writes the second table, the
// one the catalogue offers for download, into the folder (its package's
// files at the folder's top), at that version.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tools/demotable/DemoTable.h"
#include "tools/demotable/PlayfieldArt.h"
#include "tools/demotable/TableVariant.h"

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--playfield-art") == 0) {
    const JyTool::NetpbmImage art = DemoTable::playfieldArt();
    std::FILE* f = std::fopen(argv[2], "wb");
    bool ok = f != nullptr && std::fprintf(f, "P6\n%d %d\n255\n", art.width, art.height) > 0 &&
              std::fwrite(art.pixels.data(), 1, art.pixels.size(), f) == art.pixels.size();
    if (f != nullptr && std::fclose(f) != 0) ok = false;
    if (!ok) std::fprintf(stderr, "demotable: cannot write %s\n", argv[2]);
    return ok ? 0 : 1;
  }
  if (argc == 4 && std::strcmp(argv[1], "--night-shift") == 0) {
    char* end = nullptr;
    const long version = std::strtol(argv[3], &end, 10);
    if (end == argv[3] || *end != '\0' || version < 1 || version > 1000000) {
      std::fprintf(stderr, "demotable: the version must be a number from 1\n");
      return 2;
    }
    std::string error;
    if (!DemoTable::writeVariantTable(argv[2], DemoTable::nightShift(static_cast<std::int32_t>(version)),
                                      error)) {
      std::fprintf(stderr, "demotable: %s\n", error.c_str());
      return 1;
    }
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: demotable <folder> | demotable --playfield-art FILE.ppm | "
                 "demotable --night-shift <folder> <version>\n");
    return 2;
  }
  std::string error;
  if (!DemoTable::writeDemoTable(argv[1], error)) {
    std::fprintf(stderr, "demotable: %s\n", error.c_str());
    return 1;
  }
  return 0;
}
