// Two screens on movies of the GUI package's widget kit, each with two
// buttons bound to the kit's nodes: a tap on a button reaches the screen's
// handler as (0, id), the pad moves the focus highlight between them, and
// the collection navigates forward and back, showing and hiding movies.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "gui/components/BasicGUIComponent.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/movie/GUIJYGroupNodes.h"
#include "jy/scene/Camera.h"
#include "tests/gui/movie/MovieTestSupport.h"
#include "tests/gui/screens/KitScreen.h"
#include "tests/gui/screens/ScreenTestSupport.h"

namespace {

using MovieTest::must;
using ScreenTest::KitButton;
using ScreenTest::KitHandler;

// Both buttons carry a selection face that only the component shows.
const char* kScreenMovie = R"(
Root = {
  Class = cGUIJYModelNode
  File = gui_panel.jym
  Camera = { Class = cGUIDummyLinkNode  DummyName = Cam_GUI }
  Button1 = {
    Class = cGUIJYModelNode  File = gui_button.jym  PosDummy = Dummy01
    Area = { Class = cGUIJYRectangleAreaNode  Rectangle = Area }
    Selection = { Class = cGUIJYGroupNode }
  }
  Button2 = {
    Class = cGUIJYModelNode  File = gui_button.jym  PosDummy = Dummy02
    Area = { Class = cGUIJYRectangleAreaNode  Rectangle = Area }
    Selection = { Class = cGUIJYGroupNode }
  }
}
)";

class ScreenMovieTest : public MovieTest::MovieFixture {
 protected:
  void SetUp() override {
    MovieFixture::SetUp();
    files.put("cfg/first.cfg", kScreenMovie);
    files.put("cfg/second.cfg", kScreenMovie);
    for (std::int32_t s = 0; s < 2; ++s) {
      auto* handler = new KitHandler(s == 0 ? "First" : "Second", &journal);
      handler->firstId = 10 * (s + 1);
      handlers[s] = handler;
      collection.mScreens.add(new GUI::cGUIScreen(handler, s == 0 ? "First" : "Second",
                                                  s == 0 ? "first.cfg" : "second.cfg", &collection));
    }
    collection.mScene = &scene;
    collection.Initialize(params->loads, &lib());
    MovieTest::finishLoading(lib(), *params);
    collection.Upload(params->uploads);
    collection.PostInitialize();
  }
  void TearDown() override {
    collection.Destroy();
    MovieFixture::TearDown();
  }
  // The kit's camera, once a screen's movie is shown, converts the touches.
  void useCameraOf(GUI::cGUIScreen& screen) {
    auto& eye = must(node<cGUIDummyLinkNode>(*screen.GetMovie(), "Root.Camera").GetDummy());
    ASSERT_TRUE(eye.isInstanceOf(Jy::Fp::Camera::staticTypeInfo()));
    scene.explicitCamera = static_cast<Jy::Fp::Camera*>(&eye);
  }
  // A finger down and up at a point given in GUI units.
  void tap(float x, float y) {
    const float e = GuiPack::kCameraExtent;
    GUI::sTouchEventData event;
    event.touchId = 1;
    event.x = static_cast<std::int32_t>((x + e) / (2.0f * e) * static_cast<float>(params->GetDisplayWidth()));
    event.y =
        static_cast<std::int32_t>((e - y) / (2.0f * e) * static_cast<float>(params->GetDisplayHeight()));
    event.kind = GUI::sTouchEventData::kBegan;
    collection.OnTouchEvent(event);
    event.flags = 0;
    event.kind = GUI::sTouchEventData::kEnded;
    collection.OnTouchEvent(event);
    collection.Process(0.033f);
  }
  bool press(std::int32_t button) {
    GUI::sButtonEventData event;
    event.button = button;
    const bool taken = collection.OnButtonEvent(event);
    collection.Process(0.033f);
    return taken;
  }
  std::vector<std::string> events() const {
    std::vector<std::string> out;
    for (const std::string& line : journal)
      if (line.find(":Event") != std::string::npos) out.push_back(line);
    return out;
  }

  ScreenTest::Journal journal;
  ScreenTest::TestCollection collection;
  KitHandler* handlers[2] = {};
};

TEST_F(ScreenMovieTest, ATapOnTheSecondButtonReachesTheHandlerAsActivatedWithItsId) {
  collection.Activate("First", 0);
  GUI::cGUIScreen& first = *collection.screen("First");
  ASSERT_EQ(first.GetState(), GUI::cGUIScreen::kActive);
  EXPECT_TRUE(first.GetMovie()->IsShown());
  useCameraOf(first);
  const auto& dummy = GuiPack::kPanelDummies[1];
  tap(dummy[0], dummy[1]);
  // The finger entering the button focuses it; lifting it there clicks.
  EXPECT_EQ(events(), (std::vector<std::string>{"First:Event1,11", "First:Event0,11"}));
  // Beside both buttons: nothing.
  tap(3.5f, 3.5f);
  EXPECT_EQ(events().size(), 2u);
}

TEST_F(ScreenMovieTest, ThePadShowsTheFocusThenMovesItAndConfirmGoesToTheFocusedButton) {
  collection.Activate("First", 0);
  KitHandler& handler = *handlers[0];
  EXPECT_FALSE(handler.first->selectionShown);
  EXPECT_TRUE(press(GUI::eButton::down));  // shows the focus only
  EXPECT_TRUE(handler.first->selectionShown);
  EXPECT_FALSE(handler.second->selectionShown);
  EXPECT_TRUE(press(GUI::eButton::down));
  EXPECT_FALSE(handler.first->selectionShown);
  EXPECT_TRUE(handler.second->selectionShown);
  EXPECT_EQ(collection.screen("First")->GetFocusedComponentId(), 11);
  EXPECT_EQ(params->sounds, (std::vector<std::int32_t>{-1}));
  EXPECT_TRUE(press(GUI::eButton::confirm));
  EXPECT_EQ(events(), (std::vector<std::string>{"First:Event1,10", "First:Event1,11", "First:Event0,11"}));
}

TEST_F(ScreenMovieTest, ForwardToTheSecondScreenAndBackShowsOneMovieAtATime) {
  collection.Activate("First", 0);
  GUI::cGUIScreen& first = *collection.screen("First");
  GUI::cGUIScreen& second = *collection.screen("Second");
  collection.NavForward("Second", 0, 0);
  collection.Process(0.033f);
  EXPECT_FALSE(first.IsActive());
  EXPECT_FALSE(first.GetMovie()->IsShown());
  EXPECT_TRUE(second.GetMovie()->IsShown());
  EXPECT_EQ(second.GetState(), GUI::cGUIScreen::kActive);
  // The first screen's buttons no longer take touches or buttons.
  EXPECT_FALSE(handlers[0]->first->IsNavigationActive());
  useCameraOf(second);
  const auto& dummy = GuiPack::kPanelDummies[0];
  tap(dummy[0], dummy[1]);
  EXPECT_EQ(events(), (std::vector<std::string>{"Second:Event1,20", "Second:Event0,20"}));
  collection.NavBack(1, 0, 0);
  collection.Process(0.033f);
  EXPECT_TRUE(first.GetMovie()->IsShown());
  EXPECT_FALSE(second.GetMovie()->IsShown());
  EXPECT_EQ(collection.stack(), "First");
  useCameraOf(first);
  tap(dummy[0], dummy[1]);
  EXPECT_EQ(events().back(), "First:Event0,10");
}

}  // namespace
