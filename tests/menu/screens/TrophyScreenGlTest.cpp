// The trophy screen on the generated GUI packages: which slots a table's
// trophies take, their texts, their pictures once unlocked (also while the
// screen is shown), a quick run of table changes rebuilding once the choice
// has rested, a social trophy group, and the menu skin it leaves behind.
#include "menu/screens/TrophyScreen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content/TableInfoHolder.h"
#include "gui/GUI.h"
#include "gui/GUIConfigLoader.h"
#include "gui/SQVM.h"
#include "gui/components/Labels.h"
#include "jy/core/Config.h"
#include "jy/render/BitmapRepository.h"
#include "menu/LOMMenuObject.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/screens/LoadingScreen.h"
#include "menu/screens/StartupScreen.h"
#include "menu/screens/TrophyIconComponent.h"
#include "online/AchievementHandler.h"
#include "platformlib/core/Singleton.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/StringTable.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/menu/layers/PackageHolder.h"
#include "tools/jyt/JytWriter.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

std::vector<std::int32_t>& SkinsActivated() {
  static std::vector<std::int32_t> skins;
  return skins;
}
void RecordSkin(std::int32_t contextId) { SkinsActivated().push_back(contextId); }

std::string Text(const Jy::PureUcs2& text) {
  std::string out;
  for (std::int32_t i = 0; i < text.length; ++i) out += static_cast<char>(text.data[i]);
  return out;
}

// Serves the trophy list from a text.
class TextLoader final : public cGUIConfigLoader {
 public:
  std::string text;
  Jy::Config* LoadConfig(const Jy::PureString&, Jy::FileSystem*) override { return nullptr; }
  std::int32_t TryLoadConfig(const Jy::PureString&, Jy::Config*& out, Jy::FileSystem*) override {
    auto* config = new Jy::Config;
    Jy::TextFileMessages messages;
    if (!config->load(Jy::PureString(text.data(), static_cast<std::int32_t>(text.size())), messages)) {
      delete config;
      return kReportedProblems;
    }
    out = config;
    return kLoaded;
  }
  void ReleaseConfig(Jy::Config& config) override { delete &config; }
};

class TrophyScreenGl : public MenuTest::PackageGlFixture {
 protected:
  TrophyScreenGl() : MenuTest::PackageGlFixture(16) {}
  void SetUp() override {
    MenuTest::PackageGlFixture::SetUp();
    if (HasFatalFailure()) return;
    gSQVM.Init();
    EnsureMenuScreenClassesLinked();
    EnsureTrophyScreenClassesLinked();
    cClassRTIRegistry::GetInstance()->Initialize();
    savedTexts_ = StringTable::sInstance;
    for (const char* key : {"TRP_DEMO_01_NAME", "TRP_DEMO_01_DESC", "TRP_DEMO_01_DONE", "TRP_DEMO_02_NAME",
                            "TRP_DEMO_02_DESC", "GROUP_NAME", "GROUP_DESC"}) {
      Jy::Ucs2 text;
      text.set(key, static_cast<std::int32_t>(std::strlen(key)));
      texts_.addData(key, text);
    }
    texts_.sort();
    StringTable::sInstance = &texts_;
    previousActivator_ = cLoadingScreen::GetSkinActivator();
    cLoadingScreen::SetSkinActivator(&RecordSkin);
    SkinsActivated().clear();
    handler_ = PlatformLib::Singleton<cZaruvidAchievementHandler>::Get();
    handler_->Reset();
    handler_->Enable(true);
    gActiveTableID = -1;
  }
  void TearDown() override {
    if (host_) MenuTest::UnloadHost(host_);
    for (int i = 0; i < 5; ++i) PlatformLib::gProcessManager.Update();
    handler_->Reset();
    handler_->Enable(false);
    {
      // No groups are left for the next test.
      TextLoader none;
      cGUIConfigLoader* previousLoader = gGUIConfigLoader;
      gGUIConfigLoader = &none;
      handler_->Init();
      gGUIConfigLoader = previousLoader;
    }
    gTableInfoHolder.tables.removeAll();
    gActiveTableID = -1;
    cLoadingScreen::SetSkinActivator(previousActivator_);
    StringTable::sInstance = savedTexts_;
    MenuTest::PackageGlFixture::TearDown();
  }

