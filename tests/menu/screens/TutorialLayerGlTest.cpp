// The controls tutorial on the generated GUI packages, on the virtual
// clock: the welcome box's skip by the server parameter, the screens put
// away and brought back, the closing layer taking a new start, the
// background's blend, the anchors on the HUD's controls, a turn repeating
// the box that showed, and the back action skipping. The texture blender
// and the animation changer on their own.
#include "menu/screens/TutorialLayer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "gui/GUI.h"
#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "gui/screens/GUIScreen.h"
#include "jy/core/Tuple.h"
#include "jy/scene/Camera.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Space.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUIMsgBoxProcess.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/screens/AnimationChanger.h"
#include "menu/screens/TextureBlender.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/StringTable.h"
#include "telemetry/AppEvents.h"
#include "telemetry/GameServerTelemetryParameters.h"
#include "telemetry/SessionEvents.h"
#include "tests/menu/MsgBoxTestPresenter.h"
#include "tests/menu/layers/PackageHolder.h"

namespace {

namespace Parameters = PlatformLib::GameServerTelemetryParameters;
using Handler = cTutorialLayerHandler;

// Length of one program frame in seconds, 1/60; Frames and the changer's own loop step the program
// by it.
constexpr float kFrame = 1.0f / 60.0f;

// The static counter hands each call a new, rising version, 70001 on the first call, and the value
// is passed as the text "True" or "False".
void Configure(PlatformLib::GameServerParameterBase& parameter, bool on) {
  static std::int32_t version = 70000;
  parameter.UpdateCache(on ? "True" : "False", ++version);
}

// Counts the tutorial's skip, end and enter events and keeps the end's time and the enter's screen
// and parameter, for the tests to check after a run.
struct Events {
  int skipped = 0;
  int ended = 0;
  int entered = 0;
  // -1 stands for no end event yet, below any time a real run could report.
  float endTime = -1.0f;
  std::string enteredWith;
  // Looped tests call this before each pass so that counts from the previous run don't carry over.
  void Reset() {
    skipped = ended = entered = 0;
    endTime = -1.0f;
    enteredWith.clear();
  }
  void OnSkipped(cObjectPtr) { ++skipped; }
  void OnEnded(cObjectPtr event) {
    ++ended;
    // The cast relies on this method being bound only to the end event's class, in endHandler
    // below.
    endTime = static_cast<cTutorialEndEvent*>(event.mObject)->GetSeconds();
  }
  void OnEntered(cObjectPtr event) {
    const auto* e = static_cast<cZaruvidOnEnterScreenWithParamEvent*>(event.mObject);
    ++entered;
    // Joined as "screen/param" from each string's data and length; a tutorial started by Start
    // reads back as "Tutorial/Button".
    enteredWith = std::string(e->GetScreenName().data, static_cast<std::size_t>(e->GetScreenName().length)) +
                  "/" + std::string(e->GetParam().data, static_cast<std::size_t>(e->GetParam().length));
  }
  // Each handler pairs one event class with a delegate to the matching method on this object.
  tEventEmitterRTIClass::HandlerType skipHandler{
      cTutorialSkippedEvent::s_ClassRTI.mEvent,
      Jy::Delegate<void(cObjectPtr)>::create<Events, &Events::OnSkipped>(*this)};
  tEventEmitterRTIClass::HandlerType endHandler{
      cTutorialEndEvent::s_ClassRTI.mEvent,
      Jy::Delegate<void(cObjectPtr)>::create<Events, &Events::OnEnded>(*this)};
  tEventEmitterRTIClass::HandlerType enterHandler{
      cZaruvidOnEnterScreenWithParamEvent::s_ClassRTI.mEvent,
      Jy::Delegate<void(cObjectPtr)>::create<Events, &Events::OnEntered>(*this)};
};

class TutorialLayerGl : public MenuTest::PackageGlFixture {
 protected:
  TutorialLayerGl() : MenuTest::PackageGlFixture(16) {}

