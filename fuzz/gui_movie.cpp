// Movie descriptions from random bytes, built through the config serializer
// (as outside data, so that an error is logged and skipped, never a stop),
// then taken as a movie: the root initialised over the widget kit's files
// (an in-memory file system), every node's dotted path looked up, the tree
// cloned, and the visibility, show, process and hide protocols run on both
// (no GL). Every object built is freed: the top-level objects other than
// "Root" at once, the trees with their movies.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/support/FuzzGuard.h"
#include "gui/ConfigSerializer.h"
#include "gui/GUI.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "jy/core/Config.h"
#include "jy/core/TypeInfo.h"
#include "jy/io/FileSystem_General.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/Scene.h"
#include "tests/gui/GUITestParams.h"
#include "tests/support/MemoryFileSystem.h"
#include "tools/guipack/GuiPack.h"

namespace {

void check(bool condition) {
  if (!condition) std::abort();
}

std::int32_t countNodes(const cGUIJYMovieNode& node) {
  std::int32_t count = 1;
  for (std::int32_t i = 0; i < node.GetChildCount(); ++i) {
    if (const cGUIJYMovieNode* child = node.GetChild(i)) count += countNodes(*child);
  }
  return count;
}

// Every node's path from the root finds a node (itself, or an earlier one
// of the same names).
void lookUpAll(cGUIJYMovieNode& root, cGUIJYMovieNode& node, std::string& path) {
  const std::size_t length = path.size();
  if (!path.empty()) path += '.';
  path.append(node.GetName().view().data, static_cast<std::size_t>(node.GetName().length()));
  check(root.GetNode(Jy::PureString(path.data(), static_cast<std::int32_t>(path.size()))) != nullptr);
  for (std::int32_t i = 0; i < node.GetChildCount(); ++i) {
    if (cGUIJYMovieNode* child = node.GetChild(i)) lookUpAll(root, *child, path);
  }
  path.resize(length);
}

bool nothingShown(const cGUIJYMovieNode& node) {
  if (node.IsShown()) return false;
  for (std::int32_t i = 0; i < node.GetChildCount(); ++i) {
    const cGUIJYMovieNode* child = node.GetChild(i);
    if (child != nullptr && !nothingShown(*child)) return false;
  }
  return true;
}

// Declared files the kit does not have, or of the other kind, would stop
// the library's load (the program's own data): then nothing is loaded and
// the nodes show empty models.
bool loadable(cGraphicsLib& library, const AppTest::MemoryFileSystem& files) {
  const auto has = [&files](const Jy::PureString& name, const char* extension) {
    const std::string file(name.data, static_cast<std::size_t>(name.length));
    return files.files.count("gfx/" + file) != 0 && file.size() > 4 &&
           file.substr(file.size() - 4) == extension;
  };
  for (std::int32_t i = 0; i < library.GetModelNodeCount(); ++i) {
    if (!has(library.GetModelNode(i).file.view(), ".jym")) return false;
  }
  for (std::int32_t i = 0; i < library.GetAnimNodeCount(); ++i) {
    if (!has(library.GetAnimNode(i).file.view(), ".jya")) return false;
  }
  return true;
}

std::int32_t freeModels(cGraphicsLib& library) {
  std::int32_t count = 0;
  for (std::int32_t i = 0; i < library.GetModelNodeCount(); ++i) count += library.GetModelNode(i).pool.count;
  return count;
}

// The host a linked root grafts into: a panel named "Root".
cGUIJYMovie* makeHost(cGraphicsLib& library, Jy::Fp::Scene& scene) {
  auto* root = new cGUIJYModelNode;
  root->SetName("Root");
  root->SetFile("gui_panel.jym");
  auto* host = new cGUIJYMovie;
  host->Initialize(root, &library, &scene);
  return host;
}

void play(cGUIJYMovie& movie, cGUIJYMovie& host, cGraphicsLib& library) {
  cGUIJYMovieNode& root = *movie.GetRoot();
  movie.SetHostMovie(&host);
  host.Show();
  root.SetVisibility(false);
  movie.Show();
  movie.Process(0.1f);
  host.Process(0.1f);
  root.SetVisibility(true);
  movie.Process(2.0f);
  movie.Hide();
  host.Hide();
  check(nothingShown(root));
  check(host.GetRoot()->GetChildCount() == 0);
  movie.Show();
  movie.Hide();
  check(nothingShown(root));
  (void)library;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static AppTest::MemoryFileSystem* files = [] {
    Jy::TypeInfo::update();
    cClassRTIRegistry::GetInstance()->Initialize();
    auto* made = new AppTest::MemoryFileSystem;
    for (const GuiPack::PackageFile& file : GuiPack::graphicsFiles())
      made->files["gfx/" + file.name] = std::string(file.bytes.begin(), file.bytes.end());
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
  GUI::gGUI.Initialize(new GUITest::TestParams);
  cGraphicsLib& library = GUI::gGUI.GetGraphicsLib();
  Jy::Fp::Scene scene;
  JyFuzz::mustNotStop([&] {
    cConfigSerializer serializer;
    serializer.SetOutsideData(true);
    serializer.Create(config, "movie.cfg");
    const cObjectPtr found = serializer.GetObject("Root");
    cGUIJYMovieNode* root = nullptr;
    if (found.mObject != nullptr && found.IsInstanceOf(&cGUIJYMovieNode::s_ClassRTI))
      root = static_cast<cGUIJYMovieNode*>(found.mObject);
    for (cObjectPtr object : serializer.GetRootObjects()) {
      if (object.mObject != nullptr && object.mObject != root) object.Delete();
    }
    if (root == nullptr) return;
    Jy::SharedPointer<cGUIJYMovie> movie(new cGUIJYMovie);
    movie->Initialize(root, &library, &scene);
    Jy::SharedPointer<cGUIJYMovie> host(makeHost(library, scene));
    if (loadable(library, *files)) library.Initialize(false);
    const std::int32_t free = freeModels(library);
    movie->PostInitialize();
    std::string path;
    lookUpAll(*root, *root, path);
    Jy::SharedPointer<cGUIJYMovie> copy(movie->Clone());
    if (copy->GetRoot() != nullptr) {
      check(countNodes(*copy->GetRoot()) <= countNodes(*root));
      check(nothingShown(*copy->GetRoot()));
      path.clear();
      lookUpAll(*copy->GetRoot(), *copy->GetRoot(), path);
      play(*copy, *host, library);
    }
    play(*movie, *host, library);
    // Every model taken is back in its pool.
    check(freeModels(library) >= free);
  });
  GUI::gGUI.Destroy();
  Jy::materialRepository.shutdown();
  Jy::bitmapRepository.shutdown();
  Jy::bitmapRepository.initialize();
  Jy::fileSystem = previous;
  return 0;
}
