// bvx: builds binary table skeletons.
//
//   bvx build <skeleton.py> <out.bvx>
//   bvx generate <out.py> <type>... [--objects N] [--properties N] [--connections N] [--seed S]
//
// Both work over the script types registered in this program. Each library
// of script classes lists its classes in one registration function
// (VX_DEFINE_TYPE_REGISTRATION); a library's types reach this command when
// main calls its function first and the bvx target links it. The engine
// core declares the script subroutine families.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/FileBytes.h"
#include "tools/bvx/BvxWriter.h"
#include "tools/bvx/SkeletonGenerator.h"
#include "vornix/VXFunctionCall.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: bvx build <skeleton.py> <out.bvx>\n"
               "       bvx generate <out.py> <type>... [--objects N] [--properties N] [--connections N] "
               "[--seed S]\n");
  return 2;
}

int build(int argc, char** argv) {
  if (argc != 4) return usage();
  std::vector<std::uint8_t> in;
  if (!ToolFiles::readFile(argv[2], in)) {
    std::fprintf(stderr, "bvx: cannot read %s\n", argv[2]);
    return 1;
  }
  std::vector<std::uint8_t> out;
  std::string error;
  if (!BvxTool::WriteBvx(std::string(in.begin(), in.end()), out, error)) {
    std::fprintf(stderr, "bvx: %s: %s\n", argv[2], error.c_str());
    return 1;
  }
  if (!ToolFiles::writeFile(argv[3], out)) {
    std::fprintf(stderr, "bvx: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}

int generate(int argc, char** argv) {
  if (argc < 4) return usage();
  BvxTool::GeneratorOptions options;
  for (int i = 3; i < argc; ++i) {
    if (std::strncmp(argv[i], "--", 2) != 0) {
      options.types.emplace_back(argv[i]);
      continue;
    }
    if (i + 1 >= argc) return usage();
    const long value = std::strtol(argv[i + 1], nullptr, 10);
    if (std::strcmp(argv[i], "--objects") == 0) {
      options.objects = static_cast<std::int32_t>(value);
    } else if (std::strcmp(argv[i], "--properties") == 0) {
      options.properties = static_cast<std::int32_t>(value);
    } else if (std::strcmp(argv[i], "--connections") == 0) {
      options.connections = static_cast<std::int32_t>(value);
    } else if (std::strcmp(argv[i], "--seed") == 0) {
      options.seed = static_cast<std::uint32_t>(value);
    } else {
      return usage();
    }
    ++i;
  }
  std::string text;
  std::string error;
  if (!BvxTool::GenerateSkeleton(options, text, error)) {
    std::fprintf(stderr, "bvx: %s\n", error.c_str());
    return 1;
  }
  if (!ToolFiles::writeFile(argv[2], std::vector<std::uint8_t>(text.begin(), text.end()))) {
    std::fprintf(stderr, "bvx: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  RegisterFunctionCallTypes();
  if (argc < 2) return usage();
  if (std::strcmp(argv[1], "build") == 0) return build(argc, argv);
  if (std::strcmp(argv[1], "generate") == 0) return generate(argc, argv);
  return usage();
}