  // The texts go in before the host loads, so the boxes the tutorial opens can find them; the skip
  // parameter's value is saved for TearDown, and the presenter exists before the layers are
  // created.
  void SetUp() override {
    MenuTest::PackageGlFixture::SetUp();
    // A fatal failure in the base set-up leaves no package to load, so nothing below may run.
    if (HasFatalFailure()) return;
    savedTable = StringTable::sInstance;
    // Each text is its own key, so a box's text reads back as the key that named it; the table is
    // sorted once every key is in.
    for (int i = 1; i <= 8; ++i) AddText("TUTORIAL_DESC_01_" + std::to_string(i));
    for (const char* key : {"TUTORIAL_BUTTON_GOTIT", "TUTORIAL_BUTTON_SKIP", "TUTORIAL_BUTTON_PLAY"})
      AddText(key);
    strings.sort();
    StringTable::sInstance = &strings;
    wasSkippable = Parameters::ParameterEnableTutorialSkipButton().Get();
    presenter = std::make_unique<MsgBoxTest::ScopedPresenter>();
    host = MenuTest::LoadHost(*holder, "tutorial_test_layers.cfg");
    screens = dynamic_cast<cLOMScreenLayer*>(GUI::gGUI.GetGUILayerByName("Screens").get());
    layer = cTutorialLayer::Find();
    // A fatal failure here skips the test body, which dereferences both pointers.
    ASSERT_NE(screens, nullptr);
    ASSERT_NE(layer, nullptr);
  }
  // Undoes SetUp in reverse: the layers go first, then the presenter, then pending processes are
  // run out before the parameter and the string table are put back.
  void TearDown() override {
    MenuTest::UnloadHost(host);
    presenter.reset();
    MenuTest::SettleProcesses();
    Configure(Parameters::ParameterEnableTutorialSkipButton(), wasSkippable);
    StringTable::sInstance = savedTable;
    MenuTest::PackageGlFixture::TearDown();
  }
  void AddText(const std::string& key) {
    Jy::Ucs2 text;
    text.set(key.c_str(), static_cast<std::int32_t>(key.size()));
    strings.addData(Jy::PureString(key.c_str()), text);
  }

  // Each step is a whole program frame of kFrame seconds, so the layer, its boxes and its clips
  // all advance together.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) MenuTest::ProgramFrame(kFrame);
  }
  Handler& Tutorial() { return layer->GetTutorial(); }
  // The box on screen: its text key, "" for none.
  static std::string Shown() {
    // A box that exists but is not open counts as none.
    cGUIMsgBoxInstance* box = MsgBoxTest::ScopedPresenter::Instance()->layer->current.Get();
    if (box == nullptr || !box->IsOpen()) return "";
    std::string utf8;
    // Each UCS-2 unit is cut to one char; the keys are plain ASCII, so the text comes back
    // unchanged.
    for (std::int32_t i = 0; i < box->text.length; ++i) utf8 += static_cast<char>(box->text.data[i]);
    return utf8;
  }
  static std::int32_t ShownButtons() {
    const cGUIDefaultMsgBoxInstance* box = MsgBoxTest::ScopedPresenter::Instance()->layer->CurrentDefault();
    // -1 when the current box is not a default box or there is none.
    return box != nullptr ? box->GetButtonCount() : -1;
  }
  void Answer(std::uint8_t result) {
    MsgBoxTest::ScopedPresenter::Instance()->layer->Answer(result);
    // The three frames after the answer give the layer time to act on it before the test looks
    // again.
    Frames(3);
  }
  // Until the box with that key shows (at most 200 frames).
  bool UntilShown(const std::string& key) {
    // Checks before each frame and once more after the 200th, so a box already showing returns
    // true with no frame run.
    for (int i = 0; i < 200; ++i) {
      if (Shown() == key) return true;
      Frames(1);
    }
    return Shown() == key;
  }
  void Start(const char* from) {
    // With a screen name, that screen is activated and given 30 frames, so it is current when the
    // tutorial starts and records it as the screen to come back to.
    if (from != nullptr) {
      screens->Activate(Jy::PureString(from), 0);
      Frames(30);
    }
    // "Button" is the activation name; it shows up as the enter event's parameter and as
    // GetActivationName.
    layer->Activate("Button");
    ASSERT_TRUE(UntilShown("TUTORIAL_DESC_01_1"));
  }
  std::string CurrentScreen() const {
    // "-" marks that no screen is current.
    if (screens->mCurrent == nullptr) return "-";
    const Jy::PureString name = screens->mCurrent->GetName();
    return std::string(name.data, static_cast<std::size_t>(name.length));
  }
  static const float* Local(const cGUIJYMovieNodeOwner& node) {
    const Jy::Fp::Transformable* space = node.AsSpace();
    // Null when the node is not a space; the anchor test reads m[12], m[13] and m[14] as the
    // position and m[2] as a direction.
    return space != nullptr ? space->localMatrix.m : nullptr;
  }

