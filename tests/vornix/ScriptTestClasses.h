#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "vornix/VXArrayPVP.h"
#include "vornix/VXEngine.h"
#include "vornix/VXEnumPVP.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"

// Script classes for the framework's tests, registered by ScriptTestClasses.cpp.
namespace ScriptTest {

// What the objects did, in order ("name:event").
std::vector<std::string>& Journal();
std::string NameOf(const VXTarget* object);

struct Greeter {
  virtual ~Greeter() = default;
  virtual std::string Greet() = 0;
};
struct Unused {
  virtual ~Unused() = default;
};

// One float property and the life-cycle journal.
class Timer : public VXTargetClass<Timer, VXTarget> {
 public:
  float interval = 0.0f;
  static void DescribeType(VXTypeBuilder<Timer>& type);
  ~Timer() override;
  void PreInitialize() override;
  void InitializeGeometry() override;
  void DestroyGeometry() override;
  void Initialize() override;
  void PostInitialize() override;
  void Reset() override;
  void AutoDump() override;
};

// Signals and slots: "in" records the value and raises "echo" with it;
// "ping" raises "loop" again.
class Relay : public VXTargetClass<Relay, VXTarget>, public Greeter {
 public:
  static inline std::int32_t sOut = -1;
  static inline std::int32_t sEcho = -1;
  static inline std::int32_t sLoop = -1;
  static inline std::int32_t sPings = 0;
  std::int64_t last = 0;
  std::int64_t items[4] = {};
  static void DescribeType(VXTypeBuilder<Relay>& type);
  void In(const std::int64_t& value);
  void Ping();
  void SetItem(std::int32_t port, const std::int64_t& value);
  std::string Greet() override { return "relay " + NameOf(this); }
};

// Sizes 2, 4 and 8 with numbered families; its name ends in the X of a
// sized name.
class Case : public VXTargetClass<Case, VXTarget> {
 public:
  std::int64_t value[8] = {};
  static void DescribeType(VXTypeBuilder<Case>& type);
};
class CaseX : public VXTargetClass<CaseX, Case> {
 public:
  static void DescribeType(VXTypeBuilder<CaseX>& type);
};
class StateSwitch : public VXTargetClass<StateSwitch, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<StateSwitch>& type);
};
class ArrayInt : public VXTargetClass<ArrayInt, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<ArrayInt>& type);
};
class Mechanics8 : public VXTargetClass<Mechanics8, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<Mechanics8>& type);
};
class TimerX : public VXTargetClass<TimerX, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<TimerX>& type);
};
class Sized : public VXTargetClass<Sized, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<Sized>& type);
};

// P, Q and the families A and B, grouped (A, B); PairedMixed declares P,
// A, Q, B.
class Paired : public VXTargetClass<Paired, VXTarget> {
 public:
  std::int64_t p = 0;
  std::int64_t q = 0;
  std::int64_t a[3] = {};
  std::int64_t b[3] = {};
  static void DescribeType(VXTypeBuilder<Paired>& type);
};
class PairedMixed : public VXTargetClass<PairedMixed, Paired> {
 public:
  static void DescribeType(VXTypeBuilder<PairedMixed>& type);
};

// A base type and two derived ones; Hidden is unlisted.
class Animal : public VXTargetClass<Animal, VXTarget> {
 public:
  static void DescribeType(VXTypeBuilder<Animal>& type);
  void AutoDump() override;
};
class Dog : public VXTargetClass<Dog, Animal> {
 public:
  static void DescribeType(VXTypeBuilder<Dog>& type);
};
class Cat : public VXTargetClass<Cat, Animal> {
 public:
  static void DescribeType(VXTypeBuilder<Cat>& type);
};
class Hidden : public VXTargetClass<Hidden, Animal> {
 public:
  static void DescribeType(VXTypeBuilder<Hidden>& type);
};

// Processed in the timers' queue; each pass runs its action, if any.
class Ticker : public VXTargetClass<Ticker, VXProcessableTarget<kProcessTimers>> {
 public:
  using Action = void (*)(Ticker& self);
  Action action = nullptr;
  std::int32_t passes = 0;
  static void DescribeType(VXTypeBuilder<Ticker>& type);
  void Initialize() override;
  void Process(float dt) override;
};

// References to timers.
class VXObjectPVPTimer : public VXObjectPVP<Timer> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("Timer"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(Timer,True)"); }
};

// One property of every provider kind the skeletons and saved states carry;
// "old" is saved only up to save version 40.
class Holder : public VXTargetClass<Holder, VXTarget> {
 public:
  Timer* timer = nullptr;
  VXTarget* any = nullptr;
  std::int32_t queueType = 0;
  Jy::DynamicArray<std::int64_t> values;
  VXStr label;
  VXUcs2 title;
  bool flag = false;
  float speed = 0.0f;
  float old = 0.0f;
  static void DescribeType(VXTypeBuilder<Holder>& type);
};

// Nine saved integers p1 .. p9.
class Nine : public VXTargetClass<Nine, VXTarget> {
 public:
  std::int64_t p[9] = {};
  static void DescribeType(VXTypeBuilder<Nine>& type);
};

}  // namespace ScriptTest
