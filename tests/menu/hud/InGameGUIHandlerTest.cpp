// The in-game HUD's logic: the table scripts reaching it, the notification
// window with its timed messages and the competition counter, the operator
// menu taking touch play and the window away, and the script's launch
// button with its clip, its touch and the tap launch.

#include "menu/hud/InGameGUIHandler.h"

#include <initializer_list>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "content/UserProfile.h"
#include "jy/input/Gamepad.h"
#include "menu/InGameGUILayer.h"
#include "menu/LaunchButton.h"
#include "table/Controller.h"
#include "table/PlayTable.h"
#include "tests/menu/hud/HudTouches.h"
#include "vornix/VXInterface.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

class Host : public VXInterface {
 public:
  VXUcs2 GetString(const Jy::PureString&, const Jy::PureString&, bool) override { return VXUcs2(); }
  VXUcs2 GetStringU16(const Jy::PureString&, const Jy::PureUcs2&, bool) override { return VXUcs2(); }
  VXUcs2 GetEngString(const Jy::PureString&, const Jy::PureString&) override { return VXUcs2(); }
  VXUcs2 GetEngStringU16(const Jy::PureString&, const Jy::PureUcs2&) override { return VXUcs2(); }
};

using HudTest::NoTouches;
using HudTest::Touches;

Jy::Gamepad::Touch Finger(float x, float y, std::int32_t id = 9) { return HudTest::Finger(x, y, id); }

Jy::Ucs2 Text(const char* text) {
  Jy::Ucs2 out;
  out.format(Jy::PureString("%n"), Jy::PureString(text));
  return out;
}

std::string Narrow(const Jy::PureUcs2& text) {
  std::string out;
  for (std::int32_t i = 0; i < text.length; ++i) out += static_cast<char>(text.data[i]);
  return out;
}

OSBState Launch(bool visible, std::int32_t position = 0, const char* icon = "") {
  OSBState state;
  state.visible = visible;
  state.enabled = true;
  state.position = position;
  state.texture = Jy::String(icon);
  return state;
}

class HudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VXInterface::DestroyInterface();
    VXInterface::CreateInterface<Host>();
    keptNotify = userProfile.competitionNotifyEnabled();
    userProfile.setCompetitionNotifyEnabled(true);
    host.gameRunning = true;
    NoTouches();
    Reset();
  }
  void TearDown() override {
    userProfile.setCompetitionNotifyEnabled(keptNotify);
    NoTouches();
    Reset();
    VXInterface::DestroyInterface();
  }
  static void Reset() {
    controller.resetIgnorList();
    controller.blankAreas.resize(0);
    controller.touchDisabled = 0;
    controller.tapToLaunch = 0;
    for (Controller::Node& node : controller.nodes) node.clearOutputs();
  }
  // The HUD made, given the table and brought up as the pause host does.
  void Up(cInGameGUIHandler& hud) {
    hud.SetHost(&host);
    hud.PostInitialize();
    hud.Activate();
    hud.StartActivation();
  }
  void Frames(cInGameGUIHandler& hud, float seconds) {
    for (float t = 0.0f; t < seconds - 1e-4f; t += kFrame) {
      controller.nodes[0].clearOutputs();
      hud.Update(kFrame);
    }
  }

  PlayTable host{nullptr};
  bool keptNotify = true;
};

TEST_F(HudTest, TheTableScriptsReachTheHudWhileItExists) {
  EXPECT_EQ(FindOSBInterface(), nullptr);
  {
    cInGameGUIHandler hud;
    EXPECT_EQ(FindOSBInterface(), &hud);
    // Only the Launch button is the HUD's; it is applied next frame.
    FindOSBInterface()->SetOSBComponentState(nullptr, kOSBBack, Launch(true));
    EXPECT_FALSE(hud.IsLaunchStatePending());
    FindOSBInterface()->SetOSBComponentState(nullptr, kOSBLaunch, Launch(true, 1));
    EXPECT_TRUE(hud.IsLaunchStatePending());
    EXPECT_EQ(launchButtonPos, 1);
  }
  EXPECT_EQ(FindOSBInterface(), nullptr);
  launchButtonPos = 0;
}

