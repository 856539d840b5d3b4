/*
 * Runs a leaderboard info pane that lists scores for the table the menu is looking at, either
 * online or from the local profile. Each update, ProcessPane picks the context (or the pinned
 * TableID) and hands it on. ProcessOnlineLBPane is a state machine: it first asks the friends
 * cache for the board, takes that list if enough friends have a score, and otherwise requests the
 * board's top rows. ProcessLocalLBPane rebuilds the entries from the profile when the context
 * changes. The pane owns an LBPaneData shared with its list box, whose entries, loading flag and
 * own-entry index decide what the rows and the info text show. OnInitialize runs before
 * OnPostInitialize, which resets the state and registers handlers; Listen runs again each update
 * to pick up sources that appear later.
 */
#include "menu/infopane/LBPane.h"

#include <string>

#include "content/TableInfoHolder.h"
#include "content/UserProfileHandler.h"
#include "gui/GUI.h"
#include "gui/RTIProperty.h"
#include "jy/base/Fatal.h"
#include "menu/infopane/InfoPaneLayer.h"
#include "menu/lb/LBListSelector.h"
#include "menu/lb/LeaderboardData.h"
#include "menu/widgets/MenuButtonComponent.h"
#include "online/OnlinePlayer.h"
#include "telemetry/DownloadEvents.h"
#include "telemetry/TableGameEvents.h"

// Empty on purpose: a call from elsewhere keeps this file, and so the class registration below, in
// the program.
void EnsureLBPaneLinked() {}

RTI_DEFINE_CLASS(cLBPane)
void cLBPane::InitClass(cClassRTIBase* rti, cLBPane*) {
  RTI_ADD_PARENT(rti, cInfoPane);
  RTI_ADD_PARENT(rti, cOrientedScreenHandler);
  RTI_ADD_PARENT(rti, GUI::cGUIScreenHandler);
  RTI_ADD_PROPERTY(rti, cLBPane, "Type", mType);
  RTI_ADD_PROPERTY(rti, cLBPane, "SubType", mSubType);
  RTI_ADD_PROPERTY(rti, cLBPane, "Scrollable", mScrollable);
  RTI_ADD_PROPERTY(rti, cLBPane, "UseOnlyFriendsScore", mUseOnlyFriendsScore);
  RTI_ADD_PROPERTY(rti, cLBPane, "Optimized", mOptimized);
  RTI_ADD_PROPERTY(rti, cLBPane, "DataTimeOut", mDataTimeOut);
  RTI_ADD_PROPERTY(rti, cLBPane, "Leaderboard", mLeaderboard);
  RTI_ADD_PROPERTY(rti, cLBPane, "TableID", mTableID);
  RTI_ADD_PROPERTY(rti, cLBPane, "Header", mHeaderKey);
  RTI_ADD_PROPERTY(rti, cLBPane, "SignInKey", mSignInKey);
  RTI_ADD_PROPERTY(rti, cLBPane, "OfflineKey", mOfflineKey);
  RTI_ADD_PROPERTY(rti, cLBPane, "Icon", mIcon);
  RTI_ADD_ACCESSOR_PROPERTY(rti, cLBPane, "DataRow", SetDataRow, GetDataRow);
  // Superscore and Wizardscore keep no flag of their own: the setters write mLeaderboard and the
  // getters compare it with the board constant. If both are set true, the one set later is the
  // board used.
  rti->AddProperty(new tLBBoolRTIProperty<cLBPane>(Jy::PureString("Superscore"), &cLBPane::SetSuperscore,
                                                   &cLBPane::GetSuperscore),
                   false);
  rti->AddProperty(new tLBBoolRTIProperty<cLBPane>(Jy::PureString("Wizardscore"), &cLBPane::SetWizardscore,
                                                   &cLBPane::GetWizardscore),
                   false);
}

