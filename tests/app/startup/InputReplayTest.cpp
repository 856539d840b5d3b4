// Recorded input as the controller's node sees it, and what a recording
// run reads back from the node.
#include "app/startup/InputReplay.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "gui/GUI.h"
#include "gui/components/BasicGUIComponent.h"
#include "gui/input/GUITouchEvent.h"
#include "host/input/InputFeed.h"
#include "jy/input/Gamepad.h"
#include "jy/load/LoadRepository.h"
#include "jy/load/UploadRepository.h"
#include "tests/gui/GUITestParams.h"
#include "tests/gui/screens/ScreenTestSupport.h"

namespace {

// The menus as far as input goes: a layer that notes the pressed buttons,
// the touch events and the gestures it is offered, and takes every event.
class ListeningLayer final : public GUITest::PlainLayer {
 public:
  // Only presses are noted, as "frame:button"; returning true claims every button event.
  bool OnButtonEvent(GUI::sButtonEventData& event) override {
    if (event.kind == GUI::sButtonEventData::kPressed)
      pressed.push_back(std::to_string(frame) + ":" + std::to_string(event.button));
    return true;
  }
  // Noted as "frame:t<kind>@<id>,<x>,<y>", the form the touch test matches by prefix, e.g.
  // "4:t3@-2,160,240".
  bool OnTouchEvent(GUI::sTouchEventData& event) override {
    touches.push_back(std::to_string(frame) + ":t" + std::to_string(event.kind) + "@" +
                      std::to_string(event.touchId) + "," + std::to_string(event.x) + "," +
                      std::to_string(event.y));
    return true;
  }
  // Noted with a "g" and the gesture type plus the touch id, e.g. "5:g8@-2" for the wheel.
  void OnGestureEvent(GUI::sGestureData& event) override {
    touches.push_back(std::to_string(frame) + ":g" + std::to_string(event.type) + "@" +
                      std::to_string(event.touchId));
  }