  StringTable strings;
  StringTable* savedTable = nullptr;
  bool wasSkippable = true;
  std::unique_ptr<MsgBoxTest::ScopedPresenter> presenter;
  std::unique_ptr<cLOMMenuObject> host;
  cLOMScreenLayer* screens = nullptr;
  cTutorialLayer* layer = nullptr;
  Events events;
};

TEST_F(TutorialLayerGl, TheWelcomeBoxOffersTheSkipOnlyWhenTheServerAllowsIt) {
  // Both settings run in one test: Back on the welcome box closes the layer, so the second Start
  // begins fresh.
  for (const bool skippable : {false, true}) {
    Configure(Parameters::ParameterEnableTutorialSkipButton(), skippable);
    Start(nullptr);
    // With the server's permission the welcome box has a skip button beside the other one: 2
    // buttons, otherwise 1.
    EXPECT_EQ(ShownButtons(), skippable ? 2 : 1);
    Answer(cGUIMsgBoxInstance::resultBack);
    Frames(5);
    EXPECT_FALSE(layer->IsActive());
  }
}

TEST_F(TutorialLayerGl, ARunThroughEveryBoxEndsOnceWithItsTimeAndBringsTheCollectionBack) {
  Configure(Parameters::ParameterEnableTutorialSkipButton(), false);
  Start(nullptr);
  EXPECT_EQ(events.entered, 1);
  EXPECT_EQ(events.enteredWith, "Tutorial/Button");
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kActive);
  for (int box = 1; box <= 8; ++box) {
    ASSERT_TRUE(UntilShown("TUTORIAL_DESC_01_" + std::to_string(box))) << box;
    EXPECT_EQ(ShownButtons(), 1) << box;
    // Ten frames held on each of the eight boxes add up to 80 frames, about 1.33 s, so a correct
    // end time must exceed 80 * kFrame.
    Frames(10);
    Answer(0);
  }
  Frames(5);
  EXPECT_FALSE(layer->IsActive());
  EXPECT_EQ(events.ended, 1);
  EXPECT_EQ(events.skipped, 0);
  EXPECT_GT(events.endTime, 80 * kFrame);
  EXPECT_EQ(events.entered, 1) << "one run, one enter event";
  Frames(30);
  // Start was given no screen, so the tutorial comes back to the collection screen.
  EXPECT_EQ(CurrentScreen(), "CollectionScreen") << "started without a screen";
  EXPECT_EQ(Tutorial().GetStep(), Handler::kWelcome) << "the next run starts with the welcome";
}

TEST_F(TutorialLayerGl, StartedFromAScreenItComesBackToThatScreen) {
  Start("OtherScreen");
  EXPECT_FALSE(screens->IsActive()) << "the screens are put away";
  EXPECT_EQ(Tutorial().GetSavedScreen(), Jy::PureString("OtherScreen"));
  Answer(cGUIMsgBoxInstance::resultBack);
  Frames(30);
  EXPECT_EQ(CurrentScreen(), "OtherScreen");
}

