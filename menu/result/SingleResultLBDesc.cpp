/*
 * Keeps up to kMaxEntries entries of a friends leaderboard for the result screen and writes them
 * into the movie's rank, name and score text nodes, three per row. SetScoreboard and CheckLB fill
 * the entries from the friends board cache. CheckLB also compares the player's place under the old
 * and new scores and, when it improved, records the player's row and the row it must reach. The
 * result event handler slides those rows through MoveRow and ends with FinishPlaceChange, which
 * reorders the entries. PostUpdate lines up the rank and name columns using the widest rank that
 * SetupRow measured.
 */
#include "menu/result/SingleResultLBDesc.h"

#include <algorithm>

#include "content/LocalScores.h"
#include "gui/GUI.h"
#include "gui/GUIParamHolder.h"
#include "gui/font/RenderableTextObject.h"
#include "gui/movie/GUIJYMovieNode.h"
#include "gui/movie/GUIJYTextNodes.h"
#include "menu/infopane/InfoPane.h"
#include "online/OnlinePlayer.h"
#include "shell/CommonHelpers.h"

namespace {

// Column order within a row; kRank, kName and kScore pick a column through GetRowText.
constexpr const char* kColumns[] = {"Rank", "Name", "Score"};
constexpr std::int32_t kRank = 0;
constexpr std::int32_t kName = 1;
constexpr std::int32_t kScore = 2;
constexpr float kMinimumTextSize = 12.0f;

// Answers null for a node that is missing or not text, so the caller falls back to the default
// alignment.
cGUIJYTextNode* TextNodeOf(const cGUIJYMovieNodeOwner& owner) {
  cGUIJYMovieNode* node = owner.GetNode();
  return node != nullptr && node->GetKind() == cGUIJYMovieNode::kKindText ? static_cast<cGUIJYTextNode*>(node)
                                                                          : nullptr;
}

// Called after every box offset change so that the node's world matrix follows the new offset.
void Replace(const cGUIJYMovieNodeOwner& owner) {
  if (cGUIJYMovieNode* node = owner.GetNode()) node->ValidateWorldMatrix();
}

void SetRowColour(const cGUIJYMovieNodeOwner& owner, bool highlighted) {
  if (!owner.IsValid()) return;
  if (highlighted)
    owner.SetSelectionTextColor(true);
  else
    owner.SetDefaultTextColor(true);
}

}  // namespace

std::int32_t SingleResultLBDesc::Initialize(GUI::cGUIComponentGroup* rows, GUI::cGUITouchHandler* touch,
                                            cGUIJYMovieNodeOwner* owner) {
  const std::int32_t count = OnMovieChanged(rows, touch, owner);
  mHighlighted = -1;
  mWidestRank = 0.0f;
  return count;
}

// The old node owners are dropped first; with no valid movie, VisibleRows falls back to the count
// set by SetVisibleRowsWithoutMovie.
std::int32_t SingleResultLBDesc::OnMovieChanged(GUI::cGUIComponentGroup*, GUI::cGUITouchHandler*,
                                                cGUIJYMovieNodeOwner* owner) {
  mRowTexts.clear();
  mDividerNode.Invalidate();
  if (owner == nullptr || !owner->IsValid()) return VisibleRows();
  InfoPaneParts::BindRows(*owner, kColumns, 3, mRowTexts);
  if (cGUIJYMovieNode* divider = owner->FindNodeByName(Jy::PureString("Divider"))) {
    mDividerNode.Set(owner->GetMovie(), divider);
    // The divider starts hidden; PostUpdate shows it when mDivider is set.
    mDividerNode.Hide();
  }
  return VisibleRows();
}

void SingleResultLBDesc::SetVisibleRowsWithoutMovie(std::int32_t rows) {
  mRowsWithoutMovie = std::clamp(rows, 0, kMaxEntries);
}

std::int32_t SingleResultLBDesc::VisibleRows() const {
  return mRowTexts.empty() ? mRowsWithoutMovie : static_cast<std::int32_t>(mRowTexts.size() / 3);
}