namespace {

using InfoPaneParts::ContentPath;
using InfoPaneParts::StringTableText;

// A missing player counts as no internet, so SetInfoText then picks the offline key rather than
// the sign-in key.
bool IsInternet() {
  const cOnlinePlayer* player = cOnlinePlayer::Get();
  return player != nullptr && player->IsInternetAvailable();
}

}  // namespace

// Default text keys for the offline state; the SignInKey and OfflineKey properties can replace
// them.
cLBPane::cLBPane() : mSignInKey("SR_SIGN_IN_SCOREBOARD"), mOfflineKey("SR_OFFLINE_SCOREBOARD") {}

cLBPane::~cLBPane() = default;

// False is a no-op: it never clears a board already chosen by Leaderboard or the other setter.
void cLBPane::SetSuperscore(bool value) {
  if (value) mLeaderboard = cOnlineHighscoreData::kSuperscoreBoard;
}
bool cLBPane::GetSuperscore() const { return mLeaderboard == cOnlineHighscoreData::kSuperscoreBoard; }
void cLBPane::SetWizardscore(bool value) {
  if (value) mLeaderboard = cOnlineHighscoreData::kWizardscoreBoard;
}
bool cLBPane::GetWizardscore() const { return mLeaderboard == cOnlineHighscoreData::kWizardscoreBoard; }

// Checked once in OnInitialize, where any message returned stops the program. SubType is only
// checked for online panes, because local panes never read it.
const char* cLBPane::ConfigurationError() const {
  if (mType != kOnline && mType != kLocal) return "a leaderboard pane's Type is 0 (online) or 1 (local)";
  // The table list knows no weekly board: a pane asking for it could never
  // show one.
  if (mType == kOnline && mSubType != 0 && mSubType != 2)
    return "a leaderboard pane's SubType is 0 (all-time board) or 2 (catalogue board); the weekly board is "
           "not "
           "supported";
  // kMaxIconName is 32, so a name of exactly 32 characters passes.
  if (mIcon.length > kMaxIconName) return "a leaderboard pane's Icon names at most 32 characters";
  return nullptr;
}

// ---------------------------------------------------------------- set-up

void cLBPane::OnInitialize(Jy::LoadRepository& repository) {
  if (const char* error = ConfigurationError()) JY_FATAL(error);
  // An online pane given a board by its data keeps it. Reset then leaves mLeaderboard alone, and
  // ProcessOnlineLBPane never calls SetViewID for it. Local panes are never fixed.
  mFixedBoard = mType == kOnline && mLeaderboard != -1;
  // The row class is looked up by the DataRow name; LBPaneData::OnMovieChanged stops the program
  // if it is not a leaderboard pane row. The data must exist before the list box below, which
  // takes it as its handler.
  mData = Jy::SharedPointer<LBPaneData>(new LBPaneData(cClassRTIRegistry::GetInstance()->GetClass(mDataRow)));
  mData->SetLeaderboardId(mLeaderboard);
  cInfoPane::OnInitialize(repository);
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  const Jy::PureString root = GetContentRoot();
  const std::string connect = ContentPath(root, "FacebookOverlay.ConnectBtn");
  // The connect button is built only when the movie has that node, so mConnect may stay null.
  if (InfoPaneParts::NodeExists(movie, connect.c_str())) {
    mConnect = new cMenuButtonComponent(mComponents, movie, Jy::PureString(connect.c_str()), kConnectButtonId,
                                        -1.0f, nullptr, true);
  }
  cGUIListBox::sDescriptor descriptor;
  descriptor.confirmButton = 0;
  descriptor.prevButton = 7;
  descriptor.nextButton = 4;
  descriptor.wrap = true;
  // Animation follows the Scrollable property, so a pane marked not scrollable gets a list that
  // jumps between rows.
  descriptor.animated = mScrollable;
  descriptor.highlightOnlyFocused = false;
  descriptor.noCursor = true;
  descriptor.topRowThreshold = 0.8f;
  descriptor.bottomRowThreshold = -1.0f;
  // The list box sits on the content root, or on "Root" when the pane has no root.
  const std::string list =
      root.length > 0 ? std::string(root.data, static_cast<std::size_t>(root.length)) : "Root";
  mListBox =
      new cGUIListBox(mComponents, descriptor, Jy::SharedPointer<cGUIListBox::cHandlerInterface>(mData.get()),
                      movie, Jy::PureString(list.c_str()), kListBoxId);
  // The touch selector needs the layer's touch area, so a pane without a layer gets none.
  if (GetLayer() != nullptr) mListBox->InitSelector(LeaderboardListSelector(GetLayer()->GetTouchArea()));
  // Joining the pane's navigation lets Activate focus the list box later.
  mNavigation->Join(&mListBox->GetNavNode());
  mScreen->AutoRegisterTouchableComponents(true);
}

