// The statistics screen of the game's pause menu ("pause_menu.cfg") on the
// generated GUI packages, over a table game whose audits the test sets: the
// rows, the filter by button, chooser and controller button, the reset
// after its question, the arrows and a profile change.
#include "menu/screens/StatisticsScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content/UserProfileHandler.h"
#include "gui/GUI.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUITouchEvent.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "gui/screens/GUIScreen.h"
#include "menu/GUIMsgBox.h"
#include "menu/GUIMsgBoxProcess.h"
#include "menu/GUIPauseMenuObject.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/widgets/Chooser.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/StringTable.h"
#include "telemetry/MetricStat.h"
#include "tests/menu/MsgBoxTestPresenter.h"
#include "tests/menu/screens/PauseMenuFixture.h"

namespace {

// Keeps only the low byte of each UCS-2 unit. That is enough for the ASCII keys and digits
// compared here, but any character above 0xFF loses its high byte.
std::string Narrow(const Jy::PureUcs2& text) {
  std::string out;
  for (std::int32_t i = 0; i < text.length; ++i) out += static_cast<char>(text.data[i]);
  return out;
}

class StatisticsScreenGl : public MenuTest::PauseMenuGl {
 protected:
  StatisticsScreenGl()
      : MenuTest::PauseMenuGl("pause_menu.cfg", {"STATISTICS_ALL_TIME", "STATISTICS_LAST_RESET",
                                                 "AUDITS_AREYOUSURE", "CLEAR_AUDITS"}) {
    // Each audit has a name, an all-time value and a since-reset value. For example Games is 7
    // all-time and 2 since the last reset, as the rows show under each filter.
    game.stats = {{u"Games", 7, 2},       {u"Balls", 9, 5},   {u"Top score", 8, 3}, {u"Tilts", 4, 1},
                  {u"Extra balls", 6, 6}, {u"Replays", 5, 0}, {u"Matches", 3, 2},   {u"Specials", 2, 1}};
  }

