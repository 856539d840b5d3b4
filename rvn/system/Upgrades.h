#pragma once

#include <cstdint>

#include "vornix/VXEnumPVP.h"
#include "vornix/VXInterface.h"
#include "vornix/VXTargetClass.h"

// Values the application grants a table (upgrades, boosters, a table
// preset) and the progress a table reports towards upgrades. The objects
// apply nothing themselves: the table script reads the values and changes
// its own rules. Nothing sets the values unless the application does, so a
// table asks and hears 0.

// The kinds of upgrade; a property holds the entry's index.
struct UpgradeTypeEnum : VXIndexList {
  static constexpr std::uint32_t kCount = 9;
  static VXStr GetLabel(std::uint32_t index);
};
using VXUpgradeTypePVP = VXEnumPVP<UpgradeTypeEnum, std::int32_t>;

// One upgrade's value, keyed for the application by UpgradeType (UpgradeID
// or UpgradeStringID on older tables).
class Upgrade : public VXTargetClass<Upgrade, VXTarget> {
 public:
  std::int64_t UpgradeID = 0;
  VXStr UpgradeStringID;
  std::int32_t UpgradeType = 0;

  static inline std::int32_t sIntValue = -1;
  static inline std::int32_t sFloatValue = -1;
  static inline std::int32_t sBoolValue = -1;
  static inline std::int32_t sValue = -1;

  static void DescribeType(VXTypeBuilder<Upgrade>& type);

  // The value rounded half up, saturated to 64 bits (NaN gives 0).
  static std::int64_t RoundValue(float value);

  // Fires "IntValue", "Value", "FloatValue" and "BoolValue".
  void OnGet();
  // The application grants the value before the script asks.
  void SetValue(float value) { mValue = value; }
  float GetValue() const { return mValue; }

 private:
  float mValue = 0.0f;
};

// The application's counter of upgrade progress, registered with the
// framework's host interface under "UpgradeProgressInterface".
class UpgradeProgressInterface : public VXComponentInterface {
 public:
  static VXStr InterfaceType() { return VXStr::Ref("UpgradeProgressInterface"); }
  VXStr GetComponentInterfaceType() const override { return InterfaceType(); }

  virtual void Enable(std::int32_t upgradeType) = 0;
  virtual void Disable(std::int32_t upgradeType) = 0;
  virtual void Inc(std::int32_t upgradeType, std::int64_t amount) = 0;
};

// Reports progress of one upgrade type to the application's counter; every
// game starts with progress enabled.
class UpgradeProgress : public VXTargetClass<UpgradeProgress, VXTarget> {
 public:
  std::int32_t UpgradeType = 0;
  bool Disabled = false;

  static void DescribeType(VXTypeBuilder<UpgradeProgress>& type);

  void PostInitialize() override { Disabled = false; }
  void Reset() override { Disabled = false; }
  // A change of Disabled is told to the counter; a repeat is not.
  void OnEnable();
  void OnDisable();
  // Reaches the counter also while disabled: the counter decides.
  void OnInc(const std::int64_t& amount);
};

// The process-wide table preset.
class VXTablePreSet : public VXTargetClass<VXTablePreSet, VXTarget> {
 public:
  // Set by the application; 0 at start.
  static inline std::int32_t m_PreSet = 0;
  static inline std::int32_t sValue = -1;

  static void DescribeType(VXTypeBuilder<VXTablePreSet>& type);
  void OnGet() { Raise(sValue, static_cast<std::int64_t>(m_PreSet)); }
};

// The value held for one booster number.
class Booster : public VXTargetClass<Booster, VXTarget> {
 public:
  std::int64_t BoosterID = 0;
  static inline std::int32_t sValue = -1;

  static void DescribeType(VXTypeBuilder<Booster>& type);
  void OnGet() { Raise(sValue, mValue); }
  // The application grants the value before the script asks.
  void SetValue(std::int64_t value) { mValue = value; }

 private:
  std::int64_t mValue = 0;
};
