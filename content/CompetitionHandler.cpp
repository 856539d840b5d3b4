/*
 * Builds, orders and picks the score targets that a table game announces. Update gathers the
 * player's best on this table, the next super-score steps and the friends' leaderboard entries
 * into one list sorted by Competition::compare, and keeps the earlier selection when an equal
 * entry comes back. FindCompetition and FindBeatenCompetition then choose what the HUD shows; the
 * latter raises the highest beaten target, which Save and Load keep as eight big-endian bytes.
 * User and network events reach the handler only after PostInitialize subscribes to them.
 */
#include "content/CompetitionHandler.h"

#include <algorithm>

#include "content/LocalScores.h"
#include "content/ScoreMath.h"
#include "content/TableInfo.h"
#include "content/UserProfile.h"
#include "jy/core/OutputStream.h"
#include "jy/io/InputStream.h"
#include "online/OnlinePlayer.h"
#include "shell/BufferedString.h"
#include "shell/CommonHelpers.h"
#include "shell/StringTable.h"

namespace {

constexpr const char* kindNames[9] = {"OWN_ALLTIME",         "OWN_WEEKLY",          "OWN_SUPERSCORE",
                                      "OWN_TOURNAMENT",      "OPPONENT_ALLTIME",    "OPPONENT_WEEKLY",
                                      "OPPONENT_SUPERSCORE", "OPPONENT_TOURNAMENT", "OPPONENT_LOCAL"};

// The pattern of "CH_<prefix><kind>_<line>", or null when there is none to
// show.
const Jy::Ucs2* pattern(const char* prefix, std::int32_t kind, std::int32_t line) {
  // Null for a kind outside 0 to 8 or when there is no string table, and each text method then
  // answers with an empty text.
  if (kind < 0 || kind >= 9 || StringTable::sInstance == nullptr) return nullptr;
  Jy::String key;
  key.format(Jy::PureString("CH_%n%n_%n"), Jy::PureString(prefix), Jy::PureString(kindNames[kind]), line);
  return &StringTable::sInstance->getData(key);
}

const Jy::Ucs2* pattern(bool beaten, std::int32_t kind, std::int32_t line) {
  return pattern(beaten ? "CONG_" : "ATTEMPT_", kind, line);
}

Jy::PureUcs2 nameOf(const CompetitionHandler::Competition& c) {
  return Jy::PureUcs2(c.name.text, c.name.count);
}

// Rank, display score and opponent id are left out of the comparison, so Update keeps the
// selection when only a friend's rank or shown score changed.
bool sameCompetition(const CompetitionHandler::Competition& a, const CompetitionHandler::Competition& b) {
  return a.kind == b.kind && a.target == b.target && a.name.count == b.name.count &&
         std::equal(a.name.text, a.name.text + a.name.count, b.name.text);
}

const FriendsLBInfoHolder::FriendLBData* dataOf(
    const PlatformLib::PPtr<FriendsLBInfoHolder::FriendLBNode>& node) {
  return node.IsNull() ? nullptr : node->mData.Get();
}

PlatformLib::OnlineID playerIdFor(std::int32_t board) {
  const cOnlinePlayer* player = cOnlinePlayer::Get();
  return player != nullptr ? player->GetUserOnlineIDForScoreboard(board) : PlatformLib::OnlineID();
}

// The texts of a competition still ahead: name, display score, distance,
// the table's default text and rank.
Jy::Ucs2 aheadText(const Jy::Ucs2& text, const CompetitionHandler::Competition& c, std::int64_t score) {
  BufferedUcs2 display;
  BufferedUcs2 distance;
  getScoreString(c.displayScore, display, INT64_MAX);
  // The distance is target minus score: a target of 12000 at a score of 9500 shows 2500.
  getScoreString(ScoreMath::Subtract(c.target, score), distance, INT64_MAX);
  const Jy::PureUcs2 name = nameOf(c);
  const Jy::PureUcs2 display_(display.data, display.length);
  const Jy::PureUcs2 distance_(distance.data, distance.length);
  // Dereferenced without a check, because callers come here only after pattern found a text, and
  // that needs the string table.
  const Jy::PureUcs2 missing = StringTable::sInstance->getMissingText();
  Jy::Ucs2 out;
  out.format(Jy::PureUcs2(text), name, display_, distance_, missing, c.rank);
  return out;
}

}  // namespace

