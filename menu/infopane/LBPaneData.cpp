/*
 * Holds the entries and the bound row components of a leaderboard pane's list box, and serves as
 * that list box's handler. The list box asks GetDataSize for a count and calls SetupRow for each
 * row slot. SetupRow gives the row an entry, or no entry plus a loading flag while loading. The
 * CreateEntries functions fill the entries from a friends list, a scoreboard cache or the
 * profile's local scores, and StartLoading and Clear empty them. Each of these bumps the inherited
 * dataVersion counter, and resetVersion moves as well when loading starts or a new friends stamp
 * arrives.
 */
#include "menu/infopane/LBPaneData.h"

#include <string>

#include "content/TableInfoHolder.h"
#include "content/UserProfile.h"
#include "gui/ClassRTI.h"
#include "gui/components/GUIComponent.h"
#include "gui/input/GUITouchInputHandler.h"
#include "jy/base/Fatal.h"
#include "menu/lb/MovieRows.h"

std::int32_t LBPaneData::GetDataSize() const {
  if (!mLoading) return static_cast<std::int32_t>(mEntries.size());
  // A movie with fewer than two rows has no loading rows, never a negative
  // count.
  const std::int32_t rows = static_cast<std::int32_t>(mRows.size()) - 2;
  // Example: 7 bound rows while loading give 5 loading rows, and 1 bound row gives 0.
  return rows > 0 ? rows : 0;
}

std::int32_t LBPaneData::Initialize(GUI::cGUIComponentGroup* group, GUI::cGUITouchHandler* touch,
                                    cGUIJYMovieNodeOwner* owner) {
  // Initialize binds the rows first, then forgets focus, own entry and loading from any earlier
  // list.
  const std::int32_t rows = OnMovieChanged(group, touch, owner);
  mFocusedRow = -1;
  mOwnEntry = -1;
  mLoading = false;
  return rows;
}

std::int32_t LBPaneData::OnMovieChanged(GUI::cGUIComponentGroup* group, GUI::cGUITouchHandler* touch,
                                        cGUIJYMovieNodeOwner* owner) {
  // Nodes "Row1", "Row2", … are bound, and a missing component is made with the creator below.
  const std::int32_t bound = BindMovieRows(
      mRows, group, touch, owner,
      [](std::int32_t n, Jy::EmbeddedString<16>& name) {
        name.format(Jy::PureString("Row%n"), n);
        return true;
      },
      [this, group](std::int32_t) {
        // The program's own data: a row class that makes no pane row.
        if (group == nullptr || mRowClass == nullptr || !mRowClass->IsInstanceOf(&cLBPaneRowBase::s_ClassRTI))
          JY_FATAL("a leaderboard pane's DataRow names no leaderboard pane row");
        auto* row = static_cast<cLBPaneRowBase*>(mRowClass->CreateObject().mObject);
        if (row == nullptr) JY_FATAL("a leaderboard pane's row class cannot be made");
        group->AddComponent(row);
        return row;
      });
  // A focus past the rows now bound is dropped, so Row() never reaches a row that is gone.
  if (mFocusedRow >= bound) mFocusedRow = -1;
  return bound;
}

void LBPaneData::SetupRow(GUI::cGUIComponentGroup*, std::int32_t row, std::int32_t dataIndex, bool focused) {
  cLBPaneRowBase* component = Row(row);
  if (component == nullptr) return;
  const bool inside = dataIndex >= 0 && dataIndex < static_cast<std::int32_t>(mEntries.size());
  // Loading, or an index outside the entries, gives the row no entry. The loading flag is set only
  // for real slots (index 0 or more).
  if (mLoading || !inside)
    component->SetData(nullptr, dataIndex, mLeaderboardId, focused, mLoading && dataIndex >= 0);
  else
    component->SetData(&mEntries[static_cast<std::size_t>(dataIndex)], dataIndex, mLeaderboardId, focused,
                       false);
  if (focused) mFocusedRow = row;
}