  // Set by MenuInput::frame before each Process, so every note carries the frame its event arrived
  // in.
  std::uint64_t frame = 0;
  std::vector<std::string> pressed;
  std::vector<std::string> touches;
};

// Returns the written file's path under the test temp dir, or an empty string if the file cannot
// be opened.
std::string writeFile(const std::string& name, const char* text) {
  const std::string path = ::testing::TempDir() + "/" + name;
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return "";
  std::fputs(text, f);
  std::fclose(f);
  return path;
}

// Reads the whole file in 512-byte chunks; a missing file gives an empty string.
std::string readFile(const std::string& path) {
  std::string text;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return text;
  char buffer[512];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
  std::fclose(f);
  return text;
}

TEST(InputReplay, ASampleReachesTheNodeAndReadsBackTheSame) {
  struct Case {
    Host::InputSample sample;
    std::uint8_t launchSource;
  };
  // Expected launchSource: 0 without a launch, 1 for a launch of exactly 1, 2 for a partial one
  // such as 0.5.
  const std::vector<Case> cases = {
      {{}, 0},
      {{1.0f, 0.0f, 0.0f, 0.0f, 0.0f, false, false}, 0},
      {{0.0f, 0.4f, 0.0f, 0.0f, 0.0f, false, false}, 0},
      // A launch all the way is a button's, anything less an analog one's.
      {{0.0f, 0.0f, 1.0f, 0.0f, 0.0f, false, false}, 1},
      {{0.0f, 0.0f, 0.5f, 0.0f, 0.0f, false, false}, 2},
      {{0.0f, 0.0f, 0.0f, -0.75f, 0.25f, false, false}, 0},
      {{0.0f, 0.0f, 0.0f, 0.0f, 0.0f, true, true}, 0},
  };
  for (const Case& c : cases) {
    Controller::Node node;
    InputReplay::applySample(c.sample, false, node);
    EXPECT_EQ(node.leftFlipper != 0, c.sample.leftFlipper > 0.0f);
    EXPECT_EQ(node.rightFlipper != 0, c.sample.rightFlipper > 0.0f);
    EXPECT_EQ(node.launch != 0, c.sample.launch > 0.0f);
    EXPECT_EQ(node.launchSource, c.launchSource);
    EXPECT_EQ(node.viewPressed != 0, c.sample.view);
    // sampleOf must give back the very sample applied, so the node keeps every field a recording
    // holds.
    EXPECT_EQ(InputReplay::sampleOf(node), c.sample);
  }
}

TEST(InputReplay, TheViewIsPressedOnlyOnItsFirstFrame) {
  Host::InputSample view;
  view.view = true;
  Controller::Node node;
  InputReplay::applySample(view, true, node);
  // With true as the second argument a held view counts as held but not as newly pressed.
  EXPECT_EQ(node.viewHeld, 1);
  EXPECT_EQ(node.viewPressed, 0);
}

TEST(InputReplay, ABadRecordingFailsTheRunBeforeItStarts) {
  const std::string dir = ::testing::TempDir();
  const std::string bad = dir + "/replay_bad.txt";
  std::FILE* f = std::fopen(bad.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  std::fputs("pinball-input 1\n5 1 0 0 0 0 0 0\n3 0 0 0 0 0 0 0\n", f);
  std::fclose(f);
  struct Case {
    std::string input;
    std::string errorPart;
  };
  const std::vector<Case> cases = {
      {dir + "/replay_missing.txt", "cannot read the recording"},
      {bad, "is not a recording: line 3"},
  };
  for (const Case& c : cases) {
    InputReplay replay;
    std::string error;
    EXPECT_FALSE(replay.open(c.input, "", "", error));
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
    // A failed open must leave no node source attached to the global controller.
    EXPECT_EQ(controller.nodeSource, nullptr);
  }
}

TEST(InputReplay, ARecordingNamesTheFramesItsRunNeeds) {
  struct Case {
    const char* text;
    std::uint64_t frames;
  };
  // Only a line beginning exactly "# frames " with a count from 1 to 1000000000 counts; the count
  // may be followed by a space, a colon or the line's end (CRLF too), not by letters; the first
  // such line wins and anything else gives 0.
  const Case cases[] = {
      {"pinball-input 2\n# frames 4875: the road's whole run\n10 0 0 0 0 0 0 0 0 0 0 0 0 0\n", 4875},
      {"pinball-input 2\n# frames 12\n", 12},
      {"pinball-input 2\r\n# frames 12\r\n", 12},
      {"pinball-input 2\n# frames 7 and more\n# frames 9\n", 7},
      // Not a count: an ordinary comment.
      {"pinball-input 2\n# frame left right launch\n", 0},
      {"pinball-input 2\n# frames: the road\n", 0},
      {"pinball-input 2\n# frames -5\n", 0},
      {"pinball-input 2\n# frames 0\n", 0},
      {"pinball-input 2\n# frames 12x\n", 0},
      {"pinball-input 2\n# frames 1000000001\n", 0},
      {"pinball-input 2\n# frames 99999999999999999999999\n", 0},
      {"pinball-input 2\n  # frames 5\n", 0},
      {"pinball-input 2\n# frames 1000000000", 1000000000},
  };
  for (const Case& c : cases) EXPECT_EQ(InputReplay::namedFrames(c.text), c.frames) << c.text;

  // Without the comment the run plays the recording's last line.
  const std::string dir = ::testing::TempDir();
  const std::string named = dir + "/replay_named.txt", unnamed = dir + "/replay_unnamed.txt";
  for (const auto& [path, text] :
       {std::pair<std::string, std::string>{named,
                                            "pinball-input 2\n# frames 300\n5 0 0 0 0 0 0 0 0 0 0 0 0 0\n"},
        {unnamed, "pinball-input 2\n5 0 0 0 0 0 0 0 0 0 0 0 0 0\n41 0 0 0 0 0 0 0 1 0 0 0 0 0\n"}}) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
  // Without the comment the length is the last sample's frame plus one: 41 gives 42, so that
  // sample is played.
  for (const auto& [path, frames] : {std::pair<std::string, std::uint64_t>{named, 300}, {unnamed, 42}}) {
    InputReplay replay;
    std::string error;
    ASSERT_TRUE(replay.open(path, "", "", error)) << error;
    EXPECT_EQ(replay.runFrames(), frames) << path;
  }
  InputReplay none;
  std::string error;
  // An empty input path opens with nothing to play and names no frame count.
  ASSERT_TRUE(none.open("", "", "", error)) << error;
  EXPECT_EQ(none.runFrames(), 0u);
}

class MenuInput : public ::testing::Test {
 protected:
  // Gamepad 0 is global; it is reset here and in TearDown so no test starts with another's
  // buttons.
  void SetUp() override {
    Jy::gamepads[0] = Jy::Gamepad();
    root.Initialize(new GUITest::TestParams);
    root.AddGUILayer(layer);
    root.Process(kFrame);
  }
  void TearDown() override {
    // A test may point gamepadFeed at a local feed; clearing it keeps the global from outliving
    // that object.
    Jy::gamepadFeed = nullptr;
    Jy::gamepads[0] = Jy::Gamepad();
  }
  // The engine's order within a frame: the gamepad update, then the menus.
  void frame(std::uint64_t number) {
    layer->frame = number;
    // The gamepad update comes before the menus, so input applied for frame f reaches the layer in
    // that same frame.
    Jy::Gamepad::processAll(kFrame);
    root.Process(kFrame);
  }

  static constexpr float kFrame = 1.0f / 60.0f;
  GUI::cGUI root;
  ListeningLayer* layer = new ListeningLayer;
};

TEST_F(MenuInput, ARecordedReturnReachesTheMenusLikeAPressedOne) {
  Host::InputFeed feed;
  feed.attach();
  SDL_Event key{};
  key.type = SDL_KEYDOWN;
  key.key.keysym.scancode = SDL_SCANCODE_RETURN;
  for (std::uint64_t f = 0; f < 6; ++f) {
    // Return goes down before frame 3's update and up before frame 4's, so exactly one press,
    // "3:0", reaches the layer.
    if (f == 3) feed.handle(key);
    if (f == 4) {
      key.type = SDL_KEYUP;
      feed.handle(key);
    }
    frame(f);
  }
  feed.detach();
  const std::vector<std::string> pressed = layer->pressed;
  ASSERT_EQ(pressed, (std::vector<std::string>{"3:0"}));

  layer->pressed.clear();
  // The same press as a recording: the ninth field is 1 at frame 3 and 0 at frame 4, and it must
  // give the live press list.
  const std::string path = writeFile(
      "replay_return.txt", "pinball-input 2\n3 0 0 0 0 0 0 0 1 0 0 0 0 0\n4 0 0 0 0 0 0 0 0 0 0 0 0 0\n");
  InputReplay replay;
  std::string error;
  ASSERT_TRUE(replay.open(path, "", "", error)) << error;
  for (std::uint64_t f = 0; f < 6; ++f) {
    // beginFrame and endFrame bracket each frame around the gamepad update and the menus.
    replay.beginFrame(f);
    frame(f);
    replay.endFrame(f, nullptr);
  }
  EXPECT_EQ(layer->pressed, pressed);
}

TEST_F(MenuInput, ARecordingKeepsTheGamepadAndTheKeyPressesOfEachFrame) {
  Jy::GamepadFeed devices;
  Jy::gamepadFeed = &devices;
  const std::string path = ::testing::TempDir() + "/replay_recorded.txt";
  std::string error;
  {
    InputReplay replay;
    ASSERT_TRUE(replay.open("", path, "", error)) << error;
    for (std::uint64_t f = 0; f < 4; ++f) {
      if (f == 1) {
        // At frame 1: buttons 0x80, left stick X at -0.5 and the next key; the buttons clear at
        // frame 2, the key is never released.
        devices.setButtons(0x80);
        devices.setAnalog(Jy::GamepadAxis::leftX, -0.5f);
        devices.pressKey(GUI::eButton::next);
      }
      if (f == 2) devices.setButtons(0);
      replay.beginFrame(f);
      frame(f);
      replay.endFrame(f, nullptr);
    }
    ASSERT_TRUE(replay.finish(error)) << error;
  }
  // Both presses land at frame 1, where they were set; frame 2 adds none.
  EXPECT_EQ(layer->pressed, (std::vector<std::string>{"1:7", "1:8"}));
  Host::InputRecording recording;
  const std::string text = readFile(path);
  ASSERT_TRUE(recording.parse(text.data(), text.size(), error)) << error;
  const Host::InputSample one = recording.at(1);
  EXPECT_EQ(one.buttons, 0x80u);
  EXPECT_EQ(one.keys, 1u << GUI::eButton::next);
  EXPECT_FLOAT_EQ(one.axes[Jy::GamepadAxis::leftX], -0.5f);
  // A key press lasts one frame: frame 2 holds no key although no release was sent.
  EXPECT_EQ(recording.at(2).keys, 0u) << "a key press is one frame's";
  EXPECT_EQ(recording.at(2).buttons, 0u);

  // Played back, the menus see the same.
  layer->pressed.clear();
  // The live feed is cleared before playback so only the recording drives gamepad 0.
  Jy::gamepadFeed = nullptr;
  InputReplay replay;
  ASSERT_TRUE(replay.open(path, "", "", error)) << error;
  for (std::uint64_t f = 0; f < 4; ++f) {
    replay.beginFrame(f);
    frame(f);
    replay.endFrame(f, nullptr);
  }
  EXPECT_EQ(layer->pressed, (std::vector<std::string>{"1:7", "1:8"}));
}

TEST_F(MenuInput, ARecordingKeepsTheFingersThePointerAndTheWheelAndPlaysThemBack) {
  const std::string path = ::testing::TempDir() + "/replay_touches.txt";
  std::string error;
  std::vector<std::string> live;
  {
    Host::InputFeed feed;
    feed.attach();
    // The mouse at 50,25 of this 200x100 window is noted at 160,240, a quarter across and a
    // quarter down in the menus' coordinates.
    feed.setWindowSize(200, 100);
    InputReplay replay;
    ASSERT_TRUE(replay.open("", path, "", error)) << error;
    for (std::uint64_t f = 0; f < 8; ++f) {
      SDL_Event event{};
      // Every finger event uses touch 1, finger 4, y 0.5: down at x 0.5, then motion and up at x
      // 0.6.
      event.tfinger.touchId = 1;
      event.tfinger.fingerId = 4;
      event.tfinger.y = 0.5f;
      if (f == 1 || f == 2 || f == 3) {
        event.type = f == 1 ? SDL_FINGERDOWN : f == 2 ? SDL_FINGERMOTION : SDL_FINGERUP;
        event.tfinger.x = f == 1 ? 0.5f : 0.6f;
        feed.handle(event);
      } else if (f == 4) {
        event.type = SDL_MOUSEMOTION;
        event.motion.x = 50;
        event.motion.y = 25;
        feed.handle(event);
      } else if (f == 5) {
        event.type = SDL_MOUSEWHEEL;
        event.wheel.y = 2;
        feed.handle(event);
      } else if (f == 6) {
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_LEAVE;
        feed.handle(event);
      }
      replay.beginFrame(f);
      frame(f);
      replay.endFrame(f, nullptr);
    }
    ASSERT_TRUE(replay.finish(error)) << error;
    feed.detach();
    live = layer->touches;
  }
  // A tap that moved, the pointer probing, two wheel notches.
  const auto has = [&](const std::string& prefix) {
    for (const std::string& line : live)
      if (line.rfind(prefix, 0) == 0) return true;
    return false;
  };
  // Kinds 0, 2 and 1 at frames 1, 2 and 3 follow the down, motion and up events fed there.
  EXPECT_TRUE(has("1:t0@"));
  EXPECT_TRUE(has("2:t2@"));
  EXPECT_TRUE(has("3:t1@"));
  // The pointer's motion arrives as kind 3 with touch id -2.
  EXPECT_TRUE(has("4:t3@-2,160,240"));
  // The wheel arrives as gesture type 8 with the pointer's id -2.
  EXPECT_TRUE(has("5:g8@-2"));
  // Frame 7 has no note at all once the pointer has left the window at frame 6.
  EXPECT_FALSE(has("7:"));
  const std::string text = readFile(path);
  // The two wheel notches are stored in the file as " W 2".
  EXPECT_NE(text.find(" W 2\n"), std::string::npos) << text;

  layer->touches.clear();
  InputReplay replay;
  ASSERT_TRUE(replay.open(path, "", "", error)) << error;
  for (std::uint64_t f = 0; f < 8; ++f) {
    replay.beginFrame(f);
    frame(f);
    replay.endFrame(f, nullptr);
  }
  // Played back without the feed, the layer must see the very same list, frame for frame.
  EXPECT_EQ(layer->touches, live);
  ASSERT_TRUE(replay.finish(error)) << error;
  // After finish no touch source is left installed in eaglTouches.
  EXPECT_EQ(eaglTouches, nullptr);
}

}  // namespace

namespace {

// A focusable component the trace names by its id.
class FocusButton : public cBasicNavComponent {
  RTI_DECLARE_CLASS(FocusButton)

