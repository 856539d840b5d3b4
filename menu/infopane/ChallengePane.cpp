/*
 * Shows on an info pane the friend a player should beat on the current table's all-time board,
 * with scores, a picture and notices. cFriendScorePane holds what such panes share: three labels,
 * the avatar nodes and their clipping, and the avatar's loading flags. cChallengePane runs a state
 * machine from ProcessPane, which is called with the online flag and the current table. The
 * machine requests the friends' board, waits for its data, picks a challenger, waits for the
 * screen to be active, then shows; newer data restarts the read. SetType turns the chosen type
 * into texts and draws only while the pane's movie is shown.
 */
#include "menu/infopane/ChallengePane.h"

#include <limits>
#include <string>

#include "content/TableInfoHolder.h"
#include "gui/GUI.h"
#include "gui/RTIProperty.h"
#include "gui/components/Labels.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "menu/widgets/MenuButtonComponent.h"
#include "online/OnlinePlayer.h"
#include "online/TextureManager.h"
#include "online/VELMORGameServer.h"
#include "shell/BufferedString.h"
#include "shell/CommonHelpers.h"

void EnsureChallengePaneLinked() {}

RTI_DEFINE_ABSTRACT_CLASS(cFriendScorePane)
void cFriendScorePane::InitClass(cClassRTIBase* rti, cFriendScorePane*) {
  RTI_ADD_PARENT(rti, cInfoPane);
  RTI_ADD_PARENT(rti, cOrientedScreenHandler);
  RTI_ADD_PARENT(rti, GUI::cGUIScreenHandler);
  // The two string-table keys that OfflineText chooses between are registered as properties of the
  // class.
  RTI_ADD_PROPERTY(rti, cFriendScorePane, "SignInKey", mSignInKey);
  RTI_ADD_PROPERTY(rti, cFriendScorePane, "OfflineKey", mOfflineKey);
}

RTI_DEFINE_CLASS(cChallengePane)
void cChallengePane::InitClass(cClassRTIBase* rti, cChallengePane*) {
  RTI_ADD_PARENT(rti, cFriendScorePane);
  RTI_ADD_PARENT(rti, cInfoPane);
  RTI_ADD_PARENT(rti, cOrientedScreenHandler);
  RTI_ADD_PARENT(rti, GUI::cGUIScreenHandler);
}

namespace {

// Empty when the holder has no record for the context id; otherwise the record's UTF-8 name
// converted to UCS-2.
Jy::Ucs2 TableName(std::int32_t contextId) {
  Jy::Ucs2 name;
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(contextId);
  if (record.get() != nullptr) {
    const Jy::String utf8 = record->GetName();
    name.set(utf8.data, utf8.length);
  }
  return name;
}

// False when there is no online player.
bool IsInternet() {
  const cOnlinePlayer* player = cOnlinePlayer::Get();
  return player != nullptr && player->IsInternetAvailable();
}

}  // namespace

using InfoPaneParts::ContentPath;

Jy::Ucs2 cFriendScorePane::Text(const Jy::PureString& key) { return InfoPaneParts::StringTableText(key); }

BufferedUcs2 cFriendScorePane::Score(std::int64_t score) {
  BufferedUcs2 text;
  getScoreString(score, text, std::numeric_limits<std::int64_t>::max());
  return text;
}

// ---------------------------------------------------------------- shared

std::int64_t cFriendScorePane::NeededScore(std::int64_t target, std::int64_t own) {
  // Scores come from the network: the difference saturates instead of
  // wrapping.
  std::int64_t needed = 0;
  if (__builtin_sub_overflow(target, own, &needed))
    needed = own < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  // The result is at least 1. Target 500 and own 500 give 1, and INT64_MIN minus own 1 saturates
  // to the minimum and also ends as 1.
  return needed < 1 ? 1 : needed;
}

