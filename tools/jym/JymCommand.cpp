// jym: shows and makes model files.
//
//   jym dump <model.jym>     prints what the engine reads from the file
//   jym sample <model.jym>   writes a model with every node kind the writer knows
//   jym demo <folder>        writes the demo table scene and its textures there
//   jym shaders <model.jym>  writes quads drawn with shader materials and an
//                            exported effect material (texture "checker.jyt")
//   jym skinned <model.jym>  writes the two-joint skinned cylinder
//   jym gui <model.jym>      writes a 2 x 2 GUI panel drawn with the GUI
//                            effect (texture "white.jyt")
//
// Reading goes through the engine's own model loader, so a file this tool
// dumps is one the game can load, and a file it refuses is one the game
// refuses (the engine's reasons are printed).

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "jy/core/Log.h"
#include "jy/core/TypeInfo.h"
#include "tools/FileBytes.h"
#include "tools/jym/DemoScene.h"
#include "tools/jym/GuiEffect.h"
#include "tools/jym/JymDump.h"
#include "tools/jym/JymWriter.h"
#include "tools/jym/ShaderMaterialWriter.h"
#include "tools/jym/SkinnedCylinder.h"

namespace {

int usage() {
  std::fprintf(stderr,
               "usage: jym dump <model.jym>\n"
               "       jym sample <model.jym>\n"
               "       jym demo <folder>\n"
               "       jym shaders <model.jym>\n"
               "       jym skinned <model.jym>\n"
               "       jym gui <model.jym>\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) return usage();
  Jy::TypeInfo::update();
  Jy::Log::update();
  const char* path = argv[2];
  if (std::strcmp(argv[1], "dump") == 0) {
    std::vector<std::uint8_t> bytes;
    if (!ToolFiles::readFile(path, bytes) || bytes.size() > 0x7FFFFFFFu) {
      std::fprintf(stderr, "jym: cannot read %s\n", path);
      return 1;
    }
    std::string text;
    if (!JyTool::dumpModel(bytes, text)) {
      std::fprintf(stderr, "jym: the engine cannot load %s\n%s", path, text.c_str());
      return 1;
    }
    std::fputs(text.c_str(), stdout);
    return 0;
  }
  if (std::strcmp(argv[1], "sample") == 0 || std::strcmp(argv[1], "skinned") == 0) {
    const bool sample = std::strcmp(argv[1], "sample") == 0;
    if (!JyTool::writeModelFile(path, sample ? JyTool::sampleModel() : JyTool::SkinnedCylinder::model())) {
      std::fprintf(stderr, "jym: cannot write %s\n", path);
      return 1;
    }
    return 0;
  }
  if (std::strcmp(argv[1], "shaders") == 0 || std::strcmp(argv[1], "gui") == 0) {
    const bool shaders = std::strcmp(argv[1], "shaders") == 0;
    if (!JyTool::writeModelFile(path, shaders ? JyTool::sampleShaderMaterialModel("checker.jyt")
                                              : JyTool::guiPanelModel(2.0f, 2.0f, "white.jyt"))) {
      std::fprintf(stderr, "jym: cannot write %s\n", path);
      return 1;
    }
    return 0;
  }
  if (std::strcmp(argv[1], "demo") == 0) {
    std::error_code made;
    std::filesystem::create_directories(path, made);
    std::string error;
    if (made || !JyTool::Demo::writeDemo(path, error)) {
      std::fprintf(stderr, "jym: %s\n", made ? made.message().c_str() : error.c_str());
      return 1;
    }
    return 0;
  }
  return usage();
}