Jy::Ucs2 CompetitionHandler::Competition::GetDescTop(bool beaten, std::int64_t score) const {
  const Jy::Ucs2* text = pattern(beaten, kind, 0);
  if (text == nullptr) return Jy::Ucs2();
  // A target still ahead shares aheadText's layout; a beaten one shows its name and rank with
  // zeros in the two middle places.
  if (!beaten) return aheadText(*text, *this, score);
  const Jy::PureUcs2 shownName = nameOf(*this);
  const std::int32_t zero = 0;
  Jy::Ucs2 out;
  out.format(Jy::PureUcs2(*text), shownName, zero, zero, rank);
  return out;
}

Jy::Ucs2 CompetitionHandler::Competition::GetDescBottom(bool beaten, std::int64_t score) const {
  const Jy::Ucs2* text = pattern(beaten, kind, 1);
  if (text == nullptr) return Jy::Ucs2();
  if (!beaten) return aheadText(*text, *this, score);
  const std::int32_t zero = 0;
  const std::int32_t one = 1;
  Jy::Ucs2 out;
  out.format(Jy::PureUcs2(*text), displayScore, zero, zero, rank, one);
  return out;
}

Jy::Ucs2 CompetitionHandler::Competition::GetProgressText(std::int64_t score) const {
  // Empty prefix: kind 6 looks up CH_OPPONENT_SUPERSCORE_0 and _1, and if either line is missing
  // the whole text is empty.
  const Jy::Ucs2* first = pattern("", kind, 0);
  const Jy::Ucs2* second = pattern("", kind, 1);
  if (first == nullptr || second == nullptr) return Jy::Ucs2();
  const std::int32_t zero = 0;
  Jy::Ucs2 top;
  top.format(Jy::PureUcs2(*first), nameOf(*this), zero, zero, rank);
  BufferedUcs2 distance;
  getScoreString(ScoreMath::Subtract(target, score), distance, INT64_MAX);
  Jy::Ucs2 bottom;
  bottom.format(Jy::PureUcs2(*second), Jy::PureUcs2(distance.data, distance.length), zero, zero, rank);
  Jy::Ucs2 out;
  out.format(Jy::PureString("%n\n%n"), Jy::PureUcs2(top), Jy::PureUcs2(bottom));
  return out;
}

// Ascending target comes first, which lets FindCompetition and FindBeatenCompetition take the
// lowest qualifying target by stopping at the first match.
bool CompetitionHandler::Competition::compare(const Competition& a, const Competition& b) {
  if (a.target != b.target) return a.target < b.target;
  if (a.kind != b.kind) return a.kind < b.kind;
  return std::lexicographical_compare(a.name.text, a.name.text + a.name.count, b.name.text,
                                      b.name.text + b.name.count);
}

void CompetitionHandler::PostInitialize() {
  cOnlinePlayer* player = cOnlinePlayer::Get();
  mUserId = player != nullptr ? player->GetCurrentUser() : PlatformLib::OnlineID();
  // The handlers are made once; a later call refreshes the user and the online flags without
  // subscribing twice.
  if (player != nullptr && mUserHandler == nullptr) {
    mUserHandler = std::make_unique<PlatformLib::EventHandler<void(int)>>(
        player->OnUserEvent,
        Jy::Delegate<void(int)>::create<CompetitionHandler, &CompetitionHandler::OnUserEvent>(*this));
    mNetHandler = std::make_unique<PlatformLib::EventHandler<void(int)>>(
        player->OnNetEvent,
        Jy::Delegate<void(int)>::create<CompetitionHandler, &CompetitionHandler::OnNetEvent>(*this));
  }
  mUserOnline = player != nullptr && player->IsUserOnline();
  mRefreshNeeded = false;
}