  // Pausing builds the pause menu, which takes two frames. A missing screen aborts because no
  // reference could be returned. After NavForward, 60 frames let the screen come in.
  cStatisticsScreen& Open() {
    host->OnPause();
    Frames(2);
    auto* screen = Handler<cStatisticsScreen>("StatisticsScreen");
    if (screen == nullptr) {
      ADD_FAILURE() << "no statistics screen in pause_menu.cfg";
      std::abort();
    }
    host->GetMainScreenLayer()->NavForward(Jy::PureString("StatisticsScreen"), 0, 0);
    Frames(60);
    return *screen;
  }
  // Row r of the list as "name=value".
  static std::string Row(cStatisticsScreen& screen, std::int32_t row) {
    const cStatisticsData& data = screen.GetData();
    const cGUIJYMovieNodeOwner& name = data.GetPart(row, cStatisticsData::kName);
    const cGUIJYMovieNodeOwner& value = data.GetPart(row, cStatisticsData::kValue);
    const cRenderableTextObject* nameText = name.AsText();
    const cRenderableTextObject* valueText = value.AsText();
    if (nameText == nullptr || valueText == nullptr) return "<no text>";
    return Narrow(nameText->GetLastText()) + "=" + Narrow(valueText->GetLastText());
  }
  static std::string FilterText(cStatisticsScreen& screen) {
    const cRenderableTextObject* text = screen.GetFilterText().AsText();
    return text != nullptr ? Narrow(text->GetLastText()) : "<no text>";
  }
  // Gives -1 with no chooser or no selection. Otherwise it gives the selected option's data, which
  // the tests pair as 1 for all-time and 0 for since-reset.
  static std::int32_t ChooserData(cStatisticsScreen& screen) {
    const cGUIChooser* chooser = screen.GetChooser();
    if (chooser == nullptr || chooser->GetSelected() < 0) return -1;
    return chooser->mOptions[chooser->GetSelected()].data;
  }
};

TEST_F(StatisticsScreenGl, TheRowsListTheRunningTablesAuditsAllTimeFirst) {
  cStatisticsScreen& screen = Open();
  // Six rows come into the window from the eight audits, all-time values first.
  EXPECT_EQ(screen.GetData().GetRowCount(), 6);
  EXPECT_TRUE(screen.IsAllTime());
  EXPECT_EQ(Row(screen, 0), "Games=7");
  EXPECT_EQ(Row(screen, 2), "Top score=8");
  EXPECT_EQ(Row(screen, 5), "Replays=5");
  EXPECT_EQ(FilterText(screen), "STATISTICS_ALL_TIME");
  EXPECT_EQ(ChooserData(screen), 1);
  EXPECT_EQ(screen.GetScrollBar(), nullptr) << "no scroll bar class is named";
  // The focused row is lit, the others not.
  const cStatisticsData& data = screen.GetData();
  const std::int32_t focused = data.GetFocusedRow();
  ASSERT_GE(focused, 0);
  // A part counts as lit when its node is visible. The focused row shows its on background and
  // hides its off one, and any other row does the reverse.
  const auto lit = [&](std::int32_t row, std::int32_t part) {
    return data.GetPart(row, part).GetNode()->IsVisible();
  };
  EXPECT_TRUE(lit(focused, cStatisticsData::kBackgroundOn));
  EXPECT_FALSE(lit(focused, cStatisticsData::kBackgroundOff));
  const std::int32_t other = focused == 0 ? 1 : 0;
  EXPECT_FALSE(lit(other, cStatisticsData::kBackgroundOn));
  EXPECT_TRUE(lit(other, cStatisticsData::kBackgroundOff));
}

// The list (or Back) takes the focus only from a player on buttons or
// keys: after a touch the screen shows none. Keys and touches are noted as
// they come.
TEST_F(StatisticsScreenGl, TheFocusComesOnlyToAPlayerOnButtonsOrKeys) {
  cStatisticsScreen& screen = Open();
  GUI::cGUIScreen* gui = screen.GetScreen();
  GUI::cGUINavigationLayout* layout = screen.GetNavigationLayout();
  ASSERT_NE(gui, nullptr);
  ASSERT_NE(layout, nullptr);
  ASSERT_NE(screen.GetList(), nullptr);
  EXPECT_EQ(gui->GetInputMode(), GUI::cGUIScreen::kInputButtons) << "a desktop player starts on buttons";
  ASSERT_TRUE(screen.GetListKeyboardHandler().HasFocus());
  // The list's handler is known in the chain by its priority and id.
  EXPECT_EQ(screen.GetListKeyboardHandler().mPriority, 20);
  EXPECT_EQ(screen.GetListKeyboardHandler().mId, 20);
  struct Case {
    std::uint8_t mode;
    bool focused;
  };
  for (const Case c : {Case{GUI::cGUIScreen::kInputTouch, false}, Case{GUI::cGUIScreen::kInputNone, false},
                       Case{GUI::cGUIScreen::kInputButtons, true}, Case{GUI::cGUIScreen::kInputKeys, true}}) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    layout->ClearFocus();
    gui->SetInputMode(c.mode);
    EXPECT_EQ(GUI::gGUI.GetInput().GetInputMode(), c.mode) << "noted for the next screen";
    screen.OnGainKeyboardFocus();
    EXPECT_EQ(layout->GetFocused() == &screen.GetList()->GetNavNode(), c.focused);
  }
  gui->SetInputMode(GUI::cGUIScreen::kInputTouch);
  // Each kind of input switches the mode as it arrives: a key to keys, a button to buttons, a
  // touch to touch.
  GUI::sButtonEventData key;
  key.button = 4;
  screen.OnKeyEvent(key);
  EXPECT_EQ(gui->GetInputMode(), GUI::cGUIScreen::kInputKeys);
  GUI::sButtonEventData press;
  press.button = 3;
  gui->OnButtonEvent(press);
  EXPECT_EQ(gui->GetInputMode(), GUI::cGUIScreen::kInputButtons);
  GUI::sTouchEventData touch;
  touch.touchId = 1;
  gui->OnTouchEvent(touch);
  EXPECT_EQ(gui->GetInputMode(), GUI::cGUIScreen::kInputTouch);
}

