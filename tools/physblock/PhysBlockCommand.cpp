// physblock: writes and inspects physics blocks.
//
//   physblock playfield <out> [--triangles N] [--seed S] [--cell C] [--radius R]
//   physblock material <out> <material>
//   physblock info <mesh block>
//
// `material` writes the one-word block of a sphere or curve node. `info`
// reads a mesh block with the engine's own reader, so a block it describes
// is one the game loads.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "table/physics/BlockReader.h"
#include "table/physics/Mesh.h"
#include "tools/FileBytes.h"
#include "tools/physblock/PhysicsBlockWriter.h"
#include "tools/physblock/Playfield.h"

namespace {

using ToolFiles::readFile;
using ToolFiles::writeFile;

int usage() {
  std::fprintf(stderr,
               "usage: physblock playfield <out> [--triangles N] [--seed S] [--cell C] [--radius R]\n"
               "       physblock material <out> <material>\n"
               "       physblock info <mesh block>\n");
  // Exit status 2 marks a bad command line, while 1 marks a failed read, build or write.
  return 2;
}

// Accepts only when strtod used up the whole argument, so "12" passes and "12x" or "" fail; every
// option goes through it, and callers truncate the double to the integer they need.
bool parseNumber(const char* text, double& value) {
  char* end = nullptr;
  value = std::strtod(text, &end);
  return end != text && *end == '\0';
}

int playfield(int argc, char** argv) {
  if (argc < 3) return usage();
  PhysTool::PlayfieldOptions field;
  PhysTool::MeshOptions mesh;
  // Options come in name and value pairs after argv[2]; a name without a value, a value that is
  // not a number or an unknown name is a usage error, and a later repeat of a name overrides the
  // earlier one.
  for (int i = 3; i < argc; i += 2) {
    double v = 0;
    if (i + 1 >= argc || !parseNumber(argv[i + 1], v)) return usage();
    if (std::strcmp(argv[i], "--triangles") == 0) {
      // The cast truncates toward zero: "--triangles 2.9" gives 2.
      field.triangles = static_cast<std::int32_t>(v);
    } else if (std::strcmp(argv[i], "--seed") == 0) {
      field.seed = static_cast<std::uint32_t>(v);
    } else if (std::strcmp(argv[i], "--cell") == 0) {
      mesh.cellSize = static_cast<float>(v);
    } else if (std::strcmp(argv[i], "--radius") == 0) {
      mesh.ballRadius = static_cast<float>(v);
    } else {
      return usage();
    }
  }
  std::vector<std::uint8_t> block;
  std::string error;
  // The block is built in memory first, so a rejected cell size or radius leaves the output file
  // untouched.
  const std::vector<PhysTool::Triangle> triangles = PhysTool::makePlayfield(field);
  if (!PhysTool::writeMeshBlock(triangles, mesh, block, error)) {
    std::fprintf(stderr, "physblock: %s\n", error.c_str());
    return 1;
  }
  if (!writeFile(argv[2], block)) {
    std::fprintf(stderr, "physblock: cannot write %s\n", argv[2]);
    return 1;
  }
  std::printf("%zu triangles, %zu bytes\n", triangles.size(), block.size());
  return 0;
}

int material(int argc, char** argv) {
  double v = 0;
  // Takes exactly one material number, truncated to a 32-bit int and written as the block's only
  // word.
  if (argc != 4 || !parseNumber(argv[3], v)) return usage();
  if (!writeFile(argv[2], PhysTool::writeMaterialBlock(static_cast<std::int32_t>(v)))) {
    std::fprintf(stderr, "physblock: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

int info(int argc, char** argv) {
  if (argc != 3) return usage();
  std::vector<std::uint8_t> bytes;
  if (!readFile(argv[2], bytes)) {
    std::fprintf(stderr, "physblock: cannot read %s\n", argv[2]);
    return 1;
  }
  // The engine's reader gets the whole file.
  Physics::BlockReader reader(bytes.data(), static_cast<std::int64_t>(bytes.size()));
  Physics::Mesh mesh;
  // A block that loads but leaves bytes unread is refused too; the message tells trailing bytes
  // apart from the reader's own error.
  if (!mesh.load(reader) || reader.left() != 0) {
    std::fprintf(stderr, "physblock: %s\n",
                 reader.ok() ? "the block is longer than its mesh" : reader.error());
    return 1;
  }
  // listed sums each cell's first word, which is taken as its list length; filled counts the cells
  // where it is nonzero, so the mean covers only cells with triangles.
  std::int64_t listed = 0, filled = 0;
  for (const std::uint16_t* cell : mesh.cells) {
    listed += cell[0];
    filled += cell[0] > 0 ? 1 : 0;
  }
  std::printf("triangles %d (inert %d)\nball radius %g, bounding radius %g\n", mesh.triangles.count,
              mesh.inertTriangleCount, static_cast<double>(mesh.ballRadius),
              static_cast<double>(mesh.boundingRadius));
  std::printf("grid %d x %d x %d, cell %g, origin %g %g %g\n", mesh.grid.nx, mesh.grid.ny, mesh.grid.nz,
              static_cast<double>(mesh.cellSize), static_cast<double>(mesh.grid.origin.x),
              static_cast<double>(mesh.grid.origin.y), static_cast<double>(mesh.grid.origin.z));
  // The mean prints as 0 when no cell has triangles, so there is no division by zero.
  std::printf("list words %d, cells with triangles %lld, mean list length there %.2f\n", mesh.lists.count - 4,
              static_cast<long long>(filled),
              filled > 0 ? static_cast<double>(listed) / static_cast<double>(filled) : 0.0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // argv[1] names the subcommand; each handler checks its own argument count and takes argv[2] as
  // the file path.
  if (argc < 2) return usage();
  if (std::strcmp(argv[1], "playfield") == 0) return playfield(argc, argv);
  if (std::strcmp(argv[1], "material") == 0) return material(argc, argv);
  if (std::strcmp(argv[1], "info") == 0) return info(argc, argv);
  return usage();
}
