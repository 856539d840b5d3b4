// The shortcut button row from the generated "layers.cfg", loaded by the
// GUI parameters' default layers as the program's are and driven through the GUI root's
// frames: rebuilding only for a different set, a turn that keeps the set,
// the swapped confirm and cancel looks, presses, the slots' bounds, the
// set's limits, and what the host draws.
#include "menu/layers/ButtonLayer.h"

#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/ConfigSerializer.h"
#include "gui/GUI.h"
#include "gui/GUILayer.h"
#include "gui/GUILog.h"
#include "gui/movie/GUIJYModelNode.h"
#include "jy/core/TypeInfo.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/Graphics.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Scene.h"
#include "menu/LOMMenuObject.h"
#include "menu/layers/BasicGUILayer.h"
#include "menu/widgets/ShortcutButton.h"
#include "shell/StringTable.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/menu/layers/PackageHolder.h"
#include "tests/support/LogCapture.h"
#include "tools/guipack/GuiMenuKit.h"

namespace {

using Set = cButtonLayer::cButtonSet;

// What a screen's delegate was told.
struct Presses {
  void OnEvent(std::int32_t code, std::int32_t slot) { seen.emplace_back(code, slot); }
  std::vector<std::pair<std::int32_t, std::int32_t>> seen;
};

class ButtonLayerTest : public JyTest::GlFixture {
 protected:
  static constexpr int kPixels = 64;
  ButtonLayerTest() : JyTest::GlFixture(kPixels) {}
  void SetUp() override {
    JyTest::GlFixture::SetUp();
    if (HasFatalFailure()) return;
    Jy::TypeInfo::update();
    cClassRTIRegistry::GetInstance()->Initialize();
    EnsureMenuLayerClassesLinked();
    graphics = std::make_unique<Jy::Graphics>(*context);
    // Captions with text: the row is as high as they are.
    table.addData(Jy::PureString("MBOK"), Wide("OK"));
    table.addData(Jy::PureString("MBCANCEL"), Wide("Cancel"));
    table.sort();
    previousTable = StringTable::sInstance;
    StringTable::sInstance = &table;
    start(false);
  }
  void TearDown() override {
    stop();
    StringTable::sInstance = previousTable;
    graphics.reset();
    JyTest::GlFixture::TearDown();
  }

  // A GUI root with the default layers of the generated "layers.cfg", and a
  // host that draws the GUI scene.
  void start(bool xoSwitch) {
    holder = new MenuTest::PackageHolder(std::filesystem::absolute(GUI_PACKAGE_DIR).string() + "/");
    holder->context = context.get();
    holder->graphics = graphics.get();
    holder->xoSwitch = xoSwitch;
    GUI::gGUI.Initialize(holder);
    cLOMDefaultLayersHolder& defaults = holder->GetDefaultLayers();
    defaults.addTo(holder->loads);
    Jy::bitmapRepository.loadTextures_(nullptr, false);
    defaults.initialize(holder->uploads);
    host = std::make_unique<cLOMMenuObject>();
    host->upload();
    defaults.postInitialize();
    layer = defaults.FindLayer<cButtonLayer>().get();
    ASSERT_NE(layer, nullptr);
    ASSERT_EQ(layer->GetLayerName(), Jy::PureString("ButtonLayer"));
  }
  void stop() {
    if (host) host->removeFrom();
    host.reset();
    if (holder != nullptr) holder->GetDefaultLayers().destroy();
    GUI::gGUI.Destroy();
  }

  // GUI frames until the condition holds (false when it never does).
  bool frames(const std::function<bool()>& until, int limit = 240) {
    for (int i = 0; i < limit; ++i) {
      if (until()) return true;
      GUI::gGUI.Process(1.0f / 60.0f);
    }
    return until();
  }
  bool showSet(Set& set) {
    layer->ChangeButtons(&set, nullptr);
    layer->Activate(0);
    return frames([&] { return layer->GetState() == cButtonLayer::kShown; });
  }
  static Set TwoButtons() {
    Set set;
    set.Add(0, Jy::PureString("MBOK"));
    set.Add(1, Jy::PureString("MBCANCEL"));
    return set;
  }
  static std::string Caption(const cGUIShortcutButton& button) {
    const Jy::PureString key = button.GetCaptionKey();
    return std::string(key.data, static_cast<std::size_t>(key.length));
  }

  static Jy::Ucs2 Wide(const char* text) {
    std::vector<std::uint16_t> wide(text, text + std::strlen(text));
    return Jy::Ucs2(Jy::PureUcs2(wide.data(), static_cast<std::int32_t>(wide.size())));
  }

