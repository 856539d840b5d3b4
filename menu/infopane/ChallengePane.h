#pragma once

#include <cstdint>

#include "content/FriendsLeaderboard.h"
#include "gui/GUIJYTexture.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "menu/infopane/InfoPane.h"
#include "online/OnlineID.h"
#include "platformlib/core/PPtr.h"
#include "shell/BufferedString.h"

// Links the panes' registrations into a program that names them only in data.
void EnsureChallengePaneLinked();

class cMenuButtonComponent;
class cSimpleLabelComponent;

// What the friend panes share: a friend's avatar with its frame, three
// labels, a bonus text, a champion badge and a connect button, all under the
// content root. The avatar waits on its texture object: until the picture
// arrives the icon keeps its default texture and the pane reports loading.
// A friend no picture was asked for keeps the default icon without waiting.
class cFriendScorePane : public cInfoPane {
  RTI_DECLARE_ABSTRACT_CLASS(cFriendScorePane)

 public:
  static constexpr std::int32_t kTopTextId = 0;
  static constexpr std::int32_t kBottomTextId = 1;
  static constexpr std::int32_t kCenterTextId = 2;
  static constexpr std::int32_t kConnectButtonId = 4;

  void OnInitialize(Jy::LoadRepository& repository) override;
  void OnComponentEvent(std::int32_t, std::int32_t) override {}
  void OnPreRender() override;
  void SetupNodes() override;
  void GetActiveExternalNavNodes(tLOMAutoNavList& list) override;

  void ShowAvatarBG();
  void HideAvatarBG(bool resetIcon);
  void CheckAvatar();

  std::uint8_t GetState() const { return mState; }
  std::uint8_t GetType() const { return mType; }
  std::int64_t GetNeededScore() const { return mNeeded; }
  std::int64_t GetChallengerScore() const { return mScore; }
  const PlatformLib::OnlineID& GetChallengerID() const { return mId; }
  Jy::PureUcs2 GetChallengerName() const { return mName.view(); }
  bool IsAvatarPending() const { return mAvatarPending; }
  const cGUIJYTexture& GetAvatar() const { return mAvatar; }
  cSimpleLabelComponent* GetLabel(std::int32_t id) const;
  const cGUIJYMovieNodeOwner& GetChampion() const { return mChampion; }
  const cGUIJYMovieNodeOwner& GetAvatarIcon() const { return mAvatarIcon; }

  // How far below the other a score is, for showing: never negative, never
  // wrapping, at least 1.
  static std::int64_t NeededScore(std::int64_t target, std::int64_t own);

  // RTI properties.
  Jy::String mSignInKey;   // "SignInKey"
  Jy::String mOfflineKey;  // "OfflineKey"

 protected:
  // A string-table text; the scores in full, however large.
  static Jy::Ucs2 Text(const Jy::PureString& key);
  static BufferedUcs2 Score(std::int64_t score);
  // Both panes' common reset: the avatar goes back to its default.
  void ResetAvatar();
  void RequestAvatar();
  // The texts of a type: the champion badge hidden, loading cleared, the
  // given texts on the labels (null: emptied), the bonus text emptied.
  void ShowTexts(const Jy::PureUcs2* top, const Jy::PureUcs2* bottom, const Jy::PureUcs2* center);
  // A notice in the centre, no avatar.
  void ShowNotice(const Jy::PureUcs2& center);
  // A friend's texts beside the avatar, with or without the champion badge.
  void ShowFriend(const Jy::PureUcs2* top, const Jy::PureUcs2* bottom, bool champion);
  // The sign-in text while the internet is reachable, else the offline one.
  Jy::Ucs2 OfflineText() const;
  bool CanShowTexts() const;

  std::uint8_t mState = 0;
  std::uint8_t mType = 0;
  PlatformLib::OnlineID mId;
  Jy::EmbeddedUcs2<32> mName;
  std::int64_t mScore = 0;
  std::int64_t mNeeded = 0;
  std::int32_t mContextId = -1;
  cGUIJYTexture mAvatar;
  cGUIJYMovieNodeOwner mAvatarBG;
  cGUIJYMovieNodeOwner mAvatarIcon;
  cGUIJYMovieNodeOwner mAvatarBlack;
  cGUIJYMovieNodeOwner mTopBonusText;
  cGUIJYMovieNodeOwner mChampion;
  cGUIJYMovieNodeOwner mFacebookOverlay;
  cSimpleLabelComponent* mLabels[3] = {nullptr, nullptr, nullptr};
  cMenuButtonComponent* mConnect = nullptr;
  bool mAvatarPending = false;
  // A picture was asked for the friend shown.
  bool mAvatarAsked = false;
};

// The friend the player should beat next on the table looked at: the one
// just above on the table's board among friends, with the points still
// missing; a champion notice when the player leads.
class cChallengePane : public cFriendScorePane {
  RTI_DECLARE_CLASS(cChallengePane)

 public:
  enum : std::uint8_t { kStart = 0, kReading = 1, kWaitingToShow = 2, kOffline = 128, kShowing = 255 };
  enum : std::uint8_t {
    kLoading = 1,
    kAlone = 2,
    kFriendToBeat = 3,
    kLeading = 4,
    kNotRanked = 5,
    kOfflineType = 6,
  };
  // Seconds: a list older than this is fetched again while shown.
  static constexpr float kFirstAge = 300.0f;
  static constexpr float kShownAge = 30.0f;

  cChallengePane();

  void OnInitialize(Jy::LoadRepository& repository) override;
  void OnPostInitialize() override;
  void Activate(std::int32_t mode) override;
  void ProcessPane(bool online, std::int32_t contextId, std::int32_t tableIndex) override;
  Jy::PureUcs2 GetHeaderText() const override;

  void Reset();
  void SetType(std::uint8_t type, bool force);

  std::int32_t GetTableContextId() const { return mContextId; }
  std::int32_t GetLeaderboardId() const { return mLeaderboard; }

 private:
  // Picks the challenger from the friends' list; answers the type.
  std::uint8_t ChooseChallenger(const FriendsLBInfoHolder::FriendLBData* data);
  void TakeEntry(const FriendsLBInfoHolder::sFriendLBEntry& entry);
  // Back to the start on the same table and board.
  void ReadAgain();
  bool IsScreenActive() const;
  bool NodeIsNewer() const;

  std::int32_t mLeaderboard = -1;
  double mNodeStamp = 0.0;
  PlatformLib::PPtr<FriendsLBInfoHolder::FriendLBNode> mNode;
  // The string table's title, kept for the view handed out.
  mutable Jy::Ucs2 mHeader;
};