void cLBPane::SetupNodes() {
  cInfoPane::SetupNodes();
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  const Jy::PureString root = GetContentRoot();
  mOfflineText.Set(movie, Jy::PureString(ContentPath(root, "OfflineText").c_str()));
  mFacebookOverlay.Set(movie, Jy::PureString(ContentPath(root, "FacebookOverlay").c_str()));
  // No social network to connect to here: the overlay never shows.
  if (mFacebookOverlay.IsValid()) mFacebookOverlay.Hide();
}

void cLBPane::OnPostInitialize() {
  SetupNodes();
  // OnPostInitialize puts the state back to the start so the first ProcessPane begins a fresh
  // request.
  mActivationState = kNeverActivated;
  mContextId = -1;
  mState = kStart;
  mFriends = false;
  mNodeStamp = 0.0;
  // Only local panes follow finished games: both end events lead to OnGameEnd, which refreshes the
  // scores of the table shown.
  if (!IsOnline()) {
    mSingleGameEnd.Register(cZaruvidSingleGameEndEvent::s_ClassRTI.mEvent,
                            Jy::Delegate<void(cObjectPtr)>::create<cLBPane, &cLBPane::OnGameEnd>(*this));
    mLocalGameEnd.Register(cZaruvidLocalHSGameEndEvent::s_ClassRTI.mEvent,
                           Jy::Delegate<void(cObjectPtr)>::create<cLBPane, &cLBPane::OnGameEnd>(*this));
  }
  Listen();
}

void cLBPane::Listen() {
  if (IsOnline()) {
    cOnlinePlayer* player = cOnlinePlayer::Get();
    // The handlers are re-registered whenever a different player object appears, and mHeardPlayer
    // stops a second registration to the same one.
    if (player != nullptr && player != mHeardPlayer) {
      mHeardPlayer = player;
      mUserEvent.Register(player->OnUserEvent,
                          Jy::Delegate<void(int)>::create<cLBPane, &cLBPane::OnNetworkEvent>(*this));
      mNetEvent.Register(player->OnNetEvent,
                         Jy::Delegate<void(int)>::create<cLBPane, &cLBPane::OnNetworkEvent>(*this));
    }
    // The friends cache is heard once the pane asks it for a list.
    FriendsLBInfoHolder* friends = mNode.Get() != nullptr ? FriendsLBInfoHolder::Find() : nullptr;
    if (friends != nullptr && friends != mHeardFriends) {
      mHeardFriends = friends;
      mNodeChanged.Register(friends->OnNodeChanged,
                            Jy::Delegate<void(int)>::create<cLBPane, &cLBPane::OnFLBNodeChanged>(*this));
    }
    return;
  }
  // Local panes listen for a loaded profile only once, and only after a profile handler can be
  // found.
  if (!mProfileChanged.IsRegistered())
    if (cUserProfileHandler* profiles = cUserProfileHandler::Find())
      mProfileChanged.Register(profiles->profileLoaded,
                               Jy::Delegate<void()>::create<cLBPane, &cLBPane::OnUserProfileChanged>(*this));
}

// ---------------------------------------------------------------- texts

