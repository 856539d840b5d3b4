#pragma once

// The table-wide handler through which playfield buttons switch their lamp
// lists: each registered list gets a private native controller (driving its
// first lamp) at one shared priority and one of three shared effects.

#include <cstdint>

#include "vornix/VXMap.h"
#include "vornix/VXMapPVP.h"
#include "vornix/VXTargetClass.h"

class LampFx;
class LampListBase;
class SimpleLightController;

class GlobalLampOnOffHandler : public VXTargetClass<GlobalLampOnOffHandler, VXTarget> {
 public:
  struct LHEntry {
    SimpleLightController* controller = nullptr;
    std::int32_t state = 0;
  };

  VXMap<VXStr, std::int32_t> State;
  LampFx* OnFx = nullptr;
  LampFx* OffFx = nullptr;
  LampFx* BlinkFx = nullptr;
  std::int64_t priority = 7;

  static void DescribeType(VXTypeBuilder<GlobalLampOnOffHandler>& type);

  void AddHandler(LampListBase* list);
  std::int32_t On(LampListBase* list) { return Switch(list, 1, OnFx); }
  std::int32_t Off(LampListBase* list) { return Switch(list, 0, OffFx); }
  std::int32_t Blink(LampListBase* list) { return Switch(list, 2, BlinkFx); }
  std::int32_t Release(LampListBase* list);
  void SetState(LampListBase* list, std::int32_t state);

  void PreSave() override;
  bool PostLoad() override;
  void Reset() override;

  // The entry of the list's name (the one the search meets), or null.
  LHEntry* Find(LampListBase* list);

 private:
  std::int32_t Switch(LampListBase* list, std::int32_t state, LampFx* effect);
  VXMap<VXStr, LHEntry> mHandlers;
};

class VXStateMapPVP : public VXMapPVP<VXStr, std::int32_t, VXStringPVP, VXIntPVP> {};
