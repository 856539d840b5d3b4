// Outside text must not crash the VM or exhaust memory: nesting depth, call
// depth, native re-entry, stack size, string size and the step limit each end
// in a clean compile or run-time error, after which the VM still works.

#include <string>

#include "tests/sq/SqFixture.h"

namespace {

using LimitsTest = SqTest::VmFixture;

// Concatenates n copies of s; an n of zero or less gives an empty string.
std::string repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

struct NestingCase {
  const char* name;
  std::string source;
};

// Each source nests its construct 3000 to 5000 levels deep, and every one must fail with the same
// compile error rather than crash.
TEST_F(LimitsTest, DeepNestingIsACompileError) {
  const NestingCase cases[] = {
      {"parentheses", "return " + repeat("(", 5000) + "1" + repeat(")", 5000)},
      {"blocks", repeat("{", 5000) + repeat("}", 5000)},
      {"unary", "return " + repeat("- !", 5000) + "1"},
      {"tables", "return " + repeat("{a=", 5000) + "1" + repeat("}", 5000)},
      {"functions", repeat("function f() {", 3000) + repeat("}", 3000)},
      {"ternaries", "return " + repeat("1 ? 2 : ", 5000) + "3"},
      {"assignments", "local a; " + repeat("a = ", 5000) + "1"},
      {"ifs", repeat("if (1) ", 5000) + "return 1"},
      {"calls", "return f" + repeat("(f", 5000) + repeat(")", 5000)},
  };
  for (const NestingCase& c : cases) {
    EXPECT_EQ(eval(c.source), "compile error: script nesting too deep") << c.name;
  }
  // Moderate nesting is fine.
  EXPECT_EQ(eval("return " + repeat("(", 40) + "7" + repeat(")", 40)), "7");
}

// 20001 call arguments and 20000 locals in one function are both rejected with the same message.
TEST_F(LimitsTest, HugeFunctionsAreACompileError) {
  std::string args = "print(" + repeat("1,", 20000) + "1)";
  EXPECT_EQ(eval(args), "compile error: expression too complex");
  std::string locals = repeat("local a = 1;", 20000);
  EXPECT_EQ(eval(locals), "compile error: expression too complex");
}

// The final eval proves the VM still runs scripts after the overflow.
TEST_F(LimitsTest, EndlessRecursionIsARuntimeError) {
  EXPECT_EQ(eval("function f(n) { return f(n + 1) } return f(0)"), "error: stack overflow");
  EXPECT_EQ(eval("function g(n) { local a = n, b = n, c = n; return g(n + 1) + a } return g(0)"),
            "error: stack overflow");
  EXPECT_EQ(eval("return 1"), "1");
}

TEST_F(LimitsTest, DeepButFiniteRecursionWorks) {
  EXPECT_EQ(eval("function depth(n) { return n == 0 ? 0 : 1 + depth(n - 1) } return depth(5000)"), "5000");
}

// Slot 1 is this and slot 2 the script function passed in. The function is pushed, then the root
// table as this and the function again as its argument. bounce hands itself back to reenter, so
// native and script calls alternate until the VM stops them.
SQInteger reenter(HSQUIRRELVM v) {
  // Calls the script function given as argument, which calls back here.
  sq_push(v, 2);
  sq_pushroottable(v);
  sq_push(v, 2);
  // Returning SQ_ERROR carries the overflow up through every native frame, while returning 1 hands
  // back the value the call left on top.
  if (SQ_FAILED(sq_call(v, 2, SQTrue, SQFalse))) return SQ_ERROR;
  return 1;
}

// Registers reenter in the root table: push root, key and closure, create the slot at -3, then pop
// the root.
TEST_F(LimitsTest, NativeReentryIsBounded) {
  sq_pushroottable(v);
  sq_pushstring(v, "reenter", -1);
  sq_newclosure(v, reenter, 0);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  EXPECT_EQ(eval("function bounce(self) { return reenter(self) } return reenter(bounce)"),
            "error: native stack overflow");
  EXPECT_EQ(eval("return 2"), "2");
}

// _get for the missing key a looks up ax, which is missing too, then axx, without end.
TEST_F(LimitsTest, MetamethodRecursionIsBounded) {
  EXPECT_EQ(eval("class R { function _get(k) { return this[k + \"x\"] } } return R().a"),
            "error: native stack overflow");
  EXPECT_EQ(eval("return 3"), "3");
}

TEST_F(LimitsTest, StepLimitEndsEndlessLoops) {
  sq_setsteplimit(v, 10000);
  EXPECT_EQ(eval("while (1) {}"), "error: instruction limit exceeded");
  // Exhausted stays exhausted until the limit is set again.
  EXPECT_EQ(eval("return 1"), "error: instruction limit exceeded");
  sq_setsteplimit(v, 10000);
  EXPECT_EQ(eval("local i = 0; while (i < 100) i++; return i"), "100");
  // With 0 set, a loop far longer than the earlier 10000-step limit runs to completion.
  sq_setsteplimit(v, 0);
  EXPECT_EQ(eval("local i = 0; while (i < 100000) i++; return i"), "100000");
}

TEST_F(LimitsTest, StepLimitCountsStringWork) {
  // Few instructions, much copying: the copying is what the limit counts.
  sq_setsteplimit(v, 2000);
  // Twenty doublings of 16 characters reach 16 × 2^20, over 16 million, while the loop runs only a
  // few instructions per pass.
  EXPECT_EQ(eval("local s = \"0123456789abcdef\"; for (local i = 0; i < 20; i++) s += s; return s.len()"),
            "error: instruction limit exceeded");
}

TEST_F(LimitsTest, StringsHaveAMaximumLength) {
  // Nothing in the loop ends it, so the length limit is the only way out.
  EXPECT_EQ(eval("local s = \"0123456789abcdef\"; while (true) s += s"), "error: string too long");
  EXPECT_EQ(eval("return \"ok\""), "ok");
}

TEST_F(LimitsTest, LiteralsOutOfRangeAreDefined) {
  EXPECT_EQ(eval("return 18446744073709551617"), "1");  // wraps like 64-bit arithmetic
  // All 64 bits set reads back as -1.
  EXPECT_EQ(eval("return 0xFFFFFFFFFFFFFFFF"), "-1");
  EXPECT_EQ(eval("return 1e999"), "inf");
  EXPECT_EQ(eval("return 1e-999"), "0");
  EXPECT_EQ(eval("return 0." + repeat("0", 400) + "1"), "0");
  EXPECT_EQ(eval("return " + repeat("9", 400) + ".0"), "inf");
  EXPECT_EQ(eval("return (-1e30).tointeger()"), "-9223372036854775808");
  // Converting NaN to an integer gives 0.
  EXPECT_EQ(eval("return (0.0 / 0.0).tointeger()"), "0");
}

}  // namespace