void cLBPane::SetHeaderText() {
  // The friends suffix only applies online. For example, header "LBTITLE" with friends gives
  // "<title> (<LBFRIENDS text>)".
  const bool withFriends = mFriends && IsOnline();
  if (mHeaderKey.length > 0) {
    const Jy::Ucs2 title = StringTableText(mHeaderKey);
    if (withFriends) {
      const Jy::Ucs2 friends = StringTableText(Jy::PureString("LBFRIENDS"));
      mHeaderText.format(Jy::PureString("%n (%n)"), Jy::PureUcs2(title), Jy::PureUcs2(friends));
    } else {
      mHeaderText = title;
    }
  } else {
    mHeaderText = StringTableText(Jy::PureString());
  }
  // The text is always rebuilt but only pushed while shown. It goes to the pane's own header, or
  // to the layer's header when this pane is the layer's focused handler.
  if (!IsShown()) return;
  if (HasOwnHeader())
    cInfoPane::SetHeaderText(mHeaderText);
  else if (mLayer != nullptr && mLayer->GetFocusedHandler() == this)
    mLayer->SetHeaderText(mHeaderText, true);
}

// Priority: coming soon, then offline (sign-in key when the internet is reachable, else the
// offline key), then "not ranked yet" once loading is over with no entries. In every other case
// the empty text clears the node.
void cLBPane::SetInfoText() {
  if (!IsShown() || !mOfflineText.IsValid()) return;
  Jy::Ucs2 text;
  if (mState == kComingSoon)
    text = StringTableText(Jy::PureString("COMING_SOON_MESSAGE"));
  else if (mState == kOffline)
    text = StringTableText(IsInternet() ? mSignInKey : mOfflineKey);
  else if (!mLoading && !mData->IsLoading() && mData->GetEntries().empty())
    text = StringTableText(Jy::PureString("LBNOTRANKEDYET"));
  mOfflineText.SetScaleText(text, -1.0f, cLBPaneDefaultRow::kMinTextSize);
}

// Local panes have no loading or offline states, so only an empty list puts up a text.
void cLBPane::SetLocalHSInfoText() {
  if (!IsShown() || !mOfflineText.IsValid()) return;
  Jy::Ucs2 text;
  if (mData->GetDataSize() <= 0) text = StringTableText(Jy::PureString("LBNOTRANKEDYET"));
  mOfflineText.SetScaleText(text, -1.0f, cLBPaneDefaultRow::kMinTextSize);
}

// The player's own entry wins. Without one, row 0 is chosen only when forced, so a plain call
// keeps the current selection.
void cLBPane::SetSelection(bool force) {
  if (mListBox == nullptr) return;
  if (mData->GetOwnEntry() >= 0)
    mListBox->SetSelection(mData->GetOwnEntry());
  else if (force)
    mListBox->SetSelection(0);
}

// ---------------------------------------------------------------- online

void cLBPane::ClearData() { mData->Clear(); }

// Returns to kStart with no context, node or request. It clears the data, which also drops the
// loading rows, and blanks the info text. A fixed board keeps its id.
void cLBPane::Reset() {
  mState = kStart;
  mContextId = -1;
  if (!mFixedBoard) mLeaderboard = -1;
  mData->SetLeaderboardId(mLeaderboard);
  mNode = nullptr;
  mRequest = nullptr;
  mDataValid = true;
  mLoading = false;
  mFriends = false;
  SetHeaderText();
  ClearData();
  if (IsShown() && mOfflineText.IsValid())
    mOfflineText.SetScaleText(Jy::PureUcs2(), -1.0f, cLBPaneDefaultRow::kMinTextSize);
}

