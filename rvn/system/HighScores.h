#pragma once

#include <cstdint>

#include "vornix/VXTargetClass.h"
#include "vornix/VXUcs2.h"

class VXTable;

// Ten texts the table script keeps for its own high-score displays; the
// system only stores them (saved with the table).
class DefaultHighScoreTable : public VXTargetClass<DefaultHighScoreTable, VXTarget> {
 public:
  static constexpr std::int32_t kEntries = 10;
  VXUcs2 Entry[kEntries];

  static void DescribeType(VXTypeBuilder<DefaultHighScoreTable>& type);
};

// Answers the table script's questions about the running table's local
// high scores, at once: how many, each score and initials, and whether a
// player's final score enters the list (announcing the player's colour on
// the display before "inputInitial").
class HighScoreInterface : public VXTargetClass<HighScoreInterface, VXTarget> {
 public:
  static constexpr std::int32_t kListSize = 10;

  static void DescribeType(VXTypeBuilder<HighScoreInterface>& type);

  void OngetNumOfHighScores();
  void Onreset() { Reset(); }
  void OngetScore(const std::int64_t& index);
  void OngetInitial(const std::int64_t& index);
  void OnevaluateHighScore(const std::int64_t& player);

 private:
  static inline std::int32_t sNumOfHighScores = -1;
  static inline std::int32_t sScore = -1;
  static inline std::int32_t sInitial = -1;
  static inline std::int32_t sInputInitial = -1;
  static inline std::int32_t sNotHighScore = -1;

  VXTable* Table();
  // Whether a score of that size enters the list.
  static bool Enters(const VXTable& table, std::uint64_t score);
};