void SingleResultLBDesc::SetupRow(GUI::cGUIComponentGroup*, std::int32_t row, std::int32_t index, bool) {
  if (row < 0 || row >= static_cast<std::int32_t>(mRowTexts.size() / 3)) return;
  const cGUIJYMovieNodeOwner& rank = GetRowText(row, kRank);
  const cGUIJYMovieNodeOwner& name = GetRowText(row, kName);
  const cGUIJYMovieNodeOwner& score = GetRowText(row, kScore);
  // Bound rows past the entries are blanked so they keep no text from an earlier entry.
  if (index < 0 || index >= mCount) {
    for (const cGUIJYMovieNodeOwner* text : {&rank, &name, &score})
      if (text->IsValid()) text->SetScaleText(Jy::PureUcs2(), 0.0f, kMinimumTextSize);
    return;
  }
  const Entry& entry = mEntries[index];
  const bool highlighted = index == mHighlighted;
  if (rank.IsValid()) {
    Jy::EmbeddedUcs2<16> text;
    text.format(Jy::PureString("%n."), entry.rank);
    rank.SetScaleText(text.view(), 0.0f, kMinimumTextSize);
  }
  for (const cGUIJYMovieNodeOwner* text : {&rank, &name, &score}) SetRowColour(*text, highlighted);
  // mWidestRank grows over every row set up since the last PostUpdate, which uses it and then
  // resets it.
  if (const cRenderableTextObject* text = rank.AsText())
    mWidestRank = std::max(mWidestRank, text->GetTextInfo().width);
  if (cRenderableTextObject* text = name.AsText()) {
    const cGUIJYTextNode* node = TextNodeOf(name);
    const std::int32_t vertical = node != nullptr ? node->mVAlign : cGUIJYTextNode::kDefaultVAlign;
    const std::int32_t horizontal = node != nullptr ? node->mHAlign : cGUIJYTextNode::kDefaultHAlign;
    text->SetPlayerName(Jy::PureUcs2(entry.name.text, entry.name.count), vertical, horizontal,
                        text->GetFontSize(), kMinimumTextSize, 1.0f, true, 0.0f);
  }
  if (score.IsValid()) {
    // The super-score board holds public values (what the game submits):
    // taken as one, they show as the public value, never divided again.
    const std::int64_t value =
        mScoreboard == kSuperScoreBoard ? cZaruvidSuperScore(entry.score).GetPublicValue() : entry.score;
    BufferedUcs2 text;
    getScoreString(value, text, kAbbreviateFrom);
    score.SetScaleText(text, 0.0f, kMinimumTextSize);
  }
}

void SingleResultLBDesc::PostUpdate() {
  const GUI::cGUIParamHolder* params = GUI::gGUI.GetParamHolder();
  if (params == nullptr || !params->IsMirrored()) {
    for (std::int32_t row = 0; row < static_cast<std::int32_t>(mRowTexts.size() / 3); ++row) {
      cRenderableTextObject* rank = GetRowText(row, kRank).AsText();
      if (rank == nullptr) continue;
      // Each rank box moves left by its box half plus whatever its text falls short of the widest
      // rank, so the ranks end in one column and every name starts just past it. With widest 40,
      // text 25 and box 100, the rank offset is 40 - 25 - 50 = -35 and the name offset is -9.95.
      const float halfRank = rank->GetBoxWidth() / 2.0f;
      rank->SetBoxOffsetX(mWidestRank - rank->GetTextInfo().width - halfRank);
      Replace(GetRowText(row, kRank));
      if (cRenderableTextObject* name = GetRowText(row, kName).AsText()) {
        name->SetBoxOffsetX(mWidestRank - halfRank + 0.05f);
        Replace(GetRowText(row, kName));
      }
    }
    mWidestRank = 0.0f;
  }
  if (mDividerNode.IsValid()) {
    if (mDivider)
      mDividerNode.Show();
    else
      mDividerNode.Hide();
  }
}

bool SingleResultLBDesc::AddEntry(const Entry& entry, std::int32_t rank) {
  if (mCount >= kMaxEntries) return false;
  Entry& added = mEntries[mCount];
  added = entry;
  added.rank = rank;
  // A later entry with the player's id takes the highlight from an earlier one.
  if (mPlayer.IsValid() && entry.onlineId.id == mPlayer.id) mHighlighted = mCount;
  ++mCount;
  return true;
}