  // A table with these achievements by slot and the pictures of the slots
  // in `pictures`.
  void AddTable(std::int32_t contextId, std::vector<std::int32_t> achievements,
                std::vector<std::int32_t> pictures = {}) {
    cTableInfoBase& record = gTableInfoHolder.GetCreateTableInfo(contextId);
    record.hasTableInfo = true;
    record.tableInfo.shortName = "demo";
    const std::string root = folder_.path + "/t" + std::to_string(contextId) + "/";
    record.tableInfo.dataPath = root.c_str();
    for (std::size_t i = 0; i < achievements.size(); ++i)
      record.tableInfo.systemAchievements[i] = achievements[i];
    for (const std::int32_t slot : pictures) {
      const std::vector<std::uint8_t> jyt =
          JyTool::solidPlaneJyt(4, 4, Jy::PixelFormat::R8G8B8A8, {200, 150, 30, 255});
      folder_.write("t" + std::to_string(contextId) + "/meta/achievement_0" + std::to_string(slot) + ".jyt",
                    std::string(jyt.begin(), jyt.end()));
    }
  }

  // The trophy screen of the main menu, loaded as the program loads it.
  cTrophyScreen* Load() {
    host_ = MenuTest::LoadHost(*holder, "main_menu.cfg");
    for (const Jy::SharedPointer<GUI::cGUILayer>& l : GUI::gGUI.GetLayers()) {
      auto* screens = dynamic_cast<cLOMScreenLayer*>(l.get());
      GUI::cGUIScreen* found =
          screens != nullptr ? screens->GetScreenByName(Jy::PureString("TrophyScreen")) : nullptr;
      if (found != nullptr) screen_ = dynamic_cast<cTrophyScreen*>(found->GetHandler());
    }
    return screen_;
  }
  void Open() {
    ASSERT_NE(screen_, nullptr);
    for (std::int32_t k = 0; k < cTrophyScreen::kIconCount; ++k) ASSERT_NE(screen_->GetIcon(k), nullptr) << k;
    ASSERT_NE(screen_->GetNameText(), nullptr);
    ASSERT_NE(screen_->GetDescriptionText(), nullptr);
    // Shown, as the layer shows it: the clips can play.
    screen_->GetScreen()->GetMovie()->Show();
    screen_->Activate(0);
    screen_->StartActivation();
    Frames(1);
  }
  // Frames of the screen and its components.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      screen_->OnUpdate(kFrame);
      for (std::int32_t k = 0; k < cTrophyScreen::kIconCount; ++k) {
        if (cTrophyIconComponent* icon = screen_->GetIcon(k)) icon->Update(kFrame);
      }
      if (cGUIJYMovie* movie = screen_->GetScreen()->GetMovie().get()) movie->Process(kFrame);
    }
  }
  // Until the icons have played in.
  void Settle() {
    for (int i = 0; i < 200 && screen_->GetChangeState() != cTrophyScreen::kIdle; ++i) Frames(1);
  }
  // Which icon components are shown, by index.
  std::string Shown() const {
    std::string out;
    for (std::int32_t k = 0; k < cTrophyScreen::kIconCount; ++k)
      out += screen_->GetIcon(k)->HasFlags(GUI::cGUIComponent::kFlagActive) ? '1' : '0';
    return out;
  }

  ContentTest::TempFolder folder_;
  StringTable texts_;
  StringTable* savedTexts_ = nullptr;
  cLoadingScreen::SkinActivator previousActivator_ = nullptr;
  cZaruvidAchievementHandler* handler_ = nullptr;
  std::unique_ptr<cLOMMenuObject> host_;
  cTrophyScreen* screen_ = nullptr;
};

