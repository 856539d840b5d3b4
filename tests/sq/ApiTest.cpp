// The C interface: stack indices and their checks, pushing and reading
// values, slots, calls, native closures with free variables and parameter
// checks, user data and raw object handles.

#include <cstring>
#include <string>

#include "tests/sq/SqFixture.h"
#include "tests/support/FatalCatcher.h"

namespace {

using ApiTest = SqTest::VmFixture;

// Six values give indices 1..6. A negative index counts from the top, so -4 is index 3.
TEST_F(ApiTest, PushAndReadBackEveryBasicType) {
  int marker = 0;
  sq_pushnull(v);
  sq_pushinteger(v, -5);
  sq_pushfloat(v, 2.5f);
  sq_pushbool(v, SQTrue);
  sq_pushstring(v, "hello", -1);
  sq_pushuserpointer(v, &marker);
  ASSERT_EQ(sq_gettop(v), 6);
  EXPECT_EQ(sq_gettype(v, 1), OT_NULL);
  EXPECT_EQ(sq_gettype(v, 2), OT_INTEGER);
  EXPECT_EQ(sq_gettype(v, -4), OT_FLOAT);
  EXPECT_EQ(sq_gettype(v, -3), OT_BOOL);
  EXPECT_EQ(sq_gettype(v, 5), OT_STRING);
  EXPECT_EQ(sq_gettype(v, -1), OT_USERPOINTER);

  SQInteger i = 0;
  SQFloat f = 0;
  SQBool b = SQFalse;
  const SQChar* s = nullptr;
  SQUserPointer p = nullptr;
  EXPECT_EQ(sq_getinteger(v, 2, &i), SQ_OK);
  EXPECT_EQ(i, -5);
  EXPECT_EQ(sq_getfloat(v, 3, &f), SQ_OK);
  EXPECT_EQ(f, 2.5f);
  EXPECT_EQ(sq_getbool(v, 4, &b), SQ_OK);
  EXPECT_EQ(b, SQTrue);
  EXPECT_EQ(sq_getstring(v, 5, &s), SQ_OK);
  EXPECT_STREQ(s, "hello");
  // For a string, sq_getsize returns its length without the terminator.
  EXPECT_EQ(sq_getsize(v, 5), 5);
  EXPECT_EQ(sq_getuserpointer(v, 6, &p), SQ_OK);
  EXPECT_EQ(p, &marker);
  sq_pop(v, 6);
  EXPECT_EQ(sq_gettop(v), 0);
}

TEST_F(ApiTest, NumbersConvertButOtherTypesDoNot) {
  sq_pushfloat(v, -3.75f);
  sq_pushinteger(v, 7);
  sq_pushstring(v, "7", -1);
  SQInteger i = 99;
  SQFloat f = 99;
  SQBool b = SQTrue;
  const SQChar* s = "untouched";
  EXPECT_EQ(sq_getinteger(v, 1, &i), SQ_OK);
  // A float read as an integer is truncated toward zero: -3.75 gives -3.
  EXPECT_EQ(i, -3);
  EXPECT_EQ(sq_getfloat(v, 2, &f), SQ_OK);
  EXPECT_EQ(f, 7.0f);
  EXPECT_TRUE(SQ_FAILED(sq_getbool(v, 2, &b)));  // an integer is no bool
  // A failed read leaves the output variable as it was.
  EXPECT_EQ(b, SQTrue);
  EXPECT_TRUE(SQ_FAILED(sq_getinteger(v, 3, &i)));
  EXPECT_TRUE(SQ_FAILED(sq_getstring(v, 2, &s)));
  EXPECT_STREQ(s, "untouched");
  sq_pop(v, 3);
}

TEST_F(ApiTest, StringsKeepEmbeddedZerosAndNullPushesNull) {
  // An explicit length keeps the embedded zero.
  sq_pushstring(v, "a\0b", 3);
  EXPECT_EQ(sq_getsize(v, -1), 3);
  const SQChar* s = nullptr;
  sq_getstring(v, -1, &s);
  EXPECT_EQ(std::memcmp(s, "a\0b", 4), 0);  // and still zero-terminated
  // A null string pushes null, whatever length is given.
  sq_pushstring(v, nullptr, 4);
  EXPECT_EQ(sq_gettype(v, -1), OT_NULL);
  sq_pop(v, 2);
}

TEST_F(ApiTest, ToStringAndToBool) {
  sq_pushinteger(v, 12);
  sq_pushfloat(v, 0.5f);
  sq_pushnull(v);
  sq_pushstring(v, "", 0);
  EXPECT_EQ(text(1), "12");
  EXPECT_EQ(text(2), "0.5");
  EXPECT_EQ(text(3), "null");
  SQBool b = SQFalse;
  sq_tobool(v, 3, &b);
  EXPECT_EQ(b, SQFalse);
  sq_tobool(v, 4, &b);
  // null converts to false, while every string, even an empty one, is true.
  EXPECT_EQ(b, SQTrue);  // the empty string is true
  sq_pop(v, 4);
}

TEST_F(ApiTest, SetTopGrowsWithNullsAndShrinks) {
  sq_pushinteger(v, 1);
  // Raising the top fills the new slots with null.
  sq_settop(v, 4);
  EXPECT_EQ(sq_gettop(v), 4);
  EXPECT_EQ(sq_gettype(v, 4), OT_NULL);
  sq_settop(v, 1);
  EXPECT_EQ(sq_gettop(v), 1);
  sq_settop(v, 0);
  EXPECT_EQ(sq_gettop(v), 0);
}

TEST_F(ApiTest, PushCopiesAndRemoveShifts) {
  sq_pushinteger(v, 1);
  sq_pushinteger(v, 2);
  sq_pushinteger(v, 3);
  // 1,2,3 becomes 1,2,3,1 after sq_push, then 1,3,1 after removing index 2, read as 131.
  sq_push(v, 1);
  sq_remove(v, 2);
  ASSERT_EQ(sq_gettop(v), 3);
  SQInteger a = 0, b = 0, c = 0;
  sq_getinteger(v, 1, &a);
  sq_getinteger(v, 2, &b);
  sq_getinteger(v, 3, &c);
  EXPECT_EQ(a * 100 + b * 10 + c, 131);
  sq_poptop(v);
  EXPECT_EQ(sq_gettop(v), 2);
  sq_pop(v, 2);
}

TEST_F(ApiTest, ResultCallsRefuseIndicesOutsideTheFrame) {
  sq_pushinteger(v, 1);
  SQInteger i = 0;
  HSQOBJECT o;
  // Index 0, an index above the top and one below the frame are all refused by calls that return a
  // status, and the stack is left unchanged.
  for (SQInteger bad : {0, 2, -2, 1000, -1000}) {
    EXPECT_EQ(sq_getinteger(v, bad, &i), SQ_ERROR) << bad;
    EXPECT_EQ(sq_tostring(v, bad), SQ_ERROR) << bad;
    EXPECT_EQ(sq_getstackobj(v, bad, &o), SQ_ERROR) << bad;
    EXPECT_EQ(sq_settypetag(v, bad, nullptr), SQ_ERROR) << bad;
    EXPECT_EQ(sq_createinstance(v, bad), SQ_ERROR) << bad;
    EXPECT_EQ(sq_getsize(v, bad), SQ_ERROR) << bad;
  }
  EXPECT_EQ(sq_gettop(v), 1);
  sq_pop(v, 1);
}

TEST_F(ApiTest, CallsWithoutResultStopOnIndicesOutsideTheFrame) {
  sq_pushinteger(v, 1);
  // Calls with no status to return stop the program on a bad index instead.
  EXPECT_FATAL(sq_gettype(v, 2));
  EXPECT_FATAL(sq_gettype(v, 0));
  EXPECT_FATAL(sq_push(v, -2));
  EXPECT_FATAL(sq_remove(v, 3));
  EXPECT_FATAL(sq_pop(v, 2));
  EXPECT_FATAL(sq_pop(v, -1));
  EXPECT_FATAL(sq_settop(v, -1));
  SQBool b;
  EXPECT_FATAL(sq_tobool(v, 5, &b));
  // Two free variables need two values, and only one is on the stack.
  EXPECT_FATAL(sq_newclosure(
      v, [](HSQUIRRELVM) -> SQInteger { return 0; }, 2));
  EXPECT_EQ(sq_gettop(v), 1);
  sq_pop(v, 1);
  EXPECT_FATAL(sq_poptop(v));
  EXPECT_FATAL(sq_seterrorhandler(v));
}

TEST_F(ApiTest, TableSlots) {
  sq_newtable(v);
  sq_pushstring(v, "k", -1);
  sq_pushinteger(v, 5);
  // -3 is the table under key and value. newslot pops both, leaving only the table.
  ASSERT_EQ(sq_newslot(v, -3, SQFalse), SQ_OK);
  ASSERT_EQ(sq_gettop(v), 1);
  EXPECT_EQ(sq_getsize(v, 1), 1);

  sq_pushstring(v, "k", -1);
  sq_pushinteger(v, 6);
  EXPECT_EQ(sq_set(v, 1), SQ_OK);
  sq_pushstring(v, "k", -1);
  ASSERT_EQ(sq_get(v, 1), SQ_OK);
  SQInteger i = 0;
  sq_getinteger(v, -1, &i);
  EXPECT_EQ(i, 6);
  sq_pop(v, 1);

  // A missing key: set fails (slots are made with newslot), get fails.
  sq_pushstring(v, "missing", -1);
  sq_pushinteger(v, 1);
  // set changes only an existing slot. Failing set and get still pop what they were given, so the
  // top stays 1.
  EXPECT_EQ(sq_set(v, 1), SQ_ERROR);
  sq_pushstring(v, "missing", -1);
  EXPECT_EQ(sq_get(v, 1), SQ_ERROR);
  EXPECT_EQ(sq_gettop(v), 1);
  EXPECT_EQ(lastError(), "the index 'missing' does not exist");

  sq_pushstring(v, "raw", -1);
  sq_pushbool(v, SQTrue);
  EXPECT_EQ(sq_rawset(v, 1), SQ_OK);
  sq_pushstring(v, "raw", -1);
  EXPECT_EQ(sq_rawget(v, 1), SQ_OK);
  EXPECT_EQ(sq_gettype(v, -1), OT_BOOL);
  sq_pop(v, 1);

  sq_pushstring(v, "k", -1);
  // With the last argument true, the removed value is left on top, so 6 can be read back.
  EXPECT_EQ(sq_deleteslot(v, 1, SQTrue), SQ_OK);
  sq_getinteger(v, -1, &i);
  EXPECT_EQ(i, 6);
  sq_pop(v, 1);
  // The "raw" slot is the only one left.
  EXPECT_EQ(sq_getsize(v, 1), 1);

  sq_pushnull(v);
  sq_pushinteger(v, 1);
  // A null key is refused.
  EXPECT_EQ(sq_newslot(v, 1, SQFalse), SQ_ERROR);  // null key
  sq_pushinteger(v, 5);
  sq_pushinteger(v, 1);
  sq_pushinteger(v, 1);
  // -3 here is the integer 5, which cannot hold slots.
  EXPECT_EQ(sq_newslot(v, -3, SQFalse), SQ_ERROR);  // an integer, not a table
  sq_settop(v, 0);
}

TEST_F(ApiTest, GetOnAnEmptyFrameFailsCleanly) {
  sq_pushroottable(v);
  // With only the table on the stack there is no key or value to take. Each call fails and leaves
  // the table in place.
  EXPECT_EQ(sq_get(v, 1), SQ_ERROR);  // no key above the table
  EXPECT_EQ(sq_set(v, 1), SQ_ERROR);
  EXPECT_EQ(sq_newslot(v, 1, SQFalse), SQ_ERROR);
  EXPECT_EQ(sq_gettop(v), 1);
  sq_pop(v, 1);
}

TEST_F(ApiTest, RootAndRegistryTablesAreDistinctAndStable) {
  sq_pushroottable(v);
  sq_pushroottable(v);
  sq_pushregistrytable(v);
  HSQOBJECT a, b, r;
  sq_getstackobj(v, 1, &a);
  sq_getstackobj(v, 2, &b);
  sq_getstackobj(v, 3, &r);
  // Each push of the root table refers to the same table, and the registry is a separate one.
  EXPECT_EQ(a._unVal.pTable, b._unVal.pTable);
  EXPECT_NE(a._unVal.pTable, r._unVal.pTable);
  sq_pop(v, 3);
}

SQInteger sum(HSQUIRRELVM v) {
  SQInteger total = 0;
  // Index 1 is the this value, so arguments start at index 2.
  for (SQInteger i = 2; i <= sq_gettop(v); ++i) {
    SQInteger x = 0;
    // sq_throwerror sets the error message, and its return value makes the call fail.
    if (SQ_FAILED(sq_getinteger(v, i, &x))) return sq_throwerror(v, "integers only");
    total += x;
  }
  sq_pushinteger(v, total);
  return 1;
}

TEST_F(ApiTest, CallLeavesTheFunctionAndPushesTheResultOnRequest) {
  sq_newclosure(v, sum, 0);
  sq_pushroottable(v);
  sq_pushinteger(v, 2);
  sq_pushinteger(v, 3);
  // The count 3 is the this value plus two arguments. The function stays below them, and the
  // result is pushed on request, giving a top of 2.
  ASSERT_EQ(sq_call(v, 3, SQTrue, SQFalse), SQ_OK);
  ASSERT_EQ(sq_gettop(v), 2);  // function and result
  SQInteger r = 0;
  sq_getinteger(v, -1, &r);
  EXPECT_EQ(r, 5);
  sq_pop(v, 1);

  sq_pushroottable(v);
  ASSERT_EQ(sq_call(v, 1, SQFalse, SQFalse), SQ_OK);
  EXPECT_EQ(sq_gettop(v), 1);

  // A failing call also takes its parameters off.
  sq_pushroottable(v);
  sq_pushstring(v, "x", -1);
  EXPECT_EQ(sq_call(v, 2, SQTrue, SQFalse), SQ_ERROR);
  EXPECT_EQ(sq_gettop(v), 1);
  EXPECT_EQ(lastError(), "integers only");

  // Only the function is on the stack, so even a single parameter, the this value, is missing.
  EXPECT_EQ(sq_call(v, 1, SQFalse, SQFalse), SQ_ERROR);  // more parameters than values
  EXPECT_EQ(sq_call(v, -1, SQFalse, SQFalse), SQ_ERROR);
  EXPECT_EQ(sq_gettop(v), 1);
  sq_pop(v, 1);
}

TEST_F(ApiTest, CallingANonFunctionFails) {
  sq_pushinteger(v, 4);
  sq_pushroottable(v);
  EXPECT_EQ(sq_call(v, 1, SQTrue, SQFalse), SQ_ERROR);
  // The error message names the type that was called.
  EXPECT_EQ(lastError(), "attempt to call 'integer'");
  EXPECT_EQ(sq_gettop(v), 1);
  sq_pop(v, 1);
}

// A native closure's frame holds the this value, then the arguments, then the free variables in
// the order they were pushed: 2 + 40 gives 42, and "!" is appended.
SQInteger frameProbe(HSQUIRRELVM v) {
  // this, one argument, two free variables
  if (sq_gettop(v) != 4) return sq_throwerror(v, "unexpected frame");
  SQInteger arg = 0, free1 = 0;
  const SQChar* free2 = nullptr;
  sq_getinteger(v, 2, &arg);
  sq_getinteger(v, 3, &free1);
  sq_getstring(v, -1, &free2);
  sq_pushstring(v, (std::to_string(arg + free1) + free2).c_str(), -1);
  return 1;
}

TEST_F(ApiTest, NativeFrameSeesThisArgumentsThenFreeVariables) {
  sq_pushroottable(v);
  sq_pushstring(v, "probe", -1);
  sq_pushinteger(v, 40);
  sq_pushstring(v, "!", -1);
  // The closure takes the two values on top as its free variables, leaving the root table, the key
  // and the closure.
  sq_newclosure(v, frameProbe, 2);
  SQUnsignedInteger np = 0, nf = 0;
  ASSERT_EQ(sq_getclosureinfo(v, -1, &np, &nf), SQ_OK);
  EXPECT_EQ(nf, 2u);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  EXPECT_EQ(eval("return probe(2)"), "42!");
}

SQInteger popsItsFrame(HSQUIRRELVM v) {
  sq_pop(v, sq_gettop(v));
  sq_pushinteger(v, 1);
  // After popping its frame and pushing one value, popping two reaches into the caller's 99, which
  // must stop the program.
  sq_pop(v, 2);  // one below its own frame
  return 0;
}

TEST_F(ApiTest, NativeCannotPopBelowItsFrame) {
  sq_pushinteger(v, 99);  // a value of the caller
  sq_newclosure(v, popsItsFrame, 0);
  sq_pushroottable(v);
  EXPECT_FATAL(sq_call(v, 1, SQFalse, SQFalse));
}

SQInteger countArgs(HSQUIRRELVM v) {
  // The count includes the this value.
  sq_pushinteger(v, sq_gettop(v));
  return 1;
}

struct MaskCase {
  SQInteger nparams;
  const char* mask;
  const char* call;
  const char* expected;
};

class ParamsCheckTest : public SqTest::VmFixture, public ::testing::WithParamInterface<MaskCase> {};

// In a type mask, position 0 is the this value. SQ_MATCHTYPEMASKSTRING takes the parameter count
// from the mask. The cases show that 'n' accepts integer or float, '|' joins alternatives, '.'
// accepts any type and a space does not count as a parameter. A negative count sets a minimum (-2
// allows two or more), a positive one sets an exact count, and 0 checks nothing.
TEST_P(ParamsCheckTest, ChecksCountAndTypes) {
  const MaskCase& c = GetParam();
  sq_pushroottable(v);
  sq_pushstring(v, "f", -1);
  sq_newclosure(v, countArgs, 0);
  ASSERT_EQ(sq_setparamscheck(v, c.nparams, c.mask), SQ_OK);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  EXPECT_EQ(eval(c.call), c.expected) << c.mask << " " << c.call;
}

// clang-format off
const MaskCase kMaskCases[] = {
    {SQ_MATCHTYPEMASKSTRING, "tn", "return f(1)", "2"},
    {SQ_MATCHTYPEMASKSTRING, "tn", "return f(1.5)", "2"},
    {SQ_MATCHTYPEMASKSTRING, "tn", "return f()", "error: wrong number of parameters"},
    {SQ_MATCHTYPEMASKSTRING, "tn", "return f(1, 2)", "error: wrong number of parameters"},
    {SQ_MATCHTYPEMASKSTRING, "tn", "return f(\"1\")",
     "error: parameter 1 has an invalid type 'string' ; expected: 'integer|float'"},
    {SQ_MATCHTYPEMASKSTRING, "t|y|xsn|b|s", "return f(\"k\", true)", "3"},
    {SQ_MATCHTYPEMASKSTRING, "t|y|xsn|b|s", "return f(\"k\", {})",
     "error: parameter 2 has an invalid type 'table' ; expected: 'integer|float|bool|string'"},
    {SQ_MATCHTYPEMASKSTRING, "x", "return f()",
     "error: parameter 0 has an invalid type 'table' ; expected: 'instance'"},
    {SQ_MATCHTYPEMASKSTRING, "t.", "return f(null)", "2"},
    {SQ_MATCHTYPEMASKSTRING, "t o|i", "return f(null)", "2"},
    {SQ_MATCHTYPEMASKSTRING, "t c", "return f(print)", "2"},
    {SQ_MATCHTYPEMASKSTRING, "t p", "return f(1)",
     "error: parameter 1 has an invalid type 'integer' ; expected: 'userpointer'"},
    {-2, "ts", "return f(\"a\", 1, 2)", "4"},
    {-2, "ts", "return f()", "error: wrong number of parameters"},
    {-2, "ts", "return f(1)", "error: parameter 1 has an invalid type 'integer' ; expected: 'string'"},
    {3, nullptr, "return f(1, 2)", "3"},
    {3, nullptr, "return f(1)", "error: wrong number of parameters"},
    {0, nullptr, "return f(1, 2, 3, 4)", "5"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(All, ParamsCheckTest, ::testing::ValuesIn(kMaskCases));

TEST_F(ApiTest, InvalidTypeMasksAreRefused) {
  sq_newclosure(v, countArgs, 0);
  // The cases refuse an unknown letter and a '|' that is trailing, doubled or leading.
  for (const char* bad : {"tz", "t|", "t||s", "|t"}) {
    EXPECT_EQ(sq_setparamscheck(v, SQ_MATCHTYPEMASKSTRING, bad), SQ_ERROR) << bad;
  }
  sq_pushinteger(v, 1);
  // The top must be a native closure.
  EXPECT_EQ(sq_setparamscheck(v, 1, "t"), SQ_ERROR);  // top is no native closure
  sq_pop(v, 2);
}

int gReleasedSize = -1;
SQInteger userDataHook(SQUserPointer p, SQInteger size) {
  // Adding the size to the first byte shows that the hook received both the size and the data: 24
  // + 100 = 124.
  gReleasedSize = static_cast<int>(size) + static_cast<int>(static_cast<unsigned char*>(p)[0]);
  return 0;
}

TEST_F(ApiTest, UserDataIsZeroedAlignedTaggedAndReleased) {
  int tag = 0;
  gReleasedSize = -1;
  auto* p = static_cast<unsigned char*>(sq_newuserdata(v, 24));
  ASSERT_NE(p, nullptr);
  // New user data is 16-byte aligned and zero-filled.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u);
  for (int i = 0; i < 24; ++i) EXPECT_EQ(p[i], 0);
  p[0] = 100;
  EXPECT_EQ(sq_settypetag(v, -1, &tag), SQ_OK);
  sq_setreleasehook(v, -1, userDataHook);
  SQUserPointer data = nullptr, gotTag = nullptr;
  EXPECT_EQ(sq_getuserdata(v, -1, &data, &gotTag), SQ_OK);
  EXPECT_EQ(data, p);
  EXPECT_EQ(gotTag, &tag);
  EXPECT_EQ(sq_getsize(v, -1), 24);
  // Popping the only reference runs the release hook.
  sq_pop(v, 1);
  EXPECT_EQ(gReleasedSize, 124);
}

TEST_F(ApiTest, ClassesInstancesTypeTagsAndUserPointers) {
  int tagA = 0, tagB = 0, object = 0;
  sq_newclass(v, SQFalse);
  sq_settypetag(v, -1, &tagA);
  sq_push(v, -1);
  // With SQTrue, the class below the top is taken as the base. The copy pushed before it is used
  // for this.
  ASSERT_EQ(sq_newclass(v, SQTrue), SQ_OK);  // derived from the first
  sq_settypetag(v, -1, &tagB);
  ASSERT_EQ(sq_createinstance(v, -1), SQ_OK);
  ASSERT_EQ(sq_setinstanceup(v, -1, &object), SQ_OK);

  SQUserPointer up = nullptr, tag = nullptr;
  // A null tag skips the check. A given tag must match the instance's class or one of its bases.
  EXPECT_EQ(sq_getinstanceup(v, -1, &up, nullptr), SQ_OK);
  EXPECT_EQ(up, &object);
  EXPECT_EQ(sq_getinstanceup(v, -1, &up, &tagB), SQ_OK);
  EXPECT_EQ(sq_getinstanceup(v, -1, &up, &tagA), SQ_OK);  // a base's tag is accepted
  int other = 0;
  EXPECT_EQ(sq_getinstanceup(v, -1, &up, &other), SQ_ERROR);
  EXPECT_EQ(lastError(), "invalid type tag");
  EXPECT_EQ(sq_gettypetag(v, -1, &tag), SQ_OK);
  EXPECT_EQ(tag, &tagB);
  EXPECT_EQ(sq_gettypetag(v, 1, &tag), SQ_OK);
  EXPECT_EQ(tag, &tagA);

  // Pushes the instance's class, which is the derived class at index 2.
  ASSERT_EQ(sq_getclass(v, -1), SQ_OK);
  HSQOBJECT a, b;
  sq_getstackobj(v, -1, &a);
  sq_getstackobj(v, 2, &b);
  EXPECT_EQ(a._unVal.pClass, b._unVal.pClass);
  sq_pop(v, 1);

  EXPECT_EQ(sq_setinstanceup(v, 1, &object), SQ_ERROR);  // a class, not an instance
  EXPECT_EQ(sq_getinstanceup(v, 1, &up, nullptr), SQ_ERROR);
  sq_pushinteger(v, 1);
  // A base that is not a class is refused. The integer then stays on top, and gettypetag fails on
  // it.
  EXPECT_EQ(sq_newclass(v, SQTrue), SQ_ERROR);  // base must be a class
  EXPECT_EQ(sq_gettypetag(v, -1, &tag), SQ_ERROR);
  sq_settop(v, 0);
}

TEST_F(ApiTest, ClassMembersCannotBeAddedAfterInstantiation) {
  sq_newclass(v, SQFalse);
  sq_pushstring(v, "a", -1);
  sq_pushinteger(v, 1);
  EXPECT_EQ(sq_newslot(v, 1, SQFalse), SQ_OK);
  sq_createinstance(v, 1);
  sq_pushstring(v, "b", -1);
  sq_pushinteger(v, 2);
  // Once the class has an instance, new members are refused.
  EXPECT_EQ(sq_newslot(v, 1, SQFalse), SQ_ERROR);
  // The instance got its own copy of the field.
  sq_pushstring(v, "a", -1);
  ASSERT_EQ(sq_get(v, 2), SQ_OK);
  SQInteger i = 0;
  sq_getinteger(v, -1, &i);
  EXPECT_EQ(i, 1);
  sq_settop(v, 0);
}

TEST_F(ApiTest, StackInfosOutsideAnyCallFail) {
  SQStackInfos si;
  // With no call running there is no level to report.
  EXPECT_EQ(sq_stackinfos(v, 0, &si), SQ_ERROR);
  EXPECT_EQ(sq_stackinfos(v, -1, &si), SQ_ERROR);
}

TEST_F(ApiTest, RawObjectHelpers) {
  sq_pushinteger(v, 9);
  sq_pushfloat(v, 1.5f);
  sq_pushbool(v, SQTrue);
  sq_pushstring(v, "s", -1);
  HSQOBJECT o[4];
  for (int i = 0; i < 4; ++i) sq_getstackobj(v, i + 1, &o[i]);
  EXPECT_EQ(sq_objtointeger(&o[0]), 9);
  EXPECT_EQ(sq_objtofloat(&o[0]), 9.0f);
  // Reading a float as an integer truncates it, so 1.5 gives 1.
  EXPECT_EQ(sq_objtointeger(&o[1]), 1);
  EXPECT_EQ(sq_objtobool(&o[2]), SQTrue);
  // Only a bool gives true, so integer 9 reads as false.
  EXPECT_EQ(sq_objtobool(&o[0]), SQFalse);
  EXPECT_STREQ(sq_objtostring(&o[3]), "s");
  // A value that is not a string gives a null pointer.
  EXPECT_EQ(sq_objtostring(&o[0]), nullptr);
  HSQOBJECT r;
  sq_resetobject(&r);
  EXPECT_TRUE(sq_isnull(r));
  sq_pushobject(v, o[3]);
  EXPECT_EQ(text(-1), "s");
  sq_settop(v, 0);
  EXPECT_EQ(sq_getversion(), SQUIRREL_VERSION_NUMBER);
}

TEST_F(ApiTest, ReserveStackHasALimit) {
  EXPECT_EQ(sq_reservestack(v, 100), SQ_OK);
  // Requests past the limit, and negative ones, are refused.
  EXPECT_EQ(sq_reservestack(v, SQInteger{1} << 40), SQ_ERROR);
  EXPECT_EQ(sq_reservestack(v, -1), SQ_ERROR);
}

TEST(ApiOpenTest, StackSizeIsClampedAndVmsAreIndependent) {
  // Both the zero and the huge stack size are clamped, and both VMs work.
  HSQUIRRELVM a = sq_open(0);
  HSQUIRRELVM b = sq_open(SQInteger{1} << 40);
  sq_pushroottable(a);
  sq_pushstring(a, "only_in_a", -1);
  sq_pushinteger(a, 1);
  sq_newslot(a, -3, SQFalse);
  sq_pushroottable(b);
  sq_pushstring(b, "only_in_a", -1);
  // Each VM has its own root table, so b cannot see a's slot.
  EXPECT_EQ(sq_get(b, -2), SQ_ERROR);
  sq_close(a);
  sq_close(b);
}

}  // namespace

namespace {

SQInteger nativeConstructor(HSQUIRRELVM v) {
  // this is the new instance; store the argument in its field.
  sq_pushstring(v, "stored", -1);
  sq_push(v, 2);
  // The set succeeds because the class declares "stored". A failing set makes the constructor
  // fail.
  return SQ_SUCCEEDED(sq_set(v, 1)) ? 0 : SQ_ERROR;
}

TEST_F(ApiTest, NativeConstructorRunsOnTheNewInstance) {
  sq_pushroottable(v);
  sq_pushstring(v, "C", -1);
  sq_newclass(v, SQFalse);
  sq_pushstring(v, "stored", -1);
  sq_pushnull(v);
  sq_newslot(v, -3, SQFalse);
  sq_pushstring(v, "constructor", -1);
  sq_newclosure(v, nativeConstructor, 0);
  sq_newslot(v, -3, SQFalse);
  // The first of these adds the constructor to the class, and the second adds the class to the
  // root table as C.
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  EXPECT_EQ(eval("local c = C(\"x\"); return c.stored + typeof c"), "xinstance");
}

TEST_F(ApiTest, CallingAClassFromNativeCodeMakesAnInstance) {
  eval("class P { n = 0; constructor(a) { n = a * 2 } }");
  sq_pushroottable(v);
  sq_pushstring(v, "P", -1);
  ASSERT_EQ(sq_get(v, -2), SQ_OK);
  sq_pushroottable(v);
  sq_pushinteger(v, 21);
  // Calling a class makes an instance and runs its constructor with the remaining argument: 21 * 2
  // = 42.
  ASSERT_EQ(sq_call(v, 2, SQTrue, SQTrue), SQ_OK);
  EXPECT_EQ(sq_gettype(v, -1), OT_INSTANCE);
  sq_pushstring(v, "n", -1);
  ASSERT_EQ(sq_get(v, -2), SQ_OK);
  SQInteger n = 0;
  sq_getinteger(v, -1, &n);
  EXPECT_EQ(n, 42);
  sq_settop(v, 0);
}

TEST_F(ApiTest, ScriptClosureInfoAndCallWithThis) {
  compile("return function(a, b) { return this.k + a + b }");
  sq_pushroottable(v);
  // Running the compiled buffer with the root table as this returns the inner function.
  ASSERT_EQ(sq_call(v, 1, SQTrue, SQTrue), SQ_OK);
  SQUnsignedInteger np = 0;
  ASSERT_EQ(sq_getclosureinfo(v, -1, &np, nullptr), SQ_OK);
  // The parameter count includes this.
  EXPECT_EQ(np, 3u);  // this, a, b
  sq_newtable(v);
  sq_pushstring(v, "k", -1);
  sq_pushinteger(v, 100);
  sq_newslot(v, -3, SQFalse);
  sq_pushinteger(v, 20);
  sq_pushinteger(v, 3);
  // The new table is the this value, so 100 + 20 + 3 = 123.
  ASSERT_EQ(sq_call(v, 3, SQTrue, SQTrue), SQ_OK);
  SQInteger r = 0;
  sq_getinteger(v, -1, &r);
  EXPECT_EQ(r, 123);
  sq_settop(v, 0);
}

TEST_F(ApiTest, CompiledBufferTakesThisAndIgnoresExtraArguments) {
  compile("return this");
  sq_pushinteger(v, 5);
  sq_pushinteger(v, 6);
  // The first value becomes this, and the extra argument is ignored.
  ASSERT_EQ(sq_call(v, 2, SQTrue, SQTrue), SQ_OK);
  EXPECT_EQ(text(-1), "5");
  sq_pop(v, 1);
  // Zero parameters means the buffer has no this value, so the call fails.
  EXPECT_EQ(sq_call(v, 0, SQTrue, SQFalse), SQ_ERROR);  // not even "this"
  EXPECT_EQ(lastError(), "wrong number of parameters");
  sq_settop(v, 0);
}

}  // namespace

namespace {

// Returns failure without setting any error message.
SQInteger failsQuietly(HSQUIRRELVM) { return SQ_ERROR; }

TEST_F(ApiTest, ANativeFailingWithoutErrorDoesNotReportAnOlderError) {
  EXPECT_EQ(eval("return 1 / 0"), "error: division by zero");
  sq_pushroottable(v);
  sq_pushstring(v, "quiet", -1);
  sq_newclosure(v, failsQuietly, 0);
  sq_newslot(v, -3, SQFalse);
  sq_pop(v, 1);
  // The failed call reports no message instead of the earlier division error.
  EXPECT_EQ(eval("quiet()"), "error: (null)");
}

}  // namespace
