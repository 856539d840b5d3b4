// The pause screens of the game's own pause menu ("pause_menu.cfg") on the
// generated GUI packages: the buttons each game type offers, the shortcuts
// the platform can serve, restart with and without its question, Home
// holding Back off for a frame, the pad's way down to the shortcut row,
// and the tip screen's shuffled cycle.
#include "menu/screens/PauseScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "gui/GUI.h"
#include "gui/components/Labels.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "gui/screens/GUINavigationLayout.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUIPauseMenuObject.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/screens/BookScreen.h"
#include "menu/screens/PauseScreenTips.h"
#include "menu/widgets/ButtonSet.h"
#include "menu/widgets/MenuButtonComponent.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/StringTable.h"
#include "telemetry/MetricStat.h"
#include "tests/menu/MsgBoxTestPresenter.h"
#include "tests/menu/layers/PackageHolder.h"
#include "tests/menu/screens/FakeTableGame.h"
#include "tests/menu/screens/FrameRateFlushProbe.h"

namespace {

// Each simulated frame advances the host by one sixtieth of a second.
constexpr float kFrame = 1.0f / 60.0f;
// Frames the pause screen takes to close (its buttons play out).
constexpr int kClosing = 180;

// Narrows each unit to one char; enough for the ASCII keys the string table holds.
std::string Utf8Of(const Jy::PureUcs2& text) {
  std::string out;
  for (std::int32_t i = 0; i < text.length; ++i) out += static_cast<char>(text.data[i]);
  return out;
}

// Each test loads the real pause_menu.cfg into its own host. The string table maps every key to
// itself, so box and label texts can be compared with their keys.
class PauseScreenGl : public MenuTest::PackageGlFixture {
 protected:
  PauseScreenGl() : MenuTest::PackageGlFixture(16) {}

  void SetUp() override {
    MenuTest::PackageGlFixture::SetUp();
    if (HasFatalFailure()) return;
    savedTable = StringTable::sInstance;
    // The keys cover the restart and exit questions, the tip lines and the two pages of the
    // how-to-play book.
    for (const char* key :
         {"RESTARTGAME_REALLY", "RESTARTGAME_REALLY_W_BOOSTER", "OP_MENU_WARNING", "EXITGAME_PROGRESSLOST",
          "LOAD_TIP_01", "LOAD_TIP_02", "LOAD_TIP_06", "LOAD_TIP_07", "LOAD_TIP_08", "HTP_GENERAL_01_HEAD",
          "HTP_GENERAL_01_1", "HTP_GENERAL_01_2"}) {
      Jy::Ucs2 text;
      text.set(key, static_cast<std::int32_t>(std::strlen(key)));
      strings.addData(key, text);
    }
    strings.sort();
    StringTable::sInstance = &strings;
    // SetPlatform returns the previous platform, which is kept for TearDown. A default-constructed
    // platform leaves feedback off and the dashboard on, as the first case of the shortcut test
    // shows.
    savedPlatform = cPauseScreen::SetPlatform(cPauseScreen::sPlatform());
  }
  void TearDown() override {
    cMenuTableGame::Install(nullptr);
    // A box service a test left up is destroyed before processes settle, so none is found by the
    // next test.
    if (cGUIMsgBoxHandler::Peek() != nullptr) cGUIMsgBoxHandler::Destroy();
    MenuTest::SettleProcesses();
    cPauseScreen::SetPlatform(savedPlatform);
    // A confirmed restart flushes the frame statistics, made on first use.
    cMetricStat::Destroy();
    StringTable::sInstance = savedTable;
    MenuTest::PackageGlFixture::TearDown();
  }