void cFriendScorePane::OnInitialize(Jy::LoadRepository& repository) {
  cInfoPane::OnInitialize(repository);
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  const Jy::PureString root = GetContentRoot();
  const char* names[] = {"TopText", "BottomText", "CenterText"};
  // Label ids 0, 1 and 2 are the top, bottom and centre texts, the order that ShowTexts and
  // GetLabel use.
  for (std::int32_t i = 0; i < 3; ++i) {
    const std::string path = ContentPath(root, names[i]);
    mLabels[i] = new cSimpleLabelComponent(mComponents, movie, Jy::PureString(path.c_str()), i, true);
  }
  const std::string connect = ContentPath(root, "FacebookOverlay.ConnectBtn");
  // The connect button is built only when its node exists in the movie, so mConnect may stay null;
  // AddNavNode receives it either way.
  if (InfoPaneParts::NodeExists(movie, connect.c_str())) {
    mConnect = new cMenuButtonComponent(mComponents, movie, Jy::PureString(connect.c_str()), kConnectButtonId,
                                        -1.0f, nullptr, true);
  }
  mScreen->AutoRegisterTouchableComponents(true);
}

void cFriendScorePane::SetupNodes() {
  cInfoPane::SetupNodes();
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  const Jy::PureString root = GetContentRoot();
  const struct {
    cGUIJYMovieNodeOwner* owner;
    const char* name;
  } nodes[] = {{&mAvatarBG, "AvatarBG"},       {&mAvatarIcon, "AvatarIcon"},
               {&mAvatarBlack, "AvatarBlack"}, {&mTopBonusText, "TopBonusText"},
               {&mChampion, "Champion"},       {&mFacebookOverlay, "FacebookOverlay"}};
  // Each node owner binds to its name under the content root; the show and hide methods test
  // IsValid before touching any of them.
  for (const auto& node : nodes) node.owner->Set(movie, Jy::PureString(ContentPath(root, node.name).c_str()));
}

cSimpleLabelComponent* cFriendScorePane::GetLabel(std::int32_t id) const {
  return id >= 0 && id < 3 ? mLabels[id] : nullptr;
}

void cFriendScorePane::GetActiveExternalNavNodes(tLOMAutoNavList& list) {
  InfoPaneParts::AddNavNode(mConnect, list);
}

void cFriendScorePane::ShowAvatarBG() {
  // Without a plane icon node, only the avatar's background is shown.
  if (cGUIJYPlaneNode* icon = mAvatarIcon.AsPlane()) {
    mAvatarIcon.Show();
    if (mAvatarBlack.IsValid()) mAvatarBlack.Show();
    // A picture asked for but not yet loaded is marked pending, for CheckAvatar to put in later;
    // one never asked for shows the default texture.
    if (mAvatar.IsLoaded())
      icon->SetTexture(&mAvatar);
    else if (mAvatarAsked)
      mAvatarPending = true;
    else
      icon->SetDefaultTexture(true);
  }
  if (mAvatarBG.IsValid()) mAvatarBG.Show();
}

void cFriendScorePane::HideAvatarBG(bool resetIcon) {
  if (mAvatarIcon.IsValid()) {
    if (resetIcon)
      if (cGUIJYPlaneNode* icon = mAvatarIcon.AsPlane()) icon->SetDefaultTexture(true);
    mAvatarIcon.Hide();
    if (mAvatarBlack.IsValid()) mAvatarBlack.Hide();
  }
  if (mAvatarBG.IsValid()) mAvatarBG.Hide();
}

void cFriendScorePane::CheckAvatar() {
  // Runs only while a picture is pending and the pane is shown.
  if (!mAvatarPending || !IsShown()) return;
  cGUIJYPlaneNode* icon = mAvatarIcon.AsPlane();
  if (icon == nullptr) return;
  if (mAvatar.IsLoaded()) {
    mAvatarIcon.Show();
    if (mAvatarBG.IsValid()) mAvatarBG.Show();
    if (mAvatarBlack.IsValid()) mAvatarBlack.Show();
    icon->SetTexture(&mAvatar);
    mAvatarPending = false;
  } else {
    // Still loading: the default picture stays, the pending flag stays set, and the pane counts as
    // loading until the picture arrives.
    icon->SetDefaultTexture(true);
    mLoading = true;
  }
}

