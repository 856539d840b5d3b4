#pragma once

#include <cstdint>
#include <vector>

#include "gui/GUIJYTexture.h"
#include "gui/components/ListBox.h"
#include "gui/input/GUIKeyboardEventHandler.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/SharedPointer.h"
#include "menu/screens/DelayedActivationScreen.h"
#include "platformlib/core/Event.h"

class cGUIChooser;
class cGUIMsgBoxProcess;
class cGUIScrollBar;
class cMenuTableGame;

// Links the statistics screen's registration (see EnsureMenuLayerClassesLinked).
void EnsureStatisticsScreenLinked();

// The rows of the statistics list: one per bookkeeping statistic of the
// running table's operator menu, its name and its value all time or since
// the last reset. The list's node holds "Row1", "Row2", … each with
// "BackgroundOn" (shown on the focused row), "BackgroundOff", "Name" and
// "Value"; every row is clipped to "Root.Leaderboard.ClipArea".
class cStatisticsData : public cGUIListBox::cHandlerInterface {
 public:
  static constexpr std::int32_t kParts = 4;
  enum ePart : std::int32_t { kBackgroundOn = 0, kBackgroundOff = 1, kName = 2, kValue = 3 };

  std::int32_t GetDataSize() const override;
  std::int32_t Initialize(GUI::cGUIComponentGroup* rows, GUI::cGUITouchHandler* touch,
                          cGUIJYMovieNodeOwner* owner) override;
  std::int32_t OnMovieChanged(GUI::cGUIComponentGroup* rows, GUI::cGUITouchHandler* touch,
                              cGUIJYMovieNodeOwner* owner) override;
  void SetupRow(GUI::cGUIComponentGroup* rows, std::int32_t row, std::int32_t index, bool focused) override;
  void SetFocused(GUI::cGUIComponentGroup* rows, std::int32_t row, std::int32_t index) override;
  void OnFocused(GUI::cGUIComponentGroup* rows, std::int32_t row, std::int32_t index) override {
    SetFocused(rows, row, index);
  }
  void OnFocusLost(GUI::cGUIComponentGroup* rows, std::int32_t, std::int32_t index) override {
    SetFocused(rows, -1, index);
  }
  // Clips every row to the clip area.
  void OnActivate();

  // The game whose statistics are listed (null: none, an empty list).
  void SetGame(cMenuTableGame* game) { mGame = game; }
  cMenuTableGame* GetGame() const { return mGame; }
  void SetAllTime(bool allTime) { mAllTime = allTime; }
  bool IsAllTime() const { return mAllTime; }
  std::int32_t GetRowCount() const { return static_cast<std::int32_t>(mRows.size() / kParts); }
  std::int32_t GetFocusedRow() const { return mFocusedRow; }
  const cGUIJYMovieNodeOwner& GetPart(std::int32_t row, std::int32_t part) const {
    return mRows[static_cast<std::size_t>(row * kParts + part)];
  }

 private:
  void ShowFocus(std::int32_t row, bool focused) const;

  std::vector<cGUIJYMovieNodeOwner> mRows;
  cGUIJYMovieNodeOwner mClipArea;
  std::int32_t mFocusedRow = -1;
  cMenuTableGame* mGame = nullptr;
  bool mAllTime = true;
};

// The running table's audits: the bookkeeping statistics its operator menu
// keeps, listed as name and value rows. A filter switches between the values
// all time and those since the last reset (the filter button, the chooser
// and the controller's button 3); the reset button clears the since-reset
// values after "AUDITS_AREYOUSURE". Outside a game the list is empty.
//
//   StatisticsScreen = { Handler = { Class = cStatisticsScreen  ScrollBar = cGUIScrollBar }
//                        Movie = "statistics_screen.cfg" }
//
// The filter starts at all time and keeps its value between activations.
// Main thread only.
class cStatisticsScreen : public cDelayedActivationScreen {
  RTI_DECLARE_CLASS(cStatisticsScreen)

 public:
  enum eComponentIds : std::int32_t {
    kListId = 0,
    kScrollBarId = 1,
    kFilterButtonId = 2,
    kResetButtonId = 3,
    kChooserId = 4,
    kArrowUpId = 5,
    kArrowDownId = 6,
  };
  static constexpr float kArrowDelay = -0.5f;
  // The list's key handler in the chrome's focus chain: its priority and id
  // bytes, both 20 (the word 0x1414 the screen sets at post-initialisation).
  static constexpr std::int8_t kListKeyPriority = 20;
  static constexpr std::int8_t kListKeyId = 20;

  cStatisticsScreen();
  ~cStatisticsScreen() override;

  void OnInitialize(Jy::LoadRepository& repository) override;
  void OnPostInitialize() override;
  void Activate(std::int32_t flags) override;
  void StartActivation() override;
  bool OnActivate(float dt) override;
  void Deactivate(std::int32_t flags) override;
  bool OnDeactivate(float dt) override;
  void OnComponentEvent(std::int32_t event, std::int32_t componentId) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void OnPreRender() override;
  void SetupNodes() override;
  bool OnKeyEvent(GUI::sButtonEventData& event) override;
  void OnGainKeyboardFocus() override;
  void OnLoseKeyboardFocus() override {}

  // The filter changed: the list, the filter text and (unless the chooser
  // made the change) the chooser follow.
  void OnFilterChanged(bool fromChooser);
  // Asks "AUDITS_AREYOUSURE"; "CLEAR_AUDITS" resets.
  void OnClearAudits();
  void OnClearAudits_Yes(cGUIMsgBoxProcess* box);
  void OnUserProfileChanged();

  bool IsAllTime() const { return mAllTime; }
  cStatisticsData& GetData() { return *mData; }
  cGUIListBox* GetList() const { return mList; }
  cGUIChooser* GetChooser() const { return mChooser; }
  cGUIScrollBar* GetScrollBar() const { return mScrollBar; }
  std::int32_t GetTableIndex() const { return mTableIndex; }
  const cGUIJYMovieNodeOwner& GetFilterText() const { return mFilterText; }
  GUI::tGUIFocusableKeyboardEventHandler<cStatisticsScreen>& GetListKeyboardHandler() { return mListKeys; }

  // Properties.
  Jy::String mScrollBarClass;

 private:
  // The keys of the list or of the screen, as OnKeyEvent says.
  bool HandleKey(GUI::sButtonEventData& event);
  void Refresh();

  Jy::SharedPointer<cStatisticsData> mData;
  cGUIListBox* mList = nullptr;
  cGUIScrollBar* mScrollBar = nullptr;
  cGUIChooser* mChooser = nullptr;
  cGUIJYMovieNodeOwner mTouchScrollArea;
  cGUIJYMovieNodeOwner mTableIcon;
  cGUIJYTexture mIcon;
  cGUIJYMovieNodeOwner mAnim;
  cGUIJYMovieNodeOwner mFilterText;
  GUI::tGUIFocusableKeyboardEventHandler<cStatisticsScreen> mListKeys;
  PlatformLib::EventHandler<void()> mProfileChanged;
  std::int32_t mPlayTableID = -1;
  std::int32_t mTableIndex = -1;
  bool mAllTime = true;
};