  // The steps run in this order: create from the config, join the holder's loads, load textures,
  // upload, then post-initialize. Handler finds the screens only after this.
  void Load(cGUIPauseMenuObject& host) {
    host.CreateFrom(Jy::PureString("pause_menu.cfg"));
    host.addTo(holder->loads);
    Jy::bitmapRepository.loadTextures_(nullptr, false);
    host.upload();
    host.postInitialize();
  }
  static void Unload(cGUIPauseMenuObject& host) {
    host.removeFrom();
    host.destroy();
  }
  // The process manager updates before the host in each frame, so boxes and mails started last
  // frame advance before the screens react.
  static void Frames(cGUIPauseMenuObject& host, int frames) {
    for (int i = 0; i < frames; ++i) {
      PlatformLib::gProcessManager.Update();
      host.process(kFrame);
      host.prerender();
    }
  }
  template <class H>
  static H* Handler(const cGUIPauseMenuObject& host, const char* screen) {
    // Yields null when the layer, the screen or a handler of type H is missing, so callers can
    // ASSERT_NE on the result.
    if (host.GetMainScreenLayer() == nullptr) return nullptr;
    GUI::cGUIScreen* found = host.GetMainScreenLayer()->GetScreenByName(Jy::PureString(screen));
    return found != nullptr ? dynamic_cast<H*>(found->GetHandler()) : nullptr;
  }
  static std::set<std::int32_t> Ids(const cPauseScreen& screen) {
    std::set<std::int32_t> ids;
    GUI::cGUIComponentGroup* group = screen.GetComponentGroup();
    // Only ids 0 through kFeedback are probed, so every button of interest must lie in that range.
    for (std::int32_t id = 0; id <= cPauseScreen::kFeedback; ++id)
      if (group != nullptr && group->FindComponent(id) >= 0) ids.insert(id);
    return ids;
  }
  static bool AutoActivated(const cPauseScreen& screen, std::int32_t id) {
    GUI::cGUIComponentGroup* group = screen.GetComponentGroup();
    // Reads the auto-activate flag of a component the group must hold.
    return group->GetComponent(id)->HasFlags(GUI::cGUIComponent::kFlagAutoActivate);
  }
  static std::string BoxText() {
    // Five updates let a requested box come up. Any count other than exactly one comes back as
    // "<n>", e.g. "<0>" when no box opened.
    for (int i = 0; i < 5; ++i) PlatformLib::gProcessManager.Update();
    const cGUIDefaultMsgBoxInstance* box = MsgBoxTest::Held(0);
    if (MsgBoxTest::HeldCount() != 1 || box == nullptr)
      return "<" + std::to_string(MsgBoxTest::HeldCount()) + ">";
    return Utf8Of(Jy::PureUcs2(box->text.data, box->text.length));
  }

  StringTable strings;
  StringTable* savedTable = nullptr;
  cPauseScreen::sPlatform savedPlatform;
};

// Types 0 and 3 both use "PauseScreen" and configure it as type 0; 1 uses "MultiPauseScreen"; -1
// uses "SSPauseScreen". Each case gets its menu buttons plus the shared shortcut row.
TEST_F(PauseScreenGl, TheGameTypeChoosesTheMenuButtons) {
  using P = cPauseScreen;
  const struct {
    std::int32_t gameType;
    const char* screen;
    std::int32_t configured;
    std::set<std::int32_t> menu;
  } cases[] = {
      {0, "PauseScreen", 0, {P::kResume, P::kRestart, P::kRuleSheet, P::kStatistics, P::kOpMenu}},
      {3, "PauseScreen", 0, {P::kResume, P::kRestart, P::kRuleSheet, P::kStatistics, P::kOpMenu}},
      {1, "MultiPauseScreen", 1, {P::kResume, P::kStatistics}},
      {-1, "SSPauseScreen", -1, {P::kResume, P::kRestart, P::kStatistics}},
  };
  const std::set<std::int32_t> shortcuts = {P::kShortcutArea, P::kOptions, P::kTrophy,  P::kLeaderboards,
                                            P::kDashBoard,    P::kHelp,    P::kFeedback};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.screen);
    cGUIPauseMenuObject host;
    // The game type is set before Load, since loading picks the screen from it.
    host.gameType = c.gameType;
    Load(host);
    host.OnPause();
    // Two frames after OnPause open the pause screen.
    Frames(host, 2);
    auto* pause = Handler<cPauseScreen>(host, c.screen);
    ASSERT_NE(pause, nullptr);
    EXPECT_TRUE(host.IsPauseMenuActive());
    EXPECT_EQ(pause->mGameType, c.configured);
    std::set<std::int32_t> expected = c.menu;
    expected.insert(shortcuts.begin(), shortcuts.end());
    EXPECT_EQ(Ids(*pause), expected);
    ASSERT_NE(pause->GetNavigationLayout(), nullptr);
    ASSERT_NE(pause->GetResumeNode(), nullptr);
    // The navigation layout's first node is the Resume button's, so the pad starts on Resume.
    EXPECT_EQ(pause->GetNavigationLayout()->mFirst, pause->GetResumeNode()) << "Resume holds the first focus";
    Unload(host);
  }
}

