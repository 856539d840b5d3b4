// The operator menu's adjustments: stepping through a setting's labels,
// saving with its confirmation, rolling back, presets, forced factory play
// and the factory check, and the setting page on the display.

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rvn/operatormenu/Settings.h"
#include "rvn/operatormenu/SettingsHandler.h"
#include "rvn/runtime/VXTable.h"
#include "tests/rvn/operatormenu/MenuGolden.h"
#include "tests/rvn/operatormenu/MenuTestSupport.h"

namespace {

using namespace MenuTest;

// Builds the tree om, top, rep, folder adj, items, then s and fs, with probes logging what each
// setting applies, so a test can check the stored index, the applied index and the drawn page
// separately.
class Adjustments : public MenuFixture {
 protected:
  void SetUp() override {
    MenuFixture::SetUp();
    UseFont5x7(files);
  }
  // The folder "adj" (tag A) of the setting "s" (labels 0 to 2, factory 1,
  // easy 0, hard unset) and the free setting "fs" (labels 0 and 1, factory
  // 0, easy 1); "set" hears s's "setted", "fset" fs's, "ex" s's "exit".
  void BuildAdjustments(std::vector<std::string> extra = {}) {
    // om's save sound is the probe "save", whose play count shows the confirmation's sound.
    std::vector<std::string> lines{"f.font_file = \"font5x7.dmf\"",
                                   "om.snd_save = save",
                                   "om.connect(\"Childs\", top, \"parent\")",
                                   "top.connect(\"Childs\", rep, \"input\")",
                                   "rep.connect(\"Signal1\", adj, \"parent\")",
                                   "adj.connect(\"Childs\", items, \"input\")",
                                   "adj.tag = \"A\"",
                                   "items.connect(\"Signal1\", s, \"parent\")",
                                   "items.connect(\"Signal2\", fs, \"parent\")",
                                   "s.EntryName = \"Balls\"",
                                   "s.value_0 = \"Three\"",
                                   "s.value_1 = \"Four\"",
                                   "s.value_2 = \"Five\"",
                                   "s.NormalFactory = 1",
                                   "s.Easy = 0",
                                   "s.ExtraHard = 2",
                                   "fs.EntryName = \"Music\"",
                                   "fs.value_0 = \"On\"",
                                   "fs.value_1 = \"Off\"",
                                   "fs.NormalFactory = 0",
                                   "fs.Easy = 1",
                                   "s.connect(\"setted\", set, \"int\")",
                                   "fs.connect(\"setted\", fset, \"int\")",
                                   "s.connect(\"exit\", ex, \"void\")"};
    lines.insert(lines.end(), extra.begin(), extra.end());
    Build({{"sh", "SettingsHandler", ""},
           {"save", "SoundProbe", ""},
           {"top", "GUIMenu", ""},
           {"rep", "ReplicatorFocus", ""},
           {"adj", "GUIItemFolder", ""},
           {"items", "ReplicatorFocus", ""},
           {"s", "Setting", ""},
           {"fs", "FreeSetting", ""},
           {"pre", "PreSetter", ""},
           {"set", "MenuProbe", ""},
           {"fset", "MenuProbe", ""},
           {"ex", "MenuProbe", ""}},
          lines);
    s_ = Get<Setting>("s");
    fs_ = Get<FreeSetting>("fs");
    handler_ = Get<SettingsHandler>("sh");
    ASSERT_NE(handler_, nullptr);
    // Cleared so only calls made after building show in a test's log.
    Probe::sLog.clear();
  }
  // The menu open on the setting's page.
  void OpenSetting() {
    menu_->Activate();
    // From the opened menu one Enter lands on s, the folder's first item.
    Frame(kEnter);
    ASSERT_EQ(Current(), "s");
  }
  // Reads the handler's slot at the setting's storage index, the saved value, which can differ
  // from GetAct while an edit is under way.
  std::int64_t Stored(Setting* setting) { return handler_->SettingValue(setting->GetStorageIndex()).AsInt(); }
  // Any lit column on the eight rows from row 24 counts; the factory mark draws there.
  bool BottomLineLit() { return LitColumns(24, 8).first >= 0; }

