// Compile errors (with source, line and column), run-time errors, the error
// handler, and the VM staying usable after every kind of failure.

#include <string>

#include "tests/sq/SqFixture.h"

namespace {

// Checks that failed compiles report their message with the chunk name and a 1-based line and
// column through the compile-error callback, leave the stack unchanged and set the VM's last
// error. Each run-time case is evaluated through the fixture's eval and must fail with its exact
// message; a second eval then proves the VM still works. Further tests cover how the buffer size
// and zero bytes end the text, effects that survive an error, and the error handler. The handler
// is installed by sq_seterrorhandler, which takes the closure or null at the stack top and is
// called only for calls that raise errors. recordingHandler reaches the fixture owning the VM and
// appends one line per call to its errors text.
struct CompileCase {
  const char* source;
  const char* message;
  SQInteger line;
  SQInteger column;
};

class CompileErrorTest : public SqTest::VmFixture, public ::testing::WithParamInterface<CompileCase> {};

TEST_P(CompileErrorTest, ReportsMessageAndPosition) {
  const CompileCase& c = GetParam();
  const std::string src = c.source;
  const SQInteger top = sq_gettop(v);
  EXPECT_TRUE(
      SQ_FAILED(sq_compilebuffer(v, src.data(), static_cast<SQInteger>(src.size()), "menu.cfg", SQTrue)));
  // A failed compile pushes nothing.
  EXPECT_EQ(sq_gettop(v), top);
  // Exactly one report per failed compile; more would mean the callback fired again.
  ASSERT_EQ(compileErrors.size(), 1u) << src;
  EXPECT_EQ(compileErrors[0].message, c.message) << src;
  EXPECT_EQ(compileErrors[0].source, "menu.cfg");
  EXPECT_EQ(compileErrors[0].line, c.line) << src;
  EXPECT_EQ(compileErrors[0].column, c.column) << src;
  // The message is also the VM's last error.
  EXPECT_EQ(lastError(), c.message);
}

// clang-format off
const CompileCase kCompileCases[] = {
    {"local x = ;", "expression expected", 1, 11},
    {"return 1 +\n", "expression expected", 2, 1},
    {"\n\n   foo(", "expression expected", 3, 8},
    {"local s = \"abc", "unfinished string", 1, 15},
    {"local s = \"ab\ncd\"", "newline in a constant", 1, 14},
    {"a b", "end of statement expected (; or lf)", 1, 3},
    {"x++ ++", "end of statement expected (; or lf)", 1, 5},
    {"if (1) a(); b() else c()", "end of statement expected (; or lf)", 1, 17},
    {"break", "'break' has to be in a loop block", 1, 1},
    {"function f() { continue }", "'continue' has to be in a loop block", 1, 16},
    {"x = \"\\q\"", "unrecognised escape char", 1, 7},
    {"x = \"\\x\"", "hexadecimal number expected", 1, 8},
    {"if (1 { }", "expected ')'", 1, 7},
    {"{", "expected '}'", 1, 2},
    {"local 5 = 1", "expected 'identifier'", 1, 7},
    {"1 = 2", "can't assign expression", 1, 3},
    {"f() += 1", "can't assign expression", 1, 5},
    {"local a; a <- 1", "can't 'create' a local slot", 1, 12},
    {"(1)++", "can't '++' or '--' an expression", 1, 4},
    {"delete x", "can't delete an expression", 1, 9},
    {"/* open", "missing \"*/\" in comment", 1, 8},
    {"0x", "hexadecimal number expected", 1, 3},
    {"0x12345678901234567", "too many digits for an Hex number", 1, 19},
    {"'ab'", "invalid character", 1, 5},
    {"''", "invalid character", 1, 3},
    {"return 09", "invalid octal number", 1, 9},
    {"1e", "exponent expected", 1, 3},
    {"$", "unexpected character", 1, 1},
    {"local t = { 1 }", "expected a member declaration", 1, 13},
    {"class A { 5 }", "expected a member declaration", 1, 11},
    {"function f(a, ...) {}", "variable arguments are not supported", 1, 15},
    {"function f(a = 1) {}", "default parameters are not supported", 1, 14},
    {"switch (x) {}", "'switch' is not supported", 1, 1},
    {"foreach (a in b) {}", "'foreach' is not supported", 1, 1},
    {"try {} catch (e) {}", "'try' is not supported", 1, 1},
    {"local c = clone x", "'clone' is not supported", 1, 11},
    {"return base", "'base' is not supported", 1, 8},
    {"f(1 2)", "expected ')' or ','", 1, 5},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(All, CompileErrorTest, ::testing::ValuesIn(kCompileCases));

using CompileTest = SqTest::VmFixture;

TEST_F(CompileTest, NoHandlerCallWithoutRaiseError) {
  // With raise-error off, the callback stays silent but the last error is still set.
  EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(v, "local = 1", 9, "x", SQFalse)));
  EXPECT_TRUE(compileErrors.empty());
  EXPECT_EQ(lastError(), "expected 'identifier'");
}

