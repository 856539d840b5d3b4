// The GUI graphics library without a graphics context: declaring from the
// init configuration, loading, the model pools, animations by index, text
// materials, fonts, preloaded textures and the loader-thread rule.
#include "gui/graphics/GraphicsLib.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "gui/GUI.h"
#include "gui/GUIJYTexture.h"
#include "gui/GUILog.h"
#include "jy/core/TypeInfo.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Space.h"
#include "tests/gui/GUITestSupport.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/LogCapture.h"
#include "tools/jya/JyaWriter.h"
#include "tools/jym/GuiEffect.h"
#include "tools/jyt/JytWriter.h"

namespace {

using GUITest::TestParams;

std::vector<std::uint8_t> whiteTexture() {
  return JyTool::solidPlaneJyt(2, 2, Jy::PixelFormat::R8G8B8A8, {255, 255, 255, 255});
}

// Clips "in" 0-1 s and "out" 1-3 s at 30 frames a second.
JyaWriter::Animation twoClips() {
  // 90 frames at 30 frames a second is 3 s, with no tracks and no loop.
  JyaWriter::Animation a;
  a.length = 90;
  a.rate = 30;
  a.clips = {{"in", 0, 30}, {"out", 30, 90}};
  return a;
}

// The GUI root (textures register with its library) over a fake file
// system holding a panel model, a second model, an animation and textures
// under "gfx/"; destroyed after each test.
class GraphicsLibTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Jy::TypeInfo::update();
    cClassRTIRegistry::GetInstance()->Initialize();
    files.put("gfx/panel.jym", JyTool::writeModel(JyTool::guiPanelModel(2.0f, 2.0f, "white.jyt")));
    // The second model has no texture file and names its material "text", which the text-material
    // test looks for.
    files.put("gfx/other.jym", JyTool::writeModel(JyTool::guiPanelModel(1.0f, 1.0f, "", "text")));
    files.put("gfx/white.jyt", whiteTexture());
    files.put("gfx/icon.jyt", whiteTexture());
    files.put("gfx/fade.jya", JyaWriter::write(twoClips()));
  }
  void TearDown() override {
    // The root is the global GUI shared by every test, so it is destroyed and the repositories are
    // emptied and started again before the next test.
    root.Destroy();
    Jy::materialRepository.shutdown();
    Jy::bitmapRepository.shutdown();
    Jy::bitmapRepository.initialize();
  }
  void initialize(const std::string& config) {
    // The configuration is written into the fake file system under the path the parameters name,
    // and Initialize reads it from there.
    files.put("cfg/preinit.cfg", config);
    params = new TestParams;
    params->initConfig = "cfg/preinit.cfg";
    root.Initialize(params);
  }
  cGraphicsLib& lib() { return root.GetGraphicsLib(); }

  JyTest::FakeFileSystem files;
  GUI::cGUI& root = GUI::gGUI;
  TestParams* params = nullptr;
};

TEST_F(GraphicsLibTest, ANodeOfThreeHoldsItsTemplateAndTwoClonesAndMakesAFourthOnDemand) {
  // Num = 3 makes a pool of three: the template first, then two clones.
  initialize("Models = [ { File = panel.jym  CopyFlags = 1  CopyMaterial = 1  NoReload = 0  Num = 3 } ]\n");
  ASSERT_EQ(lib().GetModelNodeCount(), 1);
  const cGraphicsLib::sModelNode& node = lib().GetModelNode(0);
  EXPECT_TRUE(node.loaded);
  EXPECT_TRUE(node.copyMaterial);
  EXPECT_EQ(node.pool.count, 3);
  EXPECT_TRUE(node.pool[0]->IsTemplate());
  EXPECT_FALSE(node.pool[1]->IsTemplate());
  EXPECT_NE(node.templateModel->findSpaceByName("quad"), nullptr);
  EXPECT_NE(node.pool[1]->GetModel()->findSpaceByName("quad"), nullptr) << "a clone is a copy";

  // Clones are handed out first and the template last; a fourth call, with the pool empty, makes a
  // new clone, so the node then owns four resources.
  const cGraphicsLib::sModelRef a = lib().GetModel(0);
  const cGraphicsLib::sModelRef b = lib().GetModel(0);
  const cGraphicsLib::sModelRef c = lib().GetModel(0);
  EXPECT_FALSE(a.resource->IsTemplate());
  EXPECT_TRUE(c.resource->IsTemplate()) << "the template goes last";
  EXPECT_EQ(node.resources.count, 3);
  const cGraphicsLib::sModelRef d = lib().GetModel(0);
  EXPECT_EQ(node.resources.count, 4);
  EXPECT_NE(d.resource, a.resource);
  EXPECT_NE(d.resource, b.resource);
  EXPECT_EQ(node.pool.count, 0);

  // Only the first release of a is taken back: a second release, a null resource and a resource
  // the node never made are all ignored, leaving one model in the pool, which the next request
  // returns.
  lib().ReleaseModel(a);
  lib().ReleaseModel(a);  // twice back would hand one model to two nodes
  lib().ReleaseModel(cGraphicsLib::sModelRef{0, nullptr});
  cGUIManagedModelResource stranger(lib(), new Jy::Fp::Model, false);
  lib().ReleaseModel(cGraphicsLib::sModelRef{0, &stranger});
  EXPECT_EQ(node.pool.count, 1);
  EXPECT_EQ(lib().GetModel(0).resource, a.resource);
}