TEST_F(TrophyScreenGl, TheTrophiesTakeTheirSlotsByHowManyThereAre) {
  AddTable(1, {});
  AddTable(2, {701});
  AddTable(3, {801, 802});
  AddTable(4, {901, 902, 903});
  Load();
  struct Case {
    std::int32_t table;
    const char* shown;
    bool noTrophyText;
  } cases[] = {
      {1, "00000", true},
      {2, "01000", false},
      {3, "00011", false},
      {4, "11100", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    gActiveTableID = c.table;
    Open();
    Settle();
    EXPECT_EQ(Shown(), c.shown);
    EXPECT_EQ(screen_->ShowsNoTrophyText(), c.noTrophyText);
    if (c.noTrophyText) {
      EXPECT_EQ(screen_->GetSelectedIcon(), nullptr);
      EXPECT_EQ(Text(screen_->GetNameText()->GetText()), "");
      EXPECT_EQ(Text(screen_->GetDescriptionText()->GetText()), "");
    } else {
      // The first shown trophy is the achievement of slot 0, selected.
      ASSERT_NE(screen_->GetSelectedIcon(), nullptr);
      EXPECT_EQ(screen_->GetSelectedIcon()->GetSlot(), 0);
      EXPECT_EQ(screen_->GetSelectedIcon(), screen_->GetShownIcons()[0]);
    }
    screen_->Deactivate(0);
    screen_->Deactivated();
    for (std::int32_t k = 0; k < cTrophyScreen::kIconCount; ++k) screen_->GetIcon(k)->Deactivated();
  }
  // Two trophies: the fourth and fifth icons hold slots 0 and 1.
  gActiveTableID = 3;
  Open();
  Settle();
  EXPECT_EQ(screen_->GetIcon(3)->GetAchievementId(), 801);
  EXPECT_EQ(screen_->GetIcon(4)->GetAchievementId(), 802);
}

TEST_F(TrophyScreenGl, TheKeysAndTextsOfATablesTrophies) {
  AddTable(3, {801, 802});
  Load();
  gActiveTableID = 3;
  Open();
  Settle();
  cTrophyIconComponent* first = screen_->GetIcon(3);
  cTrophyIconComponent* second = screen_->GetIcon(4);
  EXPECT_EQ(first->GetNameKey(), Jy::PureString("TRP_DEMO_01_NAME"));
  EXPECT_EQ(first->GetDoneKey(), Jy::PureString("TRP_DEMO_01_DONE"));
  // No done text: the description stands in.
  EXPECT_EQ(second->GetDoneKey(), Jy::PureString("TRP_DEMO_02_DESC"));
  EXPECT_EQ(Text(screen_->GetNameText()->GetText()), "TRP_DEMO_01_NAME");
  EXPECT_EQ(Text(first->GetDescription()), "TRP_DEMO_01_DESC") << "locked";
  handler_->SetUnlocked(801);
  Frames(1);
  EXPECT_EQ(Text(first->GetDescription()), "TRP_DEMO_01_DONE") << "unlocked";
  // Focusing the other icon selects it and shows its texts.
  second->OnFocused();
  Frames(1);
  EXPECT_EQ(screen_->GetSelectedIcon(), second);
  EXPECT_FALSE(first->IsSelected());
  EXPECT_EQ(Text(screen_->GetNameText()->GetText()), "TRP_DEMO_02_NAME");
}

TEST_F(TrophyScreenGl, AnUnlockWhileShownSwapsThePlaceholderForThePicture) {
  AddTable(2, {701, 702}, {0});
  Load();
  gActiveTableID = 2;
  Open();
  Settle();
  cTrophyIconComponent* icon = screen_->GetIcon(3);
  ASSERT_EQ(icon->GetAchievementId(), 701);
  EXPECT_NE(icon->GetTrophyTexture().texture(), nullptr) << "the package's picture";
  EXPECT_FALSE(icon->ShowsPicture()) << "locked: the placeholder";
  handler_->SetUnlocked(701);
  Frames(1);
  EXPECT_TRUE(icon->IsUnlocked());
  EXPECT_TRUE(icon->ShowsPicture());
  // Slot 1 has no picture in the package: unlocked, it keeps the
  // placeholder.
  cTrophyIconComponent* missing = screen_->GetIcon(4);
  handler_->SetUnlocked(702);
  Frames(1);
  EXPECT_TRUE(missing->IsUnlocked());
  EXPECT_FALSE(missing->ShowsPicture());
}

TEST_F(TrophyScreenGl, AQuickRunOfChangesRebuildsOnceTheChoiceHasRested) {
  AddTable(1, {701});
  AddTable(2, {801, 802});
  AddTable(3, {901, 902, 903});
  Load();
  gActiveTableID = 1;
  Open();
  EXPECT_TRUE(screen_->GetIcon(1)->IsAnimating()) << "playing in";
  EXPECT_EQ(screen_->GetChangeState(), cTrophyScreen::kIconsIn);
  Settle();
  const std::int32_t rebuilds = screen_->GetRebuildCount();
  SkinsActivated().clear();
  screen_->SelectTable(2);
  Frames(20);
  screen_->SelectTable(3);
  Frames(20);
  screen_->SelectTable(3);  // the same: nothing
  EXPECT_EQ(screen_->GetRebuildCount(), rebuilds) << "still turning";
  EXPECT_EQ(screen_->GetChangeState(), cTrophyScreen::kIdle);
  Frames(cTrophyScreen::kSettleFrames - 20 - 1);
  EXPECT_EQ(screen_->GetRebuildCount(), rebuilds);
  Frames(1);
  EXPECT_EQ(screen_->GetChangeState(), cTrophyScreen::kIconsOut) << "the old icons play out";
  EXPECT_EQ(SkinsActivated(), std::vector<std::int32_t>{3}) << "the chosen table's skin";
  Settle();
  EXPECT_EQ(screen_->GetRebuildCount(), rebuilds + 1);
  EXPECT_EQ(screen_->GetTableId(), 3);
  EXPECT_EQ(Shown(), "11100");
  // Leaving puts the active table's skin back.
  SkinsActivated().clear();
  screen_->Deactivate(0);
  EXPECT_EQ(SkinsActivated(), std::vector<std::int32_t>{1});
  // A temporary hide leaves the skin alone.
  SkinsActivated().clear();
  screen_->Activate(cDelayedActivationScreen::kReactivation);
  screen_->Deactivate(cDelayedActivationScreen::kReactivation);
  EXPECT_TRUE(SkinsActivated().empty());
}

TEST_F(TrophyScreenGl, ASocialGroupShowsItsTrophiesTextsAndPictures) {
  AddTable(1, {701});
  TextLoader loader;
  loader.text =
      "G = { Class = cZaruvidSocialTrophyGroup ID = 5000\n"
      "  Trophies = [ { SystemID = \"5001\" Name = \"group_name\" Desc = \"group_desc\" Texture = "
      "\"gui_highlight.jyt\" } ] }\n";
  cGUIConfigLoader* previousLoader = gGUIConfigLoader;
  gGUIConfigLoader = &loader;
  handler_->Init();
  gGUIConfigLoader = previousLoader;
  ASSERT_EQ(handler_->FindSocialTrophyGrp(5000), 0);
  Load();
  gActiveTableID = 1;
  Open();
  Settle();
  screen_->SelectTable(5000);
  Frames(cTrophyScreen::kSettleFrames);
  Settle();
  EXPECT_EQ(Shown(), "01000");
  cTrophyIconComponent* icon = screen_->GetIcon(1);
  EXPECT_EQ(icon->GetAchievementId(), 5001);
  EXPECT_EQ(icon->GetNameKey(), Jy::PureString("GROUP_NAME"));
  EXPECT_EQ(Text(screen_->GetNameText()->GetText()), "GROUP_NAME");
  handler_->SetUnlocked(5001);
  Frames(1);
  EXPECT_TRUE(icon->ShowsPicture());
}

}  // namespace
