#pragma once

#include "vornix/VXTargetClass.h"

// Tells the table script what the table guide shows: "start" when it opens,
// "page" with the page number it shows, "finish" when it closes. The
// running table fires them (HowToPlayStart, HowToPlayPage,
// HowToPlayFinish); the table keeps the first such object it finds.
class HowToPlayInterface : public VXTargetClass<HowToPlayInterface, VXTarget> {
 public:
  static inline std::int32_t sStart = -1;
  static inline std::int32_t sPage = -1;
  static inline std::int32_t sFinish = -1;
  static void DescribeType(VXTypeBuilder<HowToPlayInterface>& type);
};
