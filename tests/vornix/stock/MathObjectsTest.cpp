// The arithmetic boxes with a constant operand: every operation in both
// operand orders, the failure signals, the integer power and the unset
// constant across engine versions and loads.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "StockTestSupport.h"
#include "vornix/stock/MathObjects.h"
#include "vornix/stock/StockObjects.h"

using StockTest::Find;
using StockTest::Skeleton;

namespace {

// Short name for the rows whose operand or result is INT64_MIN.
constexpr std::int64_t kMin = INT64_MIN;

// One direct ComputeMath call: `op` applied to the value `v` and the constant `k`, with the
// outcome and result the call must give.
struct IntCase {
  MathOp op;
  std::int64_t v;
  std::int64_t k;
  MathOutcome outcome;
  std::int64_t result;
};

TEST(MathINT, EachOperationWithItsFailures) {
  // The Inv operations swap the operands. InvSub 10, 4 gives 4 - 10 = -6, and InvMod 3, 7 gives 7
  // mod 3 = 1. InvDiv 5, 0 gives 0 / 5 = 0 rather than failing. Overflow wraps without failing:
  // INT64_MAX + 1 gives kMin, and kMin / -1 gives kMin.
  const IntCase cases[] = {
      {MathOp::Add, 5, 7, MathOutcome::Output, 12},
      {MathOp::Add, INT64_MAX, 1, MathOutcome::Output, kMin},  // wraps
      {MathOp::Sub, 10, 4, MathOutcome::Output, 6},
      {MathOp::Sub, kMin, 1, MathOutcome::Output, INT64_MAX},
      {MathOp::InvSub, 10, 4, MathOutcome::Output, -6},
      {MathOp::Mul, 3, -7, MathOutcome::Output, -21},
      {MathOp::Mul, kMin, -1, MathOutcome::Output, kMin},
      {MathOp::Div, 22, 7, MathOutcome::Output, 3},
      {MathOp::Div, -22, 7, MathOutcome::Output, -3},  // toward zero
      {MathOp::Div, 5, 0, MathOutcome::DivisionByZero, 0},
      {MathOp::Div, kMin, -1, MathOutcome::Output, kMin},
      {MathOp::InvDiv, 0, 7, MathOutcome::DivisionByZero, 0},
      {MathOp::InvDiv, 5, 0, MathOutcome::Output, 0},
      {MathOp::InvDiv, -1, kMin, MathOutcome::Output, kMin},
      {MathOp::Mod, -22, 7, MathOutcome::Output, -1},  // the dividend's sign
      {MathOp::Mod, 22, -7, MathOutcome::Output, 1},
      {MathOp::Mod, 3, 0, MathOutcome::DivisionByZero, 0},
      {MathOp::Mod, kMin, -1, MathOutcome::Output, 0},
      {MathOp::InvMod, 3, 7, MathOutcome::Output, 1},
      {MathOp::InvMod, 0, 7, MathOutcome::DivisionByZero, 0},
      {MathOp::InvMod, -1, kMin, MathOutcome::Output, 0},
      {MathOp::Abs, -9, 0, MathOutcome::Output, 9},
      {MathOp::Abs, kMin, 0, MathOutcome::Output, kMin},
      // The power: +0.5 and truncation, saturating at 32 bits.
      {MathOp::Pow, 3, 2, MathOutcome::Output, 9},
      {MathOp::Pow, -3, 2, MathOutcome::Output, 9},
      {MathOp::Pow, -2, 3, MathOutcome::Output, -7},  // -8 + 0.5 truncated
      {MathOp::Pow, 2, -1, MathOutcome::Output, 1},   // 0.5 + 0.5
      {MathOp::Pow, -2, -1, MathOutcome::Output, 0},  // -0.5 + 0.5
      {MathOp::Pow, 4, -1, MathOutcome::Output, 0},   // 0.25 + 0.5
      {MathOp::Pow, 2, 40, MathOutcome::Output, 2147483647},
      {MathOp::Pow, -2, 41, MathOutcome::Output, -2147483647 - 1},
      {MathOp::Pow, 0, -1, MathOutcome::Output, 2147483647},  // infinite
      {MathOp::Pow, 2, 30, MathOutcome::Output, 1073741824},
      {MathOp::InvPow, 2, 3, MathOutcome::Output, 9},
      {MathOp::InvPow, 3, -2, MathOutcome::Output, -7},
  };
  // Every row is run, even after one fails, because EXPECT rather than ASSERT is used.
  for (const IntCase& c : cases) {
    std::int64_t result = 0;
    const MathOutcome outcome = ComputeMath(c.op, c.v, c.k, result);
    // The op's enum value and both operands are streamed so a failing row can be found in the
    // table.
    EXPECT_EQ(outcome, c.outcome) << static_cast<int>(c.op) << " " << c.v << " " << c.k;
    // The result column of the failure rows is not compared, because those rows expect only the
    // outcome.
    if (c.outcome == MathOutcome::Output) {
      EXPECT_EQ(result, c.result) << static_cast<int>(c.op) << " " << c.v << " " << c.k;
    }
  }
}

// Truncates toward zero (-7.99 gives -7, 0.99 gives 0) and clamps. 2147483648 and +inf give
// INT32_MAX, while -2147483648, anything below it and NaN give INT32_MIN. 2147483520, the largest
// float under 2^31, passes unchanged.
TEST(MathINT, ThePowerSaturatesWithoutOverflow) {
  const struct {
    float value;
    std::int32_t saturated;
  } cases[] = {
      {2147483648.0f, INT32_MAX},  {INFINITY, INT32_MAX},  {-2147483648.0f, INT32_MIN},
      {-2147483904.0f, INT32_MIN}, {-INFINITY, INT32_MIN}, {NAN, INT32_MIN},
      {2147483520.0f, 2147483520}, {-7.99f, -7},           {0.99f, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SaturateToS32(c.value), c.saturated) << c.value;
}

// The float version of IntCase, for the same ComputeMath overload on floats.
struct FloatCase {
  MathOp op;
  float v;
  float k;
  MathOutcome outcome;
  float result;
};

// Negative zero counts as zero for division. InvPow 3, 2 gives 2^3 = 8. LogConst 8, 2 gives log
// base 2 of 8 = 3. LogConst reports UnknownOperation for a value or base that is zero, negative or
// NaN. The float Mod keeps the dividend's sign, so -7 mod 2 is -1.
TEST(MathFLOAT, EachOperationWithItsFailures) {
  const FloatCase cases[] = {
      {MathOp::Add, 1.5f, 2.0f, MathOutcome::Output, 3.5f},
      {MathOp::Sub, 1.5f, 2.0f, MathOutcome::Output, -0.5f},
      {MathOp::InvSub, 1.5f, 2.0f, MathOutcome::Output, 0.5f},
      {MathOp::Mul, 1.5f, 2.0f, MathOutcome::Output, 3.0f},
      {MathOp::Div, 3.0f, 2.0f, MathOutcome::Output, 1.5f},
      {MathOp::Div, 3.0f, 0.0f, MathOutcome::DivisionByZero, 0.0f},
      {MathOp::Div, 3.0f, -0.0f, MathOutcome::DivisionByZero, 0.0f},
      {MathOp::InvDiv, 4.0f, 2.0f, MathOutcome::Output, 0.5f},
      {MathOp::InvDiv, -0.0f, 2.0f, MathOutcome::DivisionByZero, 0.0f},
      {MathOp::Pow, 3.0f, 2.0f, MathOutcome::Output, 9.0f},
      {MathOp::InvPow, 3.0f, 2.0f, MathOutcome::Output, 8.0f},
      {MathOp::LogConst, 8.0f, 2.0f, MathOutcome::Output, 3.0f},
      {MathOp::LogConst, 0.0f, 2.0f, MathOutcome::UnknownOperation, 0.0f},
      {MathOp::LogConst, -1.0f, 2.0f, MathOutcome::UnknownOperation, 0.0f},
      {MathOp::LogConst, 8.0f, -2.0f, MathOutcome::UnknownOperation, 0.0f},
      {MathOp::LogConst, 8.0f, 0.0f, MathOutcome::UnknownOperation, 0.0f},
      {MathOp::LogConst, NAN, 2.0f, MathOutcome::UnknownOperation, 0.0f},
      {MathOp::LogConst, 8.0f, NAN, MathOutcome::UnknownOperation, 0.0f},
      {MathOp::LogConst, 8.0f, 1.0f, MathOutcome::Output, INFINITY},  // log 1 is 0
      {MathOp::Mod, -7.0f, 2.0f, MathOutcome::Output, -1.0f},
      {MathOp::Mod, 7.5f, 2.0f, MathOutcome::Output, 1.5f},
      {MathOp::Mod, 7.0f, 0.0f, MathOutcome::DivisionByZero, 0.0f},
      {MathOp::InvMod, 2.0f, 7.0f, MathOutcome::Output, 1.0f},
      {MathOp::InvMod, 0.0f, 7.0f, MathOutcome::DivisionByZero, 0.0f},
      {MathOp::Abs, -2.5f, 0.0f, MathOutcome::Output, 2.5f},
  };
  for (const FloatCase& c : cases) {
    float result = 0.0f;
    const MathOutcome outcome = ComputeMath(c.op, c.v, c.k, result);
    EXPECT_EQ(outcome, c.outcome) << static_cast<int>(c.op) << " " << c.v << " " << c.k;
    if (c.outcome == MathOutcome::Output) {
      // EXPECT_FLOAT_EQ allows a few ulps of rounding, so results such as the logarithm need not
      // be bit-exact.
      EXPECT_FLOAT_EQ(result, c.result) << static_cast<int>(c.op) << " " << c.v << " " << c.k;
    }
  }
  float result = 0.0f;
  // A NaN divisor fails no zero test, so the division goes ahead and outputs NaN.
  EXPECT_EQ(ComputeMath(MathOp::Div, 1.0f, NAN, result), MathOutcome::Output);  // NaN is not zero
  EXPECT_TRUE(std::isnan(result));
  // log 1 / log 1 is 0 / 0, so the call outputs NaN instead of reporting an unknown operation.
  EXPECT_EQ(ComputeMath(MathOp::LogConst, 1.0f, 1.0f, result), MathOutcome::Output);
  EXPECT_TRUE(std::isnan(result));
}

// --- the boxes in a table script ---------------------------------------------------

// A poke drives the box's slot; the three signals go to probes of their own.
std::string BoxSkeleton(const char* type, const char* slot, bool isFloat, const char* constant) {
  // The value type names both the poke's signal and the probe's slot.
  const std::string value = isFloat ? "float" : "int";
  std::vector<std::string> lines = {"p.connect(\"" + value + "\", m, \"" + slot + "\")",
                                    "m.connect(\"output\", out, \"" + value + "\")",
                                    "m.connect(\"divisionByZero\", dbz, \"void\")"};
  // Only the float families have unknownOperation, so only they connect it; "unk" is declared for
  // both families.
  if (isFloat) lines.push_back("m.connect(\"unknownOperation\", unk, \"void\")");
  // A null constant leaves "const" unset, which the version test relies on.
  if (constant != nullptr) lines.push_back(std::string("m.const = ") + constant);
  return Skeleton({{"p", "Poke"}, {"m", type}, {"out", "Probe"}, {"dbz", "Probe"}, {"unk", "Probe"}}, lines);
}

// One box built from a script, fed one value, with the single log line it must produce.
struct BoxCase {
  const char* type;
  const char* constant;  // null: never set
  const char* slot;
  const char* value;
  const char* logged;  // after "0.0000 Table."
};

// A fresh bench per row keeps each log to that row's poke alone.
TEST(MathBoxes, SlotsEmitExactlyOneSignal) {
  // ConstMathINT 7 with inv_div of 0 is 7 / 0 and fails. BaseMathINT 0 with inv_div of 5 is 0 / 5
  // and outputs 0. pow with constant 2 and value -3 is (-3)^2 = 9. A constant of 40 saturates 2^40
  // to INT32_MAX. Float outputs are logged with four decimals.
  const BoxCase cases[] = {
      {"BaseMathINT", "7", "div", "22", "out int 3"},
      {"ConstMathINT", "7", "div", "-22", "out int -3"},
      {"BaseMathINT", "7", "mod", "-22", "out int -1"},
      {"ConstMathINT", "7", "inv_div", "0", "dbz void"},
      {"BaseMathINT", "7", "inv_mod", "3", "out int 1"},
      {"BaseMathINT", "0", "div", "5", "dbz void"},
      {"BaseMathINT", "0", "mod", "5", "dbz void"},
      {"BaseMathINT", "0", "inv_div", "5", "out int 0"},
      {"BaseMathINT", "2", "pow", "-3", "out int 9"},
      {"ConstMathINT", "40", "pow", "2", "out int 2147483647"},
      {"BaseMathINT", "3", "inv_pow", "2", "out int 9"},
      {"BaseMathINT", "4", "inv_sub", "10", "out int -6"},
      {"BaseMathINT", "4", "abs", "-10", "out int 10"},
      {"BaseMathFLOAT", "2.0", "log_const", "8.0", "out float 3.0000"},
      {"ConstMathFLOAT", "2.0", "log_const", "0.0", "unk void"},
      {"BaseMathFLOAT", "-2.0", "log_const", "8.0", "unk void"},
      {"BaseMathFLOAT", "2.0", "mod", "-7.0", "out float -1.0000"},
      {"ConstMathFLOAT", "-0.0", "div", "1.0", "dbz void"},
      {"BaseMathFLOAT", "0.5", "inv_div", "-0.0", "dbz void"},
      {"BaseMathFLOAT", "2.0", "pow", "3.0", "out float 9.0000"},
      {"BaseMathFLOAT", "2.0", "abs", "-3.5", "out float 3.5000"},
  };
  for (const BoxCase& c : cases) {
    // The family is read from the type name and picks the poke's signal and the wiring.
    const bool isFloat = std::strstr(c.type, "FLOAT") != nullptr;
    ScriptBench bench{ScriptBench::Options{}};
    ASSERT_TRUE(bench.LoadText(BoxSkeleton(c.type, c.slot, isFloat, c.constant))) << c.type;
    ASSERT_TRUE(bench.Poke("p", isFloat ? "float" : "int", c.value));
    // Comparing the whole log to one line also proves that no second signal fired.
    EXPECT_EQ(bench.Log(), std::vector<std::string>{std::string("0.0000 Table.") + c.logged})
        << c.type << " " << c.constant << " " << c.slot << " " << c.value;
  }
}

TEST(MathBoxes, TheVocabularyOfEachFamily) {
  const struct {
    const char* type;
    const char* slots;
    const char* signals;
  } cases[] = {
      {"BaseMathINT", "add sub inv_sub mul div inv_div pow inv_pow mod inv_mod abs", "output divisionByZero"},
      {"ConstMathINT", "add sub inv_sub mul div inv_div pow inv_pow mod inv_mod abs",
       "output divisionByZero"},
      {"BaseMathFLOAT", "add sub inv_sub mul div inv_div pow log_const inv_pow mod inv_mod abs",
       "output divisionByZero unknownOperation"},
      {"ConstMathFLOAT", "add sub inv_sub mul div inv_div pow log_const inv_pow mod inv_mod abs",
       "output divisionByZero unknownOperation"},
      {"MathINT", "add sub inv_sub mul div inv_div mod inv_mod abs", "output divisionByZero"},
      {"MathFLOAT", "add sub inv_sub mul div inv_div mod inv_mod abs", "output divisionByZero"},
  };
  // The stock types must be registered before AddObject can build them by name.
  RegisterStockTypes();
  VXEngine engine(16, 100, 1);
  for (const auto& c : cases) {
    // Each type is added under the same name and path in one engine; only its descriptor is read.
    VXTarget* box = engine.AddObject(c.type, VXStr::Ref("m"), VXStr::Ref("Table.m"), false);
    ASSERT_NE(box, nullptr) << c.type;
    const VXTargetDesc* desc = box->GetDesc();
    std::string slots;
    for (const VXSlotDesc& slot : desc->slots) {
      const std::string name = StockTest::Text(slot.name);
      // The two process slots are left out so the expected lists name only the math slots.
      if (name == "enableProcess" || name == "disableProcess") continue;
      slots += (slots.empty() ? "" : " ") + name;
    }
    std::string signals;
    for (const VXSignalDesc& signal : desc->signals)
      signals += (signals.empty() ? "" : " ") + StockTest::Text(signal.name);
    // The lists are compared as strings, so the descriptor's order matters as well as its names.
    // MathINT and MathFLOAT lack pow and inv_pow. MathFLOAT also lacks log_const and
    // unknownOperation.
    EXPECT_EQ(slots, c.slots) << c.type;
    EXPECT_EQ(signals, c.signals) << c.type;
  }
}

// "const" never set: older tables read it as 0, newer ones as the marker,
// and a loaded state clears the integer marker only.
TEST(MathBoxes, TheUnsetConstantByVersionAndAfterALoad) {
  // One unset-constant box under one engine version, optionally round-tripped through Save and
  // Restore before the poke.
  struct Case {
    const char* type;
    std::int32_t version;
    bool load;
    const char* logged;
  };
  // The poke is 5. Versions 5 and 6 read the constant as 0 and give 5. Versions 7 and 8 give
  // INT64_MIN + 5 = -9223372036854775803. A restore turns the integer result back to 5, while the
  // float result stays at the marker: adding 5 to a float that large leaves it unchanged.
  const Case cases[] = {
      {"BaseMathINT", 6, false, "out int 5"},
      {"BaseMathINT", 5, false, "out int 5"},
      {"BaseMathINT", 7, false, "out int -9223372036854775803"},
      {"ConstMathINT", 8, false, "out int -9223372036854775803"},
      {"BaseMathINT", 8, true, "out int 5"},
      {"BaseMathFLOAT", 6, false, "out float 5.0000"},
      // The probe keeps the first digits of the marker plus 5.
      {"BaseMathFLOAT", 8, false, "out float -340282346638528859811704183484"},
      {"ConstMathFLOAT", 8, true, "out float -340282346638528859811704183484"},
  };
  for (const Case& c : cases) {
    const bool isFloat = std::strstr(c.type, "FLOAT") != nullptr;
    ScriptBench::Options options;
    options.engineVersion = c.version;
    // The engine version comes from the options, so it is set before the bench is built.
    ScriptBench bench(options);
    ASSERT_TRUE(bench.LoadText(BoxSkeleton(c.type, "add", isFloat, nullptr)));
    if (c.load) {
      // Restoring the bench's own saved state is the "load" that these rows test.
      ASSERT_TRUE(bench.Restore(bench.Save()));
    }
    ASSERT_TRUE(bench.Poke("p", isFloat ? "float" : "int", "5"));
    EXPECT_EQ(bench.Log(), std::vector<std::string>{std::string("0.0000 Table.") + c.logged})
        << c.type << " " << c.version << " " << c.load;
  }
}

// The fresh script sets the constant to 11, and the restore must replace it with the saved -3.
TEST(MathBoxes, TheConstantComesBackFromASavedState) {
  ScriptBench saved{ScriptBench::Options{}};
  ASSERT_TRUE(saved.LoadText(BoxSkeleton("ConstMathINT", "mul", false, "-3")));
  const std::vector<std::uint8_t> state = saved.Save();
  ScriptBench fresh{ScriptBench::Options{}};
  ASSERT_TRUE(fresh.LoadText(BoxSkeleton("ConstMathINT", "mul", false, "11")));
  ASSERT_TRUE(fresh.Restore(state));
  // The constant box is read through BaseMathINT, the type that holds `constant`.
  EXPECT_EQ(Find<BaseMathINT>(fresh, "m")->constant, -3);
  ASSERT_TRUE(fresh.Poke("p", "int", "4"));
  // -3 times the poked 4 gives -12, so the slot uses the restored constant.
  EXPECT_EQ(fresh.Log(), std::vector<std::string>{"0.0000 Table.out int -12"});
}

// --- the boxes over a number object ------------------------------------------------

// A poke drives "int"/"float" into the box's slot and "void" into the
// number's "inc1", so the test can change the operand between calls.
std::string NumberBoxSkeleton(const char* type, const char* numberType, const char* slot, const char* number,
                              bool linked) {
  // With `linked` false the box gets no number, which the no-number test uses.
  const bool isFloat = std::strstr(type, "FLOAT") != nullptr;
  const std::string value = isFloat ? "float" : "int";
  std::vector<std::string> lines = {
      "p.connect(\"" + value + "\", m, \"" + slot + "\")", "p.connect(\"void\", n, \"inc1\")",
      "m.connect(\"output\", out, \"" + value + "\")", "m.connect(\"divisionByZero\", dbz, \"void\")",
      std::string("n.Number = ") + number};
  if (linked) lines.push_back("m.number = n");
  return Skeleton({{"p", "Poke"}, {"n", numberType}, {"m", type}, {"out", "Probe"}, {"dbz", "Probe"}}, lines);
}

// The number starts at 4. sub 10 gives 10 - 4 = 6, and inv_sub gives 4 - 10 = -6. div 22 gives 5,
// and inv_mod 3 gives 4 mod 3 = 1. mul first bumps the number to 5, then gives 5 * 2 = 10.
TEST(MathINT, ReadingANumberThatChanges) {
  struct Step {
    const char* slot;
    bool increment;  // the number goes up by one first
    const char* value;
    const char* logged;
  };
  const Step steps[] = {
      {"sub", false, "10", "out int 6"},    {"inv_sub", false, "10", "out int -6"},
      {"mul", true, "2", "out int 10"},     {"div", false, "22", "out int 5"},
      {"inv_mod", false, "3", "out int 1"},
  };
  for (const Step& step : steps) {
    ScriptBench bench{ScriptBench::Options{}};
    ASSERT_TRUE(bench.LoadText(NumberBoxSkeleton("MathINT", "IntNumber", step.slot, "4", true)));
    if (step.increment) {
      ASSERT_TRUE(bench.Poke("p", "void", ""));
    }
    ASSERT_TRUE(bench.Poke("p", "int", step.value));
    EXPECT_EQ(bench.Log(), std::vector<std::string>{std::string("0.0000 Table.") + step.logged}) << step.slot;
  }
}

// 2 * 4 = 8, then inc1 makes the number 5 and the same poke gives 10, so the box reads the number
// at each call.
TEST(MathINT, TheOperandIsReadAtEachCall) {
  ScriptBench bench{ScriptBench::Options{}};
  ASSERT_TRUE(bench.LoadText(NumberBoxSkeleton("MathINT", "IntNumber", "mul", "4", true)));
  ASSERT_TRUE(bench.Poke("p", "int", "2"));
  ASSERT_TRUE(bench.Poke("p", "void", ""));
  ASSERT_TRUE(bench.Poke("p", "int", "2"));
  EXPECT_EQ(bench.Log(), (std::vector<std::string>{"0.0000 Table.out int 8", "0.0000 Table.out int 10"}));
}

// An operand of zero fails the same way as with a constant: 5 / 0, 5 mod 0, 7 / 0 from inv_div
// with value 0, and float 2 mod 0. The float inv_mod row computes 7.5 mod 2 = 1.5.
TEST(MathBoxes, OverANumberTheFailuresAndTheFloatFamily) {
  const struct {
    const char* type;
    const char* numberType;
    const char* number;
    const char* slot;
    const char* value;
    const char* logged;
  } cases[] = {
      {"MathINT", "IntNumber", "0", "div", "5", "dbz void"},
      {"MathINT", "IntNumber", "0", "mod", "5", "dbz void"},
      {"MathINT", "IntNumber", "7", "inv_div", "0", "dbz void"},
      {"MathINT", "IntNumber", "7", "mod", "-22", "out int -1"},
      {"MathINT", "IntNumber", "7", "abs", "-3", "out int 3"},
      {"MathFLOAT", "FloatNumber", "2.0", "div", "3.0", "out float 1.5000"},
      {"MathFLOAT", "FloatNumber", "0.0", "div", "3.0", "dbz void"},
      {"MathFLOAT", "FloatNumber", "2.0", "inv_mod", "0.0", "dbz void"},
      // The family's float remainder and absolute value, as the constant boxes.
      {"MathFLOAT", "FloatNumber", "2.0", "mod", "-7.0", "out float -1.0000"},
      {"MathFLOAT", "FloatNumber", "7.5", "inv_mod", "2.0", "out float 1.5000"},
      {"MathFLOAT", "FloatNumber", "2.0", "abs", "-3.5", "out float 3.5000"},
  };
  for (const auto& c : cases) {
    const bool isFloat = std::strstr(c.type, "FLOAT") != nullptr;
    ScriptBench bench{ScriptBench::Options{}};
    ASSERT_TRUE(bench.LoadText(NumberBoxSkeleton(c.type, c.numberType, c.slot, c.number, true))) << c.type;
    ASSERT_TRUE(bench.Poke("p", isFloat ? "float" : "int", c.value));
    EXPECT_EQ(bench.Log(), std::vector<std::string>{std::string("0.0000 Table.") + c.logged})
        << c.type << " " << c.number << " " << c.slot << " " << c.value;
  }
}

// Value 0 against number 0 would be a division by zero on div and mod. Without a linked number not
// even that failure is signalled, and no slot logs anything.
TEST(MathBoxes, WithoutANumberNothingIsEmitted) {
  for (const char* slot : {"add", "div", "mod", "abs"}) {
    for (const auto& [type, numberType] : {std::pair{"MathINT", "IntNumber"}, {"MathFLOAT", "FloatNumber"}}) {
      const bool isFloat = std::strstr(type, "FLOAT") != nullptr;
      ScriptBench bench{ScriptBench::Options{}};
      ASSERT_TRUE(bench.LoadText(NumberBoxSkeleton(type, numberType, slot, "0", false)));
      ASSERT_TRUE(bench.Poke("p", isFloat ? "float" : "int", "0"));
      EXPECT_TRUE(bench.Log().empty()) << type << " " << slot;
    }
  }
}

// The saved bench links the number; the fresh script does not.
TEST(MathBoxes, TheNumberReferenceIsSaved) {
  ScriptBench saved{ScriptBench::Options{}};
  ASSERT_TRUE(saved.LoadText(NumberBoxSkeleton("MathINT", "IntNumber", "add", "4", true)));
  const std::vector<std::uint8_t> state = saved.Save();
  ScriptBench fresh{ScriptBench::Options{}};
  ASSERT_TRUE(fresh.LoadText(NumberBoxSkeleton("MathINT", "IntNumber", "add", "4", false)));
  ASSERT_TRUE(fresh.Restore(state));
  ASSERT_TRUE(fresh.Poke("p", "int", "1"));
  // After the restore, 1 + 4 = 5 appears, so the link came back with the state.
  EXPECT_EQ(fresh.Log(), std::vector<std::string>{"0.0000 Table.out int 5"});
}

}  // namespace
