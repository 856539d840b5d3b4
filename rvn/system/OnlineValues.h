#pragma once

#include <cstdint>

#include "vornix/VXStrPort.h"
#include "vornix/VXEnumPVP.h"
#include "vornix/VXTargetClass.h"

class PlayTable;

// A table's link to the online side: server-tunable values read by name and
// gameplay moments reported to telemetry. The objects reach the server and
// the telemetry through the running table's host; without a host (a script
// run without its table) a value is unknown and an event goes nowhere.

// One server-tunable parameter, read once when the table's objects start: a
// later change on the server reaches the table the next time it loads.
class OnlineConfig : public VXTargetClass<OnlineConfig, VXTarget> {
 public:
  VXStr TitleParameter;

  static inline std::int32_t sUndefined = -1;
  static inline std::int32_t sIntValue = -1;
  static inline std::int32_t sFloatValue = -1;
  static inline std::int32_t sStringValue = -1;

  static void DescribeType(VXTypeBuilder<OnlineConfig>& type);

  void Initialize() override;
  // Fires exactly one of the four signals by the kept value's type.
  void OnGet();

 private:
  std::int32_t mType = 0;
  std::int64_t mInteger = 0;
  float mFloat = 0.0f;
  VXStr mText;
};

// A plain gameplay report: always sent as "VornixEvent" with Name and the
// given text. EventName is kept for the script only.
class VXMetricEvent : public VXTargetClass<VXMetricEvent, VXTarget> {
 public:
  VXStr EventName;
  VXStr Name;

  static void DescribeType(VXTypeBuilder<VXMetricEvent>& type);
  void OnSend(const VXUcs2& text);
};

// The gameplay event names a table may send.
struct RVNMetricEventList {
  static constexpr std::uint32_t kCount = 8;
  static constexpr const char* kSignature = "VXStr";
  static VXStr GetLabel(std::uint32_t index);
  static VXStr GetValue(std::uint32_t index) { return GetLabel(index); }
  static VXStr Invalid() { return VXStr::Ref(""); }
};
using VXMetricEventListPVP = VXEnumPVP<RVNMetricEventList, VXStr>;

// A named gameplay report with up to four texts; the texts go out in order
// up to the first one never set (one set to "" still counts).
class VXMetricEventV2 : public VXTargetClass<VXMetricEventV2, VXTarget> {
 public:
  VXStr EventName;
  VXStr Parameter1;
  VXStr Parameter2;
  VXStr Parameter3;
  VXStr Parameter4;

  static void DescribeType(VXTypeBuilder<VXMetricEventV2>& type);
  void SlotHandlerSend();
};

// The host table of the running table the object belongs to, or null.
PlayTable* HostOf(VXTarget& object);