void SingleResultLBDesc::Clear() {
  mCount = 0;
  mPlaceChange = false;
  mRowsMoved = false;
  mScoreboard = -1;
  mHighlighted = -1;
  ++dataVersion;
}

void SingleResultLBDesc::TakePlayerId(std::int32_t board) {
  const cOnlinePlayer* player = cOnlinePlayer::Get();
  // Without an online player the id is invalid, so no entry is highlighted and FindPlayer answers
  // -1.
  mPlayer = player != nullptr ? player->GetUserOnlineIDForScoreboard(board) : PlatformLib::OnlineID();
}

std::int32_t SingleResultLBDesc::FindPlayer(const std::vector<Entry>& order) const {
  if (!mPlayer.IsValid()) return -1;
  for (std::size_t i = 0; i < order.size(); ++i)
    if (order[i].onlineId.id == mPlayer.id) return static_cast<std::int32_t>(i);
  return -1;
}

SingleResultLBDesc::Entry SingleResultLBDesc::PlayerEntry(std::int64_t score) const {
  Entry entry;
  entry.onlineId = mPlayer;
  // Used for a player the cache does not list; the name is the online player's own.
  entry.rank = kMissingRank;
  entry.score = score;
  if (const cOnlinePlayer* player = cOnlinePlayer::Get()) {
    const Jy::Ucs2& name = player->GetUserOnlineName();
    entry.name.SetFromUcs2(name.data, name.length);
  }
  return entry;
}

void SingleResultLBDesc::AddFrom(const std::vector<Entry>& order, std::int32_t from, std::int32_t limit) {
  // Ranks are list positions plus one, and limit caps the total number of entries rather than the
  // number added here.
  for (std::int32_t i = std::max(from, 0); i < static_cast<std::int32_t>(order.size()) && mCount < limit; ++i)
    AddEntry(order[static_cast<std::size_t>(i)], i + 1);
}

void SingleResultLBDesc::SetScoreboard(std::int32_t board) {
  mCount = 0;
  mHighlighted = -1;
  TakePlayerId(board);
  const PlatformLib::PPtr<FriendsLBInfoHolder::FriendLBNode> node =
      FriendsLBInfoHolder::Get()->GetLBData(board, -1);
  if (!node || !node->mData) return;
  const FriendsLBInfoHolder::FriendLBData& data = *node->mData;
  mScoreboard = board;
  mPlaceChange = false;
  const std::int32_t rows = VisibleRows();
  const std::int32_t top = mTopCount;
  std::int32_t player = -1;
  for (std::int32_t i = 0; i < data.GetCount(); ++i)
    if (mPlayer.IsValid() && data.GetEntry(i).onlineId.id == mPlayer.id) player = i;
  auto addWhilePositive = [&](std::int32_t from, std::int32_t until) {
    for (std::int32_t i = std::max(from, 0); i < until && i < data.GetCount() && mCount < kMaxEntries; ++i) {
      // Listing stops at the first entry without a positive score.
      if (data.GetEntry(i).score <= 0) break;
      AddEntry(data.GetEntry(i), i + 1);
    }
  };
  // A player below the visible rows gets the top rows first, then a window that starts (rows - top
  // - 1) / 2 entries above the player. With 10 rows, 3 top rows and the player at index 20, ranks
  // 1 to 3 are listed, then index 17 (rank 18) onward.
  if (player >= rows && data.GetEntry(player).score != 0) {
    addWhilePositive(0, top);
    addWhilePositive(player - (rows - top - 1) / 2, data.GetCount());
  } else {
    addWhilePositive(0, data.GetCount());
  }
  ++dataVersion;
}