void cLBPane::SetViewID(std::int32_t contextId, std::int32_t tableIndex) {
  Reset();
  // Without a table, the pane is left reset with no context.
  if (tableIndex == -1) return;
  mContextId = contextId;
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.GetTableInfo(tableIndex);
  if (record.get() == nullptr) return;
  // SubType was checked when the layer's file was read.
  mLeaderboard = mSubType == 2 ? record->leaderboardIdExtra : record->leaderboardIdAllTime;
  mData->SetLeaderboardId(mLeaderboard);
  // Tables whose state is 2 or less get kComingSoon, which ProcessOnlineLBPane then holds until
  // the next Reset.
  if (record->state <= 2) {
    mState = kComingSoon;
    SetInfoText();
  }
  const Jy::SharedPointer<cTableInfoBase> table = gTableInfoHolder.FindTableInfoPtrByContextID(contextId);
  // The filter-changed event is sent only for a single table, not a group.
  if (table.get() != nullptr && !table->IsGroup())
    cLeaderboardFilterChangedEvent(contextId, mScreen->GetName()).Trigger();
}

void cLBPane::RequestFriends() {
  mNode = FriendsLBInfoHolder::Get()->GetLBData(mLeaderboard, mDataTimeOut);
  // Listen hears the friends cache only once mNode is set, so it must follow the request.
  Listen();
}

void cLBPane::TakeFriends() {
  const FriendsLBInfoHolder::FriendLBData* data = mNode->mData.Get();
  mNodeStamp = mNode->mTime;
  // Example: with UseOnlyFriendsScore false, one friend scoring 500 gives a count of 1, which is
  // below 2, so the pane falls back to the board's top rows.
  const std::int32_t needed = mUseOnlyFriendsScore ? 1 : 2;
  // The first entry must also have a positive score.
  if (data->GetCount() >= needed && data->GetEntry(0).score > 0) {
    mData->CreateEntries(data, mNodeStamp);
    mFriends = true;
    mDataValid = true;
    mLoading = false;
    SetHeaderText();
    if (IsShown() && mData->GetOwnEntry() >= 0) mListBox->SetSelection(mData->GetOwnEntry());
    mState = kSettle;
    SetInfoText();
  } else if (mUseOnlyFriendsScore) {
    mFriends = true;
    mDataValid = true;
    mLoading = false;
    ClearData();
    SetHeaderText();
    mState = kShowing;
    SetInfoText();
  } else {
    mState = kRequestTop;
  }
}