// A message opens, stays and starts closing 3.0 s after it was set; a
// second message turns the window round into its close clip and opens
// again with the new text once it has closed.
TEST_F(HudTest, AMessageClosesAfterThreeSecondsAndASecondOneTurnsTheWindowRound) {
  cInGameGUIHandler hud;
  Up(hud);
  EXPECT_TRUE(hud.IsNotifyWindowRdy());
  hud.SetNotify(Text("EXTRA BALL"), cInGameGUIHandler::kNotifyMessage);
  Frames(hud, kFrame);
  EXPECT_EQ(hud.GetWindowState(), cInGameGUIHandler::kWindowOpening);
  EXPECT_TRUE(hud.IsWindowShown());
  EXPECT_FALSE(hud.IsNotifyWindowRdy());
  EXPECT_EQ(hud.GetWindowText().length, 10);
  Frames(hud, 2.9f);
  EXPECT_EQ(hud.GetWindowState(), cInGameGUIHandler::kWindowShown);
  Frames(hud, 0.1f + kFrame);
  EXPECT_EQ(hud.GetWindowState(), cInGameGUIHandler::kWindowClosing) << "3.0 s after the call";
  Frames(hud, cInGameGUIHandler::kWindowClipLength + kFrame);
  EXPECT_EQ(hud.GetWindowState(), cInGameGUIHandler::kWindowIdle);
  EXPECT_FALSE(hud.IsWindowShown());

  hud.SetNotify(Text("ONE"), cInGameGUIHandler::kNotifyMessage);
  Frames(hud, 0.1f);
  ASSERT_EQ(hud.GetWindowState(), cInGameGUIHandler::kWindowOpening);
  const float opened = hud.GetWindowClip().Time();
  hud.SetNotify(Text("TWO!"), cInGameGUIHandler::kNotifyMessage);
  EXPECT_EQ(hud.GetWindowState(), cInGameGUIHandler::kWindowClosing);
  EXPECT_EQ(hud.GetWindowClip().Clip(), cInGameGUIHandler::kClipClose);
  EXPECT_NEAR(hud.GetWindowClip().Time(), cInGameGUIHandler::kWindowClipLength - opened, 1e-5f)
      << "the open clip turns round where it stands";
  Frames(hud, opened + 2 * kFrame);
  EXPECT_EQ(hud.GetWindowState(), cInGameGUIHandler::kWindowOpening) << "closed, then open with the new text";
  EXPECT_EQ(hud.GetWindowText().length, 4);
}

TEST_F(HudTest, NotificationsSwitchedOffInTheProfileShowNothing) {
  cInGameGUIHandler hud;
  userProfile.setCompetitionNotifyEnabled(false);
  host.competitionCounter.active = true;
  host.competitionCounter.progressText = Text("12 TO BEAT");
  host.competitionCounter.updates = 3;
  Up(hud);
  hud.SetNotify(Text("HELLO"), cInGameGUIHandler::kNotifyMessage);
  Frames(hud, 0.5f);
  EXPECT_EQ(hud.GetNotifyMode(), cInGameGUIHandler::kNotifyNone);
  EXPECT_FALSE(hud.IsWindowShown());
  EXPECT_FALSE(hud.IsCounterShown());
  EXPECT_TRUE(hud.IsNotifyWindowRdy());
}

// The competition counter holds the window while active; on a table whose
// display is of size class 1 or less it is never shown.
TEST_F(HudTest, TheCounterShowsOnlyBesideALargeDisplay) {
  const std::int32_t kept = userProfile.tableHudLayout();
  for (std::int32_t size : {1, 2, 3}) {
    SCOPED_TRACE(size);
    // Bits 3-4 of the layout code: the display's size class.
    userProfile.setTableHudLayout(size << 3);
    cInGameGUIHandler hud;
    Up(hud);
    host.competitionCounter.active = true;
    host.competitionCounter.progressText = Text("12 TO BEAT");
    host.competitionCounter.updates = 1;
    Frames(hud, kFrame);
    EXPECT_TRUE(hud.IsNotifyCounterActive());
    EXPECT_EQ(hud.IsCounterShown(), size > 1);
    EXPECT_EQ(Narrow(hud.GetNotifyText()), "12 TO BEAT");
    host.competitionCounter.active = false;
    Frames(hud, kFrame);
    EXPECT_FALSE(hud.IsNotifyCounterActive());
    EXPECT_FALSE(hud.IsCounterShown());
  }
  userProfile.setTableHudLayout(kept);
}

