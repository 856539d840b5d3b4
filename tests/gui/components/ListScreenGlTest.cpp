// The GUI package's list screen drawn headless on a 64 x 64 surface through
// the kit's camera (8 pixels a unit over -4..4): a list box of 20 rows with
// its scroll bar, a scrolling text, a labelled area layout and a dial. A
// recorded drag and wheel steps (the input recording's format 2) scroll the
// list; the picture shows the rows the list rests on, faded at the clip's
// edges; a flick turns the dial, which settles on an option.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "gui/GUI.h"
#include "gui/components/DialSwitch.h"
#include "gui/components/Labels.h"
#include "gui/components/ListBox.h"
#include "gui/components/ScrollBar.h"
#include "gui/components/ScrollableText.h"
#include "gui/layout/GUIAreaLayoutComponent.h"
#include "gui/movie/GUIJYGroupNodes.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "gui/screens/GUIScreen.h"
#include "host/input/InputRecording.h"
#include "jy/core/EngineClock.h"
#include "jy/input/Gamepad.h"
#include "jy/input/ViewInput.h"
#include "jy/render/Graphics.h"
#include "jy/scene/Camera.h"
#include "jy/scene/GuideShapes.h"
#include "jy/scene/Scene.h"
#include "tests/gui/PackageParams.h"
#include "tests/gui/movie/MovieTestSupport.h"
#include "tests/gui/screens/ScreenTestSupport.h"
#include "tests/jy/render/GlFixture.h"
#include "tools/guipack/GuiListKit.h"

namespace {

using MovieTest::must;

constexpr std::int32_t kItems = 20;
constexpr int kPixels = 64;
constexpr float kPixelsPerUnit = kPixels / (2.0f * GuiPack::kCameraExtent);

Jy::Ucs2 ucs2(const std::string& text) {
  Jy::Ucs2 out;
  out.set(text.c_str(), static_cast<std::int32_t>(text.size()));
  return out;
}

// A row of the list: a swatch by the data index (white, yellow, green in
// turn) and the row's number.
class Row : public cBasicGUIComponent {
 public:
  Row(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie, std::int32_t slot)
      : cBasicGUIComponent(group, movie, Jy::PureString(("Root.List.Row" + std::to_string(slot)).c_str()),
                           slot) {}
  void SetupNodes() override {
    const char* names[3] = {"White", "Yellow", "Green"};
    for (int i = 0; i < 3; ++i) mSwatch[i].Set(mOwner.GetMovie(), mOwner.FindNodeByName(names[i]));
    mLabel.Set(mOwner.GetMovie(), mOwner.FindNodeByName("Label"));
  }
  void Activate() override { SetFlags(kFlagActive); }
  void Deactivate() override { ClearFlags(kFlagActive); }
  void Deactivated() override { ClearFlags(kFlagActive); }
  void Show(std::int32_t index, bool inData) {
    for (int i = 0; i < 3; ++i) (inData && index % 3 == i) ? mSwatch[i].Show() : mSwatch[i].Hide();
    const Jy::Ucs2 label = ucs2(inData ? "Row " + std::to_string(index + 1) : std::string());
    GUI::detail::ShowLabelText(mLabel, Jy::PureUcs2(label.data, label.length));
  }
  void Clip(const cGUIJYMovieNodeOwner& clip) const { mOwner.SetWorldBorder(clip, 0); }