TEST_F(TutorialLayerGl, BackOnAnyBoxSkipsWithoutAnEndEvent) {
  // The first, a middle and the last box: Back anywhere counts as a skip and never as an end.
  for (const int at : {1, 4, 8}) {
    SCOPED_TRACE(at);
    events.Reset();
    Start(nullptr);
    for (int box = 1; box < at; ++box) {
      ASSERT_TRUE(UntilShown("TUTORIAL_DESC_01_" + std::to_string(box)));
      Answer(0);
    }
    ASSERT_TRUE(UntilShown("TUTORIAL_DESC_01_" + std::to_string(at)));
    Answer(cGUIMsgBoxInstance::resultBack);
    Frames(5);
    EXPECT_FALSE(layer->IsActive());
    EXPECT_TRUE(Tutorial().WasSkipped());
    EXPECT_EQ(events.skipped, 1);
    EXPECT_EQ(events.ended, 0);
    EXPECT_EQ(Shown(), "");
  }
}

TEST_F(TutorialLayerGl, AStartWhileClosingGoesOnAndOneWhileRunningIsIgnored) {
  Start(nullptr);
  // While active, a second start changes nothing: the state and the first activation name stay.
  layer->Activate("Again");
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kActive);
  EXPECT_EQ(Tutorial().GetActivationName(), Jy::PureString("Button"));
  layer->Deactivate();
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kDeactivating);
  // During the close a new start turns the layer back to activating, and two frames later it is
  // active again, still with a single enter event.
  layer->Activate("Again");
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kActivating);
  Frames(2);
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kActive);
  EXPECT_EQ(events.entered, 1);
}

// A full fade takes 20 frames whatever their length: towards the plunger
// picture in the plunger step, back in the next.
TEST_F(TutorialLayerGl, TheBackgroundBlendTakesTwentyFramesEitherWay) {
  Start(nullptr);
  const cTextureBlender& blender = Tutorial().GetBlender();
  ASSERT_NE(blender.GetMaterial(), nullptr) << "the landscape plane's material";
  // The blend starts at 1; the first answer turns its direction to -1.
  EXPECT_FLOAT_EQ(blender.GetValue(), 1.0f);
  MsgBoxTest::ScopedPresenter::Instance()->layer->Answer(0);
  // Frames of any length: the frame that turns the direction moves the
  // blend first.
  for (int i = 0; i < 100 && blender.GetDirection() > 0.0f; ++i) Frames(1);
  ASSERT_EQ(blender.GetDirection(), -1.0f);
  // Counting starts at 1 because the frame that turned the direction has already moved the blend
  // once.
  int frames = 1;
  while (blender.GetValue() > 0.0f && frames < 100) {
    // Lengths alternate between 0.001 s and 0.05 s; a blend driven by time would need a different
    // count, while one fixed step of 1/20 a frame ends after exactly 20.
    MenuTest::ProgramFrame(frames % 2 == 0 ? 0.001f : 0.05f);
    ++frames;
  }
  ASSERT_TRUE(UntilShown("TUTORIAL_DESC_01_2"));
  EXPECT_EQ(frames, 20);
  Frames(10);
  EXPECT_EQ(blender.GetValue(), 0.0f) << "stays at its end";
  const Jy::EffectMaterial& material = *blender.GetMaterial();
  float weights[2];
  // Each parameter holds its value as raw bytes; 4 bytes are one float, copied out to read the
  // weights A and B.
  std::memcpy(&weights[0], material.parameters[cTextureBlender::kWeightA].value, 4);
  std::memcpy(&weights[1], material.parameters[cTextureBlender::kWeightB].value, 4);
  EXPECT_EQ(weights[0], 0.0f);
  EXPECT_EQ(weights[1], 1.0f);
  EXPECT_EQ(material.parameters[cTextureBlender::kTextureB].texture.get(), blender.GetTextureB().texture());
  Answer(0);
  ASSERT_TRUE(UntilShown("TUTORIAL_DESC_01_3"));
  Frames(25);
  EXPECT_EQ(blender.GetValue(), 1.0f);
}

