#include "menu/LOMGUIParamHolder.h"

#include <gtest/gtest.h>

#include <vector>

#include "jy/input/Gamepad.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlow.h"
#include "shell/StringTable.h"

namespace {

TEST(LOMGUIParamHolderTest, AnswersFromTheDisplayInputStringTableAndGameFlow) {
  const std::int32_t savedWidth = displayManager.mWidth;
  const std::int32_t savedHeight = displayManager.mHeight;
  const float savedScale = displayManager.mScale;
  displayManager.mWidth = 1136;
  displayManager.mHeight = 640;
  Jy::gamepads[0].orientation = 3;

  cLOMGUIParamHolder params;
  EXPECT_EQ(params.GetDisplayWidth(), 1136);
  EXPECT_EQ(params.GetDisplayHeight(), 640);
  EXPECT_EQ(params.GetOrientation(), 3);
  EXPECT_TRUE(params.OSRotateDisplay());
  EXPECT_TRUE(params.FreeTexturesFromMainMemory());
  EXPECT_FALSE(params.IsMirrored());
  EXPECT_FALSE(params.IsXOSwitch());
  EXPECT_FALSE(params.IsVertextToPixelScaleValid());
  EXPECT_FLOAT_EQ(params.GetVertexToPixelScale(), 100.0f);
  EXPECT_EQ(params.GetConfigPath(), Jy::PureString("gui_cfg.jyp|"));
  EXPECT_EQ(params.GetInitCfgName(), Jy::PureString("gui_cfg.jyp|preinit.cfg"));
  EXPECT_EQ(params.GetFontPath(), Jy::PureString("gui.jyp|"));
  EXPECT_EQ(params.GetGFxPath(), Jy::PureString("gui.jyp|"));
  EXPECT_EQ(params.GetGraphicsContext(), displayManager.mGraphicsContext.get());
  EXPECT_EQ(&params.GetLoadRepository(), &gameFlow.flowManager().loadRepository());
  EXPECT_EQ(&params.GetUploadRepository(), &gameFlow.flowManager().nextUploadRepository());

  struct Scale {
    float display;
    float font;
  };
  for (const Scale s : {Scale{1.0f, 1.0f}, Scale{3.0f, 2.0f}, Scale{0.2f, 0.6f}, Scale{1.5f, 1.5f}}) {
    displayManager.mScale = s.display;
    EXPECT_FLOAT_EQ(params.GetFontScale(), s.font) << s.display;
  }

  // The key handler root holds the holder's focus chain.
  GUI::cGUIKeyboardEventDispatcher* keys = params.GetKeyEventHandlersRoot();
  ASSERT_NE(keys, nullptr);
  ASSERT_EQ(keys->GetHandlerCount(), 1);
  EXPECT_EQ(keys->GetHandler(0), &params.GetFocusChain());
  EXPECT_EQ(params.GetFocusChain().mPriority, 10);
  EXPECT_EQ(params.GetFocusChain().mId, 1);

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
  displayManager.mScale = savedScale;
  Jy::gamepads[0] = Jy::Gamepad();
}

std::vector<std::int32_t> played;
void playSound(std::int32_t id) { played.push_back(id); }
void playStep() { played.push_back(1000); }

TEST(LOMGUIParamHolderTest, SoundsGoThroughTheGamesHooksAndMinusOnePlaysNothing) {
  cLOMGUIParamHolder params;
  played.clear();
  params.PlaySFX(3);  // no hooks: nothing
  cLOMGUIParamHolder::SetSoundHooks({&playSound, &playStep});
  params.PlaySFX(-1);
  params.PlaySFX(7);
  params.PlayDefaultStepSFX();
  cLOMGUIParamHolder::SetSoundHooks({nullptr, nullptr});
  EXPECT_EQ(played, (std::vector<std::int32_t>{7, 1000}));
}
}  // namespace