 private:
  cGUIJYMovieNodeOwner mSwatch[3];
  cGUIJYMovieNodeOwner mLabel;
};

class Rows : public cGUIListBox::cHandlerInterface {
 public:
  Rows(const Jy::SharedPointer<cGUIJYMovie>& movie) : mMovie(movie) {}
  std::int32_t GetDataSize() const override { return kItems; }
  std::int32_t Initialize(GUI::cGUIComponentGroup* rows, GUI::cGUITouchHandler*,
                          cGUIJYMovieNodeOwner* owner) override {
    for (std::int32_t s = 0; s < GuiPack::kListRows + 2; ++s) mRows.push_back(new Row(rows, mMovie, s));
    mClip.Set(mMovie, must(owner).FindNodeByName("Clip"));
    return GuiPack::kListRows + 2;
  }
  std::int32_t OnMovieChanged(GUI::cGUIComponentGroup*, GUI::cGUITouchHandler*,
                              cGUIJYMovieNodeOwner*) override {
    return GuiPack::kListRows + 2;
  }
  void SetupRow(GUI::cGUIComponentGroup*, std::int32_t slot, std::int32_t index, bool) override {
    mRows[static_cast<std::size_t>(slot)]->Show(index, index >= 0 && index < kItems);
  }
  void PostUpdate() override { Fade(); }
  void SetFocused(GUI::cGUIComponentGroup*, std::int32_t, std::int32_t) override {}
  void Fade() const {
    if (cGUIJYMovieNode* clip = mClip.GetNode();
        clip != nullptr && clip->GetKind() == cGUIJYMovieNode::kKindClipArea)
      static_cast<cGUIJYClipAreaNode*>(clip)->OnWorldMatrixChanged();
    for (const Row* row : mRows) row->Clip(mClip);
  }

 private:
  Jy::SharedPointer<cGUIJYMovie> mMovie;
  std::vector<Row*> mRows;
  cGUIJYMovieNodeOwner mClip;
};

// Five options of one unit side by side, shown by a pool of option quads
// placed along the dial's area.
class Dial : public cDialSwitchComponent {
 public:
  Dial(GUI::cGUIComponentGroup* group, const Jy::SharedPointer<cGUIJYMovie>& movie)
      : cDialSwitchComponent(group, movie, Jy::PureString("Root.List.Dial"), 40) {
    mAxis = kAxisHorizontal;
    mButtonSpeed = 3.0f;
  }
  void SetupNodes() override {
    cDialSwitchComponent::SetupNodes();
    for (int i = 0; i < 5; ++i) {
      mPool[i].Set(mOwner.GetMovie(), mOwner.FindNodeByName(("Option" + std::to_string(i)).c_str()));
      mFree[i] = true;
      mPool[i].Hide();
    }
  }
  void InitOptions() override { mPeriod = 5.0f; }
  void DeactivateVisibleOptions(bool) override {
    for (std::int32_t i = 0; i < mVisible.count; ++i) Release(mVisible[i]);
  }
  void DeactivateVisibleOption(std::int32_t visible) override { Release(mVisible[visible]); }
  void SetupVisibleOption(sVisibleOption& option, float) override {
    for (int i = 0; i < 5; ++i) {
      if (!mFree[i]) continue;
      mFree[i] = false;
      mPool[i].Show();
      option.object = &mPool[i];
      return;
    }
  }
  void UpdateVisibleOption(sVisibleOption& option, float relative, float) override {
    auto* node = static_cast<cGUIJYMovieNodeOwner*>(option.object);
    const cGUIJYRectangleAreaNode* area = mArea.AsArea();
    if (node == nullptr || area == nullptr || area->GetRectangle() == nullptr) return;
    Jy::Matrix_float m = area->GetRectangle()->worldMatrix();
    for (int k = 0; k < 3; ++k) m.m[12 + k] += m.m[k] * relative;
    m.m[14] += 0.05f;
    node->SetWorldMatrix(m);
  }
  std::int32_t GetOptionNum() const override { return 5; }
  sOptionInfo GetOptionInfo(std::int32_t i) const override { return {static_cast<float>(i) + 0.5f, 1.0f}; }