TEST_F(GraphicsLibTest, ModelsNamedByMoviesAreDeclaredOnFirstUseAndLoadedByTheNextInitialize) {
  initialize("");
  // The first lookup declares the node with one copy flag and a pool of one, and the second finds
  // it; nothing is loaded before the next Initialize.
  const std::int32_t index = lib().FindModelNode("other.jym");
  EXPECT_EQ(lib().FindModelNode("other.jym"), index);
  const cGraphicsLib::sModelNode& node = lib().GetModelNode(index);
  EXPECT_FALSE(node.loaded);
  EXPECT_EQ(node.copyFlags, 1);
  EXPECT_EQ(node.poolSize, 1);
  lib().Initialize(false);
  EXPECT_TRUE(node.loaded);
  EXPECT_EQ(node.pool.count, 1);
  EXPECT_NE(node.templateModel->findSpaceByName("quad"), nullptr);
  // A name that does not fit the node is refused, never cut.
  EXPECT_FATAL(lib().FindModelNode(std::string(65, 'm').c_str()));
  EXPECT_FATAL(lib().FindAnimNode(std::string(65, 'a').c_str()));
}

TEST_F(GraphicsLibTest, AnAnimationOutsideTheTableIsNoneAndLoggedOnce) {
  initialize("Animations = [ { File = fade.jya } ]\n");
  JyTest::LogCapture log(log_gui);
  Jy::Fp::Animation* animation = lib().GetAnimation(0);
  ASSERT_NE(animation, nullptr);
  EXPECT_EQ(animation->clips.count, 2);
  // -1 and 1 fall outside the one-entry animation table, and -1 and 7 outside the model table.
  EXPECT_EQ(lib().GetAnimation(-1), nullptr);
  EXPECT_EQ(lib().GetAnimation(1), nullptr);
  EXPECT_EQ(lib().GetModel(-1).resource, nullptr);
  EXPECT_EQ(lib().GetModel(7).resource, nullptr);
  EXPECT_EQ(log.messages.size(), 2u) << "one message per kind";
}

TEST_F(GraphicsLibTest, TextMaterialsAreFoundOnceTheirModelIsUploaded) {
  // A numeric RenderP sets the material's own priority; "high" is no number, so the entry keeps -1
  // and the material keeps its own 1.
  initialize(
      "MaterialLib = [ { File = other.jym  TextMaterial = text  RenderP = 7 }\n"
      "                { File = panel.jym  TextMaterial = panel  RenderP = high } ]\n");
  ASSERT_EQ(lib().GetTextMaterialCount(), 2);
  const cGraphicsLib::sTextMaterial& text = lib().GetTextMaterial(0);
  ASSERT_NE(text.material, nullptr);
  EXPECT_EQ(text.material->name.view(), Jy::PureString("text"));
  EXPECT_EQ(text.material->renderPriority, 7);
  const cGraphicsLib::sTextMaterial& panel = lib().GetTextMaterial(1);
  EXPECT_EQ(panel.renderPriority, -1) << "a priority that is no number is none";
  ASSERT_NE(panel.material, nullptr);
  EXPECT_EQ(panel.material->renderPriority, 1);
}

TEST_F(GraphicsLibTest, FontsAreKeptUnderTheFontPathAndTheirName) {
  initialize(
      "Fonts = [ { Type = JY  File = menu.fnt }  { Type = Embedded  Name = Title  Default = title.fnt }\n"
      "          { Type = JY  File = menu.fnt }  x ]\n");
  GUI::cGUIFontStorage& fonts = lib().GetFontStorage();
  ASSERT_EQ(fonts.GetCount(), 2);
  EXPECT_EQ(fonts.GetEntry(0).key, Jy::PureString("fonts/menu.fnt"));
  EXPECT_EQ(fonts.GetEntry(1).kind, GUI::cGUIFontStorage::eKind::embedded);
  EXPECT_EQ(fonts.GetEntry(1).file, Jy::PureString("fonts/title.fnt"));
  // The embedded font is claimed by its name under the font path; a bare file name does not match
  // the stored "fonts/menu.fnt" key.
  EXPECT_EQ(fonts.ClaimFontIndex("fonts/", "Title"), 1);
  EXPECT_EQ(fonts.FindFont("menu.fnt"), -1);
}