  StringTable table;
  StringTable* previousTable = nullptr;
  std::unique_ptr<Jy::Graphics> graphics;
  MenuTest::PackageHolder* holder = nullptr;  // owned by the GUI root
  std::unique_ptr<cLOMMenuObject> host;
  cButtonLayer* layer = nullptr;
};

// The program ends with the row still shown (a result screen over the
// table): only the GUI root is destroyed. The holder's layers give their
// models back while the graphics library that lent them is alive.
TEST_F(ButtonLayerTest, ARowStillShownGoesWithTheGUIRootBeforeItsLibrary) {
  Set set = TwoButtons();
  ASSERT_TRUE(showSet(set));
  host->removeFrom();
  host.reset();
  GUI::gGUI.Destroy();
  // The root owned the holder and its layers.
  holder = nullptr;
  layer = nullptr;
  EXPECT_EQ(GUI::gGUI.GetParamHolder(), nullptr);
}

TEST_F(ButtonLayerTest, AnIdenticalSetStaysAndOneChangedCaptionByteRebuildsAfterTheOut) {
  Set shown = TwoButtons();
  ASSERT_TRUE(showSet(shown));
  EXPECT_EQ(layer->GetShownSet().GetCount(), 2);
  EXPECT_EQ(Caption(*layer->GetButton(1)), "MBCANCEL");
  EXPECT_TRUE(layer->GetButton(1)->HasFlags(GUI::cGUIComponent::kFlagActive));
  EXPECT_FALSE(layer->GetButton(2)->HasFlags(GUI::cGUIComponent::kFlagActive)) << "only the set's buttons";

  Set same = TwoButtons();
  layer->ChangeButtons(&same, nullptr);
  EXPECT_EQ(layer->GetState(), cButtonLayer::kShown) << "an equal set does not animate";
  EXPECT_TRUE(layer->GetButton(0)->HasFlags(GUI::cGUIComponent::kFlagActive));
  EXPECT_EQ(layer->GetButtonSet(), &same);

  Set changed;
  changed.Add(0, Jy::PureString("MBOK"));
  changed.Add(1, Jy::PureString("MBCANCEM"));
  layer->ChangeButtons(&changed, nullptr);
  EXPECT_EQ(layer->GetState(), cButtonLayer::kRebuilding);
  EXPECT_FALSE(layer->GetButton(0)->HasFlags(GUI::cGUIComponent::kFlagActive)) << "the buttons go out first";
  EXPECT_EQ(Caption(*layer->GetButton(1)), "MBCANCEL") << "not before they are out";
  ASSERT_TRUE(frames([&] { return layer->GetState() == cButtonLayer::kShown; }));
  EXPECT_EQ(Caption(*layer->GetButton(1)), "MBCANCEM");
  EXPECT_EQ(layer->GetShownSet().GetEntry(1).Caption(), Jy::PureString("MBCANCEM"));
  EXPECT_TRUE(layer->GetButton(1)->HasFlags(GUI::cGUIComponent::kFlagActive));

  // A changed slot alone counts too; a shorter set leaves the rest out.
  Set one;
  one.Add(2, Jy::PureString("MBOK"));
  layer->ChangeButtons(&one, nullptr);
  EXPECT_EQ(layer->GetState(), cButtonLayer::kRebuilding);
  ASSERT_TRUE(frames([&] { return layer->GetState() == cButtonLayer::kShown; }));
  EXPECT_EQ(layer->GetShownSet().GetCount(), 1);
  EXPECT_FALSE(layer->GetButton(1)->HasFlags(GUI::cGUIComponent::kFlagActive));
}

TEST_F(ButtonLayerTest, ActivationAndDeactivationOnlyFromTheirStatesAndTheOutDropsTheSet) {
  Set set = TwoButtons();
  ASSERT_TRUE(showSet(set));
  layer->Activate(0);
  EXPECT_EQ(layer->GetState(), cButtonLayer::kShown) << "activating while on does nothing";
  layer->Deactivate(0);
  EXPECT_EQ(layer->GetState(), cButtonLayer::kHiding);
  layer->Deactivate(0);
  EXPECT_EQ(layer->GetState(), cButtonLayer::kHiding) << "deactivating while hiding does nothing";
  EXPECT_TRUE(layer->GetMovie()->IsShown()) << "the out plays first";
  ASSERT_TRUE(frames([&] { return layer->GetState() == cButtonLayer::kOff; }));
  EXPECT_FALSE(layer->GetMovie()->IsShown());
  EXPECT_EQ(layer->GetButtonSet(), nullptr);
  EXPECT_FALSE(layer->IsActive());
}

TEST_F(ButtonLayerTest, ATurnKeepsTheSetAndShowsItInTheOtherOrientationsMovie) {
  // A platform that turns the display at once makes the layer ready
  // without its out; otherwise the out plays first.
  for (const bool osRotates : {false, true}) {
    SCOPED_TRACE(osRotates);
    holder->osRotates = osRotates;
    holder->orientation = 0;
    ASSERT_TRUE(
        frames([&] { return GUI::gGUI.GetOrientation() == 0 && !GUI::gGUI.IsChangingOrientation(); }));
    Set set = TwoButtons();
    ASSERT_TRUE(showSet(set));
    const cGUIJYMovie* before = layer->GetMovie().get();
    holder->orientation = 1;
    GUI::gGUI.Process(1.0f / 60.0f);
    if (osRotates) {
      EXPECT_EQ(layer->GetState(), cButtonLayer::kWaitingForOrientation) << "shown again at once";
    } else {
      EXPECT_EQ(layer->GetState(), cButtonLayer::kHiding) << "the turn starts with the out";
      EXPECT_FALSE(layer->IsReadyForOrientationChange());
      EXPECT_TRUE(GUI::gGUI.IsChangingOrientation());
    }
    ASSERT_TRUE(frames([&] { return !GUI::gGUI.IsChangingOrientation(); }));
    ASSERT_TRUE(frames([&] { return layer->GetState() == cButtonLayer::kShown; }));
    EXPECT_EQ(GUI::gGUI.GetOrientation(), 1);
    EXPECT_NE(layer->GetMovie().get(), before) << "the portrait movie";
    EXPECT_TRUE(layer->GetMovie()->IsShown());
    EXPECT_FALSE(before->IsShown());
    EXPECT_EQ(layer->GetButtonSet(), &set);
    EXPECT_EQ(layer->GetShownSet().GetCount(), 2);
    EXPECT_EQ(Caption(*layer->GetButton(0)), "MBOK");
    EXPECT_EQ(layer->GetButton(0)->GetOwner().GetMovie().get(), layer->GetMovie().get())
        << "the buttons follow the movie";
    EXPECT_TRUE(layer->GetButton(0)->GetOwner().IsVisible());
    // A later plain deactivation drops the set again.
    layer->Deactivate(0);
    ASSERT_TRUE(frames([&] { return !layer->IsActive(); }));
    EXPECT_EQ(layer->GetButtonSet(), nullptr);
  }
}

TEST_F(ButtonLayerTest, SwappedConfirmAndCancelSwapTheFirstTwoSlotsLooks) {
  const Jy::Texture* plain[2] = {layer->GetSlotTexture(0)->texture(), layer->GetSlotTexture(1)->texture()};
  ASSERT_NE(plain[0], plain[1]);
  EXPECT_FLOAT_EQ(layer->GetSlotSize(0), 0.5f);
  EXPECT_FLOAT_EQ(layer->GetSlotSize(1), 0.4f);
  stop();
  start(true);
  EXPECT_EQ(layer->GetSlotTexture(0)->texture(), plain[1]);
  EXPECT_EQ(layer->GetSlotTexture(1)->texture(), plain[0]);
  EXPECT_FLOAT_EQ(layer->GetSlotSize(0), 0.4f);
  EXPECT_FLOAT_EQ(layer->GetSlotSize(1), 0.5f);
  EXPECT_FLOAT_EQ(layer->GetSlotSize(2), 0.5f) << "other slots stay";
  // An entry of slot 0 shows slot 1's icon width, and still reports slot 0.
  Set set;
  set.Add(0, Jy::PureString("MBOK"));
  Presses presses;
  set.SetDelegate(Set::Delegate::create<Presses, &Presses::OnEvent>(presses));
  ASSERT_TRUE(showSet(set));
  const cGUIShortcutButton& button = *layer->GetButton(0);
  EXPECT_TRUE(button.HasIcon());
  EXPECT_NEAR(button.GetWidth(), button.GetCaptionWidth() + 0.4f + cGUIShortcutButton::kIconGap, 1e-5f);
  layer->GetButton(0)->GenerateEvent(0);
  EXPECT_EQ(presses.seen, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 0}}));
}

