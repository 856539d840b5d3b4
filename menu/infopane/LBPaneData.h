#pragma once

#include <cstdint>
#include <vector>

#include "content/FriendsLeaderboard.h"
#include "gui/components/ListBox.h"
#include "jy/core/String.h"
#include "menu/infopane/LBPaneRows.h"
#include "online/ScoreboardCache.h"

// The rows of a leaderboard pane's list box: the entries the pane read
// (friends' scores, a board's top, or the profile's local high scores), or
// loading rows while it waits. Shared by the pane and its list box.
class LBPaneData : public cGUIListBox::cHandlerInterface {
 public:
  explicit LBPaneData(const cClassRTIBase* rowClass) : mRowClass(rowClass) {}

  // Loading shows the row slots but the one above and the one below.
  std::int32_t GetDataSize() const override;
  std::int32_t Initialize(GUI::cGUIComponentGroup* group, GUI::cGUITouchHandler* touch,
                          cGUIJYMovieNodeOwner* owner) override;
  // Binds "Row1", "Row2", ... of the list's node, making missing rows of the
  // row class; rows past the last node found leave the list.
  std::int32_t OnMovieChanged(GUI::cGUIComponentGroup* group, GUI::cGUITouchHandler* touch,
                              cGUIJYMovieNodeOwner* owner) override;
  void SetupRow(GUI::cGUIComponentGroup* group, std::int32_t row, std::int32_t dataIndex,
                bool focused) override;
  void SetFocused(GUI::cGUIComponentGroup* group, std::int32_t row, std::int32_t dataIndex) override;

  // The friends' list: entries without a score are left out, the others
  // keep their place in the list as rank.
  void CreateEntries(const FriendsLBInfoHolder::FriendLBData* data, double stamp);
  // A board's rows in order (none: the entries stay).
  void CreateEntries(const PlatformLib::ScoreboardCache* cache);
  // The local high scores of the table in the player's profile.
  void CreateLocalHighscoreEntries(std::int32_t contextId);
  void AddEntry(const sLBPaneEntry& entry) { mEntries.push_back(entry); }

  // Loading rows, no entries, and the list filled again.
  void StartLoading();
  // No entries and no loading rows, the list filled again.
  void Clear();

  void SetLoading(bool loading) { mLoading = loading; }
  bool IsLoading() const { return mLoading; }
  void SetLeaderboardId(std::int32_t board) { mLeaderboardId = board; }
  std::int32_t GetLeaderboardId() const { return mLeaderboardId; }
  std::int32_t GetOwnEntry() const { return mOwnEntry; }
  std::int32_t GetFocusedRow() const { return mFocusedRow; }
  const std::vector<sLBPaneEntry>& GetEntries() const { return mEntries; }
  const std::vector<cLBPaneRowBase*>& GetRows() const { return mRows; }

 private:
  cLBPaneRowBase* Row(std::int32_t index) const {
    return index >= 0 && index < static_cast<std::int32_t>(mRows.size())
               ? mRows[static_cast<std::size_t>(index)]
               : nullptr;
  }

  std::vector<cLBPaneRowBase*> mRows;
  std::int32_t mFocusedRow = -1;
  const cClassRTIBase* mRowClass;
  std::vector<sLBPaneEntry> mEntries;
  std::int32_t mOwnEntry = -1;
  std::int32_t mLeaderboardId = -1;
  bool mLoading = false;
  double mFriendsStamp = -1.0;
};