// Every call of the skin hook is recorded here, and the list is cleared at the start of the test
// that uses it.
std::vector<Jy::Fp::Model*> skinned;
void recordSkin(Jy::Fp::Model* model) { skinned.push_back(model); }

TEST_F(GraphicsLibTest, PreloadedTexturesComeByNameAndGoUpOnceSkinsApplyEveryTime) {
  skinned.clear();
  // A bare name is looked up under the name as written; "gfx/white.jyt" is kept as written, so
  // asking for "gfx/icon.jyt" finds nothing.
  initialize(
      "Textures = [ icon.jyt \"gfx/white.jyt\" ]\n"
      "Models = [ { File = panel.jym  CopyFlags = 1  CopyMaterial = 0  NoReload = 1 } ]\n");
  lib().SetSkinMaterialsHook(&recordSkin);
  EXPECT_EQ(lib().GetPreloadedTextureCount(), 2);
  cGUIJYTexture* icon = lib().GetPreloadedTextureByName("icon.jyt");
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->IsLoaded());
  EXPECT_EQ(lib().GetPreloadedTextureByName("gfx/white.jyt")->repositoryIndex(),
            Jy::bitmapRepository.findTexture("gfx/white.jyt"));
  EXPECT_EQ(lib().GetPreloadedTextureByName("gfx/icon.jyt"), nullptr);
  // Preloaded textures are registered only when PostInitialize uploads them.
  EXPECT_FALSE(icon->isRegistered());
  lib().PostInitialize();
  EXPECT_TRUE(lib().AreTexturesUploaded());
  EXPECT_TRUE(icon->isRegistered());
  EXPECT_TRUE(lib().GetResourceHandler().Contains(icon->resource()));
  // A second PostInitialize calls the skin hook again, each time with a null model.
  lib().PostInitialize();
  EXPECT_EQ(skinned, (std::vector<Jy::Fp::Model*>{nullptr, nullptr}));
  // A clone made on demand takes the skin at once.
  lib().GetModel(0);
  const cGraphicsLib::sModelRef made = lib().GetModel(0);
  ASSERT_EQ(skinned.size(), 3u);
  EXPECT_EQ(skinned[2], made.resource->GetModel());
}

TEST_F(GraphicsLibTest, DeclaringAndLoadingMayRunOnTheLoaderThreadUploadsMayNot) {
  initialize("");
  std::int32_t index = -1;
  bool uploadStopped = false;
  bool cloneStopped = false;
  // The thread writes into locals captured by reference; they are read only after the join.
  std::thread loader([&] {
    index = lib().FindModelNode("panel.jym");
    lib().FindAnimNode("fade.jya");
    lib().Initialize(false);
    try {
      // The guard turns a fatal stop into a FatalStopped exception, so the thread survives to
      // report it.
      JyTest::ScopedFatalThrow guard;
      lib().Upload();
    } catch (const JyTest::FatalStopped&) {
      uploadStopped = true;
    }
    try {
      JyTest::ScopedFatalThrow guard;
      lib().GetModel(index);
      // The first request takes the template; the second makes a clone, whose upload is refused
      // off the main thread.
      lib().GetModel(index);
    } catch (const JyTest::FatalStopped&) {
      cloneStopped = true;
    }
  });
  loader.join();
  EXPECT_TRUE(lib().GetModelNode(index).loaded);
  EXPECT_EQ(lib().GetAnimation(0)->clips.count, 2);
  EXPECT_TRUE(uploadStopped);
  EXPECT_TRUE(cloneStopped) << "a clone made on demand is uploaded";
  // The upload refused on the loader thread runs here on the test's own thread.
  lib().Upload();
}

TEST_F(GraphicsLibTest, ReadingANonStructureModelOrAnimationSkipsIt) {
  initialize(
      "Models = [ plain { File = panel.jym  CopyFlags = 1  CopyMaterial = 0  NoReload = 0 } ]\n"
      "Animations = [ 4 ]\n");
  EXPECT_EQ(lib().GetModelNodeCount(), 1);
  EXPECT_EQ(lib().GetAnimNodeCount(), 0);
}

}  // namespace
