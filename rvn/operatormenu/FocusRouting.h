#pragma once

#include <cstdint>

#include "rvn/operatormenu/GUIElements.h"
#include "rvn/system/VersionCheckers.h"
#include "vornix/stock/Cases.h"
#include "vornix/stock/Casts.h"
#include "vornix/stock/Replicators.h"

// The script objects that carry the menu's focus values: a fan-out, a
// selector and a platform switch (the focus members of their stock
// families), a converter to a plain trigger and a closed gate.

// "input" -> Signal1 ... Signal32, in that order, each with one copy of the
// value taken on arrival: a menu's "Childs" reaches its children's "parent"
// slots in the order the script numbers them.
class ReplicatorFocus : public VXReplicator<ReplicatorFocus, Focus> {
 public:
  static void DescribeType(VXTypeBuilder<ReplicatorFocus>& type) { Describe(type, "ReplicatorFocus"); }
};

// "input" leaves on the selected output (case1 ... case8, "case", "Case");
// sizes 2 to 32 with eight outputs.
class CaseFOCUS : public CaseOf<CaseFOCUS, Focus, 8> {
 public:
  static constexpr const char* kTypeName = "CaseFOCUS";
};

template <>
struct VersionCheckerNGName<Focus> {
  static constexpr const char* kName = "VersionCheckerNG_Focus";
};
// "getPlatform" passes the focus on through the running platform's signal:
// the entries only some devices have.
using VersionCheckerNG_Focus = VersionCheckerNGOf<Focus>;

// "cast" with a focus raises "signal" without a value: a "Childs" can start
// a void slot such as "setFocus".
class Cast_Focus_VOID : public VXCastToVoid<Cast_Focus_VOID, Focus> {
 public:
  static void DescribeType(VXTypeBuilder<Cast_Focus_VOID>& type) { Describe(type, "Cast_Focus_VOID"); }
};

// Takes a focus on "focus" and never raises "send": the debug-only branches
// of a script's tree stay out of reach.
class GUIDebugGate : public VXTargetClass<GUIDebugGate, VXTarget> {
 public:
  static inline std::int32_t sSend = -1;
  static void DescribeType(VXTypeBuilder<GUIDebugGate>& type) {
    type.Name("GUIDebugGate");
    type.Slot<&GUIDebugGate::Onfocus>("focus");
    sSend = type.Signal<Focus>("send");
  }
  void Onfocus(const Focus&) {}
};

void RegisterFocusRoutingTypes();