void cLBPane::ProcessOnlineLBPane(bool online, std::int32_t contextId, std::int32_t tableIndex) {
  // Going offline clears the data once. While back online, the kOffline case resets the pane, and
  // the next update finds a new context and starts over.
  if (!online) {
    if (mState != kOffline) {
      ClearData();
      // The state first: the text shown is the offline one.
      mState = kOffline;
      SetInfoText();
    }
    return;
  }
  if (tableIndex == -1 && !mFixedBoard) {
    // Reset only when something is held, so repeated calls with no table leave the pane alone.
    if (mState != kStart || mContextId != -1 || mNode.Get() != nullptr || mRequest.Get() != nullptr) Reset();
    return;
  }
  if (contextId != mContextId) {
    // mContextId only takes real tables. SetViewID resets the pane and chooses the board for the
    // new table.
    if (tableIndex != -1) mContextId = contextId;
    if (!mFixedBoard) SetViewID(contextId, tableIndex);
    SetHeaderText();
    // An Icon property overrides the table's icon.
    if (mIcon.length == 0) SetTableIcon(mContextId);
  }
  switch (mState) {
    case kStart:
      // Waits until a board is known and, for Optimized panes, until the pane is shown.
      // StartLoading puts up the loading rows.
      if (mLeaderboard == -1 || (mOptimized && !IsShown())) return;
      mDataValid = true;
      mLoading = true;
      mData->StartLoading();
      SetInfoText();
      mState = kWaitingForFriends;
      RequestFriends();
      // Falls through in case the cache answered at once.
      [[fallthrough]];
    case kWaitingForFriends:
      if (mNode.Get() == nullptr || mNode->mData.Get() == nullptr) return;
      TakeFriends();
      return;
    case kRequestTop:
      // Top rows are requested only after the friends list was judged too short (see TakeFriends).
      mRequest = cGetHighScoresProcess::Create(mLeaderboard, 1, kTopRows);
      mState = kWaitingForTop;
      return;
    case kWaitingForTop: {
      cGetHighScoresProcess* request = mRequest.Get();
      // While the request still runs, the pane waits. Once it has finished or stopped, the pane
      // goes on.
      if (request != nullptr && request->GetState() != PlatformLib::eProcessState::Finished &&
          request->GetState() != PlatformLib::eProcessState::Stopped)
        return;
      mLoading = false;
      // An error or a missing result leaves an empty list. Only a non-empty board turns the header
      // back from friends.
      if (request == nullptr || request->HasError() || request->GetResult().Get() == nullptr) {
        mData->Clear();
      } else {
        mData->CreateEntries(request->GetResult().Get());
      }
      if (mData->GetDataSize() > 0) {
        mFriends = false;
        mDataValid = true;
        SetHeaderText();
      }
      mRequest = nullptr;
      mState = kSettle;
      SetInfoText();
      return;
    }
    case kOffline:
      Reset();
      return;
    // kSettle lasts one update before kShowing.
    case kSettle:
      mLoading = false;
      mState = kShowing;
      return;
    case kShowing:
      mLoading = false;
      if (mNode.Get() == nullptr) return;
      // A node newer than the one taken is read again. Otherwise, while shown, the cache is asked
      // again for the same view each update, so a later node is seen on a following update.
      if (mNode->mTime > mNodeStamp) {
        mState = kWaitingForFriends;
      } else if (IsShown()) {
        mNode = FriendsLBInfoHolder::Get()->GetLBData(mNode->mView, mDataTimeOut);
      }
      return;
    case kComingSoon:
      return;
    default:
      // Any state not listed stops the program.
      JY_FATAL("a leaderboard pane in an unknown state");
  }
}

void cLBPane::OnNetworkEvent(int) {
  // Only flags the info text: ProcessPane redoes it on its next run, so the sign-in or offline key
  // follows the network.
  if (IsShown() && mState == kOffline) mInfoTextPending = true;
}

void cLBPane::OnFLBNodeChanged(int index) {
  if (!IsShown() || mNode.Get() == nullptr || mState != kShowing) return;
  FriendsLBInfoHolder* friends = FriendsLBInfoHolder::Find();
  // The index comes from the friends cache and is checked against its node count before use.
  if (friends == nullptr || index < 0 || index >= friends->GetNodeCount()) return;
  const PlatformLib::PPtr<FriendsLBInfoHolder::FriendLBNode>& node = friends->GetNode(index);
  // Only a change to the view this pane shows sends it back to take the friends list again.
  if (node.Get() != nullptr && node->mView == mNode->mView) mState = kWaitingForFriends;
}

// ---------------------------------------------------------------- local

void cLBPane::ProcessLocalLBPane(std::int32_t contextId, std::int32_t tableIndex) {
  // Local scores are rebuilt only on a context change; game ends and profile loads go through
  // Refresh.
  if (contextId == mContextId) return;
  mContextId = contextId;
  SetHeaderText();
  SetTableIcon(contextId);
  // Header and icon follow the context even when there is no table; the entries do not.
  if (tableIndex == -1) return;
  mData->CreateLocalHighscoreEntries(contextId);
  mListBox->SetLBData(Jy::SharedPointer<cGUIListBox::cHandlerInterface>(mData.get()));
  SetLocalHSInfoText();
}

void cLBPane::Refresh(std::int32_t contextId, bool force) {
  if (IsOnline()) JY_FATAL("an online leaderboard pane has no local scores to refresh");
  // The passed context only decides whether to refresh; the rebuild always uses the pane's own
  // context.
  if (contextId != mContextId && !force) return;
  mData->CreateLocalHighscoreEntries(mContextId);
  mDataValid = !mData->GetEntries().empty();
  SetLocalHSInfoText();
}