void cFriendScorePane::ResetAvatar() {
  const Jy::SharedPointer<cGUIJYMovie> movie =
      mScreen != nullptr ? mScreen->GetMovie() : Jy::SharedPointer<cGUIJYMovie>();
  // With the movie shown, the whole avatar is hidden; otherwise only the icon goes back to the
  // default picture.
  if (movie != nullptr && movie->IsShown()) {
    HideAvatarBG(true);
  } else if (cGUIJYPlaneNode* icon = mAvatarIcon.AsPlane()) {
    icon->SetDefaultTexture(true);
  }
  mAvatar.Destroy();
  mAvatarPending = false;
  mAvatarAsked = false;
}

void cFriendScorePane::RequestAvatar() {
  // Asks for the picture of mId, the online id that TakeEntry stored.
  mAvatar.Set(TextureManager::Get()->GetFriendAvatarTexture(mId, 1));
  mAvatarAsked = true;
}

bool cFriendScorePane::CanShowTexts() const {
  const Jy::SharedPointer<cGUIJYMovie> movie = mScreen->GetMovie();
  // Texts are drawn only while both the pane and its movie are shown.
  return IsShown() && movie != nullptr && movie->IsShown();
}

void cFriendScorePane::ShowTexts(const Jy::PureUcs2* top, const Jy::PureUcs2* bottom,
                                 const Jy::PureUcs2* center) {
  if (mChampion.IsValid()) mChampion.Hide();
  mLoading = false;
  // A null text is replaced by the string-table text for an empty key, which the bonus line also
  // gets.
  const Jy::Ucs2 empty = Text(Jy::PureString());
  const Jy::PureUcs2* texts[] = {top, bottom, center};
  for (std::int32_t i = 0; i < 3; ++i)
    if (mLabels[i] != nullptr) mLabels[i]->SetText(texts[i] != nullptr ? *texts[i] : empty);
  if (mTopBonusText.IsValid()) mTopBonusText.SetScaleText(empty, -1.0f, 12.0f);
}

void cFriendScorePane::ShowNotice(const Jy::PureUcs2& center) {
  // Notices use only the centre label and hide the avatar.
  ShowTexts(nullptr, nullptr, &center);
  HideAvatarBG(true);
}

void cFriendScorePane::ShowFriend(const Jy::PureUcs2* top, const Jy::PureUcs2* bottom, bool champion) {
  ShowTexts(top, bottom, nullptr);
  if (champion && mChampion.IsValid()) mChampion.Show();
  ShowAvatarBG();
}

Jy::Ucs2 cFriendScorePane::OfflineText() const { return Text(IsInternet() ? mSignInKey : mOfflineKey); }

void cFriendScorePane::OnPreRender() {
  const cGUIJYMovieNodeOwner& clip = GetContentClipArea();
  // Without a clip area, the nodes keep their borders.
  if (!clip.IsValid()) return;
  for (const cGUIJYMovieNodeOwner* node :
       {&mAvatarBG, &mAvatarIcon, &mAvatarBlack, &mTopBonusText, &mFacebookOverlay, &mChampion})
    if (node->IsValid()) node->SetWorldBorder(clip, 0);
  for (cSimpleLabelComponent* label : mLabels)
    if (label != nullptr && label->GetOwner().IsValid()) label->GetOwner().SetWorldBorder(clip, 0);
}

// ---------------------------------------------------------------- challenge

cChallengePane::cChallengePane() {
  // Challenge-specific keys for OfflineText.
  mSignInKey = Jy::String("CHALLENGER_SIGN_IN");
  mOfflineKey = Jy::String("CHALLENGER_OFFLINE");
}

void cChallengePane::OnInitialize(Jy::LoadRepository& repository) {
  mType = 0;
  cFriendScorePane::OnInitialize(repository);
}

void cChallengePane::OnPostInitialize() {
  SetupNodes();
  mDataValid = true;
  // The pane starts out counted as loading.
  mLoading = true;
  mAvatarPending = false;
  Reset();
}

Jy::PureUcs2 cChallengePane::GetHeaderText() const {
  // Kept in the member mHeader, so what is returned refers to it rather than to a local.
  mHeader = Text(Jy::PureString("CHALLENGE_TITLE"));
  return mHeader;
}

void cChallengePane::Reset() {
  mState = kStart;
  mType = 0;
  mContextId = -1;
  mLeaderboard = -1;
  mNode = nullptr;
  mNodeStamp = 0.0;
  ResetAvatar();
}

