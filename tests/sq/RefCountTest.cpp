// Lifetime of VM objects: kept references (sq_addref / sq_release), objects
// freed as soon as the last holder lets go, cycles freed when the VM closes,
// and long chains freed without deep recursion. A counting release hook on
// native instances observes every free; ASan's leak check covers the rest.

#include <string>

#include "tests/sq/SqFixture.h"

namespace {

int gFreed = 0;
SQInteger countingHook(SQUserPointer, SQInteger) {
  ++gFreed;
  return 0;
}

class RefCountTest : public SqTest::VmFixture {
 protected:
  void SetUp() override {
    gFreed = 0;
    // root.Tracked: a class whose instances count their release, made by
    // the native function root.track().
    sq_pushroottable(v);
    sq_pushstring(v, "Tracked", -1);
    sq_newclass(v, SQFalse);
    sq_newslot(v, -3, SQFalse);
    sq_pushstring(v, "track", -1);
    sq_newclosure(v, &RefCountTest::track, 0);
    sq_newslot(v, -3, SQFalse);
    sq_pop(v, 1);
  }

  static SQInteger track(HSQUIRRELVM v) {
    sq_pushroottable(v);
    sq_pushstring(v, "Tracked", -1);
    sq_get(v, -2);
    sq_createinstance(v, -1);
    sq_setreleasehook(v, -1, countingHook);
    return 1;
  }

  void pushTracked() {
    sq_pushroottable(v);
    sq_pushstring(v, "track", -1);
    sq_get(v, -2);
    sq_pushroottable(v);
    sq_call(v, 1, SQTrue, SQFalse);
    sq_remove(v, -2);
    sq_remove(v, -2);
  }
};

TEST_F(RefCountTest, PoppedObjectIsFreedAtOnce) {
  pushTracked();
  EXPECT_EQ(gFreed, 0);
  sq_pop(v, 1);
  EXPECT_EQ(gFreed, 1);
}

TEST_F(RefCountTest, KeptReferenceHoldsTheObjectUntilReleased) {
  pushTracked();
  HSQOBJECT kept;
  sq_getstackobj(v, -1, &kept);
  sq_addref(v, &kept);
  sq_addref(v, &kept);
  EXPECT_EQ(sq_getrefcount(v, &kept), 2u);
  sq_pop(v, 1);
  EXPECT_EQ(gFreed, 0);

  sq_pushobject(v, kept);  // still usable
  EXPECT_EQ(sq_gettype(v, -1), OT_INSTANCE);
  sq_pop(v, 1);

  EXPECT_EQ(sq_release(v, &kept), SQFalse);  // one holder left
  EXPECT_EQ(gFreed, 0);
  EXPECT_EQ(sq_release(v, &kept), SQTrue);
  EXPECT_EQ(gFreed, 1);
  EXPECT_EQ(sq_getrefcount(v, &kept), 0u);
}

TEST_F(RefCountTest, ReleasingMoreThanAddedChangesNothing) {
  pushTracked();
  HSQOBJECT o;
  sq_getstackobj(v, -1, &o);
  EXPECT_EQ(sq_release(v, &o), SQFalse);  // never added
  EXPECT_EQ(gFreed, 0);
  sq_addref(v, &o);
  EXPECT_EQ(sq_release(v, &o), SQTrue);
  EXPECT_EQ(sq_release(v, &o), SQFalse);
  EXPECT_EQ(gFreed, 0);  // the stack still holds it
  sq_pop(v, 1);
  EXPECT_EQ(gFreed, 1);
}

TEST_F(RefCountTest, ValuesWithoutCountsNeedNoReferences) {
  sq_pushinteger(v, 5);
  HSQOBJECT o;
  sq_getstackobj(v, -1, &o);
  sq_addref(v, &o);
  EXPECT_EQ(sq_getrefcount(v, &o), 0u);
  EXPECT_EQ(sq_release(v, &o), SQTrue);
  sq_pop(v, 1);
}

TEST_F(RefCountTest, ScriptLocalsAreFreedWhenTheScriptEnds) {
  EXPECT_EQ(eval("local a = track(); local t = { x = track() }; { local b = track() } return 1"), "1");
  EXPECT_EQ(gFreed, 3);
}

TEST_F(RefCountTest, ObjectsStoredByScriptsLiveUntilRemoved) {
  EXPECT_EQ(eval("::keep <- { item = track() }; return 1"), "1");
  EXPECT_EQ(gFreed, 0);
  EXPECT_EQ(eval("::keep.item = null; return 1"), "1");
  EXPECT_EQ(gFreed, 1);
  EXPECT_EQ(eval("::keep2 <- track(); delete ::keep2; return 1"), "1");
  EXPECT_EQ(gFreed, 2);
}

TEST_F(RefCountTest, ClosuresKeepWhatTheyCapture) {
  EXPECT_EQ(eval("local t = track(); ::f <- function() { return t }; return 1"), "1");
  EXPECT_EQ(gFreed, 0);
  EXPECT_EQ(eval("::f = null; return 1"), "1");
  EXPECT_EQ(gFreed, 1);
}

TEST_F(RefCountTest, ErrorsDoNotLeakTheAbortedFramesValues) {
  EXPECT_EQ(eval("function g(x) { local y = track(); return x / 0 } local a = track(); g(1)"),
            "error: division by zero");
  EXPECT_EQ(gFreed, 2);
}

TEST_F(RefCountTest, CyclesAreFreedWhenTheVmCloses) {
  EXPECT_EQ(eval("local t = { item = track() }; t.self <- t;"
                 " class Node { next = null; item = null } local n = Node(); n.next = n; n.item = track();"
                 " local a = {}; local f = function() { return a }; a.f <- f; a.item <- track(); return 1"),
            "1");
  EXPECT_EQ(gFreed, 0);  // held by their own cycles
  sq_close(v);
  v = nullptr;
  EXPECT_EQ(gFreed, 3);
}

TEST_F(RefCountTest, KeptReferencesAreFreedWhenTheVmCloses) {
  pushTracked();
  HSQOBJECT o;
  sq_getstackobj(v, -1, &o);
  sq_addref(v, &o);
  sq_pop(v, 1);
  sq_close(v);
  v = nullptr;
  EXPECT_EQ(gFreed, 1);
}

TEST_F(RefCountTest, LongChainsAreFreedWithoutDeepRecursion) {
  // A native destructor recursion this deep would overflow the C++ stack.
  EXPECT_EQ(eval("local head = null; for (local i = 0; i < 300000; i++) head = { next = head };"
                 " class L { next = null } local c = null;"
                 " for (local i = 0; i < 100000; i++) { local n = L(); n.next = c; c = n }"
                 " ::chain <- head; return 1"),
            "1");
  EXPECT_EQ(eval("::chain = null; return 2"), "2");
}

}  // namespace
