/*
 * Score objects pass their points to the running table's score board. The board applies the
 * multiplier with saturation and, when the multiplayer kind is 0, records the score in the game
 * statistics. It then adds the points to Score, logs them in a 60-second window that tracks the
 * best minute, raises the script signals and keeps the frame's largest score with its node.
 * LaunchScore later turns that score into popups and clears it. Without a VXTable engine, mTable
 * stays null and the statistics and frame tracking are skipped. VXSEPVP converts log entries to
 * "{points:time}" text and to binary.
 */
#include "rvn/scoreboard/ScoreBoard.h"

#include <bit>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "content/UserProfile.h"
#include "jy/core/String.h"
#include "jy/core/Ucs2.h"
#include "rvn/lights/LampProviders.h"
#include "rvn/runtime/TableGame.h"
#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"
#include "table/physics/Ball.h"
#include "vornix/VXEngine.h"
#include "vornix/VXInterface.h"

namespace {

constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();

// A float to 64 bits toward zero, saturated; NaN gives 0.
std::int64_t Saturated(double value) {
  if (std::isnan(value)) return 0;
  // The limits compare as doubles, and 9223372036854775807.0 rounds to 2^63, so any value from
  // 2^63 up saturates instead of overflowing the cast. For example, 1e19 gives kMax and -2.7 gives
  // -2.
  if (value >= 9223372036854775807.0) return kMax;
  if (value <= -9223372036854775808.0) return kMin;
  return static_cast<std::int64_t>(value);
}

std::int64_t SaturatedSum(std::int64_t a, std::int64_t b) {
  std::int64_t sum = 0;
  if (!__builtin_add_overflow(a, b, &sum)) return sum;
  // Overflow needs both operands to have the same sign, so b's sign picks the bound. For example,
  // kMax + 1 gives kMax.
  return b > 0 ? kMax : kMin;
}

}  // namespace

// --- VXSEPVP -----------------------------------------------------------------

VXStr VXSEPVP::ToStringValue(VXEngine* engine, const ScoreboardEntry& value) {
  char text[96];
  const int n = std::snprintf(text, sizeof text, "{%lld:%.3f}", static_cast<long long>(value.points),
                              static_cast<double>(value.time));
  // snprintf answers the length it would have written, so the length is clamped to the 95
  // characters the buffer holds before its terminator. A typical text is {12:3.500}.
  const std::uint32_t length = n < 0 ? 0u : static_cast<std::uint32_t>(n < 95 ? n : 95);
  return VXStorageOf(engine).Allocate(text, length);
}

bool VXSEPVP::ReadEntry(const Jy::PureString& text, ScoreboardEntry& entry) {
  if (text.data == nullptr || text.length < 4 || text.data[0] != '{' || text.data[text.length - 1] != '}')
    return false;
  std::int32_t colon = 1;
  while (colon < text.length - 1 && text.data[colon] != ':') ++colon;
  // The first colon splits the text. Colon 1 means no points, and a colon just before the closing
  // brace means no time. For example, "{12:3.5}" has length 8 and colon 3, giving points "12" and
  // time of length 8-2-3=3, "3.5".
  if (colon == 1 || colon >= text.length - 2) return false;
  // Bounded copies: strtoll and strtof need their ends.
  char points[32];
  char time[64];
  const std::int32_t pointsLength = colon - 1;
  const std::int32_t timeLength = text.length - 2 - colon;
  // Points longer than 31 characters and times longer than 63 are refused, so each copy keeps room
  // for its terminator.
  if (pointsLength >= static_cast<std::int32_t>(sizeof points) ||
      timeLength >= static_cast<std::int32_t>(sizeof time))
    return false;
  std::memcpy(points, text.data + 1, static_cast<std::size_t>(pointsLength));
  points[pointsLength] = '\0';
  std::memcpy(time, text.data + colon + 1, static_cast<std::size_t>(timeLength));
  time[timeLength] = '\0';
  char* end = nullptr;
  errno = 0;
  const long long p = std::strtoll(points, &end, 10);
  // The points must use every copied character and lie in range, so "12x" or a value beyond 64
  // bits is refused.
  if (end != points + pointsLength || errno != 0) return false;
  const float t = std::strtof(time, &end);
  if (end != time + timeLength) return false;
  entry.points = p;
  entry.time = t;
  return true;
}

