#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "rvn/runtime/ArcadeFX.h"
#include "rvn/runtime/TableScore.h"
#include "vornix/VXArrayPVP.h"
#include "vornix/VXPropertyValueProvider.h"

class VXTable;

// One entry of the score log: the points of one score and the game time
// they were made at.
struct ScoreboardEntry {
  std::int64_t points = 0;
  float time = 0.0f;

  bool operator==(const ScoreboardEntry&) const = default;
};

// The provider of score-log entries. Text "{points:time}", the time with 3
// decimals; a text of another form is an error. Saved: the points, then
// the time's 4 bytes when the buffer has room (0 when it has not).
class VXSEPVP : public VXPropertyValueProvider<ScoreboardEntry> {
 public:
  // Its text is the record "{points:time}": an array of entries groups by braces.
  static constexpr bool kBracedText = true;
  VXStr GetSignature() override { return VXStr::Ref("{int,float}"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("{int,float}"); }
  VXStr ToStringValue(VXEngine* engine, const ScoreboardEntry& value) override;
  ScoreboardEntry ParseValue(VXEngine* engine, const Jy::PureString& text) override;
  void SaveTyped(DataBufferIOHandler& handler, const ScoreboardEntry& value, std::uint32_t) override;
  void LoadTyped(VXEngine*, DataBufferIOHandler& handler, ScoreboardEntry& value, std::uint32_t) override;
  // By points, the larger first.
  std::int32_t CompareValues(const ScoreboardEntry& a, const ScoreboardEntry& b) override;

  // Reads "{points:time}"; false for any other form.
  static bool ReadEntry(const Jy::PureString& text, ScoreboardEntry& entry);
};

class VXScoreListPVP : public VXArrayPVP<ScoreboardEntry, VXSEPVP> {};

// The table's score: every point a player scores passes through it. It
// applies the multiplier, keeps the one-minute log a game starts (from
// which the best minute and the score speed follow), tells the script and
// remembers the frame's biggest score, which the frame's end shows as a
// popup above its node or above every ball.
class ScoreBoard : public VXTargetClass<ScoreBoard, ArcadeFX>, public TableScore {
 public:
  // Below this much game time the score speed is 0.
  static constexpr float kMinimumLogTime = 0.000001f;
  // The score log's window, in seconds of game time.
  static constexpr float kLogWindow = 60.0f;

  // While false, nothing is added.
  bool Enabled = true;
  // The best score of any 60 seconds since the log started.
  std::int64_t BestOneMinute = 0;
  std::int64_t Score = 0;
  // The game time at which the score log started.
  float Time = 0.0f;
  float ScoreMultiplyer = 1.0f;
  // The last 60 seconds' scores, oldest first.
  Jy::DynamicArray<ScoreboardEntry> ScoreList;

  static inline std::int32_t sScore = -1;
  static inline std::int32_t sScoreAdded = -1;

  static void DescribeType(VXTypeBuilder<ScoreBoard>& type);
  // Installs itself with the running table; popups on.
  void Initialize() override;
  // The score, the multiplier and the scoring switch; the log stays until
  // the next game.
  void Reset() override;
  void Onreset() { Reset(); }
  void OnsetMultiplyer(const float& factor) { ScoreMultiplyer = factor; }
  void OnresetMultiplyer() { ScoreMultiplyer = 1.0f; }
  void SetArcadeFXs(std::uint32_t flags) override { mPopups = (flags & kScorePopups) != 0; }

  // The points times the multiplier (saturated; a NaN factor adds
  // nothing), into the statistics, the score and the log; answers them as
  // display text, empty when nothing was added.
  VXUcs2 AddScore(std::int64_t points, Jy::Fp::Space* node, bool convertMillion) override;
  // The frame's biggest score floats up above its node, or shared out
  // above every ball on the table when it has none, as far as the
  // profile's popup threshold lets it (major at the major threshold);
  // cleared and answered.
  std::int64_t LaunchScore() override;

  // The log starts now: emptied, its best minute 0.
  void StartScoreLog();
  // Points per second of game time since the log started.
  float GetScoreSpeed() const;

  // The points of one score times the factor: a whole factor multiplies
  // exactly, any other rounds half up; saturated to 64 bits, NaN gives 0.
  static std::int64_t Multiplied(std::int64_t points, float factor);

 private:
  void UpdateScoreList(std::int64_t points);
  // The points with digit grouping, as UTF-8.
  Jy::String PopupText(std::int64_t points) const;
  float GameTime() const;

  VXTable* mTable = nullptr;
  bool mPopups = true;
};

// The table script's point sources ("Score"): each adds a given or a fixed
// amount through the score board, at a node of the table model or none,
// and reports the resulting text.
class Score : public VXTargetClass<Score, VXTarget> {
 public:
  std::int64_t ScoreValue = 1000;  // the port "Score"
  VXStr geometry;
  bool convertMillion = true;
  bool upperCase = false;

  static inline std::int32_t sAddedScore = -1;
  static inline std::int32_t sNoScore = -1;

  static void DescribeType(VXTypeBuilder<Score>& type);
  // The node of geometry: a missing one is the fatal stop.
  void InitializeGeometry() override;
  void Initialize() override { mInitialScore = ScoreValue; }
  void Reset() override { ScoreValue = mInitialScore; }

  void OnsetScore(const std::int64_t& points) { ScoreValue = points; }
  void OnaddScore(const std::int64_t& points);
  void Onpoint() { OnaddScore(ScoreValue); }

 private:
  std::int64_t mInitialScore = 1000;
  Jy::Fp::Space* mNode = nullptr;
};

// "ScoreBoard", then "Score".
void RegisterScoreBoardTypes();
