#pragma once

#include <cstdint>
#include <type_traits>

#include "vornix/VXTargetClass.h"
#include "vornix/VXUcs2.h"

// The base of the platform checkers: one signal per known platform and
// edition, of which a request fires only the running platform's, chosen at
// initialisation from the running table's platform name.
class VersionCheckerBase : public VXTargetClass<VersionCheckerBase, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<VersionCheckerBase>& type);

  void Initialize() override;
  // Fires signal number signal with the value value points to; the base
  // fires nothing.
  virtual void TriggerSignal(std::int32_t signal, void* value);
  // The running platform's signal with the value (the operator menu routes
  // its focus through it).
  void HandleInput(void* value) { TriggerSignal(mPlatformSignal, value); }
  std::int32_t GetPlatformSignal() const { return mPlatformSignal; }

 private:
  std::int32_t mPlatformSignal = -1;
};

// The platforms and editions the checkers name, 49 of them. A checker with
// a value lists them in this order ("iphone_jx" at 8, "ipad_jx" at 10); the
// one without a value takes the first name last, moving both down by one.
constexpr std::int32_t kVersionCheckerSignals = 49;
const char* VersionCheckerSignalName(std::int32_t index, bool valued);

// The script type of a value checker.
template <class V>
struct VersionCheckerNGName;

// "VersionCheckerNG" and its value variants: "getPlatform" with a value
// (none for VXVoid) fires the running platform's signal with it unchanged.
template <class V>
class VersionCheckerNGOf : public VXTargetClass<VersionCheckerNGOf<V>, VersionCheckerBase> {
 public:
  static void DescribeType(VXTypeBuilder<VersionCheckerNGOf>& type) {
    type.Name(VersionCheckerNGName<V>::kName);
    type.template Slot<&VersionCheckerNGOf::OngetPlatform>("getPlatform");
    constexpr bool kValued = !std::is_same_v<V, VXVoid>;
    for (std::int32_t i = 0; i < kVersionCheckerSignals; ++i)
      type.template Signal<V>(VersionCheckerSignalName(i, kValued));
  }
  void TriggerSignal(std::int32_t signal, void* value) override {
    if (signal >= 0) this->RaiseSignal(signal, value);
  }
  void OngetPlatform(const V& value) { this->HandleInput(const_cast<V*>(&value)); }
};

template <>
struct VersionCheckerNGName<VXVoid> {
  static constexpr const char* kName = "VersionCheckerNG";
};
template <>
struct VersionCheckerNGName<bool> {
  static constexpr const char* kName = "VersionCheckerNG_BOOL";
};
template <>
struct VersionCheckerNGName<std::int64_t> {
  static constexpr const char* kName = "VersionCheckerNG_INT";
};
template <>
struct VersionCheckerNGName<float> {
  static constexpr const char* kName = "VersionCheckerNG_FLOAT";
};
template <>
struct VersionCheckerNGName<VXUcs2> {
  static constexpr const char* kName = "VersionCheckerNG_STRING";
};

using VersionCheckerNG = VersionCheckerNGOf<VXVoid>;
using VersionCheckerNG_BOOL = VersionCheckerNGOf<bool>;
using VersionCheckerNG_INT = VersionCheckerNGOf<std::int64_t>;
using VersionCheckerNG_FLOAT = VersionCheckerNGOf<float>;
using VersionCheckerNG_STRING = VersionCheckerNGOf<VXUcs2>;

// Tells platforms and product versions apart by simpler names: the running
// device class's platform signal and this system's version signal.
class VersionChceker_OnlyForVudEvivova : public VXTargetClass<VersionChceker_OnlyForVudEvivova, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<VersionChceker_OnlyForVudEvivova>& type);

  void Initialize() override;
  void OngetPlatform() { Raise(mPlatformSignal); }
  void OngetVersion() { Raise(mVersionSignal); }

 private:
  std::int32_t mPlatformSignal = -1;
  std::int32_t mVersionSignal = -1;
};