TEST_F(CompileTest, EmptyAndNullBuffersCompileToAFunctionReturningNull) {
  EXPECT_EQ(eval(""), "null");
  // A null buffer of size zero compiles and pushes a closure, which is popped.
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, nullptr, 0, nullptr, SQTrue)));
  sq_pop(v, 1);
  // A null buffer with a nonzero size, or a negative size, fails.
  EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(v, nullptr, 5, "x", SQTrue)));
  EXPECT_TRUE(SQ_FAILED(sq_compilebuffer(v, "abc", -1, "x", SQTrue)));
}

TEST_F(CompileTest, TextEndsAtTheGivenSizeOrAtAZeroByte) {
  const char text[] = "return 1 + 2; garbage ]]]";
  // Size 13 covers exactly "return 1 + 2;", so the trailing garbage is never read.
  ASSERT_TRUE(SQ_SUCCEEDED(sq_compilebuffer(v, text, 13, "x", SQTrue)));
  sq_pop(v, 1);
  // 21 bytes: "return 5" (8), the zero byte, then 12 bytes of garbage that must be ignored.
  const std::string withZero("return 5\0 garbage ]]]", 21);
  EXPECT_EQ(eval(withZero), "5");
}

// ------------------------------------------------------------ run time

struct RuntimeCase {
  const char* source;
  const char* message;
};

class RuntimeErrorTest : public SqTest::VmFixture, public ::testing::WithParamInterface<RuntimeCase> {};

TEST_P(RuntimeErrorTest, FailsWithMessage) {
  const RuntimeCase& c = GetParam();
  // eval turns a failure into "error: " followed by the message.
  EXPECT_EQ(eval(c.source), std::string("error: ") + c.message);
  // The VM goes on working.
  EXPECT_EQ(eval("return 40 + 2"), "42");
}

// clang-format off
const RuntimeCase kRuntimeCases[] = {
    {"return foo", "the index 'foo' does not exist"},
    {"y = 1", "the index 'y' does not exist"},
    {"y += 1", "the index 'y' does not exist"},
    {"y++", "the index 'y' does not exist"},
    {"return 1 / 0", "division by zero"},
    {"return 1 % 0", "modulo by zero"},
    {"return {} + 1", "arith op + on between 'table' and 'integer'"},
    {"return null * 2", "arith op * on between 'null' and 'integer'"},
    {"local x = null; x++", "arith op + on between 'null' and 'integer'"},
    {"return 1 < \"a\"", "comparison between 'integer' and 'string'"},
    {"return -{}", "attempt to negate a table"},
    {"return ~1.5", "attempt to perform a bitwise op on a float"},
    {"return 1 & 1.0", "bitwise op between 'integer' and 'float'"},
    {"local x = 1; x()", "attempt to call 'integer'"},
    {"function f(a) {} f()", "wrong number of parameters"},
    {"function f(a) {} f(1, 2)", "wrong number of parameters"},
    {"return \"abc\"[5]", "index out of range"},
    {"return \"abc\"[-1]", "index out of range"},
    {"local t = {}; return t.x.y", "the index 'x' does not exist"},
    {"local t = null; return t.x", "the index 'x' does not exist"},
    {"local t = null; t.x = 1", "trying to set 'null'"},
    {"local n = 5; n.x <- 1", "indexing integer with string"},
    {"delete ::nothing", "the index 'nothing' does not exist"},
    {"local s = \"x\"; delete s.y", "cannot delete a slot from string"},
    {"class A {} return A() instanceof 5", "cannot apply instanceof between a instance and a integer"},
    {"class A {} local a = A(); a.q <- 1", "class instances do not support the new slot operator"},
    {"class A {} local a = A(); a.q = 1", "the index 'q' does not exist"},
    {"class A {} local a = A(); A.z <- 1", "trying to modify a class that has already been instantiated"},
    {"class A {} class B extends A {} A.z <- 1", "trying to modify a class that has already been instantiated"},
    {"class B extends 5 {}", "trying to inherit from a integer"},
    {"local t = {}; t[null] <- 1", "null cannot be used as index"},
    {"assert(1 == 2)", "assertion failed"},
    {"\"abc\".slice(5)", "slice out of range"},
    {"\"abc\".slice(2, 1)", "slice out of range"},
    {"\"x\".tointeger()", "cannot convert the string"},
    {"print()", "wrong number of parameters"},
    {"\"abc\".slice(\"a\")", "parameter 1 has an invalid type 'string' ; expected: 'integer|float'"},
    {"function f() { return g() } function g() { return 1 / 0 } f()", "division by zero"},
    {"class T { function _get(k) { return 1 / 0 } } return T().x", "division by zero"},
    {"class T { constructor() { 1 / 0 } } T()", "division by zero"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(All, RuntimeErrorTest, ::testing::ValuesIn(kRuntimeCases));

using RuntimeTest = SqTest::VmFixture;

TEST_F(RuntimeTest, EffectsBeforeAnErrorStay) {
  // The assignments run before the failing read, so g keeps the value 2.
  EXPECT_EQ(eval("g <- 1; g = 2; return nope"), "error: the index 'nope' does not exist");
  EXPECT_EQ(eval("return g"), "2");
}

TEST_F(RuntimeTest, CapturedLocalsOfAbortedFramesKeepTheirValues) {
  // The error unwinds two frames whose locals a kept closure still reads.
  EXPECT_EQ(
      eval("function inner() { local secret = 41; ::keep <- function() { return secret + 1 }; return 1 / 0 }"
           " function outer() { local pad = 0; return inner() } outer()"),
      "error: division by zero");
  // The captured local survives the unwinding of both frames: 41 + 1.
  EXPECT_EQ(eval("return keep()"), "42");
}

SQInteger recordingHandler(HSQUIRRELVM v) {
  auto* self = SqTest::VmFixture::of(v);
  const SQChar* msg = nullptr;
  std::string line = "handler:";
  // The error value is argument 2; argument 1 is `this`.
  if (SQ_SUCCEEDED(sq_getstring(v, 2, &msg))) line += msg;
  SQStackInfos si;
  // Walks levels from 0 until sq_stackinfos fails; level 0 is the handler itself, which shows up
  // as "handler@NATIVE:-1".
  for (SQInteger level = 0; SQ_SUCCEEDED(sq_stackinfos(v, level, &si)); ++level) {
    line += std::string(" [") + si.funcname + "@" + si.source + ":" + std::to_string(si.line) + "]";
  }
  // Appends, so several handler calls would concatenate their lines.
  self->errors += line;
  return 0;
}

TEST_F(RuntimeTest, NativeErrorHandlerSeesTheErrorAndTheCallStack) {
  sq_newclosure(v, recordingHandler, 0);
  // This name is what the handler's own stack entry shows.
  sq_setnativeclosurename(v, -1, "handler");
  sq_seterrorhandler(v);
  EXPECT_EQ(eval("function deep() {\n  return 1 / 0\n}\ndeep()"), "error: division by zero");
  EXPECT_EQ(errors, "handler:division by zero [handler@NATIVE:-1] [deep@test:2] [main@test:4]");
}

TEST_F(RuntimeTest, ScriptErrorHandlerIsCalledOncePerRaisingCall) {
  EXPECT_EQ(eval("::seen <- \"\"; return 0"), "0");
  // Running the chunk returns the handler function; sq_remove then drops the chunk's closure
  // beneath that result, leaving only the function for sq_seterrorhandler.
  compile("return function(e) { ::seen += \"<\" + e + \">\" }");
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue)));
  sq_remove(v, -2);
  sq_seterrorhandler(v);
  EXPECT_EQ(eval("return missing"), "error: the index 'missing' does not exist");
  // A single bracketed message shows the handler ran once.
  EXPECT_EQ(eval("return seen"), "<the index 'missing' does not exist>");
}