// The anchors land on the controls' places on the screen, seen through the
// layer's camera (whatever the display's size): the launch button in
// portrait low in the middle, the flippers and the plunger at the bottom
// corners.
TEST_F(TutorialLayerGl, TheAnchorsStandOnTheControlsPlacesOnTheScreen) {
  // Where an anchor shows on the display, -1..1 each way (its parent is
  // the movie's root, at the origin).
  const auto onScreen = [&](Handler::eNode node) {
    const float* m = Local(Tutorial().GetNode(node));
    const Jy::Fp::Camera* camera = layer->GetCameraInUse();
    // {9, 9, 9} lies outside -1..1 on every axis, so a missing node or camera fails the checks
    // instead of crashing.
    if (m == nullptr || camera == nullptr) return Jy::Point3_float{9.0f, 9.0f, 9.0f};
    return camera->project(Jy::Point3_float{m[12], m[13], m[14]});
  };
  // Orientations 1 and 3 both take the portrait checks below.
  for (const std::int32_t orientation : {1, 3}) {
    SCOPED_TRACE(orientation);
    holder->orientation = orientation;
    Start(nullptr);
    Frames(2);
    const Jy::Point3_float launch = onScreen(Handler::kDummyLaunch);
    EXPECT_NEAR(launch.x, 0.0f, 0.02f);
    // 16 % of the display's height above its bottom edge.
    EXPECT_NEAR(launch.y, -1.0f + 2.0f * 0.16f, 0.02f);
    EXPECT_FALSE(Tutorial().GetNode(Handler::kBG).GetNode()->IsVisible()) << "the portrait plane shows";
    // Back ends this run so the next orientation starts the tutorial again.
    Answer(cGUIMsgBoxInstance::resultBack);
    Frames(5);
  }
  // Orientation 0 takes the landscape checks: the plunger at the bottom right, the left flipper at
  // the bottom left.
  holder->orientation = 0;
  Start(nullptr);
  Frames(2);
  const Jy::Point3_float plunger = onScreen(Handler::kDummyPlunger);
  const Jy::Point3_float left = onScreen(Handler::kDummyLeftFlipper);
  EXPECT_NEAR(plunger.x, 1.0f, 0.02f);
  EXPECT_NEAR(plunger.y, -1.0f, 0.02f);
  EXPECT_NEAR(left.x, -1.0f, 0.02f);
  EXPECT_NEAR(left.y, -1.0f, 0.02f);
  const float* frame = Local(Tutorial().GetNode(Handler::kDummyLeftFlipper));
  ASSERT_NE(frame, nullptr);
  EXPECT_FLOAT_EQ(frame[2], -1.0f) << "the GUI frame: across is -z";
}

// Only the control the box speaks of is marked: none at the welcome, both
// flippers' arrows (and nothing else) once their box's animation is in.
TEST_F(TutorialLayerGl, OnlyTheControlTheBoxSpeaksOfIsMarked) {
  holder->orientation = 1;
  Start(nullptr);
  cGUIJYModelNode* model = cGUIJYModelNode::AsModelNode(layer->GetMovieRoot().GetNode());
  ASSERT_NE(model, nullptr);
  const char* markers[] = {"marker_plunger", "marker_flipper_left", "marker_flipper_right", "marker_nudge",
                           "marker_nudge_p", "marker_launch",       "marker_camera",        "marker_pause"};
  const auto shown = [&] {
    std::string out;
    for (const char* marker : markers) {
      const Jy::Fp::Space* space = model->FindSpaceByName(Jy::PureString(marker));
      // A marker the model lacks is named in the result, so the comparison below fails on that
      // name.
      if (space == nullptr) return std::string("no ") + marker;
      if (space->isVisible()) out += std::string(out.empty() ? "" : " ") + marker;
    }
    return out;
  };
  // Forty frames on the welcome box, long enough for any arrow its step brought in to appear.
  Frames(40);
  EXPECT_EQ(shown(), "");
  Answer(0);
  ASSERT_TRUE(UntilShown("TUTORIAL_DESC_01_2"));
  Answer(0);
  ASSERT_TRUE(UntilShown("TUTORIAL_DESC_01_3"));
  // The plunger's arrow goes out, the flippers' come in.
  Frames(60);
  EXPECT_EQ(shown(), "marker_flipper_left marker_flipper_right");
}

