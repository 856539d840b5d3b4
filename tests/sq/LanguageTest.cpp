// The language subset, script by script: each case runs in a fresh VM and its
// result is compared as text.

#include <string>

#include "tests/sq/SqFixture.h"

namespace {

// One script and the text its result must produce. The fixture's eval gives either the value as
// text or an "error: " or "compile error: " message.
struct Case {
  const char* source;
  const char* expected;
};

// Every test gets its own VmFixture, so each Case from the arrays below runs in a VM no other case
// has touched.
class LanguageTest : public SqTest::VmFixture, public ::testing::WithParamInterface<Case> {};

// Streaming the source into the failure message names the failing script, not just its index in
// the array.
TEST_P(LanguageTest, Evaluates) {
  const Case& c = GetParam();
  EXPECT_EQ(eval(c.source), c.expected) << c.source;
}

// clang-format off
const Case kArithmetic[] = {
    {"return 1 + 2 * 3", "7"},
    {"return (1 + 2) * 3", "9"},
    {"return 7 / 2", "3"},
    {"return -7 / 2", "-3"},
    {"return -7 % 3", "-1"},
    {"return 7 / 2.0", "3.5"},
    {"return 1.5 + 1", "2.5"},
    {"return 10 % 4.5", "1"},
    {"return 1.0 / 3", "0.333333"},
    {"return 100000000.0", "1e+08"},
    {"return 1e3", "1000"},
    {"return 1.5e-3", "0.0015"},
    {"return 1e39", "inf"},
    {"return 1.0 / 0", "inf"},
    {"return 0x10 + 010", "24"},
    {"return 'a'", "97"},
    {"return '\\n'", "10"},
    {"return 0x7FFFFFFFFFFFFFFF + 1", "-9223372036854775808"},
    {"return 9223372036854775807 * 2", "-2"},
    {"return (-0x7FFFFFFFFFFFFFFF - 1) / -1", "-9223372036854775808"},
    {"return (-0x7FFFFFFFFFFFFFFF - 1) % -1", "0"},
    {"return -(-0x7FFFFFFFFFFFFFFF - 1)", "-9223372036854775808"},
    {"return 1 << 65", "2"},
    {"return -8 >> 1", "-4"},
    {"return -8 >>> 60", "15"},
    {"return 5 & 3 | 8 ^ 1", "9"},
    {"return ~0", "-1"},
    {"return 3 <=> 2", "1"},
    {"return 2 <=> 2.0", "0"},
    {"return \"a\" <=> \"b\"", "-1"},
    {"return 2 - 3 - 4", "-5"},
    {"return 2 * 3 % 4", "2"},
    {"return 1 + 2 << 1", "6"},
};

// Integer 1 equals float 1.0, but equality never converts between strings and numbers or between
// null and false. Tables compare by identity: t == u holds for one table, t == {} does not.
const Case kComparison[] = {
    {"return 1 == 1.0", "true"},
    {"return 1 < 2.5", "true"},
    {"return 3 >= 3", "true"},
    {"return 2 > 2", "false"},
    {"return \"abc\" < \"abd\"", "true"},
    {"return \"ab\" < \"abc\"", "true"},
    {"return null == false", "false"},
    {"return \"1\" == 1", "false"},
    {"return 2 != 2", "false"},
    {"return 1 < 2 == true", "true"},
    {"local t = {}; local u = t; return (t == u) + \" \" + (t == {})", "true false"},
};

// || and && answer one of their operands, not a bool, so 0 || "x" gives x. crash is defined
// nowhere, so the expected values show the right side is skipped once the left decides. 1 || 0 &&
// 0 gives 1, which only holds if && binds tighter than ||.
const Case kLogic[] = {
    {"return 0 || \"x\"", "x"},
    {"return 0 && crash()", "0"},
    {"return 1 || crash()", "1"},
    {"return 1 && 2", "2"},
    {"return null || 0 || \"\"", ""},
    {"return !0", "true"},
    {"return !\"\"", "false"},
    {"return !null", "true"},
    {"return 0.0 ? 1 : 2", "2"},
    {"return -0.0 ? 1 : 2", "2"},
    {"local x = 5; return x < 3 ? \"a\" : x < 6 ? \"b\" : \"c\"", "b"},
    {"return 1 || 0 && 0", "1"},
};

// + runs left to right: "a" + 1 + 2 joins to a12, while 1 + 2 + "a" adds first to give 3a. \x
// reads only hex digits, so \x4g is byte 4 then g. In @"..." a doubled quote is one quote, and
// backslashes and newlines stay as written. Indexing a string gives a character code, 98 for b.
// Float tointeger truncates toward zero (3 + -3 = 0) and clamps out-of-range values.
const Case kStrings[] = {
    {"return \"a\" + 1 + 2", "a12"},
    {"return 1 + 2 + \"a\"", "3a"},
    {"return \"x\" + null + true + 1.5", "xnulltrue1.5"},
    {"return \"tab\\tq\\\"\\x41\\\\\"", "tab\tq\"A\\"},
    {"return \"\\x4g\"", "\x04g"},
    {"return @\"a\"\"b\\n\"", "a\"b\\n"},
    {"return @\"two\nlines\"", "two\nlines"},
    {"return \"abc\"[1]", "98"},
    {"return \"abc\".len()", "3"},
    {"return \"Hello\".toupper() + \"Hello\".tolower()", "HELLOhello"},
    {"return \"hello\".slice(1, -1)", "ell"},
    {"return \"hello\".slice(3)", "lo"},
    {"return \"hello\".find(\"l\")", "2"},
    {"return \"hello\".find(\"l\", 3)", "3"},
    {"return \"hello\".find(\"z\")", "null"},
    {"return \" 42x\".tointeger()", "42"},
    {"return \"2.5\".tofloat() * 2", "5"},
    {"return \"-99999999999999999999\".tointeger()", "-9223372036854775808"},
    {"return (65).tochar()", "A"},
    {"return (3.7).tointeger() + (-3.7).tointeger()", "0"},
    {"return (1e30).tointeger()", "9223372036854775807"},
    {"return (7).tofloat() / 2", "3.5"},
    {"return true.tostring() + (12).tostring()", "true12"},
};

// Traced: i = 5, a = i++ gives a 5 and i 6, then b = ++i gives b and i 7, so 500 + 70 + 7 = 577.
// The compound chain runs x through 10, 15, 12, 24, 6, 2. In the while case odd i continue and i =
// 10 breaks, so s = 2 + 4 + 6 + 8 = 20. A do-while body runs once before its test, giving 11.
// __FILE__ is the name eval compiles under.
const Case kStatements[] = {
    {"// comment\nreturn /* inner */ 1 # another", "1"},
    {"local a = 1\nlocal b = 2\nreturn a + b", "3"},
    {"local a = 1; { local a = 2; } return a", "1"},
    {"local a = 1, b = a + 1; return b", "2"},
    {"local a = 1; { local a = a + 1; return a }", "2"},
    {"local x; return x", "null"},
    {"local a; local b = a = 4; return a + b", "8"},
    {"local a, b; a = b = 3; return a * b", "9"},
    {"local x = 10; x += 5; x -= 3; x *= 2; x /= 4; x %= 4; return x", "2"},
    {"local i = 5; local a = i++; local b = ++i; return a * 100 + b * 10 + i", "577"},
    {"local i = 5; i--; --i; return i", "3"},
    {"local f = 1.5; f++; return f", "2.5"},
    {"local x = 3; if (x > 2) x = 1; else x = 2; return x", "1"},
    {"local x = 0; if (x) return \"a\"; else if (x == 0) return \"b\"; else return \"c\"", "b"},
    {"local x = 1; if (x) { x = 7 }\nelse { x = 8 }\nreturn x", "7"},
    {"local s = 0; local i = 0; while (i < 10) { i++; if (i % 2) continue; if (i > 8) break; s += i } return s",
     "20"},
    {"local s = 0; for (local i = 0; i < 10; i++) { if (i % 2 == 0) continue; s += i } return s", "25"},
    {"local i = 0; for (;;) { if (++i > 3) break; } return i", "4"},
    {"local i = 10; do { i++ } while (i < 5); return i", "11"},
    {"local i = 0; do i += 2; while (i < 7) return i", "8"},
    {"local n = 0; for (local i = 0; i < 3; i++) for (local j = 0; j < 5; j++) { if (j == 2) break; n++ } return n",
     "6"},
    {"local s = 0; for (local i = 0, j = 10; i < j; i++, j--) s++; return s", "5"},
    {"local r = \"\"; for (local i = 0; i < 3; i++) { local c = i * 2; r += c } return r", "024"},
    {"return", "null"},
    {";;; return 4;", "4"},
    {"\n\nreturn __LINE__", "3"},
    {"return __FILE__", "test"},
};

// Closures see later writes to captured locals (x = 5 after capture returns 5) and can change them
// (inc raises n). Each mk() call owns its counter: p reaches 3, q's second call gives 2, so 32.
// Each loop pass captures its own j: 0 + 10 + 200 = 210. A function called through a table slot
// gets that table as this.
const Case kFunctions[] = {
    {"function fib(n) { return n < 2 ? n : fib(n - 1) + fib(n - 2) } return fib(20)", "6765"},
    {"function f(a, b) { return a - b } return f(5, 3)", "2"},
    {"function f() {} return f()", "null"},
    {"local sq = function(x) { return x * x }; return sq(7)", "49"},
    {"local function fact(n) { return n <= 1 ? 1 : n * fact(n - 1) } return fact(10)", "3628800"},
    {"local x = 1; local f = function() { return x }; x = 5; return f()", "5"},
    {"local n = 0; local inc = function() { n++ }; inc(); inc(); return n", "2"},
    {"local a = 1; local f = function() { return function() { return a + 1 } }; a = 10; return f()()", "11"},
    {"function mk() { local c = 0; return function() { c += 1; return c } }"
     " local p = mk(), q = mk(); p(); p(); q(); return p() * 10 + q()", "32"},
    {"local fs = {}; for (local i = 0; i < 3; i++) { local j = i; fs[i] <- function() { return j } }"
     " return fs[0]() + fs[1]() * 10 + fs[2]() * 100", "210"},
    {"local f; { local hidden = 42; f = function() { return hidden } } return f()", "42"},
    {"local g; for (local i = 0; i < 5; i++) { local k = i; g = function() { return k }; if (i == 2) break } "
     "return g()", "2"},
    {"x <- 5; function g() { return x } return g()", "5"},
    {"function outer() { return this.tag } local t = { tag = \"T\", m = outer }; return t.m()", "T"},
    {"local t = { n = 2, function twice() { return n * 2 } }; return t.twice()", "4"},
    {"local t = { n = 3, function get() { local f = function() { return n }; return f() } }; return t.get()", "3"},
    {"return (function(a) { return a + 1 })(1)", "2"},
    {"function mk(x) { return function() { x += 1; return x } } local f = mk(4); f(); return f()", "6"},
    {"return typeof function() {}", "function"},
};

// t[1], t[1.0] and t[true] stay three distinct keys, so len() is 3, and delete answers the removed
// value. A slot named len hides the len method. With n = 1, a = t.n++ takes 1 and leaves 2, then
// --t.n brings both b and t.n back to 1. ::gv reaches the root slot past the local gv: 3 + 1 = 4.
const Case kTables[] = {
    {"local t = { a = { b = 3 } }; return t.a.b", "3"},
    {"local t = { a = 1, b = 2\n c = 3 }; return t.a + t.b + t.c", "6"},
    {"local t = {}; t[1] <- \"one\"; t[\"k\"] <- 2; return t[1] + t.k", "one2"},
    {"local t = { [1 + 1] = \"two\" }; return t[2]", "two"},
    {"local t = { a = 1 }; local old = delete t.a; return old + \"/\" + (\"a\" in t)", "1/false"},
    {"local t = {}; t[1] <- \"i\"; t[1.0] <- \"f\"; t[true] <- \"b\"; return t[1] + t[1.0] + t[true] + t.len()",
     "ifb3"},
    {"local t = { a = 1 }; return t.rawin(\"a\") + \" \" + t.rawget(\"a\")", "true 1"},
    {"local t = {}; t.rawset(\"k\", 5); return t.k", "5"},
    {"local t = { len = 9 }; return t.len", "9"},
    {"local t = { v = 1 }; t.v = t.v + 1; t.v += 1; t.v++; return t.v", "4"},
    {"local t = { n = 1 }; local a = t.n++; local b = --t.n; return a + \" \" + b + \" \" + t.n", "1 1 1"},
    {"local t = { s = \"a\" }; t.s += \"b\"; return t.s", "ab"},
    {"local t = { k = 1 }; local key = \"k\"; t[key] += 4; return t[key]", "5"},
    {"::gv <- 3; local gv = 1; return ::gv + gv", "4"},
    {"g2 <- 1; g2 += 2; g2++; return g2", "4"},
    {"local t = { function f() { return 1 } }; t.f <- function() { return 2 }; return t.f()", "2"},
    {"local t = {}; t.self <- t; return t.self.self == t", "true"},
    {"return getroottable().print == print", "true"},
};

// Field defaults are per instance, so writing a.v leaves b.v at 0. Setting C.n after declaration
// changes what later instances start with. A constructor's return value is ignored, so F() is
// still an instance. _get and _set run for missing keys: x.foo = 3 lands in store, and x.bar comes
// from _get.
const Case kClasses[] = {
    {"class P { v = 0 } local a = P(), b = P(); a.v = 5; return a.v + b.v", "5"},
    {"class P { x = 1; constructor(a) { x = a } function get() { return x * 2 } } return P(21).get()", "42"},
    {"class A { function f() { return 1 } } class B extends A { function g() { return f() + 1 } }"
     " local b = B(); return b.g() + \" \" + (b instanceof A) + \" \" + (A() instanceof B)", "2 true false"},
    {"class A { function who() { return \"A\" } } class B extends A { function who() { return \"B\" } }"
     " return A().who() + B().who()", "AB"},
    {"class A { x = 1; constructor() { x = 5 } } class B extends A {} return B().x", "5"},
    {"class C { static count = 3 } return C.count", "3"},
    {"class C { n = 0 } C.n = 4; return C().n", "4"},
    {"class F { constructor() { return 5 } } return typeof F()", "instance"},
    {"class Q {} return typeof Q + typeof Q()", "classinstance"},
    {"class V { store = null; constructor() { store = {} } function _get(k) { return \"get:\" + k }"
     " function _set(k, val) { store[k] <- val } } local x = V(); x.foo = 3; return x.bar + x.store.foo", "get:bar3"},
    {"class W { a = 1; function m() { a++; return a } } local w = W(); w.m(); return w.m()", "3"},
    {"local K = class { v = 7 }; return K().v", "7"},
    {"class T { function get() { return this } } local t = T(); return t.get() == t", "true"},
    {"class T { x = 1 } local t = T(); return (\"x\" in t) + \" \" + (\"y\" in T)", "true false"},
    {"class T { constructor(a, b) { s = a + b } s = 0 } return T(2, 3).s", "5"},
};

// Integer division stays an integer (1 / 2), and one float operand makes the result a float.
const Case kTypes[] = {
    {"return typeof 1 + typeof 1.0 + typeof \"\" + typeof null + typeof {} + typeof print + typeof true",
     "integerfloatstringnulltablefunctionbool"},
    {"return type(1.5)", "float"},
    {"return typeof (1 / 2)", "integer"},
    {"return typeof (1 / 2.0)", "float"},
    {"return typeof (1 == 1)", "bool"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Arithmetic, LanguageTest, ::testing::ValuesIn(kArithmetic));
// Each array is its own instantiation, whose name prefixes the generated test names, so a failure
// shows its group.
INSTANTIATE_TEST_SUITE_P(Comparison, LanguageTest, ::testing::ValuesIn(kComparison));
INSTANTIATE_TEST_SUITE_P(Logic, LanguageTest, ::testing::ValuesIn(kLogic));
INSTANTIATE_TEST_SUITE_P(Strings, LanguageTest, ::testing::ValuesIn(kStrings));
INSTANTIATE_TEST_SUITE_P(Statements, LanguageTest, ::testing::ValuesIn(kStatements));
INSTANTIATE_TEST_SUITE_P(Functions, LanguageTest, ::testing::ValuesIn(kFunctions));
INSTANTIATE_TEST_SUITE_P(Tables, LanguageTest, ::testing::ValuesIn(kTables));
INSTANTIATE_TEST_SUITE_P(Classes, LanguageTest, ::testing::ValuesIn(kClasses));
INSTANTIATE_TEST_SUITE_P(Types, LanguageTest, ::testing::ValuesIn(kTypes));

using PrintTest = SqTest::VmFixture;

// error() sends its text to the error handler without stopping the script, which still returns
// null. print adds no separator between outputs.
TEST_F(PrintTest, PrintAndErrorGoToTheirHandlers) {
  EXPECT_EQ(eval("print(\"a\"); print(1); print(2.5); error(\"bad\"); return null"), "null");
  EXPECT_EQ(printed, "a12.5");
  EXPECT_EQ(errors, "bad");
}

// onPrint treats its text argument as a printf format, yet %s and %d must come out literally,
// unexpanded.
TEST_F(PrintTest, PercentSignsArePrintedAsText) {
  eval("print(\"100%s %d\")");
  EXPECT_EQ(printed, "100%s %d");
}

}  // namespace
