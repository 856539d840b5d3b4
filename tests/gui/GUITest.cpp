#include "gui/GUI.h"

#include <gtest/gtest.h>

#include <cstring>

#include "gui/LOMGUIParamHolder.h"
#include "gui/SQVM.h"
#include "jy/input/Gamepad.h"
#include "shell/DisplayManager.h"
#include "shell/StringTable.h"
#include "tests/support/FatalCatcher.h"

namespace {

// Parameters a test can steer; tells when it is destroyed.
class TestParams : public GUI::cGUIParamHolder {
 public:
  explicit TestParams(int* destroyed = nullptr) : destroyed_(destroyed) {}
  ~TestParams() override {
    if (destroyed_ != nullptr) ++*destroyed_;
  }
  void PreDestroy() override { ++preDestroyed; }
  std::int32_t GetDisplayWidth() const override { return 640; }
  std::int32_t GetDisplayHeight() const override { return 960; }
  std::int32_t GetOrientation() const override { return orientation; }
  const Jy::Ucs2& GetText(const Jy::PureString&) const override { return text; }
  const Jy::Ucs2& GetEmptyText() const override { return text; }
  Jy::String GetConfigPath() const override { return Jy::String("cfg/"); }
  Jy::String GetFontPath() const override { return Jy::String(); }
  Jy::String GetGFxPath() const override { return Jy::String(); }
  Jy::String GetInitCfgName() const override { return Jy::String(); }
  Jy::String GetLanguage() const override { return Jy::String("eng"); }

  std::int32_t orientation = 2;
  int preDestroyed = 0;
  Jy::Ucs2 text;