TEST_F(TutorialLayerGl, InTheNudgeStepExactlyOneNudgeAnchorShows) {
  for (const std::int32_t orientation : {0, 1}) {
    holder->orientation = orientation;
    Start(nullptr);
    for (int box = 1; box <= 3; ++box) {
      ASSERT_TRUE(UntilShown("TUTORIAL_DESC_01_" + std::to_string(box)));
      Answer(0);
    }
    ASSERT_TRUE(UntilShown("TUTORIAL_DESC_01_4"));
    int shown = 0;
    std::int32_t which = -1;
    // Walks the nudge anchors from kDummyLeftNudge to kDummyRightNudgeP inclusive, so every nudge
    // node between them in the enum is checked.
    for (std::int32_t node = Handler::kDummyLeftNudge; node <= Handler::kDummyRightNudgeP; ++node) {
      if (Tutorial().GetNode(node).GetNode()->IsVisible()) {
        ++shown;
        which = node;
      }
    }
    EXPECT_EQ(shown, 1);
    // Orientation 0 shows the centre nudge, orientation 1 its P counterpart.
    EXPECT_EQ(which, orientation == 0 ? Handler::kDummyCenterNudge : Handler::kDummyCenterNudgeP);
    Answer(cGUIMsgBoxInstance::resultBack);
    Frames(5);
  }
}

// A turn during a run takes the layer down and up again at once; the box
// that was showing (and its animation) comes again, with no second enter.
TEST_F(TutorialLayerGl, ATurnRepeatsTheBoxThatWasShowing) {
  Start(nullptr);
  for (int box = 1; box <= 6; ++box) {
    ASSERT_TRUE(UntilShown("TUTORIAL_DESC_01_" + std::to_string(box)));
    Answer(0);
  }
  ASSERT_TRUE(UntilShown("TUTORIAL_DESC_01_7"));
  Frames(60);
  const cGameGUIJYAnim* pause = Tutorial().GetNode(Handler::kPauseAnim).AsAnim();
  ASSERT_NE(pause, nullptr);
  EXPECT_EQ(Tutorial().GetChanger().GetCurrent(), pause);
  // The count of boxes shown so far; growth after the turn shows that box 7 opened anew.
  const std::size_t boxesBefore = presenter->layer->shownBoxes.size();
  // The layer goes down for the turn, waits one frame, and a ChangeOrientation while waiting
  // leaves it waiting, as it is already on its way back.
  layer->PrepareForOrientationChange();
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kDeactivatingForRotation);
  holder->orientation = 1;
  Frames(1);
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kWaiting);
  EXPECT_TRUE(layer->IsReadyForOrientationChange());
  layer->ChangeOrientation(1);
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kWaiting) << "already on its way";
  Frames(5);
  ASSERT_TRUE(UntilShown("TUTORIAL_DESC_01_7"));
  EXPECT_GT(presenter->layer->shownBoxes.size(), boxesBefore) << "a new box";
  Frames(60);
  EXPECT_EQ(Tutorial().GetChanger().GetTarget(), pause);
  EXPECT_EQ(Tutorial().GetChanger().GetCurrent(), pause);
  EXPECT_EQ(events.entered, 1);
  // The screens stay put away through the turn, and the run then ends with a single end event.
  EXPECT_FALSE(screens->IsActive());
  Answer(0);
  ASSERT_TRUE(UntilShown("TUTORIAL_DESC_01_8"));
  Answer(0);
  Frames(5);
  EXPECT_EQ(events.ended, 1);
}