void CompetitionHandler::OnUserEvent(int) {
  Reset(false);
  OnNetEvent(0);
}

void CompetitionHandler::OnNetEvent(int) {
  const cOnlinePlayer* player = cOnlinePlayer::Get();
  const bool online = player != nullptr && player->IsUserOnline();
  // Only a change acts: going offline asks for a refresh, and coming online clears that request.
  if (online == mUserOnline) return;
  mUserOnline = online;
  mRefreshNeeded = !online;
}

void CompetitionHandler::Reset(bool full) {
  const cOnlinePlayer* player = cOnlinePlayer::Get();
  const PlatformLib::OnlineID user = player != nullptr ? player->GetCurrentUser() : PlatformLib::OnlineID();
  // Best scores are forgotten only when the signed-in id differs from the last one seen; a reset
  // for the same user keeps them.
  if (user.id != mUserId.id) {
    mBestSuperScore = -1;
    mBestTableScore = -1;
    mUserId = user;
  }
  mSelected = -1;
  mHighestBeaten = 0;
  mList.resize(0);
  if (full) suppression = 0;
}

void CompetitionHandler::SetBestTableScore(std::int64_t score) {
  mBestTableScore = std::max(mBestTableScore, score);
}

void CompetitionHandler::AddSuperScoreCompetitions(const FriendsLBInfoHolder::FriendLBData& list,
                                                   std::int64_t others) {
  const std::int32_t own = list.GetLocalIndex();
  if (own >= 0 && own < list.GetCount()) {
    const std::int64_t value = list.GetEntry(own).score;
    // A negative own entry leaves the best unknown, and only a higher value replaces it.
    if (value >= 0 && value > mBestSuperScore) mBestSuperScore = value;
  }
  // The next step of the player's own super score, in table points.
  const std::int64_t next = cZaruvidSuperScore(ScoreMath::Add(mBestSuperScore, 1)).GetNativeValue();
  // others is the player's best total over every other table, so the target is what this table
  // must add: a step worth 50000 with 42000 from elsewhere asks for 8000 here. Nothing is added
  // once others already reaches the step.
  if (ScoreMath::Subtract(next, others) > 0) {
    Competition step;
    step.kind = kOwnSuperScore;
    step.target = ScoreMath::Subtract(next, others);
    step.displayScore = mBestSuperScore;
    step.opponentId = playerIdFor(cZaruvidSuperScore::kLeaderboard);
    mList.add(step);
  }
  // Friends are taken from the entries before the player's own index, or from all entries when the
  // player is not in the list.
  const std::int32_t ahead = own >= 0 && own < list.GetCount() ? own : list.GetCount();
  for (std::int32_t j = 0; j < ahead; ++j) {
    const FriendsLBInfoHolder::sFriendLBEntry& entry = list.GetEntry(j);
    // Friends with no positive score, or whose next step the other tables already cover, give no
    // competition.
    if (entry.score <= 0) continue;
    const std::int64_t friendNext = cZaruvidSuperScore(ScoreMath::Add(entry.score, 1)).GetNativeValue();
    if (ScoreMath::Subtract(friendNext, others) <= 0) continue;
    Competition rival;
    rival.kind = kOpponentSuperScore;
    rival.target = ScoreMath::Subtract(friendNext, others);
    rival.displayScore = entry.score;
    rival.rank = j + 1;
    entry.GetName(rival.name);
    rival.opponentId = entry.onlineId;
    mList.add(rival);
  }
}