void cLBPane::OnUserProfileChanged() {
  if (IsOnline()) JY_FATAL("an online leaderboard pane does not follow the profile");
  Refresh(mContextId, true);
}

void cLBPane::OnGameEnd(cObjectPtr event) {
  // The event object is taken as a table event so its context can be compared with the one shown.
  const auto* ended = static_cast<const cZaruvidTableEventBase*>(event.mObject);
  if (ended != nullptr) Refresh(ended->GetContextID(), false);
}

// ---------------------------------------------------------------- every update

void cLBPane::ProcessPane(bool online, std::int32_t contextId, std::int32_t tableIndex) {
  // mInfoTextPending starts true, so the first update also sets the info text.
  if (mInfoTextPending) {
    mInfoTextPending = false;
    SetInfoText();
  }
  Listen();
  // A pinned TableID replaces whatever the menu is looking at, with its table index looked up.
  if (mTableID != -1) {
    contextId = mTableID;
    tableIndex = gTableInfoHolder.FindTableInfoByContextID(mTableID);
  }
  if (IsOnline())
    ProcessOnlineLBPane(online, contextId, tableIndex);
  else
    ProcessLocalLBPane(contextId, tableIndex);
}

void cLBPane::Activate(std::int32_t mode) {
  ActivatePane(static_cast<std::uint32_t>(mode));
  if (mListBox != nullptr) mNavigation->SetFocused(&mListBox->GetNavNode());
  // A friends list on show is asked for again. If the cache already has data, the pane goes back
  // to waiting and takes it on the next update.
  if (mState == kShowing && mLeaderboard != -1 && mFriends) {
    RequestFriends();
    if (mNode->mData.Get() != nullptr) mState = kWaitingForFriends;
  }
  SetSelection(true);
  if (IsOnline()) {
    SetInfoText();
  } else {
    // Local scores are rebuilt on every activation, so games finished while the pane was hidden
    // appear.
    mData->CreateLocalHighscoreEntries(mContextId);
    SetLocalHSInfoText();
  }
}

void cLBPane::Activated() {
  if (mListBox != nullptr) SetScrollbarTarget(mListBox->GetScrollBarTarget());
  SetHeaderText();
  // Icon priority: the Icon property, then the pinned table's icon (null when the table is not
  // found).
  if (mIcon.length > 0) {
    Jy::Texture* icon = InfoPaneParts::PreloadedTexture(mIcon);
    SetTableIcon(icon);
    if (mLayer != nullptr) mLayer->SetTableIcon(icon);
  } else if (mTableID != -1 && mLayer != nullptr) {
    const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(mTableID);
    mLayer->SetTableIcon(record.get() != nullptr ? record->GetIconTexture(false) : nullptr);
  }
  // After a user scroll, the filter-changed event is sent once per screen name; mLastAnnounced
  // stops repeats.
  if (mLayer != nullptr && mLayer->WasUserScroll()) {
    const Jy::PureString name = mScreen->GetName();
    if (!(Jy::PureString(mLayer->mLastAnnounced) == name)) {
      mLayer->mLastAnnounced = Jy::String(name);
      cLeaderboardFilterChangedEvent(mContextId, name).Trigger();
    }
  }
}

void cLBPane::OnPreRender() {
  // Each frame, rows, the offline text and the overlay are clipped to the content area, so
  // scrolled content does not draw outside it.
  const cGUIJYMovieNodeOwner& clip = GetContentClipArea();
  if (!clip.IsValid()) return;
  for (cLBPaneRowBase* row : mData->GetRows()) row->UpdateClipArea(clip);
  if (mOfflineText.IsValid()) mOfflineText.SetWorldBorder(clip, 0);
  if (mFacebookOverlay.IsValid()) mFacebookOverlay.SetWorldBorder(clip, 0);
}

void cLBPane::GetActiveExternalNavNodes(tLOMAutoNavList& list) { InfoPaneParts::AddNavNode(mConnect, list); }