 private:
  void Release(sVisibleOption& option) {
    auto* node = static_cast<cGUIJYMovieNodeOwner*>(option.object);
    if (node == nullptr) return;
    node->Hide();
    mFree[node - mPool] = true;
    option.object = nullptr;
  }
  cGUIJYMovieNodeOwner mPool[5];
  bool mFree[5] = {};
};

// The title as a layout object: it measures a fixed size and puts the
// title's model where the layout places it (hundredths of a unit, y down
// from the area's top-left corner).
class Title : public GUI::cGUILayoutContainer {
 public:
  explicit Title(cGUIJYMovieNodeOwner title) : mTitle(std::move(title)) {}
  bool OnMeasure(const GUI::sGUILayoutMeasureParam& spec) override {
    mMeasuredSize = {spec.x.size, 60};
    return true;
  }
  bool OnLayout(const GUI::sGUILayoutRefPosition& at, const GUI::sGUILayoutSize& size) override {
    const auto* rectangle = static_cast<const Jy::Fp::Transformable_MaxRectangle*>(at.reference);
    if (rectangle == nullptr) return false;
    Jy::Matrix_float m = rectangle->worldMatrix();
    const float x = (static_cast<float>(at.x) + static_cast<float>(size.width) / 2.0f) / 100.0f;
    const float y = -(static_cast<float>(at.y) + static_cast<float>(mMeasuredSize.height) / 2.0f) / 100.0f;
    for (int k = 0; k < 3; ++k) m.m[12 + k] += m.m[k] * x + m.m[4 + k] * y;
    m.m[14] += 0.05f;
    mTitle.SetWorldMatrix(m);
    placedAt = {at.x, at.y};
    return true;
  }
  const GUI::cGUILayoutParam* GetParams() const override { return nullptr; }
  std::array<std::int32_t, 2> placedAt = {};

 private:
  cGUIJYMovieNodeOwner mTitle;
};

class ListHandler : public GUI::cGUIScreenHandler {
 public:
  void OnInitialize(Jy::LoadRepository&) override {
    const Jy::SharedPointer<cGUIJYMovie>& movie = mScreen->GetMovie();
    rows = Jy::SharedPointer<Rows>(new Rows(movie));
    cGUIListBox::sDescriptor d;
    d.highlightOnlyFocused = false;
    list = new cGUIListBox(mComponents, d, Jy::SharedPointer<cGUIListBox::cHandlerInterface>(rows.get()),
                           movie, Jy::PureString("Root.List"), 10);
    bar = new cGUIScrollBar(mComponents, movie, Jy::PureString("Root.List"), 20);
    bar->SetTarget(list->GetScrollBarTarget());
    text = new cScrollableTextComponent(mComponents, movie, Jy::PureString("Root.List.Text"), {}, 30);
    dial = new Dial(mComponents, movie);
    cGUIJYMovieNodeOwner title;
    title.Set(movie, Jy::PureString("Root.List.Layout.Title"));
    auto* linear = new GUI::cGUILayoutLinear;
    // The container holds its children without owning them.
    titleObject = std::make_unique<Title>(title);
    linear->AddChild(titleObject.get());
    layout =
        new cGUIAreaLayoutComponent(mComponents, movie, Jy::PureString("Root.List.Layout.Area"), 50, linear);
    label = new cSimpleLabelComponent(mComponents, movie, Jy::PureString("Root.List.Layout.Title.Label"), 60,
                                      false);
    list->AddTo(mTouch);
    bar->AddTo(mTouch);
    text->GetTouchMember().AddTo(mTouch);
    dial->AddTo(mTouch);
  }
  void StartActivation() override {
    std::string body;
    for (int i = 1; i <= 30; ++i) body += "Line " + std::to_string(i) + " of the scrolling text\n";
    const Jy::Ucs2 t = ucs2(body);
    text->SetText(Jy::PureUcs2(t.data, t.length), 0, 0);
    const Jy::Ucs2 caption = ucs2("Options");
    label->SetText(Jy::PureUcs2(caption.data, caption.length));
    label->GetOwner().Show();
  }
  void OnComponentEvent(std::int32_t, std::int32_t) override {}
  // The fades follow the rows wherever the list's animation moved them.
  void OnUpdate(float) override { rows->Fade(); }