  Setting* s_ = nullptr;
  FreeSetting* fs_ = nullptr;
  SettingsHandler* handler_ = nullptr;
};

TEST_F(Adjustments, SettingsStartAtTheirFactoryIndexAndApplyAtEveryReset) {
  BuildAdjustments();
  EXPECT_EQ(s_->GetAct(), 1);
  EXPECT_EQ(Stored(s_), 1);
  // Both s and fs hold a slot in the handler.
  EXPECT_EQ(handler_->GetSettingCount(), 2);
  // A table reset applies each setting's stored index in order: s sends 1 and fs sends 0.
  t_->table->Reset();
  EXPECT_EQ(Joined(Probe::sLog), "set 1, fset 0");
}

TEST_F(Adjustments, EditingStepsOnlyThroughTheLabelsAndWraps) {
  BuildAdjustments();
  OpenSetting();
  Frame(kEnter);
  ASSERT_EQ(s_->GetEditState(), Setting::kEditing);
  // Three labels and a start at 1: Right steps to 2, wraps to 0, then reaches 1; the Lefts then
  // step to 0 and wrap to 2.
  const std::int32_t rights[] = {2, 0, 1};
  for (std::int32_t expected : rights) {
    Frame(kRight);
    EXPECT_EQ(s_->GetAct(), expected);
  }
  Frame(kLeft);
  EXPECT_EQ(s_->GetAct(), 0);
  Frame(kLeft);
  EXPECT_EQ(s_->GetAct(), 2);
  // Nothing stored or applied while stepping.
  EXPECT_EQ(Stored(s_), 1);
  EXPECT_TRUE(Probe::sLog.empty());
}

TEST_F(Adjustments, TheFactoryMarkShowsOnlyAtTheFactoryIndex) {
  BuildAdjustments();
  OpenSetting();
  EXPECT_TRUE(BottomLineLit());
  // Moving the edit to index 2 hides the mark, which follows the index being edited, not the
  // stored one.
  Frame(kEnter);
  Frame(kRight);
  EXPECT_FALSE(BottomLineLit());
  ExpectGolden(Rows(), "setting_editing.txt");
}

TEST_F(Adjustments, SavingStoresAppliesWritesAndConfirmsFor99Renders) {
  struct Case {
    std::int32_t rights;
    std::int64_t index;
    const char* golden;
  } cases[] = {{0, 1, "setting_confirm_factory.txt"}, {1, 2, "setting_confirm_new.txt"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.golden);
    BuildAdjustments();
    OpenSetting();
    const std::int32_t commits = t_->table->GetCommitCount();
    Frame(kEnter);
    for (std::int32_t i = 0; i < c.rights; ++i) Frame(kRight);
    Frame(kEnter);
    EXPECT_EQ(Joined(Probe::sLog), "set " + std::to_string(c.index));
    EXPECT_EQ(Stored(s_), c.index);
    EXPECT_EQ(t_->table->GetCommitCount(), commits + 1);
    ExpectGolden(Rows(), c.golden);
    // Neither key steps while the save shows.
    Frame(kLeft);
    Frame(kRight);
    EXPECT_EQ(s_->GetAct(), c.index);
    // Three renders have already passed: the saving Enter and the ignored Left and Right.
    std::int32_t renders = 3;
    // The 200 cap ends the loop if the confirmation never clears; 99 renders in all pass before
    // editing resumes.
    while (s_->GetEditState() != Setting::kEditing && renders < 200) {
      Frame();
      ++renders;
    }
    EXPECT_EQ(renders, 99);
    // One save sound and still one applied value: the confirmation's end applies nothing more.
    EXPECT_EQ(Get<SoundProbe>("save")->plays, 1);
    EXPECT_EQ(Joined(Probe::sLog), "set " + std::to_string(c.index));
  }
}

TEST_F(Adjustments, BackDropsAnEditAndLeavesWhileBrowsing) {
  BuildAdjustments();
  OpenSetting();
  Frame(kEnter);
  Frame(kRight);
  // Back while editing returns to the stored index 1 without applying it.
  Frame(kBack);
  EXPECT_EQ(s_->GetEditState(), Setting::kBrowsing);
  EXPECT_EQ(s_->GetAct(), 1);
  EXPECT_TRUE(Probe::sLog.empty());
  // Back while browsing sends s's exit signal, heard by ex, and focus leaves s.
  Frame(kBack);
  EXPECT_EQ(Joined(Probe::sLog), "ex");
  EXPECT_NE(Current(), "s");
}

TEST_F(Adjustments, PresetsMoveEverySettingAndUnsetOnesDifferByKind) {
  BuildAdjustments();
  auto* pre = Get<PreSetter>("pre");
  const std::int32_t commits = t_->table->GetCommitCount();
  // Easy moves s to its Easy index 0 and fs to its Easy index 1, with a single commit for both.
  pre->OnEasy();
  EXPECT_EQ(Joined(Probe::sLog), "set 0, fset 1");
  EXPECT_EQ(Stored(s_), 0);
  EXPECT_EQ(Stored(fs_), 1);
  EXPECT_EQ(t_->table->GetCommitCount(), commits + 1);
  EXPECT_TRUE(s_->IsPreset(Setting::kEasy));
  // fs sits at its Easy index yet does not report the Easy preset.
  EXPECT_FALSE(fs_->IsPreset(Setting::kEasy));
  // Hard is unset in both: index 0 for a setting, the value kept by a free
  // one.
  Probe::sLog.clear();
  pre->OnExtraHard();
  // ExtraHard sends s to 2 while fs, unset, keeps 1; Hard, unset for s, sends it to 0 while fs
  // keeps 1.
  pre->OnHard();
  EXPECT_EQ(Joined(Probe::sLog), "set 2, fset 1, set 0, fset 1");
  EXPECT_EQ(Stored(fs_), 1);
  // Factory brings each back to its factory index: s to 1, fs to 0.
  pre->OnFactory();
  EXPECT_EQ(Stored(s_), 1);
  EXPECT_EQ(Stored(fs_), 0);
}

TEST_F(Adjustments, ForcedFactoryPlayAndTheFactoryCheckLeaveFreeSettingsAlone) {
  BuildAdjustments();
  Get<PreSetter>("pre")->OnEasy();  // s at 0, fs at 1: neither at the factory
  EXPECT_FALSE(s_->IsFactorySetting());
  // The free setting counts as factory at index 1, so only s makes the menu non-factory.
  EXPECT_TRUE(fs_->IsFactorySetting());
  EXPECT_FALSE(menu_->IsFactorySettings());
  Probe::sLog.clear();
  menu_->SetForceFactory();
  // Forced factory play applies s's factory index 1 without touching its stored 0, while fs still
  // applies its stored 1.
  handler_->ApplyAllSettings();
  EXPECT_EQ(Joined(Probe::sLog), "set 1, fset 1");
  EXPECT_EQ(Stored(s_), 0);
  // Only the free setting off its factory index: still the factory's.
  s_->PresetSetting(Jy::PureString("NormalFactory"));
  EXPECT_TRUE(menu_->IsFactorySettings());
  EXPECT_TRUE(t_->table->IsFactorySettings());
}

TEST_F(Adjustments, AStoredIndexOutsideTheLabelsReadsAsTheFactoryIndex) {
  BuildAdjustments();
  // Ten is past the last label, -1 is below the first, a million is far past; each reads as the
  // factory index 1.
  for (std::int64_t bad : {10, -1, 1000000}) {
    handler_->SettingValue(s_->GetStorageIndex()) = BookingValue::Int(bad);
    // Rereads the overwritten slot into the setting.
    s_->PostInitialize();
    EXPECT_EQ(s_->GetAct(), 1) << bad;
    Probe::sLog.clear();
    s_->Apply();
    EXPECT_EQ(Joined(Probe::sLog), "set 1");
  }
}

TEST_F(Adjustments, SteppingWithEveryLabelEmptyStops) {
  // With every label empty, neither key moves the index off the factory 1.
  BuildAdjustments({"s.value_0 = \"\"", "s.value_1 = \"\"", "s.value_2 = \"\""});
  OpenSetting();
  Frame(kEnter);
  Frame(kRight);
  Frame(kLeft);
  EXPECT_EQ(s_->GetAct(), 1);
}

TEST_F(Adjustments, ASettingWithoutAnOperatorMenuRefusesTheTable) {
  // The script has a handler and a setting but no menu to hold the setting.
  const std::string skeleton = Script({{"sh", "SettingsHandler", ""}, {"s", "Setting", ""}}, {});
  ::DotMatrixTest::Table table(skeleton);
  table.Start();
  // Loading fails, and the error names the setting by its path under Table.
  EXPECT_FALSE(table.table->IsLoaded());
  const Jy::String& error = table.table->GetLoadError();
  EXPECT_NE(std::string(error.data, static_cast<std::size_t>(error.length))
                .find("setting \"Table.s\" has no OperatorMenu"),
            std::string::npos);
}

TEST_F(Adjustments, ASavedTableStateBringsTheStoredIndicesBackAndAppliesThem) {
  BuildAdjustments();
  Get<PreSetter>("pre")->OnExtraHard();  // s at 2, fs kept at 0
  // The saved state holds s at 2 and fs at 0; Easy then moves both before the load.
  const std::vector<std::uint8_t> state = t_->Save();
  Get<PreSetter>("pre")->OnEasy();  // s at 0, fs at 1
  Probe::sLog.clear();
  // Loading restores both stored indices and applies them, s first, then fs.
  ASSERT_TRUE(t_->Load(state));
  EXPECT_EQ(Stored(s_), 2);
  EXPECT_EQ(Stored(fs_), 0);
  EXPECT_EQ(Joined(Probe::sLog), "set 2, fset 0");
}

}  // namespace