// The operator menu (modes 1 and 2) takes a shown message away at once and
// resets the competition counter; closing it gives the window back. A HUD
// activated under the operator menu starts with touch play off.
TEST_F(HudTest, TheOperatorMenuTakesTheWindowAndTouchPlay) {
  for (OperatorMenuMode mode : {operatorMenuOpen, operatorMenuInitials}) {
    SCOPED_TRACE(mode);
    cInGameGUIHandler hud;
    Up(hud);
    EXPECT_EQ(controller.touchDisabled, 0);
    hud.SetNotify(Text("JACKPOT"), cInGameGUIHandler::kNotifyMessage);
    Frames(hud, 0.5f);
    ASSERT_TRUE(hud.IsWindowShown());
    host.competitionCounter.active = true;
    host.competitionCounter.updates = 5;
    host.operatorMenuMode = mode;
    Frames(hud, kFrame);
    EXPECT_FALSE(hud.IsWindowShown()) << "at once";
    EXPECT_EQ(hud.GetWindowState(), cInGameGUIHandler::kWindowIdle);
    EXPECT_TRUE(hud.IsNotifyDisabled());
    EXPECT_FALSE(host.competitionCounter.active) << "the counter was reset";
    host.operatorMenuMode = operatorMenuNone;
    Frames(hud, kFrame);
    EXPECT_FALSE(hud.IsNotifyDisabled());
    hud.Deactivated();
    EXPECT_EQ(controller.touchDisabled, 1);
    host.operatorMenuMode = mode;
    hud.Activate();
    hud.StartActivation();
    EXPECT_EQ(controller.touchDisabled, 1) << "activated under the operator menu";
    host.operatorMenuMode = operatorMenuNone;
    hud.Deactivated();
    hud.StartActivation();
    EXPECT_EQ(controller.touchDisabled, 0);
  }
}

