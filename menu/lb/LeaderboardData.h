#pragma once

#include <cstdint>
#include <vector>

#include "gui/ClassRTI.h"
#include "gui/components/ListBox.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "menu/lb/LeaderboardRows.h"
#include "online/FootballMetaGameProcesses.h"
#include "online/ScoreboardViewer.h"
#include "platformlib/core/PPtr.h"

class cLBScreen;
namespace GUI {
class cGUIBasicButton;
}

// A boolean of a leaderboard data source set from configuration: the text
// is read as a signed 32-bit number, not 0 is true; 0 or text that is no
// number is false (no data error: older configs write words there).
template <class Host>
class tLBBoolRTIProperty final : public tRTIPropertyBase<bool> {
 public:
  using Setter = void (Host::*)(bool);
  using Getter = bool (Host::*)() const;

  tLBBoolRTIProperty(const Jy::PureString& name, Setter setter, Getter getter)
      : tRTIPropertyBase<bool>(name, 0), mSetter(setter), mGetter(getter) {}

  void SetProperty(cObjectPtr object, const bool& value) const override {
    (static_cast<Host*>(object.mObject)->*mSetter)(value);
  }
  bool GetProperty(cObjectPtr object) const override {
    return (static_cast<Host*>(object.mObject)->*mGetter)();
  }
  bool SerializeFrom(cObjectPtr object, const Jy::ConfigNode& node, cConfigSerializer* serializer) override {
    if (object.mObject == nullptr) return false;
    bool isText = false;
    const Jy::PureString text = RTIConfigText(node, serializer, isText);
    if (!isText) return false;
    SetProperty(object, text.isS32() && text.asS32() != 0);
    return true;
  }

 private:
  Setter mSetter;
  Getter mGetter;
};

// One leaderboard category of the leaderboard screen: the rows of a list
// box, filled from a board. The screen lends it to a panel's list box while
// the panel shows.
class cBasicLeaderboardData : public cGUIListBox::cHandlerInterface {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cBasicLeaderboardData)

 public:
  // Binds the rows and clears the focused row; answers the row count.
  std::int32_t Initialize(GUI::cGUIComponentGroup* rows, GUI::cGUITouchHandler* touch,
                          cGUIJYMovieNodeOwner* owner) override;
  // Binds "Row01", "Row02", ... of the list's node, making missing rows.
  std::int32_t OnMovieChanged(GUI::cGUIComponentGroup* rows, GUI::cGUITouchHandler* touch,
                              cGUIJYMovieNodeOwner* owner) override;
  // Shows the empty text only when there is nothing to show.
  void PostUpdate() override;
  void SetFocused(GUI::cGUIComponentGroup* rows, std::int32_t slot, std::int32_t dataIndex) override;

  virtual void OnPostSerialize() {}
  // Mode 255: the player came back to the screen.
  virtual void Activate(std::int32_t mode) { (void)mode; }
  virtual void Update() {}
  virtual void Enable() {}
  virtual void Disable() {}
  virtual void Refresh() {}
  virtual void OnTableChanged(std::int32_t contextId, std::int32_t tableIndex) = 0;
  virtual bool IsVisible() const { return true; }
  virtual Jy::PureUcs2 GetName() const = 0;
  virtual Jy::PureUcs2 GetEmptyText() const = 0;
  virtual bool HasFilters() const { return true; }
  virtual void SetFilter(std::int32_t filter) { (void)filter; }
  virtual void UpdateClipArea();
  // The social-network overlay never shows over a leaderboard.
  virtual void SetFBOverlay(const cGUIJYMovieNodeOwner& overlay, GUI::cGUIComponent* connectButton);

  void SetListBox(cGUIListBox* list) { mListBox = list; }
  cGUIListBox* GetListBox() const { return mListBox; }
  void SetOwnerScreen(cLBScreen* screen) { mOwnerScreen = screen; }
  void SetDataRow(const Jy::String& name);
  const Jy::String& GetDataRow() const { return mDataRowName; }
  const std::vector<cBasicLeaderboardDataRow*>& GetRows() const { return mRows; }
  std::int32_t GetFocusedRow() const { return mFocusedRow; }
  const cGUIJYMovieNodeOwner& GetEmptyTextNode() const { return mEmptyText; }

 protected:
  cBasicLeaderboardDataRow* Row(std::int32_t slot) const {
    return slot >= 0 && slot < static_cast<std::int32_t>(mRows.size()) ? mRows[static_cast<std::size_t>(slot)]
                                                                       : nullptr;
  }
  // Selects a data index in the attached list.
  void SelectRow(std::int32_t index);

  std::vector<cBasicLeaderboardDataRow*> mRows;
  cGUIJYMovieNodeOwner mClipArea;
  cGUIJYMovieNodeOwner mEmptyText;
  std::int32_t mFocusedRow = -1;
  cGUIListBox* mListBox = nullptr;
  const cClassRTIBase* mRowClass = nullptr;
  Jy::String mDataRowName;
  cLBScreen* mOwnerScreen = nullptr;
};