bool SingleResultLBDesc::CheckLB(std::int32_t board, std::int64_t oldScore, std::int64_t newScore) {
  const std::int32_t rows = VisibleRows();
  const std::int32_t top = mTopCount;
  const std::int32_t half = (rows - top - 1) / 2;
  TakePlayerId(board);
  if (mCount == 0) mDivider = false;
  const PlatformLib::PPtr<FriendsLBInfoHolder::FriendLBNode> node =
      FriendsLBInfoHolder::Get()->GetLBData(board, -1);
  if (!node || !node->mData) return false;
  const FriendsLBInfoHolder::FriendLBData& data = *node->mData;
  std::vector<Entry> cached;
  cached.reserve(static_cast<std::size_t>(data.GetCount()) + 1);
  for (std::int32_t i = 0; i < data.GetCount(); ++i) cached.push_back(data.GetEntry(i));

  std::vector<Entry> newer = cached;
  // newer is the cache with the player's new score, sorted; a player missing from the cache is
  // appended before sorting.
  if (const std::int32_t at = FindPlayer(newer); at < 0)
    newer.push_back(PlayerEntry(newScore));
  else
    newer[static_cast<std::size_t>(at)].score = newScore;
  std::stable_sort(newer.begin(), newer.end(), &FriendsLBInfoHolder::ByScore);
  std::int32_t p = FindPlayer(newer);
  if (p < 0) p = kNotFound;

  std::vector<Entry> older = cached;
  std::int32_t o = FindPlayer(older);
  // A player missing from the cache goes last in the old order, unsorted, below everyone else.
  if (o < 0) {
    older.push_back(PlayerEntry(oldScore));
    o = static_cast<std::int32_t>(older.size()) - 1;
  } else {
    older[static_cast<std::size_t>(o)].score = oldScore;
    std::stable_sort(older.begin(), older.end(), &FriendsLBInfoHolder::ByScore);
    o = FindPlayer(older);
    if (o < 0) o = kNotFound;
  }

  bool change = false;
  // A place change happens only when the player moved up; with no move and entries already listed,
  // the list is kept as it is.
  if (p < o) {
    change = true;
  } else if (mCount > 0) {
    return true;
  }
  mPlaceChange = change;
  mDivider = false;
  mCount = 0;
  mHighlighted = -1;
  mScoreboard = board;
  const auto newAt = [&](std::int32_t i) -> const Entry& { return newer[static_cast<std::size_t>(i)]; };
  const std::int32_t newCount = static_cast<std::int32_t>(newer.size());
  const std::int32_t oldCount = static_cast<std::int32_t>(older.size());

  if (change && p < rows) {
    if (o < rows) {
      // The old order is listed with the ranks it will end with, so ranks 2 to 4 move down one
      // when p = 1 and o = 4, giving 1, 3, 4, 5, 5. The player's row 4 then takes rank 2, and the
      // slide moves it from row 4 to row 1.
      for (std::int32_t i = 0; i < oldCount && mCount < kMaxEntries; ++i) {
        std::int32_t rank = i + 1;
        if (p < rank && rank <= o) ++rank;
        AddEntry(older[static_cast<std::size_t>(i)], rank);
      }
      if (o < mCount) {
        mEntries[o].rank = p + 1;
        if (oldScore < newScore) mEntries[o].score = newScore;
      } else {
        // The player's old row was cut off by kMaxEntries, so the player's entry is added at the
        // end and slides from there.
        AddEntry(newAt(p), p + 1);
        o = mCount - 1;
      }
      mPlayerRow = o;
    } else {
      // The player came from below the list: the first rows - 1 old entries are listed, those the
      // player passes ranked one lower, and the player takes the last row. With 5 rows and p = 2,
      // the ranks are 1, 2, 4 and 5, then the player at rank 3 on row 4.
      if (rows >= 2 && mCount <= kMaxEntries - 2) {
        for (std::int32_t i = 0; i < rows - 1 && i < oldCount && mCount <= kMaxEntries - 2; ++i)
          AddEntry(older[static_cast<std::size_t>(i)], i + 1 > p ? i + 2 : i + 1);
      }
      AddEntry(newAt(p), p + 1);
      mPlayerRow = mCount - 1;
    }
    mTargetRow = p;
  } else if (change) {
    // The new place is below the visible rows, so the list shows the top entries, then up to half
    // the remaining rows taken from above the player in the new order, leaving the last row for
    // the player.
    mDivider = true;
    AddFrom(newer, 0, std::min(top, kMaxEntries));
    if (rows - top - 1 > 1) {
      for (std::int32_t i = std::max(p - half, 0); i < p && mCount < rows - 1; ++i) AddEntry(newAt(i), i + 1);
    }
    // A player who rose more than half the window has the rows under them filled from the new
    // order and is added last. Otherwise the entries the player passed are listed, then the
    // player, then the old entries after the old place.
    if (p + half < o) {
      if (p + 1 < newCount) {
        for (std::int32_t i = p + 1; i < newCount && mCount < rows - 1; ++i) AddEntry(newAt(i), i + 1);
      }
      AddEntry(newAt(p), p + 1);
      mPlayerRow = mCount - 1;
    } else {
      if (p < o && p + 1 < newCount) {
        for (std::int32_t i = p + 1; i <= o && i < newCount && mCount < rows - 1; ++i)
          AddEntry(newAt(i), i + 1);
      }
      AddEntry(newAt(p), p + 1);
      mPlayerRow = mCount - 1;
      if (o + 1 < oldCount && mCount < kMaxEntries) AddFrom(older, o + 1, kMaxEntries);
    }
    // The slide ends half the window below the top entries, or at the player's own row if that
    // comes first.
    mTargetRow = std::min(top + half, mPlayerRow);
  } else if (o < rows) {
    AddFrom(older, 0, kMaxEntries);
    if (mCount < kMaxEntries) {
      if (o >= mCount) {
        if (p < newCount) AddEntry(newAt(p), p + 1);
      } else if (oldScore < newScore) {
        mEntries[o].score = newScore;
      }
    } else if (oldScore < newScore && o < kMaxEntries) {
      mEntries[o].score = newScore;
    }
  } else {
    // The player is below the visible rows: top entries, then the old order from half the window
    // above the player. The row at top + half, where the player lands when that window starts past
    // the top entries, gets the new score.
    mDivider = true;
    AddFrom(newer, 0, std::min(top, kMaxEntries));
    const std::int32_t limit = kMaxEntries;
    for (std::int32_t i = std::max(o - half, 0); i < oldCount && mCount < limit; ++i)
      AddEntry(older[static_cast<std::size_t>(i)], i + 1);
    if (oldScore < newScore && top + half < mCount) mEntries[top + half].score = newScore;
  }
  ++dataVersion;
  return true;
}

