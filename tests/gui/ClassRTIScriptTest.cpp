/*
 * Checks how run-time class descriptors appear in the Squirrel VM. Each creatable class gets a
 * script class tagged with its descriptor, and script code reads and writes registered properties
 * and calls registered methods on the native object behind an instance. Before each test the
 * fixture opens the VM and fills every descriptor; afterwards it checks that the test left the VM
 * stack at the height it found. Run compiles a snippet, pushes either a new instance for a native
 * object or the root table as "this", and calls it; ReadTop then converts the returned value
 * through each of the VM's getters and restores the stack. Further tests cover the stack readers'
 * fallbacks for wrong types, compile failures, reference counts across VM shutdown and restart,
 * and instances whose descriptor is gone.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "gui/ClassRTI.h"
#include "gui/GUILog.h"
#include "gui/RTIProperty.h"
#include "gui/SQVM.h"
#include "tests/gui/ClassRTITestClasses.h"
#include "tests/support/LogCapture.h"

using namespace RTITest;

namespace {

// What a snippet returned, read through every getter at once. ok stays false when compiling or
// calling failed. Fields whose getter refused the value keep their zero defaults.
struct ScriptResult {
  bool ok = false;
  SQObjectType type = OT_NULL;
  long long integer = 0;
  float number = 0.0f;
  bool flag = false;
  std::string text;
};

// The VM open and every descriptor filled, as after engine start-up.
class ClassRTIScriptTest : public ::testing::Test {
 protected:
  // Init must come before Initialize, because a descriptor filled while the VM is closed keeps no
  // script class. top is the stack height every test must return to.
  void SetUp() override {
    gSQVM.Init();
    cClassRTIRegistry::GetInstance()->Initialize();
    vm = gSQVM.GetVM();
    top = sq_gettop(vm);
  }
  void TearDown() override {
    // Skipped when the VM is closed, since there is then no stack to check.
    if (gSQVM.IsOpen()) {
      EXPECT_EQ(sq_gettop(gSQVM.GetVM()), top);
    }
  }

  // Runs the text with a new instance of the object as "this" (the root table
  // for an empty handle) and reads what it returned.
  ScriptResult Run(const char* text, cObjectPtr self) {
    ScriptResult result;
    cSQRef closure = gSQVM.CompileBuffer(Jy::PureString(text), "test");
    EXPECT_FALSE(closure.IsNull()) << text << ": " << cSQVM::GetLastError();
    if (closure.IsNull()) return result;
    closure.Push();
    // An empty handle runs with the root table as this. Otherwise PushObject makes a new script
    // instance bound to the native object.
    if (self.IsNull()) {
      sq_pushroottable(vm);
    } else {
      EXPECT_TRUE(gSQVM.PushObject(self)) << text;
    }
    // With the closure and this pushed, sq_call takes this as its one parameter; SQTrue leaves the
    // return value on top for ReadTop. On failure the stack is cut back to top, so TearDown's
    // height check still holds and the result keeps ok false.
    if (SQ_FAILED(sq_call(vm, 1, SQTrue, SQFalse))) {
      sq_settop(vm, top);
      return result;
    }
    return ReadTop();
  }
  // Like the handle form, but pushes an existing reference as this, so repeated runs reach the
  // same script instance.
  ScriptResult Run(const char* text, const cSQRef& self) {
    ScriptResult result;
    cSQRef closure = gSQVM.CompileBuffer(Jy::PureString(text), "test");
    closure.Push();
    self.Push();
    if (SQ_FAILED(sq_call(vm, 1, SQTrue, SQFalse))) {
      sq_settop(vm, top);
      return result;
    }
    return ReadTop();
  }

  // Every getter is tried on the same top slot. sq_getinteger and sq_getfloat both accept either
  // number type, so a float result of 2.5 also reads as integer 2. The bool and string getters
  // refuse other types and leave their fields at the defaults.
  ScriptResult ReadTop() {
    ScriptResult result;
    result.ok = true;
    result.type = sq_gettype(vm, -1);
    SQInteger integer = 0;
    if (SQ_SUCCEEDED(sq_getinteger(vm, -1, &integer))) result.integer = integer;
    sq_getfloat(vm, -1, &result.number);
    SQBool flag = SQFalse;
    if (SQ_SUCCEEDED(sq_getbool(vm, -1, &flag))) result.flag = flag != SQFalse;
    const SQChar* text = nullptr;
    if (SQ_SUCCEEDED(sq_getstring(vm, -1, &text))) result.text = text;
    sq_settop(vm, top);
    return result;
  }

  // Pairs an object with its own class's descriptor, the handle form that PushObject and
  // CreateObjectRef take.
  template <class T>
  static cObjectPtr Handle(T& object) {
    return cObjectPtr(&object, &T::s_ClassRTI);
  }

  HSQUIRRELVM vm = nullptr;
  SQInteger top = 0;
};

// dynamic_cast picks out abstract descriptors, which must have no script class. Every other
// registered descriptor must have one, and at least four such descriptors must exist.
TEST_F(ClassRTIScriptTest, EveryCreatableClassHasAScriptClass) {
  cClassRTIRegistry* registry = cClassRTIRegistry::GetInstance();
  int creatable = 0;
  for (std::int32_t i = 0; i < registry->GetCount(); ++i) {
    cClassRTIBase* cls = registry->GetClassAt(i);
    if (cls == nullptr) continue;
    if (dynamic_cast<tAbstractClassRTI*>(cls) != nullptr) {
      EXPECT_TRUE(cls->GetScriptClass().IsNull()) << cls->GetName().data;
    } else {
      ++creatable;
      EXPECT_FALSE(cls->GetScriptClass().IsNull()) << cls->GetName().data;
    }
  }
  EXPECT_GE(creatable, 4);
  // Script classes are also reachable by name from the root table.
  ScriptResult named = Run("return typeof ::cTestFancyWidget", cObjectPtr());
  EXPECT_TRUE(named.ok);
  EXPECT_EQ(named.text, "class");
  // The class is tagged with its descriptor.
  cTestWidget::s_ClassRTI.GetScriptClass().Push();
  SQUserPointer tag = nullptr;
  // The type tag on the class equals the descriptor's address.
  EXPECT_TRUE(SQ_SUCCEEDED(sq_gettypetag(vm, -1, &tag)));
  EXPECT_EQ(tag, &cTestWidget::s_ClassRTI);
  sq_pop(vm, 1);
}

TEST_F(ClassRTIScriptTest, ScriptsReadPropertiesThroughTheTable) {
  cTestFancyWidget widget;
  widget.mCount = 7;
  widget.mVisible = true;
  widget.mScale = 1.25f;
  widget.mCaption = "cap";
  widget.mTiny = -5;
  widget.mByte = 200;
  widget.mShort = -300;
  widget.mMask = 4294967295u;
  widget.mBig = -9000000000LL;
  widget.mHuge = 5;
  widget.mName = "base";
  widget.SetTitle("title");
  struct Case {
    const char* text;
    SQObjectType type;
    long long integer;
    std::string string;
  };
  // Float results are compared through their integer conversion: Scale 1.25 * 2 gives 2.5, which
  // reads as integer 2. Mask's 4294967295 and Big's -9000000000 come back as script integers, so
  // those reads need more than 32 bits. Label and Title both return the title text.
  const Case cases[] = {
      {"return this.Count + 1", OT_INTEGER, 8, ""},
      {"return this.Visible", OT_BOOL, 0, ""},
      {"return this.Scale * 2", OT_FLOAT, 2, ""},
      {"return this.Caption + \"!\"", OT_STRING, 0, "cap!"},
      {"return this.Tiny", OT_INTEGER, -5, ""},
      {"return this.Byte", OT_INTEGER, 200, ""},
      {"return this.Short", OT_INTEGER, -300, ""},
      {"return this.Mask", OT_INTEGER, 4294967295LL, ""},
      {"return this.Big", OT_INTEGER, -9000000000LL, ""},
      {"return this.Huge", OT_INTEGER, 5, ""},
      {"return this.Name", OT_STRING, 0, "base"},
      {"return this.Title", OT_STRING, 0, "title"},
      {"return this.Label", OT_STRING, 0, "title"},
      {"return this.FancyCount", OT_INTEGER, 0, ""},
  };
  for (const Case& c : cases) {
    const ScriptResult result = Run(c.text, Handle(widget));
    ASSERT_TRUE(result.ok) << c.text << ": " << cSQVM::GetLastError();
    EXPECT_EQ(result.type, c.type) << c.text;
    if (c.type == OT_INTEGER || c.type == OT_FLOAT) {
      EXPECT_EQ(result.integer, c.integer) << c.text;
    }
    if (c.type == OT_STRING) {
      EXPECT_EQ(result.text, c.string) << c.text;
    }
    // The widget's Visible is set to true, so the bool case only needs flag to be true.
    if (c.type == OT_BOOL) {
      EXPECT_TRUE(result.flag) << c.text;
    }
  }
}

TEST_F(ClassRTIScriptTest, ScriptsWritePropertiesThroughTheTable) {
  struct Case {
    const char* text;
    bool (*check)(const cTestWidget&);
  };
  // Writes keep the low bits of the property's type: Byte 300 becomes 300 - 256 = 44, Tiny 255
  // becomes -1, Short 70000 becomes 70000 - 65536 = 4464, Count 0x100000005 keeps 5, and Mask -1
  // becomes 4294967295. Floats truncate, so 2.9 gives 2. A string written to Count or Scale gives
  // 0. Only a boolean sets Visible, so writing 1 leaves it false.
  const Case cases[] = {
      {"this.Caption = \"abc\"", [](const cTestWidget& w) { return w.mCaption == "abc"; }},
      {"this.Byte = 300", [](const cTestWidget& w) { return w.mByte == 44; }},
      {"this.Tiny = 255", [](const cTestWidget& w) { return w.mTiny == -1; }},
      {"this.Short = 70000", [](const cTestWidget& w) { return w.mShort == 4464; }},
      {"this.Count = 0x100000005", [](const cTestWidget& w) { return w.mCount == 5; }},
      {"this.Count = 2.9", [](const cTestWidget& w) { return w.mCount == 2; }},
      {"this.Count = \"5\"", [](const cTestWidget& w) { return w.mCount == 0; }},
      {"this.Mask = -1", [](const cTestWidget& w) { return w.mMask == 4294967295u; }},
      {"this.Visible = true", [](const cTestWidget& w) { return w.mVisible; }},
      {"this.Visible = 1", [](const cTestWidget& w) { return !w.mVisible; }},
      {"this.Scale = 3", [](const cTestWidget& w) { return w.mScale == 3.0f; }},
      {"this.Scale = \"x\"", [](const cTestWidget& w) { return w.mScale == 0.0f; }},
      {"this.Label = \"xyz\"", [](const cTestWidget& w) { return w.GetTitle() == "xyz"; }},
      {"this.Title = \"t\"", [](const cTestWidget& w) { return w.GetTitle() == "t"; }},
      {"this.Name = \"n\"", [](const cTestWidget& w) { return w.mName == "n"; }},
  };
  for (const Case& c : cases) {
    // Each case gets a new widget with Count and Scale at 9, so writes that should store 0 or a
    // truncated value show up.
    cTestWidget widget;
    widget.mCount = 9;
    widget.mScale = 9.0f;
    EXPECT_TRUE(Run(c.text, Handle(widget)).ok) << c.text << ": " << cSQVM::GetLastError();
    EXPECT_TRUE(c.check(widget)) << c.text;
  }
}

TEST_F(ClassRTIScriptTest, MembersThatNameNoPropertyAreScriptErrors) {
  cTestWidget widget;
  widget.mCount = 3;
  EXPECT_FALSE(Run("return this.Nope", Handle(widget)).ok);
  EXPECT_FALSE(Run("this.Nope = 1", Handle(widget)).ok);
  // Only numbers, booleans and strings may be assigned.
  EXPECT_FALSE(Run("this.Count = {}", Handle(widget)).ok);
  EXPECT_FALSE(Run("this.Count = null", Handle(widget)).ok);
  // The refused table and null assignments leave Count at 3.
  EXPECT_EQ(widget.mCount, 3);
  // Methods are not values to assign.
  EXPECT_FALSE(Run("this.Bump = 1", Handle(widget)).ok);
}

// Uses that scripts must not make are script errors: the snippet stops, the
// game goes on, the member keeps its value.
TEST_F(ClassRTIScriptTest, ScriptsCannotWrite64BitProperties) {
  // Records the gui script log channel so the refusal message can be checked.
  JyTest::LogCapture log(log_gui_script);
  cTestWidget widget;
  widget.mBig = 5;
  widget.mHuge = 6;
  EXPECT_FALSE(Run("this.Big = 1", Handle(widget)).ok);
  EXPECT_FALSE(Run("this.Huge = 1", Handle(widget)).ok);
  EXPECT_EQ(widget.mBig, 5);
  EXPECT_EQ(widget.mHuge, 6u);
  EXPECT_TRUE(log.Saw("Big: scripts cannot write"));
  // Reading them stays possible.
  EXPECT_EQ(Run("return this.Big", Handle(widget)).integer, 5);
}

// The program ends with the VM open and every class's script class in it; the
// thread storage the VM frees through is gone by the time static objects go.
TEST(ClassRTIScriptDeathTest, ExitWithTheVMOpenEndsCleanly) {
  // EXPECT_EXIT runs the block in a child process. The static locals there are destroyed after
  // std::exit, so the instance and script references are released during process teardown, and a
  // crash there would fail the exit-code match. Exit code 3 means one of the references was never
  // made.
  EXPECT_EXIT(
      {
        gSQVM.Init();
        cClassRTIRegistry::GetInstance()->Initialize();
        static cTestWidget widget;
        static cSQRef instance = gSQVM.CreateObjectRef(cObjectPtr(&widget, &cTestWidget::s_ClassRTI));
        static cSQRef script =
            gSQVM.CompileBuffer("local f = function() { return this.Count }; return f()", "exit");
        // Dropping a script with nested functions frees objects inside the
        // freeing of others, which puts the VM's per-thread list to use.
        { cSQRef dropped = gSQVM.CompileBuffer("local g = function() { return 1 }; return g()", "dropped"); }
        gSQVM.CompileBuffer("return (", "broken");
        std::exit(instance.IsNull() || script.IsNull() ? 3 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ClassRTIScriptTest, MethodsReachTheirOwnNativeObject) {
  cTestWidget first;
  cTestWidget second;
  first.mCount = 10;
  second.mCount = 20;
  // Each call reaches the object its instance was made for: first gets one bump, second gets two.
  EXPECT_TRUE(Run("this.Bump()", Handle(first)).ok);
  EXPECT_TRUE(Run("this.Bump(); this.Bump()", Handle(second)).ok);
  EXPECT_EQ(first.bumps, 1);
  EXPECT_EQ(second.bumps, 2);
  EXPECT_EQ(Run("return this.Bumps", Handle(second)).integer, 2);
  // A property without a setter takes no writes.
  EXPECT_TRUE(Run("this.Bumps = 7", Handle(second)).ok);
  EXPECT_EQ(second.bumps, 2);

  // On first (Count 10) and second (Count 20) the results are 15 and 25, which differ by the same
  // 10 as the counts. So Step reads the Count of the object this stands for.
  ScriptResult sum = Run("return this.Step(2, 3, null)", Handle(first));
  ASSERT_TRUE(sum.ok) << cSQVM::GetLastError();
  EXPECT_EQ(sum.integer, 15);
  EXPECT_EQ(Run("return this.Step(2, 3, null)", Handle(second)).integer, 25);

  EXPECT_TRUE(Run("this.Rename(\"bob\")", Handle(first)).ok);
  EXPECT_EQ(first.mName, "bob");
  // IsNamed returns a real bool. It is false for second, whose name was never set to bob.
  ScriptResult named = Run("return this.IsNamed(\"bob\")", Handle(first));
  EXPECT_EQ(named.type, OT_BOOL);
  EXPECT_TRUE(named.flag);
  EXPECT_FALSE(Run("return this.IsNamed(\"bob\")", Handle(second)).flag);
}

TEST_F(ClassRTIScriptTest, AWrongArgumentCountNeverReachesTheFunction) {
  cTestWidget widget;
  // Bump takes no arguments, Step takes exactly three, and Poke does not take two. A call with too
  // few or too many arguments fails before the native method runs, so bumps stays 0 and mLastCall
  // stays empty.
  EXPECT_FALSE(Run("this.Bump(1)", Handle(widget)).ok);
  EXPECT_FALSE(Run("return this.Step(1, 2)", Handle(widget)).ok);
  EXPECT_FALSE(Run("return this.Step(1, 2, null, 4)", Handle(widget)).ok);
  EXPECT_FALSE(Run("this.Poke(1, 2)", Handle(widget)).ok);
  EXPECT_EQ(widget.bumps, 0);
  EXPECT_EQ(widget.mLastCall, Jy::PureString());
}

TEST_F(ClassRTIScriptTest, InstancesWithoutANativeObjectAreRefused) {
  // Instances the script constructs itself have no native object behind them, so reading, writing
  // and calling on them all fail.
  EXPECT_FALSE(Run("return ::cTestWidget().Count", cObjectPtr()).ok);
  EXPECT_FALSE(Run("::cTestWidget().Count = 1", cObjectPtr()).ok);
  EXPECT_FALSE(Run("::cTestWidget().Bump()", cObjectPtr()).ok);
  // A method taken to another "this" finds no native object there.
  cTestWidget widget;
  EXPECT_FALSE(Run("local f = this.Bump; local t = {g = f}; t.g()", Handle(widget)).ok);
  EXPECT_EQ(widget.bumps, 0);
}

TEST_F(ClassRTIScriptTest, ANullThisRunsWithTheRootTable) {
  // typeof this gives "table" because an empty handle makes Run push the root table.
  ScriptResult result = Run("return typeof this", cObjectPtr());
  ASSERT_TRUE(result.ok);
  EXPECT_EQ(result.text, "table");
}

TEST_F(ClassRTIScriptTest, PushingObjectsWithoutAScriptClassFails) {
  cTestWidget widget;
  // Pushing fails for an empty handle, for the abstract cTestNode descriptor that has no script
  // class, and for a handle without a descriptor. In each case the stack stays untouched.
  EXPECT_FALSE(gSQVM.PushObject(cObjectPtr()));
  EXPECT_FALSE(gSQVM.PushObject(cObjectPtr(&widget, &cTestNode::s_ClassRTI)));
  EXPECT_FALSE(gSQVM.PushObject(cObjectPtr(&widget, nullptr)));
  EXPECT_EQ(sq_gettop(vm), top);
  EXPECT_TRUE(gSQVM.CreateObjectRef(cObjectPtr()).IsNull());
  // The stack form pushes null in their place.
  EXPECT_EQ(PushToSQStack(vm, cObjectPtr()), 1);
  EXPECT_EQ(sq_gettype(vm, -1), OT_NULL);
  sq_pop(vm, 1);
}

TEST_F(ClassRTIScriptTest, StackReadersTakeWrongTypesAsEmptyValues) {
  sq_pushinteger(vm, 0x1234567800000009LL);
  sq_pushstring(vm, "text", -1);
  sq_pushbool(vm, SQTrue);
  sq_pushfloat(vm, 2.5f);
  // base is the height before the four pushes: base+1 holds the integer, +2 the string, +3 the
  // bool, +4 the float, and base+5 is past the top.
  const SQInteger base = top;
  // Only the low 32 bits survive, so 0x1234567800000009 reads as 9.
  EXPECT_EQ(PopIntFromSQStack(vm, base + 1), 9);
  EXPECT_EQ(PopIntFromSQStack(vm, base + 2), 0);
  // The float is truncated: 2.5 reads as 2.
  EXPECT_EQ(PopIntFromSQStack(vm, base + 4), 2);
  EXPECT_EQ(PopIntFromSQStack(vm, base + 5), 0);
  // Index 0 and negative indices give 0. They are not counted back from the top, even though -1
  // would name the float.
  EXPECT_EQ(PopIntFromSQStack(vm, 0), 0);
  EXPECT_EQ(PopIntFromSQStack(vm, -1), 0);
  EXPECT_EQ(PopStringFromSQStack(vm, base + 2), "text");
  // A string reader on an integer gives a null string, not an empty one.
  EXPECT_TRUE(PopStringFromSQStack(vm, base + 1).isNull());
  EXPECT_TRUE(PopBoolFromSQStack(vm, base + 3));
  EXPECT_FALSE(PopBoolFromSQStack(vm, base + 1));
  EXPECT_EQ(PopFloatFromSQStack(vm, base + 4), 2.5f);
  EXPECT_EQ(PopFloatFromSQStack(vm, base + 2), 0.0f);
  EXPECT_TRUE(PopObjectFromSQStack(vm, base + 2).IsNull());
  EXPECT_TRUE(PopObjectFromSQStack(vm, base + 9).IsNull());
  sq_settop(vm, top);

  cTestWidget widget;
  ASSERT_TRUE(gSQVM.PushObject(cObjectPtr(&widget, &cTestWidget::s_ClassRTI)));
  // The index equals sq_gettop, the absolute slot of the instance just pushed.
  const cObjectPtr popped = PopObjectFromSQStack(vm, -1 + sq_gettop(vm) + 1);
  EXPECT_EQ(popped.mObject, &widget);
  EXPECT_EQ(popped.mClass, &cTestWidget::s_ClassRTI);
  sq_pop(vm, 1);
}

TEST_F(ClassRTIScriptTest, ScriptsThatDoNotCompileGiveNoFunction) {
  // A failed compile returns a null reference, sets the last error and leaves nothing on the
  // stack.
  EXPECT_TRUE(gSQVM.CompileBuffer("return (", "broken").IsNull());
  EXPECT_NE(std::string(cSQVM::GetLastError()), "");
  EXPECT_EQ(sq_gettop(vm), top);
}

TEST_F(ClassRTIScriptTest, ReferencesCountAndOutliveTheirVM) {
  cTestWidget widget;
  cSQRef first = gSQVM.CreateObjectRef(Handle(widget));
  ASSERT_FALSE(first.IsNull());
  HSQOBJECT object = first.GetObject();
  // A new reference holds the single count on its instance. The copy and the assignment below
  // raise it to 3.
  EXPECT_EQ(sq_getrefcount(vm, &object), 1u);
  {
    cSQRef copy(first);
    cSQRef assigned;
    assigned = copy;
    // Assigning a reference to itself keeps exactly its one count.
    cSQRef& self = assigned;
    assigned = self;
    EXPECT_EQ(sq_getrefcount(vm, &object), 3u);
    // Assigning over a reference lets go of what it held.
    assigned = cSQRef();
    EXPECT_EQ(sq_getrefcount(vm, &object), 2u);
    EXPECT_TRUE(assigned.IsNull());
  }
  EXPECT_EQ(sq_getrefcount(vm, &object), 1u);
  EXPECT_TRUE(Run("this.Bump()", first).ok);
  EXPECT_EQ(widget.bumps, 1);

  // Closing the VM leaves every reference into it null; dropping them later
  // touches nothing.
  gSQVM.Shutdown();
  EXPECT_TRUE(first.IsNull());
  cSQRef late(first);
  EXPECT_TRUE(late.IsNull());
  // Release on a reference that shutdown has already nulled has no VM to reach.
  first.Release();

  // Filled while the VM is closed, a class keeps no script class...
  cTestWidget::s_ClassRTI.InitClass();
  EXPECT_TRUE(cTestWidget::s_ClassRTI.GetScriptClass().IsNull());
  EXPECT_TRUE(cTestWidget::s_ClassRTI.IsInitialized());
  EXPECT_NE(cTestWidget::s_ClassRTI.GetProperty("Count"), nullptr);
  // ...and a later Initialize with the VM open makes it.
  gSQVM.Init();
  // Reopening makes a new VM with its own stack base, so the fixture's vm and top must follow for
  // Run and TearDown.
  vm = gSQVM.GetVM();
  top = sq_gettop(vm);
  // A second Initialize must not add the properties again: the count before and after must match.
  const std::int32_t properties = cTestWidget::s_ClassRTI.GetPropertyCount();
  cClassRTIRegistry::GetInstance()->Initialize();
  EXPECT_FALSE(cTestWidget::s_ClassRTI.GetScriptClass().IsNull());
  EXPECT_EQ(cTestWidget::s_ClassRTI.GetPropertyCount(), properties);
}

TEST_F(ClassRTIScriptTest, InstancesOfAGoneDescriptorFindNoClass) {
  cTestWidget widget;
  widget.mCount = 4;
  cSQRef instance;
  {
    // A descriptor built on the stack registers itself, and InitClass gives it a script class
    // while the VM is open.
    tClassRTI passing("cTestPassingScriptClass", &cTestWidget::InitClassRTI, &cTestWidget::CreateObject,
                      &cTestWidget::DestroyObject);
    passing.InitClass();
    ASSERT_FALSE(passing.GetScriptClass().IsNull());
    instance = gSQVM.CreateObjectRef(cObjectPtr(&widget, &passing));
    ASSERT_FALSE(instance.IsNull());
    EXPECT_EQ(Run("return this.Count", instance).integer, 4);
  }
  // After the descriptor is destroyed, the same instance can neither read nor call, and the widget
  // stays untouched.
  EXPECT_FALSE(Run("return this.Count", instance).ok);
  EXPECT_FALSE(Run("this.Bump()", instance).ok);
  EXPECT_EQ(widget.bumps, 0);
}

}  // namespace