void CompetitionHandler::AddTableCompetitions(const FriendsLBInfoHolder::FriendLBData& list) {
  const std::int32_t own = list.GetLocalIndex();
  if (own >= 0 && own < list.GetCount()) {
    const std::int64_t value = list.GetEntry(own).score;
    if (value > 0 && value > mBestTableScore) mBestTableScore = value;
  }
  for (std::int32_t j = 0; j < list.GetCount(); ++j) {
    if (j == own) continue;
    const FriendsLBInfoHolder::sFriendLBEntry& entry = list.GetEntry(j);
    // Scores at or below the player's best were beaten before this game and are left out.
    if (entry.score <= 0 || entry.score <= mBestTableScore) continue;
    Competition rival;
    rival.kind = kOpponentAllTime;
    rival.target = entry.score;
    rival.displayScore = entry.score;
    rival.rank = j + 1;
    entry.GetName(rival.name);
    rival.opponentId = entry.onlineId;
    mList.add(rival);
  }
}

void CompetitionHandler::Update(std::int64_t) {
  const sTableNodeBase* node = table != nullptr ? userProfile.tableNode(table->contextId) : nullptr;
  const std::int64_t best = node != nullptr ? node->bestScore : 0;
  mBestTableScore = std::max(mBestTableScore, best);

  Competition kept;
  // HasCompetition may itself empty a list whose selection is stale; the selected entry is copied
  // before the list is cleared.
  const bool hadSelection = HasCompetition();
  if (hadSelection) kept = mList[mSelected];
  mList.resize(0);

  std::int64_t sum = 0;
  // Sums the best scores of every profile table, this one included; this table's own best is taken
  // out again for the super-score targets.
  for (std::int32_t i = 0; i < UserProfileTablesSection::kNodeCount; ++i) {
    sum = ScoreMath::Add(sum, userProfile.tableNode(i)->bestScore);
  }

  FriendsLBInfoHolder* friends = FriendsLBInfoHolder::Get();
  // Kept in members so that the friends' lists stay held during the table's run; either node may
  // be null, which dataOf returns as null.
  mSuperScoreList = friends->GetLBData(cZaruvidSuperScore::kLeaderboard, FriendsLBInfoHolder::kRefreshAge);
  if (const FriendsLBInfoHolder::FriendLBData* list = dataOf(mSuperScoreList);
      list != nullptr && suppression <= 0) {
    AddSuperScoreCompetitions(*list, ScoreMath::Subtract(sum, best));
  }
  if (table != nullptr) {
    mTableList = friends->GetLBData(table->leaderboardIdAllTime, FriendsLBInfoHolder::kRefreshAge);
    if (const FriendsLBInfoHolder::FriendLBData* list = dataOf(mTableList);
        list != nullptr && suppression <= 0) {
      AddTableCompetitions(*list);
    }
  }
  // The player's own all-time target joins only once a positive best is known, and, like the rest,
  // only while suppression is 0 or below.
  if (mBestTableScore > 0 && suppression <= 0) {
    Competition own;
    own.kind = kOwnAllTime;
    own.target = mBestTableScore;
    own.displayScore = mBestTableScore;
    if (table != nullptr) own.opponentId = playerIdFor(table->leaderboardIdAllTime);
    mList.add(own);
  }
  std::sort(mList.begin(), mList.end(), &Competition::compare);
  // The selection survives a rebuild only when an equal entry (same kind, target and name) is
  // found after sorting; otherwise it is dropped.
  mSelected = -1;
  if (!hadSelection) return;
  for (std::int32_t i = 0; i < mList.count; ++i) {
    if (sameCompetition(mList[i], kept)) {
      mSelected = i;
      break;
    }
  }
}

bool CompetitionHandler::HasCompetition() {
  if (mSelected < 0) return false;
  if (mSelected >= mList.count) {
    mList.resize(0);
    mSelected = -1;
    return false;
  }
  return true;
}