void SingleResultLBDesc::MoveRow(std::int32_t row, float rows) {
  // Set even for a row out of range, so that FinishPlaceChange still resets the offsets.
  mRowsMoved = true;
  if (row < 0 || row >= static_cast<std::int32_t>(mRowTexts.size() / 3)) return;
  const cRenderableTextObject* rank = GetRowText(row, kRank).AsText();
  if (rank == nullptr) return;
  // The distance is given in rows and scaled by kRowSpacing and the rank box's height; all three
  // columns of the row move together.
  const float by = rows * kRowSpacing * rank->GetBoxHeight();
  for (std::int32_t column = 0; column < 3; ++column) {
    const cGUIJYMovieNodeOwner& owner = GetRowText(row, column);
    if (cRenderableTextObject* text = owner.AsText()) {
      text->SetBoxOffsetY(text->GetBoxOffsetY() + by);
      Replace(owner);
    }
  }
}

void SingleResultLBDesc::ResetRowOffsets() {
  for (const cGUIJYMovieNodeOwner& owner : mRowTexts) {
    if (cRenderableTextObject* text = owner.AsText()) {
      // Half the box height is the offset every row returns to after a slide.
      text->SetBoxOffsetY(text->GetBoxHeight() / 2.0f);
      Replace(owner);
    }
  }
}

void SingleResultLBDesc::FinishPlaceChange() {
  if (!mPlaceChange) return;
  mPlaceChange = false;
  // The player's entry moves from mPlayerRow up to mTargetRow and the entries between shift down
  // one: with player row 4 and target 1, rows 1 to 3 become rows 2 to 4.
  if (mPlayerRow >= 0 && mPlayerRow < mCount && mTargetRow >= 0 && mTargetRow <= mPlayerRow) {
    const Entry player = mEntries[mPlayerRow];
    for (std::int32_t row = mPlayerRow; row > mTargetRow; --row) mEntries[row] = mEntries[row - 1];
    mEntries[mTargetRow] = player;
  }
  if (mRowsMoved) {
    ResetRowOffsets();
    mRowsMoved = false;
  }
  // The highlight goes to the target row even when the range check above skipped the reorder.
  mHighlighted = mTargetRow;
  ++dataVersion;
}
