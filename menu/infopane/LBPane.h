#pragma once

#include <cstdint>

#include "content/FriendsLeaderboard.h"
#include "gui/components/ListBox.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/SharedPointer.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "menu/infopane/InfoPane.h"
#include "menu/infopane/LBPaneData.h"
#include "online/LeaderboardProcesses.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/PPtr.h"

// Links the pane's registrations into a program that names them only in data.
void EnsureLBPaneLinked();

class cMenuButtonComponent;
class cOnlinePlayer;

// The scores of the table looked at, in a list: online (Type 0) the
// friends' scores on the table's board, or the board's top 10 when too few
// friends have a score there; local (Type 1) the profile's high scores of
// the table. An online pane may be pinned to one board ("Leaderboard",
// "Superscore", "Wizardscore") or one table ("TableID").
//
//   LB = { Handler = { Class = cLBPane  DataRow = cPSLBPaneOnlineRow  Header = "LBTITLE" }
//          Movie = "info_leaderboard.cfg" }
//
// The list box stands on the content root with its rows "Row1", "Row2", ...;
// "OfflineText" carries the offline, not-ranked and coming-soon texts.
class cLBPane : public cInfoPane {
  RTI_DECLARE_CLASS(cLBPane)

 public:
  enum : std::int32_t { kOnline = 0, kLocal = 1 };
  // Online states.
  enum : std::int32_t {
    kStart = 0,
    kWaitingForFriends = 1,
    kRequestTop = 2,
    kWaitingForTop = 3,
    kOffline = 128,
    kSettle = 254,
    kShowing = 255,
    kComingSoon = 512,
  };
  static constexpr std::int32_t kListBoxId = 0;
  static constexpr std::int32_t kConnectButtonId = 1;
  static constexpr std::int32_t kTopRows = 10;
  static constexpr std::int32_t kMaxIconName = 32;

  cLBPane();
  ~cLBPane() override;

  const char* ConfigurationError() const override;
  void OnInitialize(Jy::LoadRepository& repository) override;
  void OnUpload(Jy::UploadRepository&) override {}
  void OnPostInitialize() override;
  void Activate(std::int32_t mode) override;
  void Deactivate(std::int32_t mode) override { DeActivatePane(static_cast<std::uint32_t>(mode)); }
  void OnComponentEvent(std::int32_t, std::int32_t) override {}
  void OnPreRender() override;
  void SetupNodes() override;
  void ProcessPane(bool online, std::int32_t contextId, std::int32_t tableIndex) override;
  void Activated() override;
  Jy::PureUcs2 GetHeaderText() const override { return mHeaderText; }
  bool HasIconOverride() const override { return mIcon.length > 0 || mTableID != -1; }
  void GetActiveExternalNavNodes(tLOMAutoNavList& list) override;

  void SetHeaderText();
  void SetInfoText();
  void SetLocalHSInfoText();
  void SetSelection(bool force);
  void SetViewID(std::int32_t contextId, std::int32_t tableIndex);
  void Reset();
  void ProcessOnlineLBPane(bool online, std::int32_t contextId, std::int32_t tableIndex);
  void ProcessLocalLBPane(std::int32_t contextId, std::int32_t tableIndex);
  void Refresh(std::int32_t contextId, bool force);

  void OnFLBNodeChanged(int index);
  void OnUserProfileChanged();

  std::int32_t GetState() const { return mState; }
  std::int32_t GetLeaderboardId() const { return mLeaderboard; }
  std::int32_t GetTableContextId() const { return mContextId; }
  bool ShowsFriends() const { return mFriends; }
  bool IsFixedBoard() const { return mFixedBoard; }
  LBPaneData* GetData() const { return mData.get(); }
  cGUIListBox* GetListBox() const { return mListBox; }
  const cGUIJYMovieNodeOwner& GetOfflineText() const { return mOfflineText; }
  const cGUIJYMovieNodeOwner& GetFacebookOverlay() const { return mFacebookOverlay; }

  void SetDataRow(const Jy::String& name) { mDataRow = name; }
  const Jy::String& GetDataRow() const { return mDataRow; }
  // True pins the pane to that board; false leaves it.
  void SetSuperscore(bool value);
  bool GetSuperscore() const;
  void SetWizardscore(bool value);
  bool GetWizardscore() const;

  // RTI properties.
  std::int32_t mType = kOnline;       // "Type"
  std::int8_t mSubType = 0;           // "SubType"
  bool mScrollable = true;            // "Scrollable"
  bool mUseOnlyFriendsScore = false;  // "UseOnlyFriendsScore"
  bool mOptimized = false;            // "Optimized"
  float mDataTimeOut = 300.0f;        // "DataTimeOut"
  std::int32_t mLeaderboard = -1;     // "Leaderboard"
  std::int32_t mTableID = -1;         // "TableID"
  Jy::String mHeaderKey;              // "Header"
  Jy::String mSignInKey;              // "SignInKey"
  Jy::String mOfflineKey;             // "OfflineKey"
  Jy::String mIcon;                   // "Icon"

 private:
  void OnNetworkEvent(int kind);
  void OnGameEnd(cObjectPtr event);
  // Registers with the sources that exist now and were not heard yet.
  void Listen();
  // The data are emptied and filled again, not loading.
  void ClearData();
  void RequestFriends();
  void TakeFriends();
  bool IsOnline() const { return mType == kOnline; }

  Jy::SharedPointer<LBPaneData> mData;
  Jy::Ucs2 mHeaderText;
  PlatformLib::PPtr<cGetHighScoresProcess> mRequest;
  PlatformLib::PPtr<FriendsLBInfoHolder::FriendLBNode> mNode;
  double mNodeStamp = 0.0;
  std::int32_t mState = kStart;
  cGUIJYMovieNodeOwner mOfflineText;
  cGUIJYMovieNodeOwner mFacebookOverlay;
  cGUIListBox* mListBox = nullptr;
  cMenuButtonComponent* mConnect = nullptr;
  Jy::String mDataRow;
  std::int32_t mContextId = -1;
  bool mFixedBoard = false;
  bool mFriends = false;
  bool mInfoTextPending = true;

  PlatformLib::EventHandler<void(int)> mNodeChanged;
  PlatformLib::EventHandler<void(int)> mUserEvent;
  PlatformLib::EventHandler<void(int)> mNetEvent;
  PlatformLib::EventHandler<void()> mProfileChanged;
  PlatformLib::EventHandler<void(cObjectPtr)> mSingleGameEnd;
  PlatformLib::EventHandler<void(cObjectPtr)> mLocalGameEnd;
  const cOnlinePlayer* mHeardPlayer = nullptr;
  const void* mHeardFriends = nullptr;
};