// The feedback button needs mail and no TV; the dashboard system version 6.
TEST_F(PauseScreenGl, ShortcutsThePlatformCannotServeStayOutOfTheActivation) {
  // Plain functions are used so that their addresses can serve as the platform's function
  // pointers.
  struct Platform {
    static bool Yes() { return true; }
    static bool No() { return false; }
    static double Five() { return 5.9; }
    static double Six() { return 6.0; }
  };
  const struct {
    bool (*mail)();
    bool (*tv)();
    double (*version)();
    bool feedback;
    bool dashboard;
  } cases[] = {
      {nullptr, nullptr, nullptr, false, true},
      {&Platform::No, &Platform::No, &Platform::Six, false, true},
      {&Platform::Yes, &Platform::No, &Platform::Six, true, true},
      {&Platform::Yes, &Platform::Yes, &Platform::Six, false, true},
      {&Platform::Yes, &Platform::No, &Platform::Five, true, false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n++);
    cPauseScreen::sPlatform platform;
    platform.canSendMail = c.mail;
    platform.isTVDevice = c.tv;
    platform.systemVersion = c.version;
    cPauseScreen::SetPlatform(platform);
    cGUIPauseMenuObject host;
    Load(host);
    auto* pause = Handler<cPauseScreen>(host, "PauseScreen");
    ASSERT_NE(pause, nullptr);
    EXPECT_EQ(AutoActivated(*pause, cPauseScreen::kFeedback), c.feedback);
    EXPECT_EQ(AutoActivated(*pause, cPauseScreen::kDashBoard), c.dashboard);
    // Options stays on whatever the platform reports.
    EXPECT_TRUE(AutoActivated(*pause, cPauseScreen::kOptions));
    Unload(host);
  }
}

TEST_F(PauseScreenGl, RestartAsksOnlyWhenSomethingWouldBeLost) {
  const struct {
    bool booster;
    bool running;
    const char* box;
  } cases[] = {
      {true, true, "RESTARTGAME_REALLY_W_BOOSTER"},
      {true, false, "RESTARTGAME_REALLY_W_BOOSTER"},
      {false, true, "RESTARTGAME_REALLY"},
      {false, false, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.box != nullptr ? c.box : "no box");
    cGUIPauseMenuObject host;
    Load(host);
    MenuTest::FakeTableGame game;
    game.host = &host;
    game.booster = c.booster;
    game.running = c.running;
    cMenuTableGame::Install(&game);
    // The probe watches for a flush of the frame-rate statistics, and is armed again before the
    // restart is answered.
    FrameRateFlushProbe flush;
    host.OnPause();
    Frames(host, 2);
    EXPECT_TRUE(flush.Flushed()) << "the pause closes the frame-rate window";
    auto* pause = Handler<cPauseScreen>(host, "PauseScreen");
    ASSERT_NE(pause, nullptr);
    // Acts as a press of Restart on the panel.
    pause->OnComponentEvent(0, cPauseScreen::kRestart);
    if (c.box != nullptr) {
      EXPECT_EQ(BoxText(), c.box);
      const cGUIDefaultMsgBoxInstance* box = MsgBoxTest::Held(0);
      ASSERT_NE(box, nullptr);
      ASSERT_EQ(box->GetButtonCount(), 2);
      EXPECT_EQ(box->GetButton(0).textKey, Jy::PureString("YES"));
      EXPECT_EQ(box->GetButton(1).textKey, Jy::PureString("GUI_NO"));
      EXPECT_EQ(box->flags, 4u);
      EXPECT_TRUE(game.calls.empty()) << "nothing restarts before the answer";
      EXPECT_TRUE(host.IsPauseMenuActive());
      // "YES" restarts and closes the menu.
      flush.Arm();
      // Calls the YES path directly, as the box's YES button would.
      pause->OnRestartTable(nullptr);
      EXPECT_TRUE(flush.Flushed()) << "the restart closes the frame-rate window";
    } else {
      EXPECT_EQ(BoxText(), "<0>");
    }
    // Either way the restart resets boosters first, then restarts.
    EXPECT_EQ(game.calls, (std::vector<std::string>{"resetboosters", "restart"}));
    Frames(host, kClosing);
    EXPECT_FALSE(host.IsPauseMenuActive());
    cMenuTableGame::Install(nullptr);
    // Per-case cleanup, since the loop reuses the globals for the next case.
    if (cGUIMsgBoxHandler::Peek() != nullptr) cGUIMsgBoxHandler::Destroy();
    MenuTest::SettleProcesses();
    Unload(host);
  }
}

