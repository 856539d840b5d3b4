#pragma once

// Game-mode switches: "input" is passed on, unchanged, on the signal that the
// state of one or more resource owners selects at that moment.

#include <cstdint>
#include <type_traits>

#include "vornix/VXEnumPVP.h"
#include "vornix/VXResource.h"

// The script names of each value type's switches.
template <class T>
struct VXSwitchNames;
template <>
struct VXSwitchNames<VXVoid> {
  static constexpr const char* kPlain = "GameModeSwitchVOID";
  static constexpr const char* kNG = "GameModeSwitchNG_VOID";
  static constexpr const char* kMulti = "GameModeMultiSwitchVOID";
};
template <>
struct VXSwitchNames<bool> {
  static constexpr const char* kMulti = "GameModeMultiSwitchBOOL";
};
template <>
struct VXSwitchNames<std::int64_t> {
  static constexpr const char* kPlain = "GameModeSwitchINT";
  static constexpr const char* kNG = "GameModeSwitchNG_INT";
  static constexpr const char* kMulti = "GameModeMultiSwitchINT";
};
template <>
struct VXSwitchNames<float> {
  static constexpr const char* kPlain = "GameModeSwitchFLOAT";
  static constexpr const char* kNG = "GameModeSwitchNG_FLOAT";
  static constexpr const char* kMulti = "GameModeMultiSwitchFLOAT";
};
template <>
struct VXSwitchNames<VXUcs2> {
  static constexpr const char* kPlain = "GameModeSwitchSTRING";
  static constexpr const char* kNG = "GameModeSwitchNG_STRING";
  static constexpr const char* kMulti = "GameModeMultiSwitchSTRING";
};

// Emits a switch's value; void ports carry zeros, so that a slot of any
// type reads defined bytes.
template <class T>
void VXEmitSwitchValue(VXTarget* source, std::int32_t signal, const T* value) {
  if constexpr (std::is_same_v<T, VXVoid>) {
    source->Raise(signal);
  } else {
    source->RaiseSignal(signal, value);
  }
}

// The plain switches ("running" / "notRunning") and, with NG, the NG ones
// ("running" / "paused" / "notRunning"). Without an owner, input goes to
// "notRunning".
template <class T, bool NG>
class GameModeSwitch : public VXTargetClass<GameModeSwitch<T, NG>, VXTarget> {
 public:
  VXResourceOwnerBase* resourceOwner = nullptr;

  static inline std::int32_t sRunning = -1;
  static inline std::int32_t sPaused = -1;
  static inline std::int32_t sNotRunning = -1;

  static void DescribeType(VXTypeBuilder<GameModeSwitch>& type) {
    type.Name(NG ? VXSwitchNames<T>::kNG : VXSwitchNames<T>::kPlain);
    type.template Property<&GameModeSwitch::resourceOwner>(
        "resource_owner", VX_PROVIDER(VXObjectPVPResourceOwnerBase, nullptr),
        std::is_same_v<T, VXVoid> ? 0 : VXPropertyDesc::kSaved);
    type.template Slot<&GameModeSwitch::Input>("input");
    sRunning = type.template Signal<T>("running");
    if constexpr (NG) sPaused = type.template Signal<T>("paused");
    sNotRunning = type.template Signal<T>("notRunning");
  }

  void Input(const T& value) {
    VXResourceOwnerBase* owner = resourceOwner;
    std::int32_t signal = sNotRunning;
    if constexpr (NG) {
      if (owner != nullptr && owner->IsActivated()) signal = owner->IsPaused() ? sPaused : sRunning;
    } else {
      if (owner != nullptr && owner->IsRunning()) signal = sRunning;
    }
    VXEmitSwitchValue<T>(this, signal, &value);
  }
};

using GameModeSwitchVOID = GameModeSwitch<VXVoid, false>;
using GameModeSwitchINT = GameModeSwitch<std::int64_t, false>;
using GameModeSwitchFLOAT = GameModeSwitch<float, false>;
using GameModeSwitchSTRING = GameModeSwitch<VXUcs2, false>;
using GameModeSwitchNG_VOID = GameModeSwitch<VXVoid, true>;
using GameModeSwitchNG_INT = GameModeSwitch<std::int64_t, true>;
using GameModeSwitchNG_FLOAT = GameModeSwitch<float, true>;
using GameModeSwitchNG_STRING = GameModeSwitch<VXUcs2, true>;

// Up to 32 (owner, mode) pairs tested in order on each input; the object's
// size says how many.
class GameModeMultiSwitchBase : public VXTargetClass<GameModeMultiSwitchBase, VXTarget> {
 public:
  static constexpr std::int32_t kMaxEntries = 32;
  VXResourceOwnerBase* resourceOwner[kMaxEntries] = {};
  std::int32_t mode[kMaxEntries] = {};

  static void DescribeType(VXTypeBuilder<GameModeMultiSwitchBase>& type);
  virtual void CallSignal(unsigned, const void*) {}
  virtual void CallElse(const void*) {}
  // Emits the signal of each entry whose owner meets its mode, in order, up
  // to the first "_stop" entry that fires; "Else" when none fired.
  void ProcessInput(const void* value);
};

template <class T>
class GameModeMultiSwitch : public VXTargetClass<GameModeMultiSwitch<T>, GameModeMultiSwitchBase> {
 public:
  static inline std::int32_t sFirstSignal = -1;
  static inline std::int32_t sElse = -1;

  static void DescribeType(VXTypeBuilder<GameModeMultiSwitch>& type) {
    type.Name(VXSwitchNames<T>::kMulti);
    type.template Slot<&GameModeMultiSwitch::Input>("input");
    sFirstSignal = type.template SignalFamily<T>("Signal", GameModeMultiSwitchBase::kMaxEntries, 1);
    sElse = type.template Signal<T>("Else");
  }

  void Input(const T& value) { this->ProcessInput(&value); }
  void CallSignal(unsigned index, const void* value) override {
    VXEmitSwitchValue<T>(this, sFirstSignal + static_cast<std::int32_t>(index), static_cast<const T*>(value));
  }
  void CallElse(const void* value) override {
    VXEmitSwitchValue<T>(this, sElse, static_cast<const T*>(value));
  }
};

using GameModeMultiSwitchVOID = GameModeMultiSwitch<VXVoid>;
using GameModeMultiSwitchBOOL = GameModeMultiSwitch<bool>;
using GameModeMultiSwitchINT = GameModeMultiSwitch<std::int64_t>;
using GameModeMultiSwitchFLOAT = GameModeMultiSwitch<float>;
using GameModeMultiSwitchSTRING = GameModeMultiSwitch<VXUcs2>;