ScoreboardEntry VXSEPVP::ParseValue(VXEngine* engine, const Jy::PureString& text) {
  ScoreboardEntry entry;
  if (!ReadEntry(text, entry)) {
    SetErrorText(engine, Jy::String("A score-log entry reads {points:time}"));
    // A malformed text sets the error text and yields the zero entry.
    return ScoreboardEntry();
  }
  return entry;
}

void VXSEPVP::SaveTyped(DataBufferIOHandler& handler, const ScoreboardEntry& value, std::uint32_t) {
  handler.se_write<std::int64_t>(value.points);
  // The time is written only when 4 bytes are left, and LoadTyped reads 0 in its place when they
  // are missing.
  if (handler.Fits(4)) handler.WriteFloat(value.time);
}

void VXSEPVP::LoadTyped(VXEngine*, DataBufferIOHandler& handler, ScoreboardEntry& value, std::uint32_t) {
  // With fewer than 8 bytes left, the handler is marked short and the entry becomes zero.
  if (!handler.Fits(8)) {
    handler.MarkShort();
    value = ScoreboardEntry();
    return;
  }
  value.points = handler.se_read<std::int64_t>();
  value.time = handler.Fits(4) ? handler.ReadFloat() : 0.0f;
}

std::int32_t VXSEPVP::CompareValues(const ScoreboardEntry& a, const ScoreboardEntry& b) {
  // Only the points are compared, so entries with equal points compare equal whatever their times.
  return a.points == b.points ? 0 : (a.points > b.points ? -1 : 1);
}

// --- ScoreBoard --------------------------------------------------------------

void ScoreBoard::DescribeType(VXTypeBuilder<ScoreBoard>& type) {
  using S = ScoreBoard;
  type.Name("ScoreBoard");
  type.Property<&S::Enabled>("Enabled", VX_PROVIDER(VXBoolPVP, true), 3);
  type.Property<&S::BestOneMinute>("BestOneMinute", VX_PROVIDER(VXInt64PVP, 0), 3);
  type.Property<&S::Score>("Score", VX_PROVIDER(VXInt64PVP, 0), 3);
  type.Property<&S::Time>("Time", VX_PROVIDER(VXFloatPVP, 0.0f), 3);
  type.Property<&S::ScoreMultiplyer>("ScoreMultiplyer", VX_PROVIDER(VXFloatPVP, 1.0f), 3);
  // One static provider serves the ScoreList property of every ScoreBoard.
  static VXScoreListPVP scoreList;
  type.Property<&S::ScoreList>("ScoreList", &scoreList, 3);
  type.Slot<&S::Onreset>("reset");
  type.Slot<&S::OnsetMultiplyer>("setMultiplyer");
  type.Slot<&S::OnresetMultiplyer>("resetMultiplyer");
  sScore = type.Signal<std::int64_t>("score");
  sScoreAdded = type.Signal<std::int64_t>("scoreAdded");
}

void ScoreBoard::Initialize() {
  Reset();
  // When the engine is not a VXTable, mTable stays null, and AddScore and LaunchScore then skip
  // statistics, frame tracking and popups.
  mTable = dynamic_cast<VXTable*>(GetEngine());
  if (mTable != nullptr) mTable->SetScoreBoard(this);
  mPopups = true;
  Time = 0.0f;
  BestOneMinute = 0;
}

void ScoreBoard::Reset() {
  Score = 0;
  ScoreMultiplyer = 1.0f;
  Enabled = true;
}

float ScoreBoard::GameTime() const { return GetEngine()->GetGameClock(); }

