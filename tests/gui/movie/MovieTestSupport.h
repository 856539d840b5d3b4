#pragma once

// Movies over the GUI package's own widget kit in a fake file system
// ("gfx/" the graphics, "cfg/" the descriptions), without a graphics
// context: the GUI root, its library, a scene and helpers to build movies
// from description text.

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "gui/GUI.h"
#include "gui/movie/GUIJYGroupNodes.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYMovie.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "jy/core/TypeInfo.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"
#include "tests/gui/GUITestParams.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tools/guipack/GuiPack.h"

namespace MovieTest {

// The object a test needs; a null one fails the test (by an exception
// GoogleTest reports) instead of being used.
template <class T>
T& must(T* pointer) {
  if (pointer == nullptr) throw std::runtime_error("an expected movie object is missing");
  return *pointer;
}

// What a menu host does once its movies are initialised: the library loads
// what they declared, the models' textures load as the game-state switch
// loads them, and everything is uploaded and post-initialised.
inline void finishLoading(cGraphicsLib& library, GUITest::TestParams& params) {
  library.Initialize(false);
  Jy::bitmapRepository.loadTextures_(nullptr, false);
  library.Upload(params.uploads);
  library.Upload();
  library.PostInitialize();
}

// The kit's generated graphics, painted once per test program: painting
// them is most of a case's time, and every case reads the same bytes.
inline const std::vector<GuiPack::PackageFile>& kitGraphics() {
  static const std::vector<GuiPack::PackageFile> files = GuiPack::graphicsFiles();
  return files;
}

class MovieFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    Jy::TypeInfo::update();
    cClassRTIRegistry::GetInstance()->Initialize();
    for (const GuiPack::PackageFile& file : kitGraphics()) files.put("gfx/" + file.name, file.bytes);
    params = new GUITest::TestParams;
    const std::string init = initConfig();
    if (!init.empty()) {
      files.put("cfg/preinit.cfg", init);
      params->initConfig = "cfg/preinit.cfg";
    }
    GUI::gGUI.Initialize(params);
  }
  void TearDown() override {
    movies.clear();
    GUI::gGUI.Destroy();
    Jy::materialRepository.shutdown();
    Jy::bitmapRepository.shutdown();
    Jy::bitmapRepository.initialize();
  }

  // The GUI init configuration the root starts with (none when empty).
  virtual std::string initConfig() const { return {}; }
  cGraphicsLib& lib() { return GUI::gGUI.GetGraphicsLib(); }

  // A movie of the description, initialised and post-initialised with
  // whatever it declared loaded (not shown).
  cGUIJYMovie& load(const std::string& description, const std::string& name = "movie.cfg") {
    files.put("cfg/" + name, description);
    Jy::SharedPointer<cGUIJYMovie>& movie =
        movies.emplace_back(new cGUIJYMovie(Jy::PureString(name.c_str())));
    movie->Initialize(params->loads, &lib(), &scene);
    finishLoading(lib(), *params);
    movie->PostInitialize();
    return *movie;
  }
  template <class T = cGUIJYMovieNode>
  static T& node(cGUIJYMovie& movie, const char* path) {
    return static_cast<T&>(must(must(movie.GetRoot()).GetNode(Jy::PureString(path))));
  }
  static Jy::Point3_float worldPosition(const Jy::Fp::Space& space) {
    const Jy::Matrix_float& m = space.worldMatrix();
    return {m.m[12], m.m[13], m.m[14]};
  }

  JyTest::FakeFileSystem files;
  GUITest::TestParams* params = nullptr;
  Jy::Fp::Scene scene;
  std::vector<Jy::SharedPointer<cGUIJYMovie>> movies;
};

}  // namespace MovieTest
