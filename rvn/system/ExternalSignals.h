#pragma once

#include <cstdint>

#include "vornix/VXTargetClass.h"

class ExternalSignal;

// A typed bridge out of the table's object graph: a call on a slot of an
// ExternalSlot fires the same-named signal of its paired ExternalSignal at
// once, with the same value. The pairing is made by the application (Pair);
// an unpaired end forwards nothing, and destroying either end unpairs it.
class ExternalSlot : public VXTargetClass<ExternalSlot, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<ExternalSlot>& type);
  ~ExternalSlot() override;

  // Pairs the two ends with each other, leaving their earlier partners.
  static void Pair(ExternalSlot* slot, ExternalSignal* signal);
  ExternalSignal* GetPartner() const { return mPartner; }

  void OnVoid();
  void OnBoolean(const bool& value);
  void OnInt(const std::int64_t& value);
  void OnFloat(const float& value);
  void OnString(const VXUcs2& value);

 private:
  friend class ExternalSignal;
  ExternalSignal* mPartner = nullptr;
};

class ExternalSignal : public VXTargetClass<ExternalSignal, VXTarget> {
 public:
  static inline std::int32_t sVoid = -1;
  static inline std::int32_t sBoolean = -1;
  static inline std::int32_t sInt = -1;
  static inline std::int32_t sFloat = -1;
  static inline std::int32_t sString = -1;

  static void DescribeType(VXTypeBuilder<ExternalSignal>& type);
  ~ExternalSignal() override;

  ExternalSlot* GetPartner() const { return mPartner; }

 private:
  friend class ExternalSlot;
  ExternalSlot* mPartner = nullptr;
};