  Jy::SharedPointer<Rows> rows;
  cGUIListBox* list = nullptr;
  cGUIScrollBar* bar = nullptr;
  cScrollableTextComponent* text = nullptr;
  Dial* dial = nullptr;
  cGUIAreaLayoutComponent* layout = nullptr;
  std::unique_ptr<Title> titleObject;
  cSimpleLabelComponent* label = nullptr;
};

// A drag up the list by a row and a bit over 8 frames, let go, then wheel
// notches down (toward the end) over the list: one, one, two at once and one.
const char* kRecording = R"(pinball-input 2
0 0 0 0 0 0 0 0 0 0 0 0 0 0
10 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.3125 0.6
11 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.3125 0.58
12 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.3125 0.56
13 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.3125 0.54
14 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.3125 0.52
15 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.3125 0.50
16 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.3125 0.48
19 0 0 0 0 0 0 0 0 0 0 0 0 0
60 0 0 0 0 0 0 0 0 0 0 0 0 0 P 0.3125 0.5
61 0 0 0 0 0 0 0 0 0 0 0 0 0 P 0.3125 0.5 W -1
62 0 0 0 0 0 0 0 0 0 0 0 0 0 P 0.3125 0.5
90 0 0 0 0 0 0 0 0 0 0 0 0 0 P 0.3125 0.5 W -1
91 0 0 0 0 0 0 0 0 0 0 0 0 0 P 0.3125 0.5
120 0 0 0 0 0 0 0 0 0 0 0 0 0 P 0.3125 0.5 W -2
121 0 0 0 0 0 0 0 0 0 0 0 0 0 P 0.3125 0.5
150 0 0 0 0 0 0 0 0 0 0 0 0 0 P 0.3125 0.5 W -1
151 0 0 0 0 0 0 0 0 0 0 0 0 0 P 0.3125 0.5
180 0 0 0 0 0 0 0 0 0 0 0 0 0
)";