// A Back in the frame Home was pressed cannot resume a table that may be
// leaving; the next frame it resumes.
TEST_F(PauseScreenGl, HomeHoldsBackOffUntilTheNextFrame) {
  cGUIPauseMenuObject host;
  Load(host);
  MenuTest::FakeTableGame game;
  game.host = &host;
  cMenuTableGame::Install(&game);
  host.OnPause();
  Frames(host, 2);
  auto* pause = Handler<cPauseScreen>(host, "PauseScreen");
  ASSERT_NE(pause, nullptr);
  // Home raises the exit question and marks the screen as leaving.
  pause->OnDefaultHome();
  EXPECT_EQ(BoxText(), "EXITGAME_PROGRESSLOST");
  EXPECT_TRUE(pause->IsLeaving());
  GUI::sButtonEventData back;
  back.button = GUI::eButton::back;
  // While leaving, Back is consumed; Resume and the default Back also leave the menu open after
  // the closing frames.
  EXPECT_TRUE(pause->OnButtonEvent(back)) << "consumed";
  pause->OnComponentEvent(0, cPauseScreen::kResume);
  pause->OnDefaultBack();
  Frames(host, kClosing);
  EXPECT_TRUE(host.IsPauseMenuActive());
  // The closing frames end the leaving state, so Back works again below.
  EXPECT_FALSE(pause->IsLeaving());
  cGUIMsgBoxHandler::Destroy();
  MenuTest::SettleProcesses();
  // A held button is not handled; a pressed Back resumes.
  back.kind = GUI::sButtonEventData::kHeld;
  // Only a press is acted on: a held Back returns false and resumes nothing.
  EXPECT_FALSE(pause->OnButtonEvent(back));
  back.kind = GUI::sButtonEventData::kPressed;
  EXPECT_TRUE(pause->OnButtonEvent(back));
  Frames(host, kClosing);

  EXPECT_FALSE(host.IsPauseMenuActive());
  cMenuTableGame::Install(nullptr);
  Unload(host);
}