 private:
  int* destroyed_;
};

TEST(GUIRootTest, InitializeTakesTheHolderAndItsOrientation) {
  GUI::cGUI root;
  EXPECT_FALSE(root.IsInitialized());
  int destroyed = 0;
  auto* params = new TestParams(&destroyed);
  params->orientation = 2;
  root.Initialize(params);
  EXPECT_TRUE(root.IsInitialized());
  EXPECT_EQ(root.GetParamHolder(), params);
  EXPECT_EQ(root.GetOrientation(), 2);
  EXPECT_TRUE(root.IsLandscape());

  root.SetFrameTime(0.0125f);
  EXPECT_FLOAT_EQ(root.GetFrameTime(), 0.0125f);

  // Initialising with the same holder again keeps it.
  root.Initialize(params);
  EXPECT_EQ(destroyed, 0);

  // A new holder replaces (and destroys) the old one.
  int destroyedSecond = 0;
  auto* second = new TestParams(&destroyedSecond);
  second->orientation = 1;
  root.Initialize(second);
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(root.GetOrientation(), 1);
  EXPECT_FALSE(root.IsLandscape());

  root.Destroy();
  EXPECT_EQ(destroyedSecond, 1);
  EXPECT_FALSE(root.IsInitialized());
  EXPECT_FALSE(root.UpdateOrientation());
}

TEST(GUIRootTest, OrientationFollowsTheHolder) {
  struct Case {
    std::int32_t reported;
    bool changed;
    bool landscape;
  };
  const Case steps[] = {
      {0, true, true}, {0, false, true}, {1, true, false}, {3, true, false}, {2, true, true}};
  GUI::cGUI root;
  auto* params = new TestParams;
  params->orientation = 1;
  root.Initialize(params);
  for (const Case& step : steps) {
    params->orientation = step.reported;
    EXPECT_EQ(root.UpdateOrientation(), step.changed) << step.reported;
    EXPECT_EQ(root.GetOrientation(), step.reported);
    EXPECT_EQ(root.IsLandscape(), step.landscape);
  }
}

TEST(GUIRootTest, NoHolderIsFatal) {
  GUI::cGUI root;
  EXPECT_FATAL(root.Initialize(nullptr));
}

TEST(LOMGUIParamHolderTest, AnswersFromTheDisplayInputAndStringTable) {
  const std::int32_t savedWidth = displayManager.mWidth;
  const std::int32_t savedHeight = displayManager.mHeight;
  displayManager.mWidth = 1136;
  displayManager.mHeight = 640;
  Jy::gamepads[0].orientation = 3;

  cLOMGUIParamHolder params;
  EXPECT_EQ(params.GetDisplayWidth(), 1136);
  EXPECT_EQ(params.GetDisplayHeight(), 640);
  EXPECT_EQ(params.GetOrientation(), 3);
  EXPECT_FALSE(params.IsMirrored());
  EXPECT_EQ(params.GetConfigPath(), Jy::PureString("gui_cfg.jyp|"));
  EXPECT_EQ(params.GetInitCfgName(), Jy::PureString("gui_cfg.jyp|preinit.cfg"));
  EXPECT_EQ(params.GetFontPath(), Jy::PureString("gui.jyp|"));
  EXPECT_EQ(params.GetGFxPath(), Jy::PureString("gui.jyp|"));

  // Without a string table every text is empty.
  StringTable* savedTable = StringTable::sInstance;
  StringTable::sInstance = nullptr;
  EXPECT_EQ(params.GetText("MBOK").length, 0);

  StringTable table;
  Jy::Ucs2 ok;
  ok.set("OK", 2);
  table.addData("MBOK", ok);
  table.sort();
  StringTable::sInstance = &table;
  EXPECT_EQ(params.GetText("MBOK"), ok);
  EXPECT_EQ(params.GetText("MISSING"), table.getMissingText());
  EXPECT_EQ(params.GetEmptyText(), table.getEmptyText());
  StringTable::sInstance = savedTable;

  displayManager.mWidth = savedWidth;
  displayManager.mHeight = savedHeight;
  Jy::gamepads[0] = Jy::Gamepad();
}

TEST(SQVMTest, InitOpensTheVMWithRootTableAndHandlers) {
  cSQVM vm;
  EXPECT_FALSE(vm.IsOpen());
  vm.Init();
  ASSERT_TRUE(vm.IsOpen());
  HSQUIRRELVM v = vm.GetVM();
  EXPECT_EQ(vm.GetRootTable()._type, OT_TABLE);
  EXPECT_EQ(sq_gettop(v), 1) << "the root table stays on the stack";
  EXPECT_EQ(sq_getprintfunc(v), &cSQVM::PrintFunc);
  EXPECT_EQ(sq_geterrorfunc(v), &cSQVM::ErrorFunc);

  // A second Init keeps the VM.
  vm.Init();
  EXPECT_EQ(vm.GetVM(), v);

  const char script[] = "print(\"hello \" + (6 * 7));";
  ASSERT_TRUE(
      SQ_SUCCEEDED(sq_compilebuffer(v, script, static_cast<SQInteger>(std::strlen(script)), "t", SQTrue)));
  sq_pushroottable(v);
  ASSERT_TRUE(SQ_SUCCEEDED(sq_call(v, 1, SQFalse, SQTrue)));
  sq_pop(v, 1);
  EXPECT_STREQ(cSQVM::GetLastPrint(), "hello 42");

  vm.Shutdown();
  EXPECT_FALSE(vm.IsOpen());
  vm.Shutdown();
}

TEST(SQVMTest, HandlersKeepLongMessagesInsideTheirBuffers) {
  std::string longText(5000, 'x');
  cSQVM::PrintFunc(nullptr, "%s", longText.c_str());
  EXPECT_EQ(std::strlen(cSQVM::GetLastPrint()), static_cast<std::size_t>(cSQVM::messageBufferSize - 1));
  cSQVM::ErrorFunc(nullptr, "%s %d", "bad", 3);
  EXPECT_STREQ(cSQVM::GetLastError(), "bad 3");
}

TEST(SQVMTest, GlobalVMOpens) {
  gSQVM.Init();
  EXPECT_TRUE(gSQVM.IsOpen());
  gSQVM.Shutdown();
}

}  // namespace
