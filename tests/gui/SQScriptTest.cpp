/*
 * Tests the Squirrel bridge: compiled snippets run against RTI objects exposed as script
 * instances, reading and writing members, calling registered functions, and reporting failures to
 * the script log. The fixture initializes the shared VM and the registry and creates one instance
 * reference for its widget. It also records the VM stack top under the VM lock. TearDown checks
 * the top is unchanged, so each test must leave the stack balanced. Scripts are compiled with
 * Create and run with Run, which can also take a bool result.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "gui/ClassRTI.h"
#include "gui/GUILog.h"
#include "gui/SQVM.h"
#include "tests/gui/ClassRTITestClasses.h"
#include "tests/support/LogCapture.h"

using namespace RTITest;

namespace {

// A widget seen by scripts the way menu objects see themselves: through a
// script instance made once, passed as "this" to compiled snippets.
class SQScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gSQVM.Init();
    cClassRTIRegistry::GetInstance()->Initialize();
    self = gSQVM.CreateObjectRef(cObjectPtr(&widget, &cTestWidget::s_ClassRTI));
    ASSERT_FALSE(self.IsNull());
    // The VM handle is touched directly only under cSQVMLock, here and in the tests below.
    const cSQVMLock lock;
    top = sq_gettop(gSQVM.GetVM());
  }
  void TearDown() override {
    const cSQVMLock lock;
    // A different top means some path pushed or popped without undoing it.
    EXPECT_EQ(sq_gettop(gSQVM.GetVM()), top);
  }

  // Compiles and runs the text on the widget.
  bool Run(const char* text) {
    // A compile failure is recorded as a test failure, but Run still goes on and returns whatever
    // the script run reports.
    cSQScript script;
    EXPECT_TRUE(script.Create(text)) << text;
    return script.Run(self);
  }

  cTestWidget widget;
  cSQRef self;
  SQInteger top = 0;
};

TEST_F(SQScriptTest, ScriptsWriteMembersWithTheTypesConversions) {
  // 300 does not fit a byte; the stored 44 is 300 - 256, the wrap made by the member's conversion.
  EXPECT_TRUE(Run("this.Byte = 300;"));
  EXPECT_EQ(widget.mByte, 44);
  // Count starts at 0 in the fixture's widget, so reading it and adding 2 stores 2.
  EXPECT_TRUE(Run("this.Caption = \"menu\"; this.Count = this.Count + 2;"));
  EXPECT_EQ(widget.mCaption, "menu");
  EXPECT_EQ(widget.mCount, 2);
}

TEST_F(SQScriptTest, ACallWithTheWrongArgumentsIsAnErrorAndNeverCalls) {
  JyTest::LogCapture log(log_gui_script);
  // Two arguments for Poke are rejected before the call, so mLastCall stays empty and the log
  // names the cause.
  EXPECT_FALSE(Run("this.Poke(1, 2);"));
  EXPECT_EQ(widget.mLastCall, Jy::PureString());
  EXPECT_TRUE(log.Saw("wrong number of arguments")) << cSQVM::GetLastError();
  // A statement after the failing call is not reached.
  EXPECT_FALSE(Run("this.Poke(1, 2); this.Count = 9;"));
  EXPECT_EQ(widget.mCount, 0);
}

TEST_F(SQScriptTest, EverySignatureReadsItsArgumentsAndPushesItsResult) {
  cTestWidget other;
  other.mCount = 4;
  cTestRecord unrelated;
  // Each object gets a root-table slot so snippets can pass it as ::other or ::record.
  cSQRef otherRef = gSQVM.CreateObjectRef(cObjectPtr(&other, &cTestWidget::s_ClassRTI));
  cSQRef recordRef = gSQVM.CreateObjectRef(cObjectPtr(&unrelated, &cTestRecord::s_ClassRTI));
  {
    const cSQVMLock lock;
    HSQUIRRELVM vm = gSQVM.GetVM();
    sq_pushroottable(vm);
    sq_pushstring(vm, "other", -1);
    otherRef.Push();
    // Index -3 is the root table pushed first, below the key and value; newslot pops both, and the
    // final pop restores the stack for the TearDown check.
    sq_newslot(vm, -3, SQFalse);
    sq_pushstring(vm, "record", -1);
    recordRef.Push();
    sq_newslot(vm, -3, SQFalse);
    sq_pop(vm, 1);
  }
  // Values that IsShown and Step read back in the cases below.
  widget.mCount = 10;
  widget.mVisible = true;
  struct Case {
    const char* text;
    const char* call;
    int value;
    bool result;
    // False: an argument of the wrong kind; the call fails and calls nothing.
    bool runs = true;
  };
  // value is the widget's mLastValue after the call: Zoom(1.5) records 15, and Take records 1 for
  // an object and 0 for null. An empty call name skips those checks.
  const Case cases[] = {
      {"this.Toggle(true); return true", "Toggle", 1, true},
      {"this.Toggle(1); return true", "", 0, true, false},
      {"this.Poke(-7); return true", "Poke", -7, true},
      {"this.Poke(\"7\"); return true", "", 0, true, false},
      {"this.Zoom(1.5); return true", "Zoom", 15, true},
      {"this.Take(this); return true", "Take", 1, true},
      {"this.Take(null); return true", "Take", 0, true},
      {"this.Take(3); return true", "", 0, true, false},
      {"this.Pair(\"left\", 3); return this.IsNamed(\"left\")", "Pair", 3, true},
      {"this.Pair(3, \"left\"); return true", "", 0, true, false},
      {"return this.IsShown()", "", 0, true},
      {"this.Rename(\"bob\"); return this.Named() == \"bob\"", "", 0, true},
      {"return this.Step(1, 2, ::other) == 4013", "", 0, true},
      {"return this.Step(1, 2, ::record) == 13", "", 0, true},  // another class reads as null
      {"return this.Step(1, 2, 5) == 13", "", 0, true, false},
  };
  for (const Case& c : cases) {
    widget.mLastCall = "";
    widget.mLastValue = 0;
    cSQScript script;
    ASSERT_TRUE(script.Create(c.text)) << c.text;
    // result starts opposite to the expected value, so a run that never writes it fails the
    // comparison.
    bool result = !c.result;
    // A refused argument must fail the run and leave mLastCall empty, proving the function body
    // was not entered.
    if (!c.runs) {
      EXPECT_FALSE(script.Run(self, result)) << c.text;
      EXPECT_EQ(widget.mLastCall, Jy::PureString("")) << c.text << ": nothing is called";
      continue;
    }
    EXPECT_TRUE(script.Run(self, result)) << c.text << ": " << cSQVM::GetLastError();
    EXPECT_EQ(result, c.result) << c.text;
    if (c.call[0] != 0) {
      EXPECT_EQ(widget.mLastCall, Jy::PureString(c.call)) << c.text;
      EXPECT_EQ(widget.mLastValue, c.value) << c.text;
    }
  }
  // Removes both root-table slots so later tests see the root table as before; each deleteslot
  // pops its key, leaving only the root table for the final pop.
  const cSQVMLock lock;
  HSQUIRRELVM vm = gSQVM.GetVM();
  sq_pushroottable(vm);
  sq_pushstring(vm, "other", -1);
  sq_deleteslot(vm, -2, SQFalse);
  sq_pushstring(vm, "record", -1);
  sq_deleteslot(vm, -2, SQFalse);
  sq_pop(vm, 1);
}

TEST_F(SQScriptTest, RunBoolTakesOnlyAScriptBool) {
  struct Case {
    const char* text;
    bool before;
    bool ran;
    bool after;
  };
  // before is the value held in result ahead of the run. Only a script bool writes its own value;
  // any other return, or none, writes false, and a failed run leaves result untouched.
  const Case cases[] = {
      {"return true;", false, true, true},
      {"return false;", true, true, false},
      {"return 1;", true, true, false},
      {"return \"yes\";", true, true, false},
      {"local x = 1;", true, true, false},                  // no result: null
      {"this.Nope = 1; return false;", true, false, true},  // failed: keeps its value
  };
  for (const Case& c : cases) {
    cSQScript script;
    ASSERT_TRUE(script.Create(c.text)) << c.text;
    bool result = c.before;
    EXPECT_EQ(script.Run(self, result), c.ran) << c.text;
    EXPECT_EQ(result, c.after) << c.text;
  }
}

TEST_F(SQScriptTest, AScriptThatDoesNotCompileRunsNothing) {
  JyTest::LogCapture log(log_gui_script);
  cSQScript script;
  // The unbalanced parenthesis does not compile, and the failure is logged.
  EXPECT_FALSE(script.Create("this.Count = (;"));
  EXPECT_FALSE(script.IsCompiled());
  EXPECT_TRUE(log.Saw("cSQScript::Create does not compile"));
  // Both starting values survive, showing that a script that never compiled writes nothing into
  // result.
  for (bool before : {true, false}) {
    bool result = before;
    EXPECT_FALSE(script.Run(self, result));
    EXPECT_EQ(result, before);
  }
  EXPECT_FALSE(script.Run(self));
  // A later good text replaces it.
  EXPECT_TRUE(script.Create("this.Count = 3"));
  EXPECT_TRUE(script.Run(self));
  EXPECT_EQ(widget.mCount, 3);
}

TEST_F(SQScriptTest, ANullThisIsTheRootTable) {
  cSQScript script;
  ASSERT_TRUE(script.Create("return typeof this == \"table\" && this == getroottable()"));
  bool result = false;
  // A default cSQRef is null; the snippet checks that this then equals the root table.
  EXPECT_TRUE(script.Run(cSQRef(), result));
  EXPECT_TRUE(result);
}

TEST_F(SQScriptTest, PrintAndErrorTextsGoToTheScriptLog) {
  JyTest::LogCapture log(log_gui_script);
  // Both texts reach the script log, but GetLastPrint holds only the print text.
  EXPECT_TRUE(Run("print(\"hello from a menu\"); error(\"and a complaint\");"));
  EXPECT_TRUE(log.Saw("hello from a menu"));
  EXPECT_TRUE(log.Saw("and a complaint"));
  EXPECT_STREQ(cSQVM::GetLastPrint(), "hello from a menu");
  // Writing an absent member fails the run, which is logged as a script failure.
  EXPECT_FALSE(Run("this.Missing = 1"));
  EXPECT_TRUE(log.Saw("script failed"));
}

// A UTF-16 text, an array or a 64-bit write from a menu snippet stops the
// snippet with an error; the game goes on.
class cScriptRefusals {
  RTI_DECLARE_ROOT_CLASS(cScriptRefusals)

 public:
  virtual ~cScriptRefusals() = default;
  const Jy::Ucs2& GetWide() const { return mWide; }
  // Counts its calls so the test can show the UTF-16 result is refused before the body runs.
  Jy::Ucs2 Translate(const Jy::PureString&) {
    ++translations;
    return mWide;
  }
  Jy::Ucs2 mWide;
  Jy::DynamicArray<int> mNumbers;
  Jy::DynamicArray<cTestWidget*> mWidgets;
  cTestWidget* mTarget = nullptr;
  long long mBig = 7;
  int translations = 0;
};

// InitClass registers five properties and one function, covering the UTF-16, array, object-pointer
// and 64-bit kinds.
RTI_DEFINE_CLASS(cScriptRefusals)
void cScriptRefusals::InitClass(cClassRTIBase* rti, cScriptRefusals*) {
  RTI_ADD_GETTER_PROPERTY(rti, cScriptRefusals, "Wide", GetWide);
  RTI_ADD_PROPERTY(rti, cScriptRefusals, "Numbers", mNumbers);
  RTI_ADD_PROPERTY(rti, cScriptRefusals, "Widgets", mWidgets);
  RTI_ADD_PROPERTY(rti, cScriptRefusals, "Target", mTarget);
  RTI_ADD_PROPERTY(rti, cScriptRefusals, "Big", mBig);
  RTI_ADD_FUNCTION(rti, cScriptRefusals, "Translate", Translate);
}

TEST_F(SQScriptTest, UsesScriptsMustNotMakeAreScriptErrors) {
  cScriptRefusals object;
  object.mNumbers.add(1);
  object.mTarget = &widget;
  cSQRef ref = gSQVM.CreateObjectRef(cObjectPtr(&object, &cScriptRefusals::s_ClassRTI));
  struct Case {
    const char* text;
    const char* logged;
  };
  // Each row pairs a snippet with the text that must appear in the log; every one of these runs
  // must fail.
  const Case cases[] = {
      {"return this.Wide", "Wide: scripts cannot read"},
      {"this.Wide = \"x\"", "Wide: scripts cannot write"},
      {"return this.Translate(\"KEY\")", "UTF-16 result"},
      {"return this.Numbers", "Numbers: scripts cannot read"},
      {"this.Numbers = 3", "Numbers: scripts cannot write"},
      {"return this.Widgets", "Widgets: scripts cannot read"},
      {"this.Target = 1", "Target: scripts cannot write object pointers"},
      {"this.Big = 1", "Big: scripts cannot write"},
  };
  for (const Case& c : cases) {
    // A fresh capture per case, so each logged text is matched against its own run only.
    JyTest::LogCapture log(log_gui_script);
    cSQScript script;
    ASSERT_TRUE(script.Create(c.text)) << c.text;
    EXPECT_FALSE(script.Run(ref)) << c.text;
    EXPECT_TRUE(log.Saw(c.logged)) << c.text;
  }
  // The object is unchanged after all the refusals: no translation ran, the array keeps its one
  // element, and the pointer and the 64-bit value are as set.
  EXPECT_EQ(object.translations, 0);
  EXPECT_EQ(object.mNumbers.count, 1);
  EXPECT_EQ(object.mTarget, &widget);
  EXPECT_EQ(object.mBig, 7);
  // What scripts may do still works: an object pointer reads as the object.
  cSQScript read;
  // Reading Target yields the widget's instance, so writing Count through it reaches the widget;
  // comparing Big is only a read.
  ASSERT_TRUE(read.Create("this.Target.Count = 12; return this.Big == 7"));
  bool result = false;
  EXPECT_TRUE(read.Run(ref, result)) << cSQVM::GetLastError();
  EXPECT_TRUE(result);
  EXPECT_EQ(widget.mCount, 12);
}

// The loader thread compiles and runs scripts while the main thread runs
// its own: the VM lock keeps them apart (ThreadSanitizer checks this test).
TEST_F(SQScriptTest, ASecondThreadCompilesAndRunsBesideTheMainThread) {
  // Each thread makes its own script and a copy of its instance reference every round. The totals
  // must equal kRounds exactly, so any lost update or failed run under contention shows.
  constexpr int kRounds = 200;
  cTestWidget loaded;
  std::atomic<int> loaderRuns{0};
  std::thread loader([&] {
    cSQRef instance = gSQVM.CreateObjectRef(cObjectPtr(&loaded, &cTestWidget::s_ClassRTI));
    for (int i = 0; i < kRounds; ++i) {
      cSQScript script;
      // A failed compile skips the round, which the final loaderRuns count then exposes.
      if (!script.Create("this.Count = this.Count + 1; return this.Count > 0")) continue;
      cSQRef copy = instance;
      bool result = false;
      if (script.Run(copy, result) && result) ++loaderRuns;
    }
  });
  cSQScript mainScript;
  ASSERT_TRUE(mainScript.Create("this.Short = this.Short + 1"));
  for (int i = 0; i < kRounds; ++i) {
    cSQRef copy = self;
    EXPECT_TRUE(mainScript.Run(copy));
  }
  loader.join();
  EXPECT_EQ(loaderRuns.load(), kRounds);
  EXPECT_EQ(loaded.mCount, kRounds);
  // One added per main-thread run, so 200 runs give 200.
  EXPECT_EQ(widget.mShort, kRounds);
}

}  // namespace
