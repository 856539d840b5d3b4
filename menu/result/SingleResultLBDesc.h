#pragma once

#include <cstdint>
#include <vector>

#include "content/FriendsLeaderboard.h"
#include "gui/components/ListBox.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "online/OnlineID.h"

// The rows of the result screen's friends list: from the cached friends
// board of one leaderboard (the table's or the super-score board) at most
// kMaxEntries entries that fit the list's visible rows, either the whole top
// or the first "top count" entries, a divider and a window around the
// player. When the new score moves the player up, the list first shows the
// old order with the player's row in its old place, so that the count-up can
// slide it to its new place, and then commits the new order.
class SingleResultLBDesc : public cGUIListBox::cHandlerInterface {
 public:
  using Entry = FriendsLBInfoHolder::sFriendLBEntry;
  static constexpr std::int32_t kMaxEntries = 20;
  // The rank a player missing from a board takes while orders are built.
  static constexpr std::int32_t kMissingRank = 101;
  static constexpr std::int32_t kNotFound = 102;
  static constexpr std::int32_t kSuperScoreBoard = 978836;
  // Scores from this value up show in millions.
  static constexpr std::int64_t kAbbreviateFrom = 100000000;
  // A row's height in rank-node heights, when sliding.
  static constexpr float kRowSpacing = 1.15f;

  // ---- the list box's handler
  std::int32_t GetDataSize() const override { return mCount; }
  std::int32_t Initialize(GUI::cGUIComponentGroup* rows, GUI::cGUITouchHandler* touch,
                          cGUIJYMovieNodeOwner* owner) override;
  // Binds "Row1", "Row2", … under the list's node (their "Rank", "Name" and
  // "Score") and the hidden "Divider"; answers the number of rows.
  std::int32_t OnMovieChanged(GUI::cGUIComponentGroup* rows, GUI::cGUITouchHandler* touch,
                              cGUIJYMovieNodeOwner* owner) override;
  void SetupRow(GUI::cGUIComponentGroup* rows, std::int32_t row, std::int32_t index, bool focused) override;
  // Rank numbers end at one column, names start after the widest; then the
  // divider shows or hides.
  void PostUpdate() override;
  void SetFocused(GUI::cGUIComponentGroup*, std::int32_t, std::int32_t) override {}

  // ---- filling
  // Appends a copy of the entry showing the rank; the player's own entry
  // becomes the highlighted row. False when the list is full.
  bool AddEntry(const Entry& entry, std::int32_t rank);
  // Entries removed, place change dropped, no scoreboard; the rows rebuild.
  void Clear();
  // Shows the board's cached friends as they stand.
  void SetScoreboard(std::int32_t board);
  // Places the new score on the board's cached friends, with a pending
  // place change when it moves the player up; false without cached data.
  bool CheckLB(std::int32_t board, std::int64_t oldScore, std::int64_t newScore);
  // Moves a row's texts by rows (positive is upwards).
  void MoveRow(std::int32_t row, float rows);
  // Commits the new order and highlights the player's new row.
  void FinishPlaceChange();

  // ---- state
  std::int32_t GetCount() const { return mCount; }
  const Entry& GetEntry(std::int32_t index) const { return mEntries[index]; }
  bool IsPlaceChangePending() const { return mPlaceChange; }
  std::int32_t GetPlayerRow() const { return mPlayerRow; }
  std::int32_t GetTargetRow() const { return mTargetRow; }
  std::int32_t GetScoreboard() const { return mScoreboard; }
  std::int32_t GetHighlightedRow() const { return mHighlighted; }
  bool IsDividerShown() const { return mDivider; }
  std::int32_t GetVisibleRows() const { return static_cast<std::int32_t>(mRowTexts.size() / 3); }
  // The rows a list of this handler shows when no movie is bound (tests and
  // lists built before their movie).
  void SetVisibleRowsWithoutMovie(std::int32_t rows);
  const cGUIJYMovieNodeOwner& GetRowText(std::int32_t row, std::int32_t column) const {
    return mRowTexts[static_cast<std::size_t>(row * 3 + column)];
  }

  // Entries always kept from the top (the result screen's "ShowTop").
  std::int32_t mTopCount = 3;

 private:
  std::int32_t VisibleRows() const;
  // The player's id on the board, taken anew.
  void TakePlayerId(std::int32_t board);
  std::int32_t FindPlayer(const std::vector<Entry>& order) const;
  Entry PlayerEntry(std::int64_t score) const;
  void AddFrom(const std::vector<Entry>& order, std::int32_t from, std::int32_t limit);
  void ResetRowOffsets();

  Entry mEntries[kMaxEntries];
  std::int32_t mCount = 0;
  bool mPlaceChange = false;
  bool mRowsMoved = false;
  std::int32_t mPlayerRow = -1;
  std::int32_t mTargetRow = -1;
  std::int32_t mScoreboard = -1;
  std::int32_t mHighlighted = -1;
  float mWidestRank = 0.0f;
  bool mDivider = false;
  PlatformLib::OnlineID mPlayer;
  cGUIJYMovieNodeOwner mDividerNode;
  // "Rank", "Name", "Score" of each visible row.
  std::vector<cGUIJYMovieNodeOwner> mRowTexts;
  std::int32_t mRowsWithoutMovie = 0;
};