TEST_F(ButtonLayerTest, PressesReachTheSetsDelegateAsSlotsAndOnesBeyondTheCountAreIgnored) {
  Set set;
  set.Add(2, Jy::PureString("MBOK"));
  set.Add(1, Jy::PureString("MBCANCEL"));
  Presses presses;
  set.SetDelegate(Set::Delegate::create<Presses, &Presses::OnEvent>(presses));
  ASSERT_TRUE(showSet(set));
  layer->GetButton(1)->GenerateEvent(0);
  layer->GetButton(0)->GenerateEvent(1);
  layer->GetButton(2)->GenerateEvent(0);  // beyond the set's two
  layer->GetButton(3)->GenerateEvent(0);
  EXPECT_EQ(presses.seen, (std::vector<std::pair<std::int32_t, std::int32_t>>{{0, 1}, {1, 2}}));
  // A set without a delegate, and no set at all, take presses quietly.
  Set silent = TwoButtons();
  layer->ChangeButtons(&silent, nullptr);
  layer->GetButton(0)->GenerateEvent(0);
  layer->ChangeButtons(nullptr, nullptr);
  layer->GetButton(0)->GenerateEvent(0);
  EXPECT_EQ(presses.seen.size(), 2u);
}

TEST_F(ButtonLayerTest, ASlotOutsideTheEightIsRefusedNamingTheFile) {
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("button_layer_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    const char* slot;
    bool refused;
  };
  const Case cases[] = {{"7", false}, {"8", true}, {"-1", true}, {"200", true}, {"one", true}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.slot);
    // A file of its own each: the GUI caches configurations by path.
    const std::filesystem::path file = dir / ("buttons_" + std::to_string(n++) + ".cfg");
    std::ofstream(file) << "Row = { Class = cButtonLayer  Buttons = [ { Button = " << c.slot
                        << "  Size = 0.25 } ] }\n";
    // Read as outside data, the refusal is logged and the element
    // skipped; the program's own files stop with the same message.
    JyTest::LogCapture log(log_gui_config);
    cConfigSerializer serializer;
    serializer.SetOutsideData(true);
    ASSERT_TRUE(serializer.Create(Jy::PureString(file.string().c_str())));
    ASSERT_EQ(serializer.GetRootObjects().count, 1);
    const Jy::SharedPointer<GUI::cGUILayer> made(
        GUI::cGUILayer::FromObject(serializer.GetRootObjects()[0], serializer, Jy::PureString("Row")));
    ASSERT_NE(made.get(), nullptr);
    const auto& row = static_cast<const cButtonLayer&>(*made);
    EXPECT_EQ(serializer.GetDataErrorCount(), c.refused ? 1 : 0);
    EXPECT_FLOAT_EQ(row.GetSlotSize(7), c.refused ? 0.0f : 0.25f);
    if (c.refused) {
      EXPECT_TRUE(log.Saw(file.filename().string())) << testing::PrintToString(log.messages);
      EXPECT_TRUE(log.Saw("slot 0 to 7")) << testing::PrintToString(log.messages);
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(ButtonSet, HoldsFourEntriesAndCutsCaptionsOnACharacterBoundary) {
  Set set;
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(set.Add(i, Jy::PureString("MBOK")));
  EXPECT_FALSE(set.Add(4, Jy::PureString("MBOK"))) << "a fifth entry is dropped";
  EXPECT_EQ(set.GetCount(), 4);
  set.Clear();
  EXPECT_FALSE(set.Add(8, Jy::PureString("MBOK")));
  EXPECT_FALSE(set.Add(-1, Jy::PureString("MBOK")));
  EXPECT_EQ(set.GetCount(), 0);

  const std::string e2 = "\xC3\xA9";          // 2 bytes
  const std::string e3 = "\xE2\x82\xAC";      // 3 bytes
  const std::string e4 = "\xF0\x9F\x8E\xB1";  // 4 bytes
  struct Case {
    std::string caption;
    std::int32_t kept;
  };
  const Case cases[] = {
      {std::string(64, 'a'), 64},      {std::string(65, 'a'), 64},      {std::string(63, 'a') + e2, 63},
      {std::string(62, 'a') + e2, 64}, {std::string(62, 'a') + e3, 62}, {std::string(61, 'a') + e4, 61},
      {std::string(60, 'a') + e4, 64}, {e3 + std::string(70, 'b'), 64}, {"", 0},
  };
  for (const Case& c : cases) {
    Set one;
    ASSERT_TRUE(one.Add(0, Jy::PureString(c.caption.data(), static_cast<std::int32_t>(c.caption.size()))));
    const Jy::PureString kept = one.GetEntry(0).Caption();
    EXPECT_EQ(kept.length, c.kept) << c.caption.size();
    EXPECT_EQ(std::string(kept.data, static_cast<std::size_t>(kept.length)), c.caption.substr(0, c.kept));
  }
}

TEST_F(ButtonLayerTest, TheHostDrawsTheBorderedBackgroundAndTheButtonRow) {
  Set set;
  set.Add(0, Jy::PureString("MBOK"));
  set.Add(1, Jy::PureString("MBCANCEL"));
  ASSERT_TRUE(showSet(set));
  // The scene is drawn through the row's camera (a screen layer sets one
  // in the menus): -4..4 across and up, kPixels wide.
  cGUIJYModelNode* model = cGUIJYModelNode::AsModelNode(layer->GetMovie()->GetRoot());
  ASSERT_NE(model, nullptr);
  host->GetScene()->explicitCamera = static_cast<Jy::Fp::Camera*>(model->FindSpaceByName("Cam_GUI"));
  ASSERT_NE(host->GetScene()->explicitCamera, nullptr);
  GUI::gGUI.PreRender();
  host->prerender();
  graphics->lock();
  graphics->setViewport(0, 0, kPixels, kPixels);
  glDepthMask(GL_TRUE);
  context->depthWritesEnabled = true;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  host->RenderSceneToPrimary();
  auto pixel = [&](float x, float y) {
    const float scale = kPixels / (2.0f * 4.0f);
    unsigned char rgba[4] = {};
    glReadPixels(static_cast<GLint>((x + 4.0f) * scale), static_cast<GLint>((y + 4.0f) * scale), 1, 1,
                 GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return std::uint32_t{rgba[0]} << 16 | std::uint32_t{rgba[1]} << 8 | rgba[2];
  };
  const float w = layer->GetRowHalfWidth();
  const float h = layer->GetRowHalfHeight();
  ASSERT_GT(w, 0.5f);
  ASSERT_GT(h, 0.05f);
  ASSERT_LT(w + 0.5f, GuiPack::kRowBackgroundWidth / 2.0f) << "the frame reaches past the border";
  ASSERT_LT(h + 0.3f, GuiPack::kRowBackgroundHeight / 2.0f);
  // The first button's icon (slot 0: the kit's green) starts the row.
  const Jy::Matrix_float& placed =
      cGUIJYModelNode::AsModelNode(layer->GetButton(0)->GetOwner().GetNode())->GetRootSpace()->worldMatrix();
  const float iconX = placed.m[12] + GuiPack::kPromptIconX;
  const std::uint32_t green = pixel(iconX, placed.m[13]);
  EXPECT_GT((green >> 8) & 0xFF, 150u) << std::hex << green;
  EXPECT_LT(green >> 16, 80u) << std::hex << green;
  EXPECT_NEAR(iconX - 0.25f, -w, 0.05f) << "the row is centred in the area";
  // The red frame shows just outside the row's left end, inside the border.
  const std::uint32_t frame = pixel(-w - 0.08f, 0.0f);
  EXPECT_GT(frame >> 16, 120u) << std::hex << frame;
  EXPECT_LT((frame >> 8) & 0xFF, 60u) << std::hex << frame;
  // Past the border the frame is cut away.
  EXPECT_EQ(pixel(-w - 0.5f, 0.0f) >> 16, 0u);
  EXPECT_EQ(pixel(0.0f, h + 0.3f) >> 16, 0u);
  host->GetScene()->explicitCamera = nullptr;  // it goes with the movie
}

// A screen without shortcuts shows the row empty: no frame stands alone
// where the row would be (a red dash beside the menus, a grey bar over the
// tutorial).
TEST_F(ButtonLayerTest, AnEmptySetShowsNoFrame) {
  Set empty;
  ASSERT_TRUE(showSet(empty));
  cGUIJYModelNode* model = cGUIJYModelNode::AsModelNode(layer->GetMovie()->GetRoot());
  ASSERT_NE(model, nullptr);
  host->GetScene()->explicitCamera = static_cast<Jy::Fp::Camera*>(model->FindSpaceByName("Cam_GUI"));
  ASSERT_NE(host->GetScene()->explicitCamera, nullptr);
  GUI::gGUI.PreRender();
  host->prerender();
  graphics->lock();
  graphics->setViewport(0, 0, kPixels, kPixels);
  glDepthMask(GL_TRUE);
  context->depthWritesEnabled = true;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  host->RenderSceneToPrimary();
  std::vector<unsigned char> rgba(static_cast<std::size_t>(kPixels * kPixels * 4));
  glReadPixels(0, 0, kPixels, kPixels, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
  int lit = 0;
  for (std::size_t i = 0; i < rgba.size(); i += 4)
    if (rgba[i] + rgba[i + 1] + rgba[i + 2] > 0) ++lit;
  EXPECT_EQ(lit, 0) << "something drawn for an empty row";
  host->GetScene()->explicitCamera = nullptr;  // it goes with the movie
}

}  // namespace
