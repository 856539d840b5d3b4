#pragma once

#include <cstdint>

#include "gui/components/BasicGUIComponent.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"

// One score of a leaderboard pane's list.
struct sLBPaneEntry {
  // The longest name kept, in characters.
  static constexpr std::int32_t kMaxName = 32;

  Jy::String userId{""};
  std::int64_t userNumber = -1;
  std::int32_t rank = 0;
  std::int64_t score = 0;
  Jy::EmbeddedUcs2<kMaxName> name;
  PlatformLib::PPtr<PlatformLib::DataBuffer> extra;
};

class cLBPaneRowBase;
using tLBPaneRowTouchNode = tBasicTouchNode<cLBPaneRowBase, false>;

// A row of a leaderboard pane: shown and hidden with the list, it takes no
// touches of its own (the list box scrolls them).
class cLBPaneRowBase : public tBasicTouchComponent<tLBPaneRowTouchNode> {
  RTI_DECLARE_ABSTRACT_CLASS(cLBPaneRowBase)

 public:
  void Activate() override;
  void Deactivate() override { ClearFlags(kFlagActive); }
  void Deactivated() override;
  bool OnTouchEvent(GUI::sTouchEventData&) override { return false; }
  bool CheckTouch(const GUI::sTouchEventData&) const override { return false; }
  void AddTo(GUI::cGUITouchHandler*) override {}
  void OnTouchEnter(std::int32_t) override {}
  void OnTouchLeave(std::int32_t) override {}
  void OnGesture(GUI::sGestureData&) override {}

  // An entry (null: none) at a data index of the list; loading rows show
  // their place only.
  virtual void SetData(const sLBPaneEntry* entry, std::int32_t dataIndex, std::int32_t leaderboardId,
                       bool focused, bool loading) = 0;
  virtual void SetEmpty() = 0;
  virtual void SetFocused(bool focused) = 0;
  virtual void UpdateClipArea(const cGUIJYMovieNodeOwner& area) = 0;
};

// A row of rank, name and score over an on and an off background:
// "Rank", "NameScore.Name", "NameScore.Score", "BackgroundOn" and
// "BackgroundOff" under the row's node, each where the movie has it.
class cLBPaneDefaultRow : public cLBPaneRowBase {
  RTI_DECLARE_CLASS(cLBPaneDefaultRow)

 public:
  static constexpr float kMinTextSize = 12.0f;
  // Scores from this on are abbreviated.
  static constexpr std::int64_t kAbbreviateFrom = 1000000000;

  using cLBPaneRowBase::SetNode;
  void SetNode(const Jy::SharedPointer<cGUIJYMovie>& movie, cGUIJYMovieNode* node) override;
  void SetupNodes() override;

  // Only the online and local rows show entries.
  void SetData(const sLBPaneEntry* entry, std::int32_t dataIndex, std::int32_t leaderboardId, bool focused,
               bool loading) override;
  void SetEmpty() override;
  void SetFocused(bool focused) override;
  void UpdateClipArea(const cGUIJYMovieNodeOwner& area) override;

  void SetRowData(std::int32_t rank, const Jy::PureUcs2& name, std::int64_t score);

  const cGUIJYMovieNodeOwner& GetRank() const { return mRank; }
  const cGUIJYMovieNodeOwner& GetName() const { return mName; }
  const cGUIJYMovieNodeOwner& GetScore() const { return mScore; }
  const cGUIJYMovieNodeOwner& GetBackgroundOn() const { return mBackgroundOn; }
  const cGUIJYMovieNodeOwner& GetBackgroundOff() const { return mBackgroundOff; }
  bool IsHighlighted() const { return mHighlighted; }

 protected:
  void SetRank(std::int32_t rank);
  // The texts in their normal or selection colour, one background shown.
  void Colour(bool selected);

  cGUIJYMovieNodeOwner mRank;
  cGUIJYMovieNodeOwner mName;
  cGUIJYMovieNodeOwner mScore;
  cGUIJYMovieNodeOwner mBackgroundOn;
  cGUIJYMovieNodeOwner mBackgroundOff;
  bool mHighlighted = false;
};

// An online board's row: the super-score board shows public values; the
// player's own row is highlighted by the id that board knows them by.
class cPSLBPaneOnlineRow : public cLBPaneDefaultRow {
  RTI_DECLARE_CLASS(cPSLBPaneOnlineRow)

 public:
  void SetData(const sLBPaneEntry* entry, std::int32_t dataIndex, std::int32_t leaderboardId, bool focused,
               bool loading) override;
};

// A row of the local high scores: never highlighted.
class cPSLBPaneLocalRow : public cLBPaneDefaultRow {
  RTI_DECLARE_CLASS(cPSLBPaneLocalRow)

 public:
  void SetData(const sLBPaneEntry* entry, std::int32_t dataIndex, std::int32_t leaderboardId, bool focused,
               bool loading) override;
  void SetFocused(bool) override {}
};