void cChallengePane::ReadAgain() {
  // The table stays, so that a newer list read while no table is looked at
  // still finds its board.
  const std::int32_t table = mContextId;
  const std::int32_t board = mLeaderboard;
  Reset();
  mContextId = table;
  mLeaderboard = board;
}

bool cChallengePane::IsScreenActive() const { return mScreen != nullptr && mScreen->IsActive(); }

// True when the holder's node carries a time later than the one stamped when its data was last
// read.
bool cChallengePane::NodeIsNewer() const { return mNode.Get() != nullptr && mNode->mTime > mNodeStamp; }

void cChallengePane::TakeEntry(const FriendsLBInfoHolder::sFriendLBEntry& entry) {
  mScore = entry.score;
  mId = entry.onlineId;
  mName.set(Jy::PureUcs2(entry.name.text, entry.name.count));
}

std::uint8_t cChallengePane::ChooseChallenger(const FriendsLBInfoHolder::FriendLBData* data) {
  const std::int32_t count = data != nullptr ? data->GetCount() : 0;
  const std::int32_t own = data != nullptr ? data->GetLocalIndex() : -1;
  // For a player ranked with a nonzero score, first place gives kAlone when there is no second
  // row, else kLeading with the player's own row. Lower places challenge the row just above.
  // Example: scores 900, 700, 400 with own index 2 take the 700 row and need 300.
  if (own >= 0 && own < count && data->GetEntry(own).score != 0) {
    if (own == 0) {
      if (count < 2) return kAlone;
      TakeEntry(data->GetEntry(0));
      return kLeading;
    }
    TakeEntry(data->GetEntry(own - 1));
    mNeeded = NeededScore(mScore, data->GetEntry(own).score);
    return kFriendToBeat;
  }
  // Otherwise the challenger is the last row of the leading run of positive scores, to be beaten
  // from zero. Example: 900, 700, 0 with no own row take 700 and need 700. A first row below 1, or
  // no data at all, gives kNotRanked.
  std::int32_t positive = 0;
  while (positive < count && data->GetEntry(positive).score >= 1) ++positive;
  if (positive == 0) return kNotRanked;
  TakeEntry(data->GetEntry(positive - 1));
  mNeeded = NeededScore(mScore, 0);
  return kFriendToBeat;
}

void cChallengePane::ProcessPane(bool online, std::int32_t contextId, std::int32_t tableIndex) {
  // A new table is taken only with a valid table index and a context that differs from the current
  // one; the reset drops the previous table's board and avatar.
  if (tableIndex != -1 && contextId != mContextId) {
    const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.GetTableInfo(tableIndex);
    Reset();
    mContextId = contextId;
    mLeaderboard = record.get() != nullptr ? record->leaderboardIdAllTime : -1;
    SetTableIcon(mContextId);
    // A record state of 2 or less shows the not-ranked notice at once and skips the board read.
    if (record.get() != nullptr && record->state <= 2) {
      SetType(kNotRanked, false);
      mState = kShowing;
    }
  }
  // Offline overrides every state on each call; going online again reaches kOffline below, which
  // resets to kStart.
  if (!online) {
    mState = kOffline;
    SetType(kOfflineType, false);
    return;
  }
  switch (mState) {
    case kStart:
      // Nothing is read until a table is set.
      if (mContextId == -1) return;
      mDataValid = true;
      mNode = FriendsLBInfoHolder::Get()->GetLBData(mLeaderboard, kFirstAge);
      // The loading notice shows only when the holder has no data yet; otherwise kReading
      // continues in this same call.
      if (mNode->mData.Get() == nullptr) SetType(kLoading, false);
      mState = kReading;
      [[fallthrough]];
    case kReading: {
      // Waits across calls until the node has data.
      if (mNode.Get() == nullptr || mNode->mData.Get() == nullptr) return;
      mNodeStamp = mNode->mTime;
      mType = ChooseChallenger(mNode->mData.Get());
      // Notice types draw as soon as the data is read; friend types wait for the avatar request
      // below.
      if ((mType == kAlone || mType == kLeading || mType == kNotRanked) && IsScreenActive())
        SetType(mType, true);
      mState = kWaitingToShow;
      [[fallthrough]];
    }
    case kWaitingToShow:
      // Data newer than what was read restarts at kStart with the same table and board.
      if (NodeIsNewer()) {
        ReadAgain();
        return;
      }
      if (!IsScreenActive()) return;
      // A server board's rows name game-server users, not platform players:
      // the platform has no picture of them, and their avatar stays the
      // default icon.
      if ((mType == kFriendToBeat || mType == kLeading) &&
          !cVELMORGameServer::IsManagedScoreboard(mLeaderboard))
        RequestAvatar();
      mState = kShowing;
      SetType(mType, true);
      return;
    case kOffline:
      Reset();
      // Reset clears the table, so the next call with a table index sets it up again before
      // reading.
      SetType(kLoading, false);
      return;
    case kShowing:
      mLoading = false;
      CheckAvatar();
      // Newer data rereads and runs the state machine again in this same call. Otherwise, while
      // the screen is active, the node is asked for again with the shown age.
      if (NodeIsNewer()) {
        ReadAgain();
        ProcessPane(online, contextId, tableIndex);
      } else if (IsScreenActive() && mNode.Get() != nullptr) {
        mNode = FriendsLBInfoHolder::Get()->GetLBData(mNode->mView, kShownAge);
      }
      return;
    default:
      return;
  }
}