// The filter button and the controller's button 3 toggle the filter; the
// rows and the filter text follow.
TEST_F(StatisticsScreenGl, TheFilterButtonAndButtonThreeToggleTheFilter) {
  cStatisticsScreen& screen = Open();
  const struct {
    const char* what;
    bool viaButton;
    bool allTime;
    const char* row0;
    const char* filter;
  } steps[] = {
      {"filter button", false, false, "Games=2", "STATISTICS_LAST_RESET"},
      {"button 3", true, true, "Games=7", "STATISTICS_ALL_TIME"},
      {"button 3 again", true, false, "Games=2", "STATISTICS_LAST_RESET"},
      {"filter button again", false, true, "Games=7", "STATISTICS_ALL_TIME"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    if (step.viaButton) {
      GUI::sButtonEventData button;
      button.button = 3;
      EXPECT_TRUE(screen.OnButtonEvent(button));
    } else {
      screen.OnComponentEvent(0, cStatisticsScreen::kFilterButtonId);
    }
    Frames(2);
    EXPECT_EQ(screen.IsAllTime(), step.allTime);
    EXPECT_EQ(Row(screen, 0), step.row0);
    EXPECT_EQ(FilterText(screen), step.filter);
    EXPECT_EQ(ChooserData(screen), step.allTime ? 1 : 0) << "the chooser follows";
  }
  // A held button changes nothing.
  GUI::sButtonEventData held;
  held.button = 3;
  held.kind = GUI::sButtonEventData::kHeld;
  // Four flips left the filter on all-time, and a held button reports unhandled and keeps it
  // there.
  EXPECT_FALSE(screen.OnButtonEvent(held));
  EXPECT_TRUE(screen.IsAllTime());
}

// The chooser sets the filter by its option's data.
TEST_F(StatisticsScreenGl, TheChooserSetsTheFilter) {
  cStatisticsScreen& screen = Open();
  cGUIChooser* chooser = screen.GetChooser();
  ASSERT_NE(chooser, nullptr);
  ASSERT_EQ(chooser->mOptions.count, 2);
  // Index 1 first, then 0. The expected filter comes from the option's data, not its index.
  for (const std::int32_t option : {1, 0}) {
    SCOPED_TRACE(option);
    chooser->SetSelected(option);
    screen.OnComponentEvent(4, cStatisticsScreen::kChooserId);
    Frames(2);
    const bool allTime = chooser->mOptions[option].data == 1;
    EXPECT_EQ(screen.IsAllTime(), allTime);
    EXPECT_EQ(Row(screen, 0), allTime ? "Games=7" : "Games=2");
    EXPECT_EQ(FilterText(screen), allTime ? "STATISTICS_ALL_TIME" : "STATISTICS_LAST_RESET");
    EXPECT_EQ(chooser->GetSelected(), option);
  }
}

TEST_F(StatisticsScreenGl, ClearingTheAuditsAsksThenShowsTheZeroedSinceResetValues) {
  cStatisticsScreen& screen = Open();
  for (const bool confirm : {false, true}) {
    SCOPED_TRACE(confirm ? "CLEAR_AUDITS" : "MBCANCEL");
    // The reset only opens the question; five process turns let the box appear before it is read.
    screen.OnComponentEvent(0, cStatisticsScreen::kResetButtonId);
    for (int i = 0; i < 5; ++i) PlatformLib::gProcessManager.Update();
    const cGUIDefaultMsgBoxInstance* box = MsgBoxTest::Held(0);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Narrow(Jy::PureUcs2(box->text.data, box->text.length)), "AUDITS_AREYOUSURE");
    ASSERT_EQ(box->GetButtonCount(), 2);
    EXPECT_EQ(box->GetButton(0).textKey, Jy::PureString("CLEAR_AUDITS"));
    EXPECT_EQ(box->GetButton(1).textKey, Jy::PureString("MBCANCEL"));
    EXPECT_TRUE(game.calls.empty()) << "nothing is reset before the answer";
    // Destroying the handler and settling the processes closes the box unanswered. On the cancel
    // pass nothing changes.
    cGUIMsgBoxHandler::Destroy();
    MenuTest::SettleProcesses();
    if (!confirm) {
      EXPECT_TRUE(screen.IsAllTime());
      continue;
    }
    // The yes answer is called directly. The game gets exactly one "resetbookings", and the screen
    // switches to since-reset, where the values now read 0.
    screen.OnClearAudits_Yes(nullptr);
    Frames(2);
    EXPECT_EQ(game.calls, (std::vector<std::string>{"resetbookings"}));
    EXPECT_FALSE(screen.IsAllTime());
    EXPECT_EQ(Row(screen, 0), "Games=0");
    EXPECT_EQ(Row(screen, 1), "Balls=0");
    EXPECT_EQ(FilterText(screen), "STATISTICS_LAST_RESET");
    EXPECT_EQ(ChooserData(screen), 0);
  }
}

TEST_F(StatisticsScreenGl, TheArrowsScrollOneRowAndAProfileChangeRefreshes) {
  cStatisticsScreen& screen = Open();
  cGUIListBox* list = screen.GetList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->GetTop(), 0);
  // The absolute row is the window's top plus the cursor. Each arrow gets 30 frames to settle.
  const auto at = [&] { return list->GetTop() + list->GetCursor(); };
  const std::int32_t start = at();
  screen.OnComponentEvent(0, cStatisticsScreen::kArrowDownId);
  Frames(30);
  EXPECT_EQ(at(), start + 1);
  screen.OnComponentEvent(0, cStatisticsScreen::kArrowUpId);
  Frames(30);
  EXPECT_EQ(at(), start);
  // Past the window's last row the rows move up by one.
  for (int i = 0; i < 6; ++i) {
    screen.OnComponentEvent(0, cStatisticsScreen::kArrowDownId);
    Frames(30);
  }
  EXPECT_EQ(at(), start + 6);
  EXPECT_EQ(list->GetTop(), 1);
  EXPECT_EQ(Row(screen, 0), "Balls=9");

  // New values reach the list with the next profile change.
  game.stats[1].total = 4;
  PlatformLib::Singleton<cUserProfileHandler>::Get()->profileLoaded.Trigger();
  Frames(2);
  EXPECT_EQ(Row(screen, 0), "Balls=4");
}

TEST_F(StatisticsScreenGl, WithoutARunningTableTheListIsEmpty) {
  // With no table, the data is empty and row 0's parts show empty text, so it reads "=". The table
  // index is -1.
  cMenuTableGame::Install(nullptr);
  cStatisticsScreen& screen = Open();
  EXPECT_EQ(screen.GetData().GetDataSize(), 0);
  EXPECT_EQ(Row(screen, 0), "=");
  EXPECT_EQ(screen.GetTableIndex(), -1);
}

}  // namespace