TEST_F(RuntimeTest, NoHandlerCallWithoutRaiseError) {
  sq_newclosure(v, recordingHandler, 0);
  sq_seterrorhandler(v);
  compile("return 1 / 0");
  sq_pushroottable(v);
  // Raise-error off: the handler must not run, yet the message is kept.
  EXPECT_TRUE(SQ_FAILED(sq_call(v, 1, SQFalse, SQFalse)));
  // A failed call pushes no result, so only the closure is popped.
  sq_pop(v, 1);
  EXPECT_EQ(errors, "");
  EXPECT_EQ(lastError(), "division by zero");
}

TEST_F(RuntimeTest, AFailingErrorHandlerDoesNotRecurseOrHideTheError) {
  compile("return function(e) { return 1 / 0 }");
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQTrue, SQTrue)));
  sq_remove(v, -2);
  sq_seterrorhandler(v);
  // The handler's own division error neither replaces the original message nor triggers the
  // handler again.
  EXPECT_EQ(eval("return nope"), "error: the index 'nope' does not exist");
  EXPECT_EQ(eval("return 3"), "3");
}

TEST_F(RuntimeTest, ErrorHandlerCanBeRemovedWithNull) {
  sq_newclosure(v, recordingHandler, 0);
  sq_seterrorhandler(v);
  // Pushing null and setting it removes the previous handler.
  sq_pushnull(v);
  sq_seterrorhandler(v);
  EXPECT_EQ(eval("return 1 / 0"), "error: division by zero");
  EXPECT_EQ(errors, "");
}

TEST_F(RuntimeTest, WrongTypeIsNotTakenAsErrorHandler) {
  const SQInteger top = sq_gettop(v);
  sq_pushinteger(v, 3);
  sq_seterrorhandler(v);
  // An integer is not installed as the handler, and the caller has to pop it.
  EXPECT_EQ(sq_gettop(v), top + 1);  // left where it was
  sq_pop(v, 1);
}

}  // namespace
