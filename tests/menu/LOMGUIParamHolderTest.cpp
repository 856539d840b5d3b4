/*
 * Checks cLOMGUIParamHolder, which answers the GUI root's questions from global state. Display
 * size, orientation and font scale come from displayManager and Jy::gamepads, texts from
 * StringTable::sInstance, and repositories from gameFlow. The colour table comes from colors.cfg,
 * read through the holder's own config loader. Tests change these globals and restore them
 * afterwards, and MemoryFiles puts an in-memory file system in place for one scope. A holder also
 * sets gGUIConfigLoader to its loader for as long as it lives, and it plays menu sounds through
 * gGUISFX.
 */
#include "menu/LOMGUIParamHolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "gui/GUI.h"
#include "gui/GUILog.h"
#include "jy/input/Gamepad.h"
#include "jy/io/FileSystem_General.h"
#include "menu/GUISFX.h"
#include "shell/DisplayManager.h"
#include "shell/GameFlow.h"
#include "shell/StringTable.h"
#include "tests/menu/MenuSounds.h"
#include "tests/support/LogCapture.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

TEST(LOMGUIParamHolderTest, AnswersFromTheDisplayInputStringTableAndGameFlow) {
  // The display values and gamepad 0 are globals that other tests share, so they are saved here
  // and put back at the end.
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
  // While the vertex-to-pixel scale is reported invalid, the holder answers 100.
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
  // The font scale follows the display scale but is bounded: 3.0 gives 2.0 and 0.2 gives 0.6,
  // while 1.0 and 1.5 pass through unchanged.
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
  // Clearing the global instance tests the path with no table. The saved pointer is restored
  // before the local table goes out of scope.
  StringTable::sInstance = nullptr;
  EXPECT_EQ(params.GetText("MBOK").length, 0);
  StringTable table;
  Jy::Ucs2 ok;
  ok.set("OK", 2);
  table.addData("MBOK", ok);
  // The table is sorted before it is installed. An unknown key then gives the table's missing
  // text, not an empty one.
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

// Files in memory for as long as the object lives.
class MemoryFiles {
 public:
  // Saves the global file system pointer on construction and restores it on destruction. Copying
  // is deleted so that two objects never restore the same pointer.
  MemoryFiles() : saved_(Jy::fileSystem) { Jy::fileSystem = &files; }
  ~MemoryFiles() { Jy::fileSystem = saved_; }
  MemoryFiles(const MemoryFiles&) = delete;
  MemoryFiles& operator=(const MemoryFiles&) = delete;

  AppTest::MemoryFileSystem files;

 private:
  Jy::FileSystem* saved_;
};

TEST(LOMGUIParamHolderTest, ReadsTheColourTableThroughItsCache) {
  struct Case {
    const char* file;  // null: no colors.cfg
    std::vector<std::int32_t> colors;
    bool logged;
  };
  // Colors may be a list or a single value, written in decimal or hex. A missing file or a missing
  // key gives an empty table and no log. Each malformed case logs a line naming colors.cfg: a
  // word, a value above 0xFFFFFF, a negative value and a nested structure.
  const Case cases[] = {
      {"Colors = [ 16711680 0x00FF00 255 ]\n", {0xFF0000, 0x00FF00, 0x0000FF}, false},
      {"Colors = 0xABCDEF\n", {0xABCDEF}, false},
      {nullptr, {}, false},
      {"Other = [ 1 2 ]\n", {}, false},
      // Bad elements leave the table empty rather than half read.
      {"Colors = [ 1 red 3 ]\n", {}, true},
      {"Colors = [ 1 0x1000000 ]\n", {}, true},
      {"Colors = [ 1 -5 ]\n", {}, true},
      {"Colors = [ 1 { A = 2 } ]\n", {}, true},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh file system, log capture and holder, so no file and no cached entry
    // carries over to the next case.
    MemoryFiles memory;
    if (c.file != nullptr) memory.files.files["gui_cfg.jyp|colors.cfg"] = c.file;
    JyTest::LogCapture log(log_gui_config);
    cLOMGUIParamHolder params;
    std::vector<std::int32_t> colors(params.GetColors().begin(), params.GetColors().end());
    EXPECT_EQ(colors, c.colors) << (c.file ? c.file : "(none)");
    EXPECT_EQ(log.Saw("colors.cfg"), c.logged) << (c.file ? c.file : "(none)");
    // The holder gave its config back: nobody holds it.
    const std::int32_t entry = params.GetConfigLoader().FindCFG("gui_cfg.jyp|colors.cfg");
    // When there is no colors.cfg, the cache has no entry, so the use count is checked only when
    // an entry exists.
    if (entry >= 0) {
      EXPECT_EQ(params.GetConfigLoader().GetUseCount(entry), 0);
    }
  }
}

TEST(LOMGUIParamHolderTest, TheGeneratedColourTableReads) {
  cLOMGUIParamHolder params;
  // Reads from the GUI_PACKAGE_DIR directory on disk instead of memory files; the part after the
  // bar names the file inside the package.
  const std::string path = std::filesystem::absolute(GUI_PACKAGE_DIR).string() + "/gui_cfg.jyp|colors.cfg";
  ASSERT_TRUE(params.LoadColors(Jy::PureString(path.c_str())));
  ASSERT_EQ(params.GetColors().count, 6);
  EXPECT_EQ(params.GetColors()[0], 0xE8C547);
  EXPECT_EQ(params.GetColors()[5], 0xF0F0F0);
}

TEST(LOMGUIParamHolderTest, IsTheConfigLoaderOfSerializersWhileItLives) {
  MemoryFiles memory;
  {
    cLOMGUIParamHolder params;
    // Construction points the global at the holder's loader, and destruction sets it back to null.
    EXPECT_EQ(gGUIConfigLoader, &params.GetConfigLoader());
  }
  EXPECT_EQ(gGUIConfigLoader, nullptr);
}

TEST(LOMGUIParamHolderTest, PlaysMenuSoundsFromTheSoundTable) {
  // The sound fixture is given two sound names. PlaySFX(-1) starts no voice, while a slot index
  // from gGUISFX plays that slot.
  MenuTest::MenuSounds sounds({"gomb_navigalas", "gomb_megnyomas"});
  cLOMGUIParamHolder params;
  params.PlaySFX(-1);
  EXPECT_EQ(gGUISFX.GetCurrentVoice(), 0) << "-1 plays nothing";
  params.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotPress));
  EXPECT_TRUE(MenuTest::MenuSounds::Playing(cGUISFX::SlotPress));
  EXPECT_FALSE(MenuTest::MenuSounds::Playing(cGUISFX::SlotStep));
  // PlayDefaultStepSFX starts the step slot, which the earlier press did not start.
  params.PlayDefaultStepSFX();
  EXPECT_TRUE(MenuTest::MenuSounds::Playing(cGUISFX::SlotStep));
}

}  // namespace
