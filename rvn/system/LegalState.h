#pragma once

#include <cstdint>
#include <limits>

#include "vornix/VXTargetClass.h"

class VXTable;

// Answers whether the current game of a multiplay match is still legal.
class LegalStateChecker : public VXTargetClass<LegalStateChecker, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<LegalStateChecker>& type);
  void OngetAvailabilityStatus();

 private:
  static inline std::int32_t sStatus = -1;
};

// One achievement of the table: answers whether a single-play game may
// still earn achievements, and hands an earned one to the host table.
class AchievementAndTrophyBox : public VXTargetClass<AchievementAndTrophyBox, VXTarget> {
 public:
  // Never set, it narrows to position 0.
  std::int64_t index = std::numeric_limits<std::int64_t>::min();

  static void DescribeType(VXTypeBuilder<AchievementAndTrophyBox>& type);
  void Onearned();
  void OngetAvailabilityStatus();

 private:
  static inline std::int32_t sStatus = -1;
  bool Available();
};
