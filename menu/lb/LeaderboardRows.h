#pragma once

#include <cstdint>

#include "gui/GUIJYTexture.h"
#include "gui/components/BasicGUIComponent.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "online/OnlineID.h"
#include "online/ScoreboardCache.h"

namespace Jy {
class Texture;
}

// The string table's text of the key; empty without a table or key.
Jy::PureUcs2 LBLocalized(const Jy::PureString& key);

class cBasicLeaderboardDataRow;
using tLBRowTouchNode = tBasicTouchNode<cBasicLeaderboardDataRow, false>;

// The touch side of a leaderboard row: its node goes to the touch handler;
// rows take no touches of their own.
template <class Node>
class tLBRowTouchComponent : public tBasicTouchComponent<Node> {
 public:
  using tBasicTouchComponent<Node>::tBasicTouchComponent;
  void OnTouchEnter(std::int32_t) override {}
  void OnTouchLeave(std::int32_t) override {}
};

// The base of the rows of a leaderboard list: one entry each, filled by the
// list's data source.
class cBasicLeaderboardDataRow : public tLBRowTouchComponent<tLBRowTouchNode> {
  RTI_DECLARE_ABSTRACT_CLASS(cBasicLeaderboardDataRow)

 public:
  // Row states.
  enum : std::int32_t { kUnfilled = 0, kEmpty = 1, kLoading = 2, kData = 3 };

  void Activate() override;
  void Deactivate() override { ClearFlags(kFlagActive); }
  void Deactivated() override;
  void OnGesture(GUI::sGestureData&) override {}
  bool CheckTouch(const GUI::sTouchEventData&) const override { return false; }

  // A board's entry (null: not fetched yet) at a data index; loading rows
  // show the rank only.
  virtual void SetData(const PlatformLib::ScoreboardEntry* entry, std::int32_t dataIndex, std::int32_t board,
                       bool focused, bool loading) = 0;
  virtual void SetEmpty() = 0;
  virtual void SetFocused(bool focused) = 0;
  virtual void UpdateClipArea(const cGUIJYMovieNodeOwner& clip) = 0;
  // The rank column: the widest rank text, the shown one's width.
  virtual float GetMinRankWidth() const = 0;
  virtual float GetRankWidth() const = 0;
  virtual void SetRankWidth(float width) = 0;
  virtual PlatformLib::OnlineID GetOnlineID() const = 0;

  std::int32_t GetState() const { return mState; }

 protected:
  std::int32_t mState = kUnfilled;
};

// A row of rank, name and score, with the football meta texts and flags
// where its movie has them.
class cBasicLeaderboardDataDefaultRow : public cBasicLeaderboardDataRow {
  RTI_DECLARE_CLASS(cBasicLeaderboardDataDefaultRow)

 public:
  // The longest name a row shows, in characters.
  static constexpr std::int32_t kMaxNameLength = 32;
  // The smallest a shrunk text gets.
  static constexpr float kMinTextSize = 12.0f;

  using cBasicLeaderboardDataRow::SetNode;
  void SetNode(const Jy::SharedPointer<cGUIJYMovie>& movie, cGUIJYMovieNode* node) override;
  // A required node missing from the movie is a fatal stop naming both.
  void SetupNodes() override;

  // Only an online row shows a board's entry.
  void SetData(const PlatformLib::ScoreboardEntry* entry, std::int32_t dataIndex, std::int32_t board,
               bool focused, bool loading) override;
  void SetEmpty() override;
  void SetFocused(bool focused) override;
  void UpdateClipArea(const cGUIJYMovieNodeOwner& clip) override;
  float GetMinRankWidth() const override;
  float GetRankWidth() const override;
  void SetRankWidth(float) override {}
  PlatformLib::OnlineID GetOnlineID() const override;

  // Empty below rank 1.
  void SetRank(std::int32_t rank);
  void SetScore(std::int64_t score);
  // A player.
  void SetRowData(std::int32_t rank, const Jy::PureUcs2& name, std::int64_t score);
  // A player of a football team (flag and name of the team).
  void SetRowData(std::int32_t rank, const Jy::PureUcs2& name, Jy::Texture* flag, const Jy::PureUcs2& team,
                  std::int64_t score);
  // A football team or country.
  void SetRowData(std::int32_t rank, Jy::Texture* flag, const Jy::PureUcs2& name, std::int64_t score);
  void SetLoadingRow(std::int32_t rank);

  const cGUIJYMovieNodeOwner& GetRankNode() const { return mRank; }
  const cGUIJYMovieNodeOwner& GetNameNode() const { return mName; }
  const cGUIJYMovieNodeOwner& GetScoreNode() const { return mScore; }
  const cGUIJYMovieNodeOwner& GetMetaTextB() const { return mMetaTextB; }
  const cGUIJYMovieNodeOwner& GetMetaTextF() const { return mMetaTextF; }
  const cGUIJYMovieNodeOwner& GetBackgroundOn() const { return mBackgroundOn; }
  const cGUIJYMovieNodeOwner& GetBackgroundOff() const { return mBackgroundOff; }
  bool IsHighlighted() const { return mHighlighted; }

 protected:
  void HideMeta();
  void ShowFlag(const cGUIJYMovieNodeOwner& node, cGUIJYTexture& held, Jy::Texture* flag);
  void ReleaseNodes();

  cGUIJYMovieNodeOwner mBackgroundOn;
  cGUIJYMovieNodeOwner mBackgroundOff;
  cGUIJYMovieNodeOwner mRank;
  cGUIJYMovieNodeOwner mName;
  cGUIJYMovieNodeOwner mScore;
  cGUIJYMovieNodeOwner mAvatar;
  cGUIJYMovieNodeOwner mMetaTextF;
  cGUIJYMovieNodeOwner mMetaFlagF;
  cGUIJYMovieNodeOwner mMetaTextB;
  cGUIJYMovieNodeOwner mMetaFlagB;
  cGUIJYTexture mFlagF;
  cGUIJYTexture mFlagB;
  bool mHighlighted = false;
};

// The row of a game-server or platform board: the player's name, score and
// football team, highlighted when it is the player's own.
class cPSOnlineLBDataRow : public cBasicLeaderboardDataDefaultRow {
  RTI_DECLARE_CLASS(cPSOnlineLBDataRow)

 public:
  void SetData(const PlatformLib::ScoreboardEntry* entry, std::int32_t dataIndex, std::int32_t board,
               bool focused, bool loading) override;
  void SetEmpty() override;
  PlatformLib::OnlineID GetOnlineID() const override { return mOnlineId; }

 private:
  PlatformLib::OnlineID mOnlineId;
};