std::int64_t ScoreBoard::Multiplied(std::int64_t points, float factor) {
  const double m = factor;
  // A fractional factor, or a NaN or infinite one, is applied in float and rounded by adding 0.5.
  // For example, 3 points × 1.5 gives 4.5 + 0.5 = 5, and a NaN factor gives 0. Large point counts
  // lose precision in float.
  if (m - std::trunc(m) != 0.0 || !std::isfinite(m)) {
    return Saturated(static_cast<double>(factor * static_cast<float>(points) + 0.5f));
  }
  const std::int64_t whole = Saturated(m + 0.5);
  std::int64_t product = 0;
  if (!__builtin_mul_overflow(points, whole, &product)) return product;
  // On overflow, the product's sign picks the bound: kMin when exactly one operand is negative,
  // otherwise kMax.
  return (points < 0) != (whole < 0) ? kMin : kMax;
}

VXUcs2 ScoreBoard::AddScore(std::int64_t points, Jy::Fp::Space* node, bool convertMillion) {
  if (!Enabled) return VXUcs2();
  points = Multiplied(points, ScoreMultiplyer);
  if (mTable != nullptr && mTable->GetMultiplayerKind() == 0) {
    const float start = mTable->GetGameStartTime();
    const double t = start < 0.0f ? 0.0 : static_cast<double>(GameTime() - start);
    // This runs before the zero test, so statistics receive even scores the multiplier reduced to
    // 0. The time is measured from the game's start, or is 0 when the start time is negative.
    mTable->GetGameStatistics().AddScore(t, static_cast<std::uint64_t>(points));
  }
  if (points == 0) return VXUcs2();
  Score = SaturatedSum(Score, points);
  UpdateScoreList(points);
  Raise<std::int64_t>(sScore, Score);
  // Only a strictly larger score replaces the frame's top, so a tie keeps the first node.
  if (mTable != nullptr && mTable->frameTopScore < points) {
    mTable->frameTopScore = points;
    mTable->frameTopNode = node;
  }
  return SignedPoint2Str(GetEngine(), points, convertMillion);
}

void ScoreBoard::UpdateScoreList(std::int64_t points) {
  Raise<std::int64_t>(sScoreAdded, points);
  const float now = GameTime();
  ScoreList.add(ScoreboardEntry{points, now});
  std::int64_t sum = 0;
  std::int32_t old = 0;
  for (std::int32_t i = 0; i < ScoreList.count; ++i) {
    // An entry counts as old when it is strictly older than now minus 60 seconds. At now 100,
    // entries at 30 and 35 are old and one at exactly 40 stays. old ends one past the last old
    // entry, and that many entries are removed from the front after the sum.
    if (ScoreList[i].time < now - kLogWindow) {
      old = i + 1;
    } else {
      sum = SaturatedSum(sum, ScoreList[i].points);
    }
  }
  if (sum > BestOneMinute) BestOneMinute = sum;
  for (std::int32_t i = 0; i < old; ++i) ScoreList.removeAt(0);
}

std::int64_t ScoreBoard::LaunchScore() {
  if (mTable == nullptr) return 0;
  const std::int64_t top = mTable->frameTopScore;
  if (top < 1) return 0;
  PlayTable* host = mTable->GetHost();
  // With popups off or no host, nothing is shown, but the top score is still cleared and answered.
  if (mPopups && host != nullptr) {
    const std::int64_t popup = userProfile.popupScore();
    const std::int64_t major = userProfile.majorPopupScore();
    if (Jy::Fp::Space* node = mTable->frameTopNode; node != nullptr) {
      if (top >= popup) {
        const Jy::String text = PopupText(top);
        host->addScore3d(text, top >= major, node->worldMatrix());
      }
    } else {
      // Scored nowhere in particular: every ball on the table shows its
      // share.
      TableGame* game = mTable->GetGame();
      const std::uint32_t balls = game != nullptr ? game->BallsInTable() : 0u;
      // Each set bit of BallsInTable is taken as a ball index from 0 to 31, and the score is split
      // evenly by integer division. For example, 1000 points over 3 balls gives 333 each, and it
      // is shared only when the top score exceeds the ball count.
      const std::int64_t n = std::popcount(balls);
      if (n >= 1 && top > n) {
        const std::int64_t share = top / n;
        const Jy::String text = PopupText(share);
        for (std::int32_t i = 0; i < 32; ++i) {
          // Each ball's share must reach the popup threshold on its own.
          if ((balls >> i & 1u) == 0 || share < popup) continue;
          const Physics::Ball* ball = host->scriptBall(i, "a score popup");
          if (ball != nullptr && ball->ballNode != nullptr)
            host->addScore3d(text, share >= major, ball->ballNode->worldMatrix());
        }
      }
    }
  }
  mTable->frameTopScore = 0;
  return top;
}

