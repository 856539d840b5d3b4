#pragma once

#include <cstdint>
#include <limits>
#include <type_traits>

#include "vornix/VXTargetClass.h"

// Compares the value that arrives on "test" with a limit and answers on
// exactly one of "under" (the limit is above the value), "over" (below) or
// "equals" (neither, which takes NaN). T is the value type, S the signals'
// (T, passing the tested value on, or VXVoid). Texts compare by unsigned
// UTF-16 units, the shorter of two equal runs first.
template <class C, class T, class S>
class VXValueTest : public VXTargetClass<C, VXTarget> {
 public:
  T limit{};
  T initialLimit{};  // taken at Initialize, put back at Reset

  static inline std::int32_t sUnder = -1;
  static inline std::int32_t sOver = -1;
  static inline std::int32_t sEquals = -1;

  void Ontest(const T& value) {
    if (Less(value, GetLimit())) {
      Emit(sUnder, value);
    } else if (Less(GetLimit(), value)) {
      Emit(sOver, value);
    } else {
      Emit(sEquals, value);
    }
  }
  void OnsetLimit(const T& value) {
    limit = value;
    OnLimitChanged();
  }

  void Initialize() override {
    initialLimit = limit;
    OnLimitChanged();
  }
  void Reset() override {
    limit = initialLimit;
    OnLimitChanged();
  }

  // Runs after the limit has been (re)established.
  virtual void OnLimitChanged() {}
  // The limit "test" compares with.
  virtual T GetLimit() { return limit; }

 protected:
  template <class P>
  static void Describe(VXTypeBuilder<C>& type, const char* typeName, P* limitProvider) {
    type.Name(typeName);
    type.template Property<&C::limit>("limit", limitProvider);
    type.template Slot<&C::Ontest>("test");
    type.template Slot<&C::OnsetLimit>("setLimit");
    sUnder = type.template Signal<S>("under");
    sOver = type.template Signal<S>("over");
    sEquals = type.template Signal<S>("equals");
  }

 private:
  static bool Less(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, VXUcs2>) {
      return a.view() < b.view();
    } else {
      return a < b;
    }
  }
  void Emit(std::int32_t signal, const T& value) {
    if constexpr (std::is_same_v<S, VXVoid>) {
      this->Raise(signal);
    } else {
      this->Raise(signal, value);
    }
  }
};

class TestINT : public VXValueTest<TestINT, std::int64_t, std::int64_t> {
 public:
  static void DescribeType(VXTypeBuilder<TestINT>& type) {
    Describe(type, "TestINT", VX_PROVIDER(VXInt64PVP, std::numeric_limits<std::int64_t>::min()));
  }
};
class TestINT_VOID : public VXValueTest<TestINT_VOID, std::int64_t, VXVoid> {
 public:
  static void DescribeType(VXTypeBuilder<TestINT_VOID>& type) {
    Describe(type, "TestINT_VOID", VX_PROVIDER(VXInt64PVP, std::numeric_limits<std::int64_t>::min()));
  }
};
class TestFLOAT : public VXValueTest<TestFLOAT, float, float> {
 public:
  static void DescribeType(VXTypeBuilder<TestFLOAT>& type) {
    Describe(type, "TestFLOAT", VX_PROVIDER(VXFloatPVP, std::numeric_limits<float>::lowest()));
  }
};
class TestFLOAT_VOID : public VXValueTest<TestFLOAT_VOID, float, VXVoid> {
 public:
  static void DescribeType(VXTypeBuilder<TestFLOAT_VOID>& type) {
    Describe(type, "TestFLOAT_VOID", VX_PROVIDER(VXFloatPVP, std::numeric_limits<float>::lowest()));
  }
};
class TestSTR_BASE : public VXValueTest<TestSTR_BASE, VXUcs2, VXUcs2> {
 public:
  static void DescribeType(VXTypeBuilder<TestSTR_BASE>& type) {
    Describe(type, "TestSTR_BASE", VX_PROVIDER(VXUcs2PVP, "?"));
    type.BaseType(true);
  }
};
class TestSTR_VOID_BASE : public VXValueTest<TestSTR_VOID_BASE, VXUcs2, VXVoid> {
 public:
  static void DescribeType(VXTypeBuilder<TestSTR_VOID_BASE>& type) {
    Describe(type, "TestSTR_VOID_BASE", VX_PROVIDER(VXUcs2PVP, "?"));
    type.BaseType(true);
  }
};

// The localised limit: the host's text of the limit taken as a key, looked
// up whenever the limit is (re)established, "setLimit" included. Engines
// above version 17 compare with it; older ones with the limit as written.
class LocalisedLimit {
 public:
  static constexpr std::int32_t kLocalisedVersion = 17;
  // The host's text for the key, in the current language unless the engine
  // or the host asks for English.
  void Look(VXTarget& object, const VXUcs2& key);
  VXUcs2 Choose(const VXTarget& object, const VXUcs2& limit) const;
  VXUcs2 text;
};

class TestSTR : public VXTargetClass<TestSTR, TestSTR_BASE> {
 public:
  static void DescribeType(VXTypeBuilder<TestSTR>& type) { type.Name("TestSTR"); }
  void OnLimitChanged() override { mLocalised.Look(*this, limit); }
  VXUcs2 GetLimit() override { return mLocalised.Choose(*this, limit); }

 private:
  LocalisedLimit mLocalised;
};
class TestSTR_VOID : public VXTargetClass<TestSTR_VOID, TestSTR_VOID_BASE> {
 public:
  static void DescribeType(VXTypeBuilder<TestSTR_VOID>& type) { type.Name("TestSTR_VOID"); }
  void OnLimitChanged() override { mLocalised.Look(*this, limit); }
  VXUcs2 GetLimit() override { return mLocalised.Choose(*this, limit); }

 private:
  LocalisedLimit mLocalised;
};