TEST_F(PauseScreenGl, TheTipScreenShowsTheFiveTipsShuffledEvery480Frames) {
  cGUIPauseMenuObject host;
  Load(host);
  auto* tips = Handler<cSkinOnlyScreen>(host, "SkinOnlyScreen");
  ASSERT_NE(tips, nullptr);
  // A fixed seed makes the four drawn orders repeatable run to run.
  tips->GetRandom() = Jy::FastRandom(12345);
  std::vector<std::vector<std::int32_t>> orders;
  for (int activation = 0; activation < 4; ++activation) {
    host.Activate(Jy::PureString("SkinOnlyScreen"), 0);
    Frames(host, 1);
    // The order holds kTipCount indices; sorting it must give exactly 0 through 4.
    std::vector<std::int32_t> order(tips->GetOrder(), tips->GetOrder() + cSkinOnlyScreen::kTipCount);
    std::vector<std::int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(sorted, (std::vector<std::int32_t>{0, 1, 2, 3, 4})) << "each tip once";
    orders.push_back(order);
    // The menu is closed fully before the next activation so that a new order is drawn.
    host.OnDeactivatePauseMenu();
    Frames(host, kClosing);
  }
  // At least one of the four orders differs from the first; a generator that reused one order
  // would fail here.
  EXPECT_TRUE(std::any_of(orders.begin(), orders.end(), [&](const auto& o) { return o != orders[0]; }))
      << "the order is drawn again at each activation";

  host.Activate(Jy::PureString("SkinOnlyScreen"), 0);
  const std::int32_t* order = tips->GetOrder();
  auto upper = [&] {
    auto* line = dynamic_cast<cDynamicTextComponent*>(tips->GetComponentGroup()->GetComponent(1));
    return line != nullptr ? Utf8Of(line->GetText()) : std::string("<none>");
  };
  Frames(host, 1);
  EXPECT_EQ(upper(), cSkinOnlyScreen::kTips[order[0]]);
  // After the first frame, order[0] is shown and the next tip to show is index 1.
  EXPECT_EQ(tips->GetNextTip(), 1);
  // Each tip stands 480 frames; after the fifth the first comes again.
  for (int shown = 1; shown <= cSkinOnlyScreen::kTipCount; ++shown) {
    const std::int32_t countdown = tips->GetCountdown();
    Frames(host, countdown - 1);
    EXPECT_EQ(tips->GetCountdown(), 1);
    Frames(host, 1);
    EXPECT_EQ(tips->GetCountdown(), cSkinOnlyScreen::kTipFrames);
    EXPECT_EQ(upper(), cSkinOnlyScreen::kTips[order[shown % cSkinOnlyScreen::kTipCount]]) << shown;
  }
  Unload(host);
}

// The pause screen's Help opens the how-to-play book of the pause menu,
// filled from the string table (it had no such screen: Help did nothing).
TEST_F(PauseScreenGl, HelpOpensTheHowToPlayBookWithItsPages) {
  cGUIPauseMenuObject host;
  Load(host);
  host.OnPause();
  Frames(host, 2);
  auto* pause = Handler<cPauseScreen>(host, "PauseScreen");
  ASSERT_NE(pause, nullptr);
  auto* book = Handler<cBookScreen>(host, "HelpScreen");
  ASSERT_NE(book, nullptr);
  pause->OnComponentEvent(0, cPauseScreen::kHelp);
  // Ninety frames let the pause screen hand over to HelpScreen.
  Frames(host, 90);
  ASSERT_NE(host.GetMainScreenLayer()->mCurrent, nullptr);
  EXPECT_EQ(host.GetMainScreenLayer()->mCurrent->GetName(), Jy::PureString("HelpScreen"));
  // The pages come from HTP_GENERAL_01_1 and _2, and the book opens at page 0.
  EXPECT_EQ(book->GetPageCount(), 2);
  EXPECT_EQ(book->GetCurrentPage(), 0);
  Unload(host);
}