// The animation changer plays the current animation's "out", then the
// target's "in" and its "loop".
TEST_F(TutorialLayerGl, TheAnimationChangerGoesOutThenInThenLoops) {
  Start(nullptr);
  cGameGUIJYAnim* plunger = Tutorial().GetNode(Handler::kPlungerAnim).AsAnim();
  cGameGUIJYAnim* flippers = Tutorial().GetNode(Handler::kFlippersAnim).AsAnim();
  ASSERT_NE(plunger, nullptr);
  ASSERT_NE(flippers, nullptr);
  // A changer of its own, apart from the tutorial's, driven only by its Update calls.
  cAnimationChanger changer;
  changer.Update();
  EXPECT_EQ(changer.GetState(), cAnimationChanger::kIdle) << "nothing to change to";
  // With no current animation there is nothing to play out, so the target goes straight to its
  // "in".
  changer.SetTarget(plunger);
  changer.Update();
  EXPECT_EQ(changer.GetState(), cAnimationChanger::kPlayingIn);
  EXPECT_EQ(plunger->GetCurrentClip(), plunger->FindClip("in"));
  // Each step runs a program frame so the clips advance, then updates the changer so it sees where
  // they stand.
  const auto play = [&](int frames) {
    for (int i = 0; i < frames; ++i) {
      MenuTest::ProgramFrame(kFrame);
      changer.Update();
    }
  };
  play(60);
  EXPECT_EQ(changer.GetState(), cAnimationChanger::kIdle);
  EXPECT_EQ(plunger->GetCurrentClip(), plunger->FindClip("loop"));
  EXPECT_TRUE(plunger->IsLooping());
  // A new target first plays the current one's "out"; after 60 frames the flippers are current and
  // looping.
  changer.SetTarget(flippers);
  changer.Update();
  EXPECT_EQ(changer.GetState(), cAnimationChanger::kPlayingOut);
  EXPECT_EQ(plunger->GetCurrentClip(), plunger->FindClip("out"));
  play(60);
  EXPECT_EQ(changer.GetCurrent(), flippers);
  EXPECT_EQ(flippers->GetCurrentClip(), flippers->FindClip("loop"));
  // A null target plays the current one out and leaves nothing current and the changer idle.
  changer.SetTarget(nullptr);
  play(60);
  EXPECT_EQ(changer.GetCurrent(), nullptr);
  EXPECT_EQ(changer.GetState(), cAnimationChanger::kIdle);
}

// A texture that is not there leaves the blend on the other one.
TEST_F(TutorialLayerGl, ABlendTextureThatDoesNotLoadLeavesTheOtherShowing) {
  Start(nullptr);
  Jy::EffectMaterial* material = Tutorial().GetBlender().GetMaterial();
  ASSERT_NE(material, nullptr);
  // A second blender on the tutorial's material, so the failing load is tried without touching the
  // tutorial's own.
  cTextureBlender blender;
  blender.SetMaterial(material);
  EXPECT_TRUE(blender.LoadTextureA("tutorial.jyt"));
  EXPECT_FALSE(blender.LoadTextureB("no_such_tutorial.jyt"));
  blender.SetDirection(-1.0f);
  // Thirty updates are more than the 20 a full fade takes, yet weight A stays at 1 because texture
  // B never loaded.
  for (int i = 0; i < 30; ++i) blender.Update();
  float weight = -1.0f;
  std::memcpy(&weight, material->parameters[cTextureBlender::kWeightA].value, 4);
  EXPECT_EQ(weight, 1.0f) << "A carries the picture";
  // Destroy takes texture A off the material but leaves the blend value where the updates left it,
  // at 0.
  blender.Destroy();
  EXPECT_EQ(material->parameters[cTextureBlender::kTextureA].texture.get(), nullptr);
  EXPECT_EQ(blender.GetValue(), 0.0f) << "the blend value stays";
}

}  // namespace
