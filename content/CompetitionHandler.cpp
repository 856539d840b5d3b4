#include "content/CompetitionHandler.h"

#include <algorithm>

#include "jy/core/OutputStream.h"
#include "jy/io/InputStream.h"
#include "shell/BufferedString.h"
#include "shell/CommonHelpers.h"
#include "shell/StringTable.h"

namespace {

constexpr const char* kindNames[9] = {"OWN_ALLTIME",         "OWN_WEEKLY",          "OWN_SUPERSCORE",
                                      "OWN_TOURNAMENT",      "OPPONENT_ALLTIME",    "OPPONENT_WEEKLY",
                                      "OPPONENT_SUPERSCORE", "OPPONENT_TOURNAMENT", "OPPONENT_LOCAL"};

// The pattern of "CH_<CONG|ATTEMPT>_<kind>_<line>", or null when there is
// none to show.
const Jy::Ucs2* pattern(bool beaten, std::int32_t kind, std::int32_t line) {
  if (kind < 0 || kind >= 9 || StringTable::sInstance == nullptr) return nullptr;
  Jy::String key;
  key.format(Jy::PureString("CH_%n_%n_%n"), Jy::PureString(beaten ? "CONG" : "ATTEMPT"),
             Jy::PureString(kindNames[kind]), line);
  return &StringTable::sInstance->getData(key);
}

// The texts of a competition still ahead: name, display score, distance,
// the table's default text and rank.
Jy::Ucs2 aheadText(const Jy::Ucs2& text, const CompetitionHandler::Competition& c, std::int64_t score) {
  BufferedUcs2 display;
  BufferedUcs2 distance;
  getScoreString(c.displayScore, display, INT64_MAX);
  getScoreString(c.target - score, distance, INT64_MAX);
  const Jy::PureUcs2 name;
  const Jy::PureUcs2 display_(display.data, display.length);
  const Jy::PureUcs2 distance_(distance.data, distance.length);
  const Jy::PureUcs2 missing = StringTable::sInstance->getMissingText();
  Jy::Ucs2 out;
  out.format(Jy::PureUcs2(text), name, display_, distance_, missing, c.rank);
  return out;
}

}  // namespace

Jy::Ucs2 CompetitionHandler::Competition::GetDescTop(bool beaten, std::int64_t score) const {
  const Jy::Ucs2* text = pattern(beaten, kind, 0);
  if (text == nullptr) return Jy::Ucs2();
  if (!beaten) return aheadText(*text, *this, score);
  const Jy::PureUcs2 name;
  const std::int32_t zero = 0;
  Jy::Ucs2 out;
  out.format(Jy::PureUcs2(*text), name, zero, zero, rank);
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

void CompetitionHandler::Reset(bool full) {
  mSelected = -1;
  mHighestBeaten = 0;
  mList.resize(0);
  if (full) suppression = 0;
}

void CompetitionHandler::SetBestTableScore(std::int64_t score) {
  mBestTableScore = std::max(mBestTableScore, score);
}

void CompetitionHandler::Update(std::int64_t) {
  Competition kept;
  const bool hadSelection = HasCompetition();
  if (hadSelection) kept = mList[mSelected];
  mList.resize(0);
  if (mBestTableScore > 0 && suppression <= 0) {
    Competition own;
    own.kind = kOwnAllTime;
    own.target = mBestTableScore;
    own.displayScore = mBestTableScore;
    mList.add(own);
  }
  std::sort(mList.begin(), mList.end(), [](const Competition& a, const Competition& b) {
    return a.target != b.target ? a.target < b.target : a.kind < b.kind;
  });
  mSelected = -1;
  if (!hadSelection) return;
  for (std::int32_t i = 0; i < mList.count; ++i) {
    if (mList[i].kind == kept.kind && mList[i].target == kept.target) {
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
    if (c.target <= score) continue;
    const bool opponent = c.kind == kOpponentAllTime || c.kind == kOpponentWeekly ||
                          c.kind == kOpponentSuperScore || c.kind == kOpponentLocal;
    if (opponent || static_cast<float>(c.target) * kAnnounceShare <= static_cast<float>(score)) mSelected = i;
    return;
  }
}

void CompetitionHandler::FindBeatenCompetition(std::int64_t score) {
  mSelected = -1;
  for (std::int32_t i = 0; i < mList.count; ++i) {
    const Competition& c = mList[i];
    if (c.target < score && c.target > mHighestBeaten) {
      mSelected = i;
      mHighestBeaten = c.target;
      return;
    }
  }
}

void CompetitionHandler::Save(Jy::OutputStream& out) const {
  std::uint8_t bytes[kStateSize];
  const auto value = static_cast<std::uint64_t>(mHighestBeaten);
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

void CompetitionScoreCounter::Reset() {
  active = false;
  target = -1;
  lastScore = -1;
  kind = 255;
  updates = 0;
}

void CompetitionScoreCounter::Update(const CompetitionHandler::Competition& competition, std::int64_t score) {
  if (!active || competition.target != target) {
    if (!active) updates = 0;
    target = competition.target;
    kind = competition.kind;
    active = true;
    lastScore = -1;
  }
  if (score != lastScore) {
    kind = competition.kind;
    lastScore = score;
    ++updates;
  }
}