void CompetitionHandler::FindCompetition(std::int64_t score) {
  for (std::int32_t i = 0; i < mList.count; ++i) {
    const Competition& c = mList[i];
    // Targets at or below the score are skipped, and the loop ends at the first target above it
    // whether or not that target is selected.
    if (c.target <= score) continue;
    const bool opponent = c.kind == kOpponentAllTime || c.kind == kOpponentWeekly ||
                          c.kind == kOpponentSuperScore || c.kind == kOpponentLocal;
    // Any other kind waits for about 90%: at target 10000 the score must reach 8999.99, so 8900
    // selects nothing and 9000 selects it. When nothing is selected, an earlier selection stays.
    if (opponent || static_cast<float>(c.target) * kAnnounceShare <= static_cast<float>(score)) mSelected = i;
    return;
  }
}

void CompetitionHandler::FindBeatenCompetition(std::int64_t score) {
  mSelected = -1;
  for (std::int32_t i = 0; i < mList.count; ++i) {
    const Competition& c = mList[i];
    // Strictly below the score and above the highest beaten, which in the sorted list is the
    // lowest new one. With targets 5000 and 8000, 5000 already beaten and a score of 9000, 8000 is
    // picked; a score of exactly 8000 would not pick it.
    if (c.target < score && c.target > mHighestBeaten) {
      mSelected = i;
      mHighestBeaten = c.target;
      mBeatenOpponent = c.opponentId;
      return;
    }
  }
}

void CompetitionHandler::Save(Jy::OutputStream& out) const {
  std::uint8_t bytes[kStateSize];
  const auto value = static_cast<std::uint64_t>(mHighestBeaten);
  // Most significant byte first: i=0 shifts by 56 and i=7 by 0, so 258 is stored as six zero
  // bytes, then 1, then 2.
  for (std::int32_t i = 0; i < kStateSize; ++i) bytes[i] = static_cast<std::uint8_t>(value >> (56 - 8 * i));
  out.writeSafe(bytes, kStateSize);
}

bool CompetitionHandler::Load(Jy::InputStream& in) {
  std::uint8_t bytes[kStateSize];
  if (in.read_(bytes, kStateSize) != kStateSize) return false;
  std::uint64_t value = 0;
  for (const std::uint8_t byte : bytes) value = value << 8 | byte;
  mHighestBeaten = static_cast<std::int64_t>(value);
  return true;
}

void cCompetitionStat::Reset() {
  const StringTable* texts = StringTable::sInstance;
  for (Entry& entry : entries) {
    if (texts != nullptr) {
      const Jy::Ucs2& missing = texts->getMissingText();
      entry.text.set(missing.data, missing.length);
    } else {
      entry.text = Jy::Ucs2();
    }
    entry.shortValue = 0;
    entry.value = 0;
  }
}

void CompetitionScoreCounter::Reset() {
  active = false;
  target = -1;
  lastScore = -1;
  // 255 lies above every Kind value, so the counter holds no real kind until Update sets one.
  kind = 255;
  updates = 0;
}

void CompetitionScoreCounter::Update(const CompetitionHandler::Competition& competition, std::int64_t score) {
  // A change of target or opponent counts as another competition; a change of kind or name alone
  // does not.
  const bool another = competition.target != target || competition.opponentId.id != opponentId.id;
  if (!active || another) {
    // updates starts over only when the counter was inactive, so switching competitions keeps
    // counting.
    if (!active) updates = 0;
    target = competition.target;
    opponentId = competition.opponentId;
    kind = competition.kind;
    active = true;
    // Setting lastScore to -1 makes the text below be rebuilt for the new competition, for any
    // score other than -1.
    lastScore = -1;
  }
  // The text is rebuilt only when the score changed, and each rebuild counts one update.
  if (score != lastScore) {
    kind = competition.kind;
    lastScore = score;
    ++updates;
    progressText = competition.GetProgressText(score);
    // The counter's text holds at most kMaxProgressText characters.
    if (progressText.length > kMaxProgressText) {
      Jy::Ucs2 cut;
      cut.set(progressText.data, kMaxProgressText);
      progressText = cut;
    }
  }
}