 public:
  using cBasicNavComponent::cBasicNavComponent;
  FocusButton() = default;
  // Activation only sets or clears kFlagActive; the button takes no buttons or touches, so focus
  // moves only through the navigation layout.
  void Activate() override { SetFlags(kFlagActive); }
  void Deactivate() override { ClearFlags(kFlagActive); }
  void Deactivated() override { ClearFlags(kFlagActive); }
  void SetupNodes() override {}
  bool OnButtonEvent(GUI::sButtonEventData&) override { return false; }
  void OnGesture(GUI::sGestureData&) override {}
  bool CheckTouch(const GUI::sTouchEventData&) const override { return false; }
};

RTI_DEFINE_CLASS(FocusButton)

void FocusButton::InitClass(cClassRTIBase* rti, FocusButton*) { RTI_ADD_PARENT(rti, cBasicNavComponent); }

// The trace follows the menus screen by screen: the game-flow object, the
// screens drawn and the focused component.
TEST(InputReplay, TheTraceNamesTheGameStateTheActiveScreensAndTheFocus) {
  // The registry is set up before any RTI class such as FocusButton is created.
  cClassRTIRegistry::GetInstance()->Initialize();
  auto* params = new GUITest::TestParams;
  params->television = true;  // the focus shows from the start
  GUI::gGUI.Initialize(params);
  // The trace reads " <state | screens | focus>"; with no game flow the state is "none", and "-"
  // marks no screen or no focus.
  EXPECT_EQ(InputReplay::menuTrace(), " <none | - | ->");
  ScreenTest::Journal journal;
  auto* collection = new ScreenTest::TestCollection;
  GUI::gGUI.AddGUILayer(collection);
  collection->SetNavigator(Jy::SharedPointer<GUI::cGUIScreenCollectionNavigationInterface>(
      new GUI::cJX3GUIScreenCollectionNavigator));
  GUI::cGUIScreen* main = collection->add("Main", &journal);
  collection->add("Popup", &journal)->mIndependent = false;
  auto* first = new FocusButton(&main->GetComponentGroup(), 3);
  auto* second = new FocusButton(&main->GetComponentGroup(), 8);
  main->GetNavigationLayout().SetVLink(&first->GetNavNode(), &second->GetNavNode());
  // mFirst makes the button with id 3 the starting focus.
  main->GetNavigationLayout().mFirst = &first->GetNavNode();
  collection->Activate(Jy::PureString("Main"), 0);
  GUI::gGUI.Process(1.0f / 60.0f);
  EXPECT_EQ(InputReplay::menuTrace(), " <none | Main | 3>");
  GUI::sButtonEventData down;
  down.button = GUI::eButton::down;
  // The down button follows the vertical link from id 3 to id 8, and the trace follows.
  EXPECT_TRUE(collection->OnButtonEvent(down));
  EXPECT_EQ(InputReplay::menuTrace(), " <none | Main | 8>");
  // An overlay is drawn over the screen it leaves active: both are named,
  // and the focus is the overlay's (it has none).
  collection->NavForward(Jy::PureString("Popup"), 0, 0);
  GUI::gGUI.Process(1.0f / 60.0f);
  // The popup is not independent, so the main screen stays active beneath it and both are listed,
  // the topmost last.
  EXPECT_EQ(InputReplay::menuTrace(), " <none | Main,Popup | ->");
  collection->Destroy();
  GUI::gGUI.Destroy();
}

}  // namespace