// The pad reaches the shortcut row: down from the panel's last button the
// focus lands on the nearest shortcut, which shows its focus frame (the
// row had none: the focus went there unseen); left and right walk the
// whole row, and up leads back to Statistics.
TEST_F(PauseScreenGl, ThePadWalksDownToTheShortcutRowWhereTheFocusShows) {
  cGUIPauseMenuObject host;
  Load(host);
  host.OnPause();
  auto* pause = Handler<cPauseScreen>(host, "PauseScreen");
  ASSERT_NE(pause, nullptr);
  GUI::cGUIComponentGroup* group = pause->GetComponentGroup();
  // 120 frames let the opening play out before the layout is used.
  Frames(host, 120);
  GUI::cGUINavigationLayout* nav = pause->GetNavigationLayout();
  ASSERT_NE(nav, nullptr);
  using P = cPauseScreen;
  // The row in its order on the screen.
  const std::int32_t row[] = {P::kOptions, P::kTrophy, P::kLeaderboards, P::kHelp, P::kDashBoard};
  // Null for ids whose component is not a cButtonSetButton.
  auto shortcut = [&](std::int32_t id) { return dynamic_cast<cButtonSetButton*>(group->GetComponent(id)); };
  // The focus frame is drawn: bound, shown with the movie and not hidden.
  auto frameShows = [&](std::int32_t id) {
    const cButtonSetButton* button = shortcut(id);
    const cGUIJYMovieNode* frame = button != nullptr ? button->GetSelection().GetNode() : nullptr;
    return frame != nullptr && frame->IsShown() && frame->IsVisible();
  };
  // Compares the focused node with each button's node, for both button kinds; -1 when none holds
  // the focus.
  auto focusedId = [&]() -> std::int32_t {
    for (std::int32_t i = 0; i < group->GetCount(); ++i) {
      GUI::cGUIComponent* c = group->GetComponentByIndex(i);
      if (auto* b = dynamic_cast<cButtonSetButton*>(c); b != nullptr && &b->GetNavNode() == nav->GetFocused())
        return c->GetId();
      if (auto* b = dynamic_cast<cMenuButtonComponent*>(c);
          b != nullptr && &b->GetNavNode() == nav->GetFocused())
        return c->GetId();
    }
    return -1;
  };
  auto press = [&](std::int32_t button) {
    GUI::sButtonEventData event;
    event.button = button;
    return nav->OnButtonEvent(event);
  };
  // Button codes as the navigation layout takes them.
  constexpr std::int32_t kDown = 4, kRight = 5, kLeft = 6, kUp = 7;
  auto* statistics = dynamic_cast<cMenuButtonComponent*>(group->GetComponent(P::kStatistics));
  ASSERT_NE(statistics, nullptr);
  // The focus shows (a first press would only show it).
  nav->Enable();
  nav->SetFocused(&statistics->GetNavNode());
  ASSERT_EQ(focusedId(), P::kStatistics);

  ASSERT_TRUE(press(kDown));
  const std::int32_t landed = focusedId();
  // Which shortcut is nearest depends on the layout, so any member of the row is accepted and its
  // position is kept.
  const std::int32_t* at = std::find(std::begin(row), std::end(row), landed);
  ASSERT_NE(at, std::end(row)) << "down from Statistics lands on " << landed;
  // Thirty frames let the focus frames play in.
  Frames(host, 30);
  for (std::int32_t id : row) {
    SCOPED_TRACE(id);
    cButtonSetButton* button = shortcut(id);
    ASSERT_NE(button, nullptr);
    ASSERT_TRUE(button->GetSelection().IsValid()) << "a shortcut without a focus frame";
    // Every shortcut has a focus frame, but only the one that holds the focus shows it.
    EXPECT_EQ(frameShows(id), id == landed);
  }
  // Along the row to its left end, then right to its right end, one
  // shortcut a press.
  for (const std::int32_t* i = at; i != std::begin(row); --i) {
    ASSERT_TRUE(press(kLeft));
    EXPECT_EQ(focusedId(), *(i - 1));
  }
  // Starting from row[0], each right press moves one step, ending on kDashBoard.
  for (std::size_t i = 1; i < std::size(row); ++i) {
    ASSERT_TRUE(press(kRight));
    EXPECT_EQ(focusedId(), row[i]);
  }
  Frames(host, 30);
  // The frame follows the focus to the last shortcut.
  EXPECT_TRUE(frameShows(P::kDashBoard));
  EXPECT_FALSE(frameShows(landed));
  // Back left to where the focus landed; up from there is Statistics again.
  for (const std::int32_t* i = std::end(row) - 1; i != at; --i) ASSERT_TRUE(press(kLeft));
  ASSERT_EQ(focusedId(), landed);
  // Up from the row returns to Statistics, the button the focus came down from.
  ASSERT_TRUE(press(kUp));
  EXPECT_EQ(focusedId(), P::kStatistics);
  Unload(host);
}

}  // namespace