// A game-server or platform board, chosen by the selected table, in the
// screen's filter, read through a scoreboard viewer.
class cOnlineHighscoreData : public cBasicLeaderboardData {
  RTI_DECLARE_CLASS_KIND(cOnlineHighscoreData, tPostSerializeClassRTI<cOnlineHighscoreData>)

 public:
  // How the board is chosen: the table's all-time board, its weekly board,
  // its multiplayer board, the all-time board again, or "LBID" always.
  enum : std::int32_t { kAllTime = 0, kWeekly = 1, kMultiplayer = 2, kAllTimeToo = 3, kFixed = 4 };
  // Filters: overall, around the player, friends, the player's country.
  enum : std::int32_t { kOverall = 0, kAroundPlayer = 1, kFriends = 2, kCountry = 3 };
  static constexpr std::int32_t kSuperscoreBoard = 978836;
  static constexpr std::int32_t kWizardscoreBoard = 978876;
  // The rows a query asks for.
  static constexpr std::int32_t kPageRows = 100;
  // The button the list consumes while a row is focused.
  static constexpr std::int32_t kConsumedButton = 2;

  cOnlineHighscoreData();
  // A source reading through the given viewer (one made by the caller).
  explicit cOnlineHighscoreData(const PlatformLib::PPtr<cZaruvidScoreboardViewerBase>& viewer);
  ~cOnlineHighscoreData() override;

  void PostSerialize() { OnPostSerialize(); }
  void OnPostSerialize() override;

  std::int32_t GetDataSize() const override;
  void SetupRow(GUI::cGUIComponentGroup* rows, std::int32_t slot, std::int32_t dataIndex,
                bool focused) override;
  bool OnButtonEvent(GUI::sButtonEventData& event) override;
  void Activate(std::int32_t mode) override;
  void Update() override;
  void Enable() override;
  void Disable() override { mEnabled = false; }
  void OnTableChanged(std::int32_t contextId, std::int32_t tableIndex) override;
  Jy::PureUcs2 GetName() const override;
  Jy::PureUcs2 GetEmptyText() const override;
  void SetFilter(std::int32_t filter) override;
  virtual void SetScoreboardID(std::int32_t board);
  virtual void SetMyCountry(bool myCountry);

  // True fixes the board; false leaves it.
  void SetSuperscore(bool value);
  bool GetSuperscore() const { return mSuperscore; }
  void SetWizardscore(bool value);
  bool GetWizardscore() const { return mWizardscore; }

  std::int32_t GetFilter() const { return mFilter; }
  std::int32_t GetScoreboardID() const { return mScoreboardId; }
  bool IsEnabled() const { return mEnabled; }
  bool IsJumpPending() const { return mJumpToPlayer; }
  cZaruvidScoreboardViewerBase* GetViewer() const { return mViewer.Get(); }

  Jy::String mNameKey;
  std::int32_t mType = -1;
  std::int32_t mLBID = -1;

 private:
  void Restart();

  std::int32_t mFilter = -1;
  std::int32_t mScoreboardId = -1;
  bool mMyCountry = false;
  bool mEnabled = false;
  bool mJumpToPlayer = false;
  bool mSuperscore = false;
  bool mWizardscore = false;
  PlatformLib::PPtr<cZaruvidScoreboardViewerBase> mViewer;
};

// The football meta-game's team or country table, this season's or the
// champions of past seasons; offered only with the football table.
class cSuperLeagueData : public cBasicLeaderboardData {
  RTI_DECLARE_CLASS_KIND(cSuperLeagueData, tPostSerializeClassRTI<cSuperLeagueData>)

 public:
  // The football table's context id.
  static constexpr std::int32_t kFootballTable = 49;

  ~cSuperLeagueData() override;

  void PostSerialize() { OnPostSerialize(); }
  void OnPostSerialize() override { CreateName(); }

  std::int32_t GetDataSize() const override;
  void SetupRow(GUI::cGUIComponentGroup* rows, std::int32_t slot, std::int32_t dataIndex,
                bool focused) override;
  void Activate(std::int32_t mode) override;
  void Update() override;
  void Enable() override;
  void Disable() override { mEnabled = false; }
  void OnTableChanged(std::int32_t contextId, std::int32_t) override {
    mVisible = contextId == kFootballTable;
  }
  bool IsVisible() const override { return mVisible; }
  Jy::PureUcs2 GetName() const override { return mCaption; }
  Jy::PureUcs2 GetEmptyText() const override;
  bool HasFilters() const override { return false; }

  void CreateName();
  void CreateProcess();

  bool IsLoading() const { return mLoading; }
  cGetFootballScoresBaseProcess* GetProcess() const { return mProcess.Get(); }

  void SetTeam(bool value) { mTeam = value; }
  bool GetTeam() const { return mTeam; }
  void SetHonor(bool value) { mHonor = value; }
  bool GetHonor() const { return mHonor; }

 private:
  void ReleaseProcess();

  bool mTeam = false;
  bool mHonor = false;

  bool mEnabled = false;
  bool mLoading = false;
  bool mVisible = false;
  PlatformLib::PPtr<cGetFootballScoresBaseProcess> mProcess;
  Jy::Ucs2 mCaption;
};
