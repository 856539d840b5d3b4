// The tablet skin layer on the GUI packages: its two movies, and the out,
// swap and in of a skin change stepped by the layer.
#include "menu/layers/TabletKZSkinLayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "content/TableInfoHolder.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "jy/load/LoadRepository.h"
#include "menu/skin/GUISkinChangers.h"
#include "shell/Applet.h"
#include "tests/menu/MenuGlFixture.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/TempRoot.h"
#include "tools/jyt/JytWriter.h"

namespace {

class TabletKZSkinLayerGlTest : public MenuTest::MenuGlFixture {
 protected:
  void SetUp() override {
    MenuTest::MenuGlFixture::SetUp();
    if (HasFatalFailure()) return;
    gApplet.mLimitedDevice = false;
    gTableInfoHolder.Destroy();
    gGUISkinHandler.Initialize("none.cfg");
    gGUISkinHandler.SetCompleteLoadsAtOnce(true);
    // `made` goes out of scope at the end of SetUp, so the raw, non-owning `changer` stays valid
    // only through the shared pointer handed to AddChanger; tests read it until TearDown
    // re-initializes the handler.
    auto made = std::make_shared<cTabletKZTextureChanger>();
    // The material named "button" is tied to tablet_backdrop.jyt, the same file name SetUp writes
    // into table 5's folder below.
    made->AddMaterialDef("button", "tablet_backdrop.jyt");
    changer = made.get();
    gGUISkinHandler.AddChanger(made);
    // Table 5's menu skin has the backdrop texture; table 6 has no folder.
    folder = TestSupport::makeTempFolder("kzskin") + "/meta/skin2/";
    std::filesystem::create_directories(folder);
    // Each texture is a 2x2 plane of one RGBA colour. The stream is opened in binary mode so its
    // bytes are written unchanged.
    const std::vector<std::uint8_t> bytes =
        JyTool::solidPlaneJyt(2, 2, Jy::PixelFormat::R8G8B8A8, {200, 10, 10, 255});
    std::ofstream(folder + "tablet_backdrop.jyt", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Its own version of the accents' pattern.
    const std::vector<std::uint8_t> pattern =
        JyTool::solidPlaneJyt(2, 2, Jy::PixelFormat::R8G8B8A8, {10, 200, 10, 255});
    std::ofstream(folder + "gui_skin_pattern.jyt", std::ios::binary)
        .write(reinterpret_cast<const char*>(pattern.data()), static_cast<std::streamsize>(pattern.size()));
    // GetCreateTableInfo fetches or creates the global record for each id. Both records are marked
    // installed and carrying table info; only the skin path and colours differ.
    for (const std::int32_t id : {5, 6}) {
      cTableInfoBase& record = gTableInfoHolder.GetCreateTableInfo(id);
      record.hasTableInfo = true;
      record.state = cTableInfoBase::kStateInstalled;
      record.tableInfo.skinPath = Jy::PureString(id == 5 ? folder.c_str() : "");
      // Table 5 in red over blue, table 6 keeps the default white.
      if (id == 5) {
        const float red[3] = {1.0f, 0.0f, 0.0f};
        const float blue[3] = {0.0f, 0.0f, 1.0f};
        // Each copy is sizeof(red), three floats, so skinColor1 and skinColor2 must hold at least
        // three floats each.
        std::memcpy(record.tableInfo.skinColor1, red, sizeof(red));
        std::memcpy(record.tableInfo.skinColor2, blue, sizeof(blue));
      }
    }
    Jy::LoadRepository repository;
    // Initialize, finishLoading and PostInitialize run in this order, so the post step runs after
    // the fixture's pending loads are finished.
    layer.Initialize(repository, &lib());
    finishLoading();
    layer.PostInitialize();
  }
  void TearDown() override {
    // Deactivate runs even in tests that never call Activate, before Destroy releases the layer.
    layer.Deactivate();
    layer.Destroy();
    // The global handler and table holder are reset the same way SetUp resets them, so the next
    // test starts from the same state.
    gGUISkinHandler.Initialize("none.cfg");
    gTableInfoHolder.Destroy();
    MenuTest::MenuGlFixture::TearDown();
  }

  // SetUp turned on SetCompleteLoadsAtOnce, so one zero-length Process after SetGuiSkin is
  // expected to leave the change prepared. The ASSERT returns only from this helper; the calling
  // test carries on after a failure.
  void loadSkin(std::int32_t skin) {
    gGUISkinHandler.SetGuiSkin(skin);
    gGUISkinHandler.Process(0.0f);
    ASSERT_TRUE(gGUISkinHandler.IsGuiSkinChangePrepared());
  }
  // Steps the layer until the state changes; the steps taken.
  int stepUntilStateLeaves(std::int32_t state, float dt = 1.0f / 30.0f) {
    int steps = 0;
    while (layer.GetChangeState() == state && steps < 200) {
      layer.Process(dt);
      ++steps;
    }
    return steps;
  }
  // AsAnim may give null, so tests assert on anim() before they dereference it.
  cGameGUIJYAnim* anim() const { return layer.GetAnimNode().AsAnim(); }

  cTabletKZSkinLayer layer;
  cTabletKZTextureChanger* changer = nullptr;
  std::string folder;
};

TEST_F(TabletKZSkinLayerGlTest, RotatingSwapsTheMoviesAndKeepsTheAnimationBound) {
  layer.Activate();
  ASSERT_NE(layer.GetCurrentMovie().get(), nullptr);
  EXPECT_EQ(layer.GetCurrentMovie().get(), layer.GetLandscapeMovie().get());
  EXPECT_TRUE(layer.GetLandscapeMovie()->IsShown());
  ASSERT_NE(anim(), nullptr);
  EXPECT_EQ(layer.GetAnimNode().GetMovie().get(), layer.GetLandscapeMovie().get());

  // Odd orientations, 1 and 3, expect the portrait movie and even ones the landscape movie. The
  // loop ends on 0, so landscape is current again when Deactivate is checked.
  for (const std::int32_t orientation : {1, 2, 3, 0}) {
    layer.ChangeOrientation(orientation);
    const bool portrait = orientation % 2 == 1;
    cGUIJYMovie* shown = portrait ? layer.GetPortraitMovie().get() : layer.GetLandscapeMovie().get();
    cGUIJYMovie* hidden = portrait ? layer.GetLandscapeMovie().get() : layer.GetPortraitMovie().get();
    EXPECT_EQ(layer.GetCurrentMovie().get(), shown) << orientation;
    EXPECT_TRUE(shown->IsShown()) << orientation;
    EXPECT_FALSE(hidden->IsShown()) << orientation;
    EXPECT_EQ(layer.GetAnimNode().GetMovie().get(), shown) << orientation;
    EXPECT_NE(anim(), nullptr) << orientation;
  }
  // The loop covered 0 to 3; 4 must stop the program.
  EXPECT_FATAL(layer.ChangeOrientation(4));
  layer.Deactivate();
  // Orientation 0 left the landscape movie current, and Deactivate hides it.
  EXPECT_FALSE(layer.GetLandscapeMovie()->IsShown());
}

TEST_F(TabletKZSkinLayerGlTest, ASkinLoadedWhileHiddenIsTakenAtOnce) {
  // The layer was never activated, so the prepared set is applied at once with no out or in clip,
  // and the change state stays idle.
  loadSkin(5);
  ASSERT_NE(layer.GetAppliedSet(), nullptr);
  EXPECT_EQ(layer.GetAppliedSet(), changer->GetAppliedSet());
  EXPECT_TRUE(layer.GetAppliedSet()->IsApplied());
  EXPECT_EQ(layer.GetChangeState(), cTabletKZSkinLayer::ChangeIdle);
  // A skin without a folder gives the materials their own textures back.
  loadSkin(6);
  EXPECT_EQ(layer.GetAppliedSet(), nullptr);
  EXPECT_EQ(changer->GetAppliedSet(), nullptr);
}

TEST_F(TabletKZSkinLayerGlTest, TheOutAnimationEndsBeforeTheSetIsTakenThenTheInAnimationPlays) {
  layer.Activate();
  // With the layer active, a loaded skin plays the out clip (clip 0) first, and the set waits as
  // pending.
  layer.Process(0.0f);
  loadSkin(5);
  EXPECT_EQ(layer.GetChangeState(), cTabletKZSkinLayer::ChangeOut);
  ASSERT_NE(anim(), nullptr);
  EXPECT_EQ(anim()->GetCurrentClip(), 0);
  EXPECT_TRUE(anim()->IsPlaying());
  ASSERT_NE(layer.GetPendingSet(), nullptr);
  EXPECT_EQ(layer.GetAppliedSet(), nullptr);
  layer.Process(1.0f / 30.0f);
  EXPECT_EQ(layer.GetAppliedSet(), nullptr);  // still going out
  // A count above 1 means the out clip takes more than a single step to finish. Only then is the
  // pending set applied and the in clip (clip 1) started.
  EXPECT_GT(stepUntilStateLeaves(cTabletKZSkinLayer::ChangeOut), 1);
  EXPECT_EQ(layer.GetChangeState(), cTabletKZSkinLayer::ChangeIn);
  EXPECT_NE(layer.GetAppliedSet(), nullptr);
  EXPECT_EQ(layer.GetPendingSet(), nullptr);
  EXPECT_EQ(anim()->GetCurrentClip(), 1);
  EXPECT_GT(stepUntilStateLeaves(cTabletKZSkinLayer::ChangeIn), 1);
  EXPECT_EQ(layer.GetChangeState(), cTabletKZSkinLayer::ChangeIdle);
}

TEST_F(TabletKZSkinLayerGlTest, ALoadDuringTheInAnimationTurnsBackFromTheMirroredPoint) {
  layer.Activate();
  layer.Process(0.0f);
  loadSkin(5);
  stepUntilStateLeaves(cTabletKZSkinLayer::ChangeOut);
  ASSERT_EQ(layer.GetChangeState(), cTabletKZSkinLayer::ChangeIn);
  // A third of the way into the in clip (10 frames at 30 a second).
  layer.Process(0.1f);
  const float in = anim()->GetTime();
  const float inStart = anim()->GetFromTime();
  const float inEnd = anim()->GetToTime();
  // Progress is the clip time scaled between its from and to times. For example, from 2.0 to 2.3
  // with the time at 2.1 gives 1/3. The 0.05 to 0.95 bounds keep the mirrored point away from
  // either end.
  const float progress = (in - inStart) / (inEnd - inStart);
  ASSERT_GT(progress, 0.05f);
  ASSERT_LT(progress, 0.95f);
  loadSkin(6);
  EXPECT_EQ(layer.GetChangeState(), cTabletKZSkinLayer::ChangeOut);
  EXPECT_EQ(anim()->GetCurrentClip(), 0);
  const float outProgress =
      (anim()->GetTime() - anim()->GetFromTime()) / (anim()->GetToTime() - anim()->GetFromTime());
  // A load at in-progress p restarts the out clip at 1 - p. For example, p = 0.33 should give an
  // out progress near 0.67, within 0.02.
  EXPECT_NEAR(outProgress, 1.0f - progress, 0.02f);
}

// The backdrop's accents are drawn with the skin effect: the colour changer
// finds both accent colours in the strip's material, the texture changer
// the three-texture blend of the pattern, and a table's skin moves both.
TEST_F(TabletKZSkinLayerGlTest, TheAccentsTakeTheTablesColoursAndCrossFadeToItsPattern) {
  // The colour and texture changers are added on top of the fixture's texture changer. The
  // searches below run after Activate and UpdateMaterials.
  auto colours = std::make_shared<cGUISkinColorChanger>();
  auto textures = std::make_shared<cGUISkinTextureChanger>();
  gGUISkinHandler.AddChanger(colours);
  gGUISkinHandler.AddChanger(textures);
  layer.Activate();
  gGUISkinHandler.UpdateMaterials(nullptr, false);
  const cGUISkinColorChanger::MaterialNode* accent = nullptr;
  for (const auto& node : colours->GetMaterialNodes())
    if (node.material->name.view() == Jy::PureString("skin_accent")) accent = &node;
  ASSERT_NE(accent, nullptr) << "the strip's material has the accent colours";
  // color1 and color2 are parameter indices into the accent material. They are read below through
  // `parameters[index].value`.
  EXPECT_GE(accent->color1, 0);
  EXPECT_GE(accent->color2, 0);
  std::int32_t pattern = -1;
  // `pattern` is the entry index, or -1 when no entry's material has this name. Before any skin,
  // slot 0 holds the whole weight.
  for (std::size_t i = 0; i < textures->GetEntries().size(); ++i)
    if (textures->GetEntries()[i].material->name.view() == Jy::PureString("skin_pattern"))
      pattern = static_cast<std::int32_t>(i);
  ASSERT_GE(pattern, 0) << "the pattern's material blends three textures";
  EXPECT_FLOAT_EQ(textures->GetWeight(pattern, 0), 1.0f);

  loadSkin(5);
  // A second of steps: the colours have arrived, the pattern has faded over.
  for (int i = 0; i < 40; ++i) gGUISkinHandler.Process(1.0f / 30.0f);
  const auto colour = [&](std::int32_t index) {
    float rgb[3];
    // Three floats are copied out of the parameter and returned as a vector, so EXPECT_EQ compares
    // each channel exactly.
    std::memcpy(rgb, accent->material->parameters[index].value, sizeof(rgb));
    return std::vector<float>{rgb[0], rgb[1], rgb[2]};
  };
  EXPECT_EQ(colour(accent->color1), (std::vector<float>{1.0f, 0.0f, 0.0f}));
  EXPECT_EQ(colour(accent->color2), (std::vector<float>{0.0f, 0.0f, 1.0f}));
  // `target` is the slot the texture fade heads for. Once the fade is done, that slot has weight 1
  // and slot 0 has weight 0.
  const std::int32_t target = textures->GetEntries()[static_cast<std::size_t>(pattern)].target;
  EXPECT_NE(target, 0) << "the table's pattern is the target";
  EXPECT_FLOAT_EQ(textures->GetWeight(pattern, target), 1.0f);
  EXPECT_FLOAT_EQ(textures->GetWeight(pattern, 0), 0.0f);

  // Table 6 has neither: back to white and the package's own pattern.
  loadSkin(6);
  for (int i = 0; i < 40; ++i) gGUISkinHandler.Process(1.0f / 30.0f);
  EXPECT_EQ(colour(accent->color1), (std::vector<float>{1.0f, 1.0f, 1.0f}));
  EXPECT_FLOAT_EQ(textures->GetWeight(pattern, 0), 1.0f);
}

}  // namespace