// Texts longer than the window's 1024 units are cut, never in the middle of
// a surrogate pair.
TEST(HudNotifyText, LongTextsAreCutOnACharacterBoundary) {
  struct Case {
    const char* name;
    std::int32_t length;
    std::int32_t pairAt;  // index of a surrogate pair's first unit, -1 none
    std::int32_t kept;
  };
  const Case cases[] = {
      {"short", 10, -1, 10},
      {"exactly full", 1024, -1, 1024},
      {"too long", 5000, -1, 1024},
      {"a pair across the end", 1030, 1023, 1023},
      {"a pair just inside", 1030, 1022, 1024},
      {"a whole pair at the end", 1024, 1022, 1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::uint16_t> text(static_cast<std::size_t>(c.length), u'A');
    if (c.pairAt >= 0) {
      text[static_cast<std::size_t>(c.pairAt)] = 0xD83D;
      text[static_cast<std::size_t>(c.pairAt) + 1] = 0xDE00;
    }
    std::vector<std::uint16_t> buffer(cInGameGUIHandler::kMaxNotifyText + 8, 0x1234);
    const std::int32_t kept =
        cInGameGUIHandler::CopyNotifyText(Jy::PureUcs2(text.data(), c.length), buffer.data());
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(buffer[cInGameGUIHandler::kMaxNotifyText], 0x1234) << "nothing past the buffer";
  }
  EXPECT_EQ(cInGameGUIHandler::CopyNotifyText(Jy::PureUcs2(), nullptr), 0);
}

// ---------------------------------------------------------------- launch button

// "launchbutton_start" while the operator menu is open shows the button in
// the first frame after it closes.
TEST_F(HudTest, ALaunchButtonSentDuringTheOperatorMenuShowsAfterItCloses) {
  cInGameGUIHandler hud;
  Up(hud);
  host.operatorMenuMode = operatorMenuOpen;
  Frames(hud, kFrame);
  hud.SetOSBComponentState(nullptr, kOSBLaunch, Launch(true));
  Frames(hud, 0.5f);
  EXPECT_FALSE(hud.GetLaunchButton().IsActive());
  EXPECT_FALSE(hud.GetLaunchButton().IsVisible());
  EXPECT_TRUE(hud.IsLaunchStatePending());
  host.operatorMenuMode = operatorMenuNone;
  Frames(hud, kFrame);
  EXPECT_TRUE(hud.GetLaunchButton().IsActive());
  EXPECT_TRUE(hud.GetLaunchButton().IsVisible());
  EXPECT_FALSE(hud.IsLaunchStatePending());
  // The table reset takes it away until the script sends one again.
  hud.OnResetTable();
  EXPECT_FALSE(hud.GetLaunchButton().IsActive());
  Frames(hud, 0.5f);
  EXPECT_FALSE(hud.GetLaunchButton().IsVisible());
  EXPECT_FALSE(hud.GetLaunchState().visible);
}

// "launchbutton_stop" during the "in" clip turns it round from where it
// stands; the same state twice does not replay the clip.
TEST_F(HudTest, AStopDuringTheInClipTurnsItIntoOut) {
  cInGameGUIHandler hud;
  Up(hud);
  hud.SetOSBComponentState(nullptr, kOSBLaunch, Launch(true));
  Frames(hud, 0.05f);
  const cInGamePlaneButton& button = hud.GetLaunchButton();
  ASSERT_EQ(button.GetAnimState(), cInGamePlaneButton::kShowing);
  const float in = button.GetClip().Time();
  hud.SetOSBComponentState(nullptr, kOSBLaunch, Launch(false));
  Frames(hud, kFrame);
  EXPECT_EQ(button.GetAnimState(), cInGamePlaneButton::kHiding);
  EXPECT_EQ(button.GetClip().Clip(), cInGamePlaneButton::kClipOut);
  // Turned round where it stood, then one frame of "out".
  EXPECT_NEAR(button.GetClip().Time(), cInGamePlaneButton::kClipLength - in + kFrame, 1e-4f);
  Frames(hud, cInGamePlaneButton::kClipLength);
  EXPECT_EQ(button.GetAnimState(), cInGamePlaneButton::kIdle);
  EXPECT_FALSE(button.IsVisible());

  hud.SetOSBComponentState(nullptr, kOSBLaunch, Launch(true));
  Frames(hud, 0.5f);
  ASSERT_EQ(button.GetAnimState(), cInGamePlaneButton::kShown);
  hud.SetOSBComponentState(nullptr, kOSBLaunch, Launch(true));
  Frames(hud, kFrame);
  EXPECT_EQ(button.GetAnimState(), cInGamePlaneButton::kShown) << "the same look again replays nothing";
}

// Holding the button presses launch at full strength; sliding off lets go
// in the same frame. At "Top" or "Bottom" the playfield's touch areas stay
// as they are; elsewhere the button's rectangle is blank to the game.
TEST_F(HudTest, HoldingTheButtonLaunchesAndSlidingOffLetsGo) {
  struct Case {
    std::int32_t position;
    bool blank;
  };
  for (const Case c : {Case{0, true}, Case{2, true}, Case{3, false}, Case{4, false}}) {
    SCOPED_TRACE(c.position);
    Reset();
    cInGameGUIHandler hud;
    Up(hud);
    cInGamePlaneButton& button = hud.GetLaunchButton();
    button.SetRect(800, 1600, 148, 148, 1000, 2000);
    hud.SetOSBComponentState(nullptr, kOSBLaunch, Launch(true, c.position));
    Frames(hud, 0.5f);
    EXPECT_EQ(controller.blankAreas.count, c.blank ? 1 : 0);
    if (c.blank) {
      EXPECT_EQ(controller.blankAreas[0].id, cInGameGUIHandler::kLaunchButtonId);
      EXPECT_FLOAT_EQ(controller.blankAreas[0].area.x0, 0.8f);
      EXPECT_FLOAT_EQ(controller.blankAreas[0].area.y1, 0.874f);
    }
    Controller::Node& node = controller.nodes[0];
    Touches({Finger(0.85f, 0.85f)});
    Frames(hud, kFrame);
    EXPECT_TRUE(button.IsPressed());
    EXPECT_EQ(node.launch, 1);
    EXPECT_FLOAT_EQ(node.launchStrength, 1.0f);
    EXPECT_EQ(node.launchSource, 2);
    EXPECT_EQ(controller.lockedTouches.count, 1);
    Touches({Finger(0.86f, 0.86f)});
    Frames(hud, kFrame);
    EXPECT_EQ(node.launch, 1) << "held";
    Touches({Finger(0.5f, 0.86f)});
    Frames(hud, kFrame);
    EXPECT_EQ(node.launch, 0) << "slid off: let go in the same frame";
    EXPECT_FALSE(button.IsPressed());
    EXPECT_EQ(controller.lockedTouches.count, 0);
    NoTouches();
  }
}

// With no launch button offered and no game running a tap anywhere
// launches; once a game runs, or while the button is offered, it does not.
TEST_F(HudTest, TapLaunchOnlyWithoutAGameAndWithoutAButton) {
  cInGameGUIHandler hud;
  Up(hud);
  host.gameRunning = false;
  Frames(hud, kFrame);
  EXPECT_EQ(controller.tapToLaunch, 1);
  host.gameRunning = true;
  Frames(hud, kFrame);
  EXPECT_EQ(controller.tapToLaunch, 0);
  host.gameRunning = false;
  hud.SetOSBComponentState(nullptr, kOSBLaunch, Launch(true));
  Frames(hud, kFrame);
  EXPECT_EQ(controller.tapToLaunch, 0) << "the button is offered";
  hud.SetOSBComponentState(nullptr, kOSBLaunch, Launch(false));
  host.operatorMenuMode = operatorMenuOpen;
  Frames(hud, kFrame);
  EXPECT_EQ(controller.tapToLaunch, 0) << "under the operator menu";
  host.operatorMenuMode = operatorMenuNone;
  Frames(hud, kFrame);
  ASSERT_EQ(controller.tapToLaunch, 1);
  hud.Deactivated();
  EXPECT_EQ(controller.tapToLaunch, 0) << "the HUD gone, no tap launches";
}

// Icon names come from the table script: one that could leave the table's
// custom-icon folder is refused and the button keeps its own icon.
TEST(LaunchButtonIcon, NamesLeavingTheCustomIconsAreRefused) {
  struct Case {
    const char* name;
    bool enabled;
    bool accepted;
    const char* path;
  };
  const Case cases[] = {
      {"", true, true, ""},
      {"", false, true, "gui_icon_not_ok.jyt"},
      {"plunger.jyt", true, true, "tables/t/meta/custom_icons/plunger.jyt"},
      {"off.jyt", false, true, "tables/t/meta/custom_icons/off.jyt"},
      {"../../gui.jyp|x.jyt", true, false, ""},
      {"sub/x.jyt", true, false, ""},
      {"x\\y.jyt", true, false, ""},
      {"pack.jyp|x.jyt", true, false, ""},
      {"..", false, false, ""},
      {"a..b.jyt", true, false, ""},
      {"a.b.jyt", true, true, "tables/t/meta/custom_icons/a.b.jyt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Jy::String path("stale");
    EXPECT_EQ(
        cInGamePlaneButton::IconPathFor(c.enabled, Jy::PureString(c.name), Jy::PureString("tables/t/"), path),
        c.accepted);
    EXPECT_EQ(std::string(path.data, static_cast<std::size_t>(path.length)), c.path);
  }
}

// The layer forwards: Hide keeps the table drawn and only stops the HUD's
// pieces; the notices reach the handler.
TEST_F(HudTest, TheLayerHidesOnlyItsPieces) {
  cInGameGUILayer2 layer;
  layer.SetTable(&host, nullptr);
  layer.Activate(0);
  EXPECT_FALSE(layer.UseDefaultTableRender()) << "the HUD draws the table";
  layer.Hide();
  EXPECT_FALSE(layer.IsShown());
  EXPECT_FALSE(layer.UseDefaultTableRender()) << "hidden, it still draws the table";
  layer.Show();
  EXPECT_TRUE(layer.IsShown());
  layer.SetNotify(Text("HI"));
  EXPECT_EQ(layer.GetHandler().GetNotifyMode(), cInGameGUIHandler::kNotifyMessage);
  EXPECT_FALSE(layer.IsNotifyCounterActive());
  layer.Deactivate(0);
  layer.SetTable(nullptr, nullptr);
}

}  // namespace