void cChallengePane::Activate(std::int32_t mode) {
  ActivatePane(static_cast<std::uint32_t>(mode));
  // Activation refreshes a shown board and forces a redraw, since texts set while the movie was
  // hidden were skipped.
  if (mState == kShowing && mNode.Get() != nullptr)
    mNode = FriendsLBInfoHolder::Get()->GetLBData(mNode->mView, kShownAge);
  SetType(mType, true);
}

void cChallengePane::SetType(std::uint8_t type, bool force) {
  // The type is stored before the visibility check, so a later forced call can still draw it.
  if (type == mType && !force) return;
  mType = type;
  if (!CanShowTexts()) return;
  const Jy::Ucs2 tableName = TableName(mContextId);
  switch (type) {
    // Type 0, the value that Reset leaves, shows the loading notice.
    case 0:
    case kLoading:
      ShowNotice(Text(Jy::PureString("CHALLENGER_LOAD")));
      mLoading = true;
      break;
    case kAlone:
      ShowNotice(Text(Jy::PureString("CHALLENGER_NOFRIENDS")));
      break;
    case kNotRanked:
      ShowNotice(Text(Jy::PureString("CHALLENGER_NOT_RANKED_YET")));
      break;
    case kFriendToBeat: {
      const BufferedUcs2 score = Score(mScore);
      const BufferedUcs2 needed = Score(mNeeded);
      Jy::Ucs2 bottom;
      bottom.format(Text(Jy::PureString("CHALLENGER_NEED_SCORE")), mName.view(), Jy::PureUcs2(needed));
      // With a bonus line the top text comes in two parts.
      const bool split = mTopBonusText.IsValid();
      Jy::Ucs2 top;
      top.format(Text(Jy::PureString(split ? "CHALLENGER_NEED_SCORE_01_PART1" : "CHALLENGER_NEED_SCORE_01")),
                 mName.view(), Jy::PureUcs2(score), tableName);
      ShowFriend(&top, &bottom, false);
      if (split) {
        Jy::Ucs2 bonus;
        bonus.format(Text(Jy::PureString("CHALLENGER_NEED_SCORE_01_PART2")), mName.view(),
                     Jy::PureUcs2(score), tableName);
        mTopBonusText.SetScaleText(bonus, -1.0f, 12.0f);
      }
      break;
    }
    case kLeading: {
      const BufferedUcs2 score = Score(mScore);
      Jy::Ucs2 top;
      top.format(Text(Jy::PureString("CHALLENGER_NEED_SCORE_02")), Jy::PureUcs2(score), tableName);
      // The leader's own row is shown with the champion node and no bottom text.
      ShowFriend(&top, nullptr, true);
      break;
    }
    case kOfflineType:
      ShowNotice(OfflineText());
      break;
    default:
      break;
  }
}