class ListScreenGlTest : public JyTest::GlFixture {
 protected:
  ListScreenGlTest() : GlFixture(kPixels) {}
  void SetUp() override {
    JyTest::GlFixture::SetUp();
    if (HasFatalFailure()) return;
    Jy::TypeInfo::update();
    cClassRTIRegistry::GetInstance()->Initialize();
    Jy::gamepads[0] = Jy::Gamepad();
    Jy::gamepadFeed = &feed;
    eaglTouches = &touches;
    params = new GUITest::PackageParams(std::filesystem::absolute(GUI_PACKAGE_DIR).string() + "/");
    params->context = context.get();
    GUI::gGUI.Initialize(params);
    graphics = std::make_unique<Jy::Graphics>(*context);
    collection = new ScreenTest::TestCollection;
    layers.add(Jy::SharedPointer<GUI::cGUILayer>(collection));
    handler = new ListHandler;
    collection->mScreens.add(new GUI::cGUIScreen(handler, "List", "gui_list.cfg", collection));
    collection->mScene = &scene;
    collection->Initialize(params->loads, &GUI::gGUI.GetGraphicsLib());
    MovieTest::finishLoading(GUI::gGUI.GetGraphicsLib(), *params);
    collection->Upload(params->uploads);
    collection->PostInitialize();
    collection->Activate("List", 0);
    cGUIJYMovie& movie = *collection->GetScreenByName(Jy::PureString("List"))->GetMovie();
    auto& dummy = static_cast<cGUIDummyLinkNode&>(must(must(movie.GetRoot()).GetNode("Root.Camera")));
    scene.explicitCamera = static_cast<Jy::Fp::Camera*>(&must(dummy.GetDummy()));
    for (int i = 0; i < 10; ++i) frame();
  }
  void TearDown() override {
    eaglTouches = nullptr;
    Jy::gamepadFeed = nullptr;
    Jy::gamepads[0] = Jy::Gamepad();
    if (collection != nullptr) collection->Destroy();
    layers.destroy();
    graphics.reset();
    GUI::gGUI.Destroy();
    JyTest::GlFixture::TearDown();
  }
  // The recorded input of that frame, as the program's replay gives it.
  void apply(const Host::InputSample& sample) {
    feed.setPointer(sample.pointer, sample.pointerX, sample.pointerY);
    if (sample.wheel != 0) feed.addWheelSteps(sample.wheel);
    touches.resize(0);
    for (std::int32_t k = 0; k < sample.touchCount; ++k) {
      const Host::InputSample::Touch& t = sample.touches[static_cast<std::size_t>(k)];
      Jy::EAGLTouch& touch = touches.add();
      touch.handle = static_cast<std::uint64_t>(t.id);
      touch.id = t.id;
      touch.x = t.x;
      touch.y = t.y;
    }
  }
  // One frame of 1/30 s: input, the screen, and the picture.
  void frame() {
    clock.advanceMilliseconds(33);
    Jy::Gamepad::processAll(1.0f / 30.0f);
    GUI::gGUI.GetInput().Update(1.0f / 30.0f, 0, layers);
    collection->Process(1.0f / 30.0f);
    collection->PreRender();
    glDepthMask(GL_TRUE);
    context->depthWritesEnabled = true;
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.updateOn(*context);
    scene.render(*graphics, Jy::RenderFlags{});
  }
  void play(const char* recording, std::uint64_t frames) {
    Host::InputRecording input;
    std::string error;
    ASSERT_TRUE(input.parse(recording, std::strlen(recording), error)) << error;
    for (std::uint64_t f = 0; f < frames; ++f) {
      apply(input.at(f));
      frame();
    }
  }
  // The colour at a point of the movie (units).
  static std::array<int, 3> at(float x, float y) {
    unsigned char rgba[4] = {};
    const int px = static_cast<int>((x + GuiPack::kCameraExtent) * kPixelsPerUnit);
    const int py = static_cast<int>((y + GuiPack::kCameraExtent) * kPixelsPerUnit);
    glReadPixels(px, py, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
  }
  static bool near(const std::array<int, 3>& got, const char* texture) {
    for (const GuiPack::KitTexture& kit : GuiPack::kKitTextures) {
      if (std::string(kit.file) != texture) continue;
      return std::abs(got[0] - kit.rgba[0]) <= 6 && std::abs(got[1] - kit.rgba[1]) <= 6 &&
             std::abs(got[2] - kit.rgba[2]) <= 6;
    }
    return false;
  }

  Jy::VirtualClock clock;
  Jy::ScopedClockSource clockSource{clock};
  Jy::GamepadFeed feed;
  Jy::EAGLTouchList touches;
  GUITest::PackageParams* params = nullptr;
  std::unique_ptr<Jy::Graphics> graphics;
  Jy::Fp::Scene scene;
  GUI::tGUILayerList layers;
  ScreenTest::TestCollection* collection = nullptr;
  ListHandler* handler = nullptr;
};

TEST_F(ListScreenGlTest, ShowsItsPartsAtRest) {
  EXPECT_EQ(handler->list->GetVisibleRows(), GuiPack::kListRows);
  EXPECT_EQ(handler->list->GetTop(), 0);
  EXPECT_TRUE(handler->bar->IsEnabled());
  EXPECT_TRUE(handler->text->IsReady());
  // The title is laid out in hundredths from the area's top-left corner,
  // centred in the column of its height 60.
  EXPECT_EQ(handler->titleObject->placedAt[0], static_cast<std::int32_t>(-GuiPack::kBoxWidth * 50.0f));
  EXPECT_EQ(handler->titleObject->placedAt[1],
            static_cast<std::int32_t>(-GuiPack::kBoxHeight * 50.0f) +
                (static_cast<std::int32_t>(GuiPack::kBoxHeight * 100.0f) - 60) / 2);
  // Rows 1 to 4: white, yellow, green, white from the top.
  for (int r = 0; r < GuiPack::kListRows; ++r) {
    const float y = GuiPack::kListCentre[1] + 1.5f - static_cast<float>(r);
    EXPECT_TRUE(
        near(at(GuiPack::kListCentre[0], y), GuiPack::kSwatchTextures[static_cast<std::size_t>(r % 3)]))
        << "row " << r + 1;
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(ListScreenGlTest, ADragAndWheelStepsScrollTheRowsThroughTheClip) {
  play(kRecording, 181);
  const cGUIListBox& list = *handler->list;
  EXPECT_EQ(list.GetSelector().GetState(), cAbstractSelector::kIdle);
  // It rests a little past row 5, between items.
  ASSERT_EQ(list.GetTop(), 4);
  const float fraction = list.GetSelector().GetFraction();
  EXPECT_GT(fraction, 0.05f);
  EXPECT_LT(fraction, 0.3f);
  // Rows 5 to 8 in the window, moved up by the fraction.
  for (int r = 0; r < GuiPack::kListRows; ++r) {
    const float y = GuiPack::kListCentre[1] + 1.5f - static_cast<float>(r) + fraction;
    EXPECT_TRUE(
        near(at(GuiPack::kListCentre[0], y), GuiPack::kSwatchTextures[static_cast<std::size_t>((4 + r) % 3)]))
        << "row " << 5 + r;
  }
  // Row 9 peeks in below the window and fades out in the clip's ramp: its
  // green shows there, weaker than on the row itself.
  const std::array<int, 3> ramp = at(GuiPack::kListCentre[0], GuiPack::kListCentre[1] - 2.2f);
  EXPECT_FALSE(near(ramp, "gui_table_icon.jyt")) << ramp[0] << "," << ramp[1] << "," << ramp[2];
  EXPECT_FALSE(near(ramp, "gui_panel.jyt"));
  EXPECT_GT(ramp[1], 40);
  EXPECT_LT(ramp[1], 180);
  // Row 4 has left above the window's top edge: faded out, the panel shows.
  EXPECT_TRUE(near(at(GuiPack::kListCentre[0], GuiPack::kListCentre[1] + 2.45f), "gui_panel.jyt"));
  // The scroll bar's thumb follows: a quarter of the way down the bar.
  const float p = (4.0f + fraction) / static_cast<float>(kItems - GuiPack::kListRows);
  const float thumb = GuiPack::kBarCentre[1] + 2.0f - p * 4.0f;
  EXPECT_TRUE(near(at(GuiPack::kBarCentre[0], thumb), "gui_white.jyt")) << thumb;
  EXPECT_TRUE(near(at(GuiPack::kBarCentre[0], thumb + 0.8f), "gui_panel.jyt"));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A quick swipe left over the dial, let go while moving.
const char* kFlick = R"(pinball-input 2
0 0 0 0 0 0 0 0 0 0 0 0 0 0
5 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.85 0.75
6 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.80 0.75
7 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.74 0.75
8 0 0 0 0 0 0 0 0 0 0 0 0 0 T 1 0.68 0.75
9 0 0 0 0 0 0 0 0 0 0 0 0 0
)";

TEST_F(ListScreenGlTest, TheDialSettlesOnAnOptionAfterAFlick) {
  Dial& dial = *handler->dial;
  EXPECT_FLOAT_EQ(dial.GetPosition(), 0.5f);
  play(kFlick, 10);
  EXPECT_NE(dial.GetState(), cDialSwitchBaseComponent::kIdle);
  for (int i = 0; i < 90 && dial.GetState() != cDialSwitchBaseComponent::kIdle; ++i) frame();
  EXPECT_EQ(dial.GetState(), cDialSwitchBaseComponent::kIdle);
  const float position = dial.GetPosition();
  // Moved on, and centred on an option.
  EXPECT_GT(std::fabs(position - 0.5f), 0.9f);
  EXPECT_NEAR(position - std::floor(position), 0.5f, 0.002f);
  // The option under the dial's centre is drawn there.
  EXPECT_TRUE(near(at(GuiPack::kDialAt[0], GuiPack::kDialAt[1]), "gui_highlight.jyt"));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

}  // namespace