void LBPaneData::SetFocused(GUI::cGUIComponentGroup*, std::int32_t row, std::int32_t) {
  // Row() gives null for -1 or an index out of range, so a first focus has nothing to unfocus.
  if (cLBPaneRowBase* previous = Row(mFocusedRow)) previous->SetFocused(false);
  mFocusedRow = row;
  if (cLBPaneRowBase* current = Row(row)) current->SetFocused(true);
}

void LBPaneData::StartLoading() {
  mLoading = true;
  mEntries.clear();
  mOwnEntry = -1;
  ++dataVersion;
  // Unlike Clear, loading also bumps resetVersion.
  ++resetVersion;
}

void LBPaneData::Clear() {
  mLoading = false;
  mEntries.clear();
  mOwnEntry = -1;
  ++dataVersion;
}

void LBPaneData::CreateEntries(const FriendsLBInfoHolder::FriendLBData* data, double stamp) {
  Clear();
  if (data == nullptr) return;
  // resetVersion only moves for a new friends stamp, so taking the same node again keeps it.
  if (stamp != mFriendsStamp) {
    ++resetVersion;
    mFriendsStamp = stamp;
  }
  for (std::int32_t i = 0; i < data->GetCount(); ++i) {
    const FriendsLBInfoHolder::sFriendLBEntry& friendEntry = data->GetEntry(i);
    if (friendEntry.score == 0) continue;
    sLBPaneEntry entry;
    FriendsLBInfoHolder::NameString name;
    friendEntry.GetName(name);
    entry.name.set(Jy::PureUcs2(name.text, name.count));
    // Rank keeps the friend's place in the list even when zero-score entries are skipped. For
    // example, scores 900, 0, 400 give ranks 1 and 3.
    entry.rank = i + 1;
    entry.score = friendEntry.score;
    entry.userNumber = friendEntry.onlineId.id;
    entry.userId = friendEntry.onlineId.text;
    // mOwnEntry indexes mEntries, not the friends list, so it stays right after entries are
    // skipped.
    if (i == data->GetLocalIndex()) mOwnEntry = static_cast<std::int32_t>(mEntries.size());
    mEntries.push_back(entry);
  }
}

void LBPaneData::CreateEntries(const PlatformLib::ScoreboardCache* cache) {
  mLoading = false;
  ++dataVersion;
  // With no cache, loading ends but the old entries stay.
  if (cache == nullptr) return;
  mOwnEntry = -1;
  mEntries.clear();
  for (std::int32_t i = 0; i < cache->GetCount(); ++i) {
    const PlatformLib::ScoreboardEntry* row = cache->GetEntry(i);
    if (row == nullptr) continue;
    sLBPaneEntry entry;
    // Names come from other players: decoded leniently, at most 32
    // characters.
    entry.name.setAsUtf8(row->name.data, row->name.length);
    entry.rank = row->rank;
    entry.score = row->score;
    entry.userNumber = row->onlineId.id;
    entry.userId = row->onlineId.text;
    entry.extra = row->extraData;
    mEntries.push_back(entry);
  }
}

void LBPaneData::CreateLocalHighscoreEntries(std::int32_t contextId) {
  const Jy::SharedPointer<cTableInfoBase> record = gTableInfoHolder.FindTableInfoPtrByContextID(contextId);
  // For a group or an unknown context, nothing changes.
  if (record.get() == nullptr || record->IsGroup()) return;
  mEntries.clear();
  mOwnEntry = -1;
  ++dataVersion;
  const sTableNodeBase* node = userProfile.tableNode(contextId);
  if (node == nullptr) return;
  // At most kMaxLocalHighScores entries are read, and each name is cut to kNameLength characters
  // (never below 0).
  for (std::int32_t i = 0; i < node->entryCount && i < sTableNodeBase::kMaxLocalHighScores; ++i) {
    const sTableNodeBase::LocalHighScore& score = node->entries[i];
    sLBPaneEntry entry;
    const std::int32_t length =
        score.length < sTableNodeBase::kNameLength ? score.length : sTableNodeBase::kNameLength;
    entry.name.set(Jy::PureUcs2(score.name, length > 0 ? length : 0));
    entry.score = score.score;
    entry.rank = i + 1;
    mEntries.push_back(entry);
  }
  mLoading = false;
}