Jy::String ScoreBoard::PopupText(std::int64_t points) const {
  // LaunchScore passes only values of at least 1, so the unsigned cast keeps their value.
  const VXUcs2 units = Point2Str(GetEngine(), static_cast<std::uint64_t>(points), false);
  return Jy::toUtf8(units.data, units.length);
}

void ScoreBoard::StartScoreLog() {
  Time = GameTime();
  ScoreList.removeAll();
  BestOneMinute = 0;
}

float ScoreBoard::GetScoreSpeed() const {
  // The speed covers everything since StartScoreLog. For example, 6000 points over 60 seconds
  // gives 100.
  const float elapsed = GameTime() - Time;
  if (elapsed < kMinimumLogTime) return 0.0f;
  return static_cast<float>(Score) / elapsed;
}

// --- Score -------------------------------------------------------------------

void Score::DescribeType(VXTypeBuilder<Score>& type) {
  using S = Score;
  type.Name("Score");
  type.Property<&S::ScoreValue>("Score", VX_PROVIDER(VXInt64PVP, 1000));
  type.Property<&S::geometry>("geometry", VX_PROVIDER(VXGeometryPVPTable, ""), 0);
  type.Property<&S::convertMillion>("convertMillion", VX_PROVIDER(VXBoolPVP, true));
  type.Property<&S::upperCase>("upperCase", VX_PROVIDER(VXBoolPVP, false));
  type.Slot<&S::OnsetScore>("setScore");
  type.Slot<&S::OnaddScore>("addScore");
  type.Slot<&S::Onpoint>("point");
  sAddedScore = type.Signal<VXUcs2>("addedScore");
  sNoScore = type.Signal<VXVoid>("noScore");
}

void Score::InitializeGeometry() {
  // The port's value is captured here so that Reset can restore it after setScore has changed it.
  mInitialScore = ScoreValue;
  mNode = nullptr;
  auto* table = dynamic_cast<VXTable*>(GetEngine());
  if (geometry.length != 0 && table != nullptr) mNode = table->FindScoreNode(geometry.view(), true);
}

void Score::OnaddScore(const std::int64_t& points) {
  auto* table = dynamic_cast<VXTable*>(GetEngine());
  TableScore* board = table != nullptr ? table->GetScoreBoard() : nullptr;
  // When no table or board is found, the text is empty, the same as when nothing was added, so
  // noScore is raised.
  VXUcs2 text = board != nullptr ? board->AddScore(points, mNode, convertMillion) : VXUcs2();
  if (text.length == 0) {
    Raise(sNoScore);
    return;
  }
  if (upperCase) {
    VXUcs2 upper;
    std::uint16_t* out = upper.GetBuffer(static_cast<std::uint32_t>(text.length));
    for (std::int32_t i = 0; i < text.length; ++i) {
      const std::uint16_t c = text.data[i];
      // Only ASCII a to z are raised to upper case, and every other UTF-16 unit is copied
      // unchanged.
      out[i] = c >= 'a' && c <= 'z' ? static_cast<std::uint16_t>(c - 'a' + 'A') : c;
    }
    text = upper;
  }
  Raise(sAddedScore, text);
}

void RegisterScoreBoardTypes() { VXRegisterTypes<ScoreBoard, Score>(); }
