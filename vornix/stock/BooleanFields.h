#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"

class IntNumber;

// The read-only view of a row of on/off flags that other objects refer to.
class BooleanFieldBase : public VXTargetClass<BooleanFieldBase, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<BooleanFieldBase>& type) { type.Name("BooleanFieldBase"); }
  virtual std::uint32_t GetLength() { return 0; }
  virtual bool GetAt(std::uint32_t) { return false; }
};

class VXObjectPVPBooleanFieldBase : public VXObjectPVP<BooleanFieldBase> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("BooleanFieldBase"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(BooleanFieldBase,True)"); }
};

// Up to 20 flags held as the bits of one word (flag i is bit i; the size is
// the number of flags). Every single change is reported on its numbered and
// valued signals; the full check reports when all flags are on or all off.
class BooleanField : public VXTargetClass<BooleanField, BooleanFieldBase> {
 public:
  static constexpr std::int32_t kFlags = 20;

  std::int32_t field = 0;
  bool skipHotseat = false;

  static inline std::int32_t sTurnOn1 = -1;
  static inline std::int32_t sTurnOff1 = -1;
  static inline std::int32_t sChanged1 = -1;
  static inline std::int32_t sValue1 = -1;
  static inline std::int32_t sTurnOn = -1;
  static inline std::int32_t sTurnOff = -1;
  static inline std::int32_t sAllTurnedOn = -1;
  static inline std::int32_t sAllTurnedOff = -1;
  static inline std::int32_t sIntValue = -1;

  static void DescribeType(VXTypeBuilder<BooleanField>& type);

  std::uint32_t GetLength() override { return GetSize(); }
  bool GetAt(std::uint32_t index) override { return Flag(static_cast<std::int32_t>(index % 32)); }
  void Reset() override { field = 0; }
  bool IsPropertySerializable(const VXPropertyDesc& property) override;

  void SlotHandlersetOns(std::int32_t k, const VXVoid&) { SetChecked(k, true); }
  void SlotHandlersetOffs(std::int32_t k, const VXVoid&) { SetChecked(k, false); }
  void SlotHandlergets(std::int32_t k, const VXVoid&) { Get(k); }
  void SlotHandlersetAllOn() { SetAll(true); }
  void SlotHandlersetAllOff() { SetAll(false); }
  void OnsetAll(const bool& on) { SetAll(on); }
  void OnshiftUp();
  void OnshiftDown();
  void OnsetOn(const std::int64_t& n) { SetChecked(n, true); }
  void OnsetOff(const std::int64_t& n) { SetChecked(n, false); }
  void Oninvert(const std::int64_t& n) {
    if (Inside(n)) Set(static_cast<std::int32_t>(n), !Flag(static_cast<std::int32_t>(n)), true);
  }
  void Onget(const std::int64_t& n) { Get(n); }
  void SlotHandlergetIntValue() { Raise(sIntValue, static_cast<std::int64_t>(field)); }
  void OnsetIntValue(const std::int64_t& x);

 private:
  bool Inside(std::int64_t i) const { return i >= 0 && i < GetSize(); }
  bool Flag(std::int32_t i) const { return ((static_cast<std::uint32_t>(field) >> i) & 1u) != 0; }
  void SetChecked(std::int64_t i, bool on) {
    if (Inside(i)) Set(static_cast<std::int32_t>(i), on, true);
  }
  void Get(std::int64_t i);
  void Set(std::int32_t i, bool on, bool fullCheck);
  void FullCheck();
  void SetAll(bool on);
};

// Reads any flag of a referenced row: "get" i emits "value" i + 1.
class BooleanFieldPassiveInterface : public VXTargetClass<BooleanFieldPassiveInterface, VXTarget> {
 public:
  static constexpr std::int32_t kValues = 18;

  BooleanFieldBase* field = nullptr;
  static inline std::int32_t sValue1 = -1;

  static void DescribeType(VXTypeBuilder<BooleanFieldPassiveInterface>& type);
  void Initialize() override {}
  // Without a field nothing is read.
  void Onget(const std::int64_t& i);
};

// Moves a pointer (an IntNumber holding a flag's index) over the flags of a
// field whose state equals "selectableValue": at random, to a different
// random flag, or to the next or previous one, wrapping. Without a field or
// a pointer the slots do nothing.
class SemiAutomaticCircularSwitchControllOverABooleanField
    : public VXTargetClass<SemiAutomaticCircularSwitchControllOverABooleanField, VXTarget> {
 public:
  using Self = SemiAutomaticCircularSwitchControllOverABooleanField;

  BooleanFieldBase* field = nullptr;
  IntNumber* pointer = nullptr;
  bool selectableValue = false;

  static inline std::int32_t sCantStep = -1;
  static inline std::int32_t sAllCasesClosed = -1;
  static inline std::int32_t sPointerValue = -1;

  static void DescribeType(VXTypeBuilder<Self>& type);

  void OnsetRandom();
  void OnsetDifferentRandom();
  void OnsetNext();
  void OnsetPrev();

 private:
  // Rebuilds the selectable list; false (after "allCasesClosed") when there
  // is nothing to point at, or no field or pointer to work on.
  bool Update();
  std::int32_t Draw();
  void SetPointer(std::int32_t position);
  std::int32_t PointerIndex() const;

  Jy::DynamicArray<std::int32_t> mSelectable;
};
