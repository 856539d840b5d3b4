#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "menu/infopane/ChallengePane.h"

// Links the pane's registration into a program that names it only in data.
void EnsureVedezizAvedPaneLinked();

// The king: the best super score among the player and the player's friends,
// as the king cache works it out, with the points the player still needs,
// or a champion notice when the player is the king.
class cVedezizAvedPane : public cFriendScorePane {
  RTI_DECLARE_CLASS(cVedezizAvedPane)

 public:
  enum : std::uint8_t { kStart = 0, kWaitingToShow = 1, kOffline = 128, kShowing = 255 };
  enum : std::uint8_t {
    kLoading = 1,
    kAlone = 2,
    kOtherKing = 3,
    kPlayerKing = 4,
    kNoKing = 5,
    kSignedOut = 7,
  };
  // Seconds: a king list older than this is asked for again while shown.
  static constexpr float kMaxAge = 300.0f;

  cVedezizAvedPane();

  void OnInitialize(Jy::LoadRepository& repository) override;
  void OnPostInitialize() override;
  void Activate(std::int32_t mode) override;
  void ProcessPane(bool online, std::int32_t contextId, std::int32_t tableIndex) override;
  void Activated() override;
  Jy::PureUcs2 GetHeaderText() const override;
  bool HasIconOverride() const override { return mIcon.length > 0; }

  void Reset();
  void SetType(std::uint8_t type, bool force);

  std::int32_t GetCacheVersion() const { return mCacheVersion; }

  // RTI property "Icon".
  Jy::String mIcon;

 private:
  // The king cache's kind as the type shown; -1 while its data load.
  static std::int32_t TypeOfKind(std::int32_t kind);
  void TakeKing(std::int64_t ownScore);

  std::int32_t mCacheVersion = 0;
  // The string table's title, kept for the view handed out.
  mutable Jy::Ucs2 mHeader;
};
