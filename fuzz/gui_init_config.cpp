// The GUI init configuration from random bytes, read by the graphics
// library's PreInit and then loaded (Initialize): models, material
// libraries, animations, fonts and textures are declared or refused with a
// stop naming the file and the key (the configuration is the program's own
// data), never a crash. The files it may name live in an in-memory file
// system: a panel model "panel.jym", an animation "fade.jya" and a texture
// "white.jyt" under "gfx/". Whatever was declared is freed by Destroy.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/FuzzGuard.h"
#include "gui/GUI.h"
#include "jy/core/Config.h"
#include "jy/core/TypeInfo.h"
#include "jy/io/FileSystem_General.h"
#include "jy/load/LoadRepository.h"
#include "jy/load/UploadRepository.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/MaterialRepository.h"
#include "tests/gui/GUITestParams.h"
#include "tests/support/MemoryFileSystem.h"
#include "tools/jya/JyaWriter.h"
#include "tools/jym/GuiEffect.h"
#include "tools/jyt/JytWriter.h"

namespace {

template <class T>
std::string bytes(const T& data) {
  return std::string(data.begin(), data.end());
}

void check(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static AppTest::MemoryFileSystem* files = [] {
    Jy::TypeInfo::update();
    auto* made = new AppTest::MemoryFileSystem;
    made->files["gfx/panel.jym"] = bytes(JyTool::writeModel(JyTool::guiPanelModel(2.0f, 2.0f, "white.jyt")));
    made->files["gfx/white.jyt"] =
        bytes(JyTool::solidPlaneJyt(2, 2, Jy::PixelFormat::R8G8B8A8, {255, 255, 255, 255}));
    JyaWriter::Animation fade;
    fade.length = 30;
    fade.rate = 30;
    fade.clips = {{"in", 0, 30}};
    made->files["gfx/fade.jya"] = bytes(JyaWriter::write(fade));
    return made;
  }();
  if (size > 1 << 14) return 0;
  Jy::Config config;
  Jy::TextFileMessages messages;
  if (!config.load(Jy::ConstString(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size)),
                   messages))
    return 0;
  Jy::FileSystem* previous = Jy::fileSystem;
  Jy::fileSystem = files;
  GUI::cGUI root;
  root.Initialize(new GUITest::TestParams);
  cGraphicsLib& library = root.GetGraphicsLib();
  JyFuzz::guard([&] {
    library.PreInit("gfx/", config, "fuzz.cfg");
    for (std::int32_t i = 0; i < library.GetModelNodeCount(); ++i)
      check(library.GetModelNode(i).file.length <= cGraphicsLib::kFileNameCapacity);
    library.Initialize(false);
    for (std::int32_t i = 0; i < library.GetModelNodeCount(); ++i) {
      const cGraphicsLib::sModelNode& node = library.GetModelNode(i);
      check(node.loaded && node.pool.count >= 1 && node.pool.count <= 127);
      library.ReleaseModel(library.GetModel(i));
    }
  });
  root.Destroy();
  Jy::materialRepository.shutdown();
  Jy::bitmapRepository.shutdown();
  Jy::bitmapRepository.initialize();
  Jy::fileSystem = previous;
  return 0;
}
