// The trophy screen on the generated GUI packages: which slots a table's
// trophies take, their texts, their pictures once unlocked (also while the
// screen is shown), a quick run of table changes rebuilding once the choice
// has rested, a social trophy group, and the menu skin it leaves behind;
// the table carousel above the row choosing the table or a social group,
// and the focus moving between the carousel and the row.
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
#include "gui/input/GUIButtonEvent.h"
#include "gui/layout/GUIAreaLayoutComponent.h"
#include "gui/movie/GUIJYSurfaceNodes.h"
#include "gui/screens/GUINavigationLayout.h"
#include "jy/core/Config.h"
#include "jy/render/BitmapRepository.h"
#include "jy/scene/GuideShapes.h"
#include "menu/LOMMenuObject.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/screens/LoadingScreen.h"
#include "menu/screens/StartupScreen.h"
#include "menu/screens/TrophyIconComponent.h"
#include "menu/widgets/TableSwitch.h"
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
    // No groups are left for the next test.
    LoadGroups("");
    gTableInfoHolder.tables.removeAll();
    gActiveTableID = -1;
    cLoadingScreen::SetSkinActivator(previousActivator_);
    StringTable::sInstance = savedTexts_;
    MenuTest::PackageGlFixture::TearDown();
  }

  // The social trophy groups the handler reads from the list's text.
  void LoadGroups(const std::string& text) {
    TextLoader loader;
    loader.text = text;
    cGUIConfigLoader* previousLoader = gGUIConfigLoader;
    gGUIConfigLoader = &loader;
    handler_->Init();
    gGUIConfigLoader = previousLoader;
  }

  // A table with these achievements by slot and the pictures of the slots
  // in `pictures`.
  void AddTable(std::int32_t contextId, std::vector<std::int32_t> achievements,
                std::vector<std::int32_t> pictures = {}) {
    cTableInfoBase& record = gTableInfoHolder.GetCreateTableInfo(contextId);
    record.hasTableInfo = true;
    record.state = cTableInfoBase::kStateInstalled;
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
      if (cTableSwitchComponent* carousel = screen_->GetCarousel()) carousel->Update(kFrame);
      if (cGUIJYMovie* movie = screen_->GetScreen()->GetMovie().get()) movie->Process(kFrame);
    }
  }
  // Opened until the screen's in clip has played and the carousel lists
  // the tables.
  void OpenFully() {
    Open();
    FinishOpening();
  }
  void FinishOpening() {
    bool done = false;
    for (int i = 0; i < 200 && !done; ++i) {
      done = screen_->OnActivate(kFrame);
      Frames(1);
    }
    ASSERT_TRUE(done);
    Settle();
  }
  // Turns the carousel until it names the table, counting the frames.
  int TurnTo(std::int32_t contextId) {
    cTableSwitchComponent* carousel = screen_->GetCarousel();
    int frames = 0;
    std::int32_t wanted = -1;
    for (std::int32_t i = 0; i < carousel->GetOptions().count; ++i)
      if (carousel->GetOptions()[i].tableId == contextId) wanted = i;
    for (int turns = 0; turns < 10 && carousel->GetSelectedTable() != contextId; ++turns) {
      if (wanted > carousel->GetSelectedOption())
        carousel->Next();
      else
        carousel->Prev();
      for (int i = 0; i < 120 && carousel->GetState() != cDialSwitchBaseComponent::kIdle; ++i, ++frames)
        Frames(1);
    }
    return frames;
  }
  static GUI::sButtonEventData Button(std::int32_t code,
                                      std::int16_t kind = GUI::sButtonEventData::kPressed) {
    GUI::sButtonEventData event;
    event.button = code;
    event.kind = kind;
    return event;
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
  // What the icon's plane shows: the locked placeholder, the picture, or
  // the plane's own texture (the kit's cup).
  const auto planeState = [](cTrophyIconComponent* shown) {
    const auto* plane =
        static_cast<const cGUIJYPlaneNode*>(shown->GetOwner().FindNodeByName(Jy::PureString("Icon")));
    return plane != nullptr ? plane->GetTextureState() : -1;
  };
  EXPECT_FALSE(icon->ShowsPicture()) << "locked: the placeholder";
  EXPECT_EQ(planeState(icon), cGUIJYPlaneNode::kStateDefault);
  handler_->SetUnlocked(701);
  Frames(1);
  EXPECT_TRUE(icon->IsUnlocked());
  EXPECT_TRUE(icon->ShowsPicture());
  EXPECT_EQ(planeState(icon), cGUIJYPlaneNode::kStateCurrent);
  // Slot 1 has no picture in the package: locked, the placeholder; unlocked,
  // the kit's cup, so that the unlock shows.
  cTrophyIconComponent* missing = screen_->GetIcon(4);
  EXPECT_EQ(planeState(missing), cGUIJYPlaneNode::kStateDefault);
  handler_->SetUnlocked(702);
  Frames(1);
  EXPECT_TRUE(missing->IsUnlocked());
  EXPECT_FALSE(missing->ShowsPicture());
  EXPECT_EQ(planeState(missing), cGUIJYPlaneNode::kStateModel);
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
  LoadGroups(
      "G = { Class = cZaruvidSocialTrophyGroup ID = 5000\n"
      "  Trophies = [ { SystemID = \"5001\" Name = \"group_name\" Desc = \"group_desc\" Texture = "
      "\"gui_highlight.jyt\" } ] }\n");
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

// A trophy picture the list names but no package holds: the unlocked
// trophy keeps its cup, and the gap is counted with the run's missing
// textures by its name.
TEST_F(TrophyScreenGl, ASocialTrophysMissingPictureIsCountedAmongTheMissingTextures) {
  AddTable(1, {701});
  LoadGroups(
      "G = { Class = cZaruvidSocialTrophyGroup ID = 5000\n"
      "  Trophies = [ { SystemID = \"5001\" Name = \"group_name\" Desc = \"group_desc\" Texture = "
      "\"trophies/absent.jyt\" } ] }\n");
  Load();
  gActiveTableID = 1;
  Open();
  Settle();
  Jy::bitmapRepository.missingTextures().clear();
  handler_->SetUnlocked(5001);
  screen_->SelectTable(5000);
  Frames(cTrophyScreen::kSettleFrames);
  Settle();
  cTrophyIconComponent* icon = screen_->GetIcon(1);
  EXPECT_EQ(icon->GetAchievementId(), 5001);
  EXPECT_TRUE(icon->IsUnlocked());
  EXPECT_FALSE(icon->ShowsPicture());
  EXPECT_TRUE(Jy::bitmapRepository.missingTextures().contains(Jy::PureString("trophies/absent.jyt")));
  Jy::bitmapRepository.missingTextures().clear();
}

TEST_F(TrophyScreenGl, TheCarouselListsTheTablesAndTheSocialGroupsAndStartsOnTheActiveTable) {
  AddTable(1, {701});
  AddTable(2, {801, 802});
  LoadGroups("G = { Class = cZaruvidSocialTrophyGroup ID = 5000  Trophies = [ { SystemID = \"5001\" } ] }\n");
  Load();
  ASSERT_NE(screen_, nullptr);
  ASSERT_NE(screen_->GetTableSwitch(), nullptr);
  cTableSwitchComponent* carousel = screen_->GetCarousel();
  ASSERT_NE(carousel, nullptr);
  EXPECT_FALSE(carousel->IsAutoChangeFilter());
  EXPECT_EQ(carousel->GetFilter(), 1);
  gActiveTableID = 2;
  Open();
  const std::int32_t rebuilds = screen_->GetRebuildCount();
  FinishOpening();
  EXPECT_EQ(carousel->GetSelectedTable(), 2);
  std::vector<std::int32_t> listed;
  for (const cTableSwitchComponent::sOption& option : carousel->GetOptions())
    if (option.tableId != -1) listed.push_back(option.tableId);
  EXPECT_EQ(listed, (std::vector<std::int32_t>{5000, 1, 2})) << "the group beside the tables";
  // The carousel's first report names the table already shown: no second
  // build playing the same icons out and in.
  Frames(cTrophyScreen::kSettleFrames + 5);
  EXPECT_EQ(screen_->GetTableId(), 2);
  EXPECT_EQ(screen_->GetRebuildCount(), rebuilds);
  EXPECT_EQ(screen_->GetChangeState(), cTrophyScreen::kIdle);
}

TEST_F(TrophyScreenGl, ATurnOfTheCarouselShowsTheNewTablesTrophiesOnceItHasRested) {
  AddTable(1, {701});
  AddTable(2, {801, 802, 803});
  Load();
  gActiveTableID = 1;
  OpenFully();
  ASSERT_EQ(Shown(), "01000");
  const std::int32_t rebuilds = screen_->GetRebuildCount();
  SkinsActivated().clear();
  const int turning = TurnTo(2);
  ASSERT_EQ(screen_->GetCarousel()->GetSelectedTable(), 2);
  EXPECT_EQ(screen_->GetTableId(), 2) << "the carousel reported the table";
  ASSERT_LT(turning, cTrophyScreen::kSettleFrames) << "the test needs the turn to end before the settle";
  EXPECT_EQ(screen_->GetRebuildCount(), rebuilds);
  EXPECT_EQ(Shown(), "01000") << "still the old row while the carousel may turn on";
  EXPECT_TRUE(SkinsActivated().empty());
  // The settle counts from the report; run out the rest of it.
  for (int i = 0; i < cTrophyScreen::kSettleFrames && screen_->GetChangeState() == cTrophyScreen::kIdle; ++i)
    Frames(1);
  EXPECT_EQ(screen_->GetChangeState(), cTrophyScreen::kIconsOut);
  EXPECT_EQ(SkinsActivated(), std::vector<std::int32_t>{2});
  Settle();
  EXPECT_EQ(screen_->GetRebuildCount(), rebuilds + 1);
  EXPECT_EQ(Shown(), "11100");
  EXPECT_EQ(screen_->GetIcon(2)->GetAchievementId(), 803);
  // The selected icon is still shown, so it stays selected, now with the
  // new table's trophy and texts.
  EXPECT_EQ(screen_->GetSelectedIcon(), screen_->GetIcon(1));
  EXPECT_EQ(screen_->GetIcon(1)->GetAchievementId(), 802);
  EXPECT_EQ(Text(screen_->GetNameText()->GetText()), "TRP_DEMO_02_NAME");
}

TEST_F(TrophyScreenGl, TheCarouselsSocialOptionShowsTheGroupsTrophies) {
  AddTable(1, {701, 702, 703});
  LoadGroups(
      "G = { Class = cZaruvidSocialTrophyGroup ID = 5000\n"
      "  Trophies = [ { SystemID = \"5001\" Name = \"group_name\" Desc = \"group_desc\" Texture = "
      "\"gui_highlight.jyt\" } { SystemID = \"5002\" Name = \"group_name\" Desc = \"group_desc\" } ] }\n");
  Load();
  gActiveTableID = 1;
  OpenFully();
  ASSERT_EQ(Shown(), "11100");
  TurnTo(5000);
  ASSERT_EQ(screen_->GetCarousel()->GetSelectedTable(), 5000);
  Frames(cTrophyScreen::kSettleFrames);
  Settle();
  EXPECT_EQ(screen_->GetTableId(), 5000);
  EXPECT_EQ(screen_->GetTableIndex(), -1);
  EXPECT_EQ(Shown(), "00011");
  EXPECT_EQ(screen_->GetIcon(3)->GetAchievementId(), 5001);
  EXPECT_EQ(screen_->GetIcon(4)->GetAchievementId(), 5002);
  EXPECT_EQ(Text(screen_->GetNameText()->GetText()), "GROUP_NAME");
}

TEST_F(TrophyScreenGl, FocusEventsMoveTheFocusBetweenTheCarouselAndTheRow) {
  AddTable(1, {701, 702, 703});
  AddTable(2, {801});
  Load();
  gActiveTableID = 1;
  OpenFully();
  GUI::cGUINavigationLayout* layout = screen_->GetNavigationLayout();
  ASSERT_NE(layout, nullptr);
  cTrophyIconComponent* first = screen_->GetSelectedIcon();
  ASSERT_NE(first, nullptr);
  layout->SetFocused(&first->GetNavNode());
  ASSERT_TRUE(screen_->IsFocusOnIcons());
  // With "UseFocusToSwitch" the buttons belong to the navigation.
  GUI::sButtonEventData next = Button(5);
  EXPECT_FALSE(screen_->OnButtonEvent(next));
  screen_->OnSwitchFocus(false);
  EXPECT_EQ(layout->GetFocused(), screen_->GetTableSwitch()->GetNavNode());
  EXPECT_FALSE(screen_->IsFocusOnIcons());
  EXPECT_TRUE(screen_->GetFocusToggle()) << "unchanged without toggle";
  screen_->OnSwitchFocus(true);
  EXPECT_EQ(layout->GetFocused(), &first->GetNavNode());
  EXPECT_TRUE(screen_->IsFocusOnIcons());
  EXPECT_FALSE(screen_->GetFocusToggle());
  // The carousel sits above every icon of the row.
  EXPECT_EQ(screen_->GetIcon(2)->GetNavNode().GetUp(), screen_->GetTableSwitch()->GetNavNode());
}

TEST_F(TrophyScreenGl, ControllerButtonsSwitchTheFocusAndStepTheRowOrTheCarousel) {
  AddTable(1, {701, 702, 703});
  AddTable(2, {801});
  Load();
  ASSERT_NE(screen_, nullptr);
  screen_->mUseFocusToSwitch = false;
  gActiveTableID = 1;
  OpenFully();
  ASSERT_TRUE(screen_->IsFocusOnIcons()) << "a new row takes the focus";
  ASSERT_TRUE(screen_->GetFocusToggle()) << "set after post-initialisation";
  GUI::cGUINavigationLayout* layout = screen_->GetNavigationLayout();
  layout->SetFocused(&screen_->GetSelectedIcon()->GetNavNode());
  cTrophyIconComponent* first = screen_->GetSelectedIcon();

  // A held button and an unknown one are left alone.
  GUI::sButtonEventData held = Button(4, GUI::sButtonEventData::kHeld);
  EXPECT_FALSE(screen_->OnButtonEvent(held));
  GUI::sButtonEventData other = Button(12);
  EXPECT_FALSE(screen_->OnButtonEvent(other));
  EXPECT_TRUE(screen_->IsFocusOnIcons());

  struct Case {
    std::int32_t button;
    bool iconsAfter;
    bool toggleAfter;
  } cases[] = {
      {4, false, true},    // to the carousel, the toggle kept (passed inverted)
      {7, true, true},     // and back
      {30, false, false},  // the toggle passed as it is: flipped
      {31, true, false},   // cleared, it stays
      {4, false, true},    // passed inverted: flipped back
      {7, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    GUI::sButtonEventData event = Button(c.button);
    EXPECT_TRUE(screen_->OnButtonEvent(event));
    EXPECT_EQ(screen_->IsFocusOnIcons(), c.iconsAfter);
    EXPECT_EQ(screen_->GetFocusToggle(), c.toggleAfter);
  }
  // 29 with the toggle set flips both flags, taking the focus off the
  // icons, and turns the carousel.
  GUI::sButtonEventData page = Button(29);
  EXPECT_TRUE(screen_->OnButtonEvent(page));
  EXPECT_EQ(page.button, 5) << "paged as the next button";
  EXPECT_FALSE(screen_->IsFocusOnIcons());
  EXPECT_FALSE(screen_->GetFocusToggle());
  for (int i = 0; i < 120 && screen_->GetCarousel()->GetState() != cDialSwitchBaseComponent::kIdle; ++i)
    Frames(1);
  EXPECT_EQ(screen_->GetCarousel()->GetSelectedTable(), 2) << "the carousel turned";
  EXPECT_EQ(screen_->GetTableId(), 2);
  EXPECT_EQ(screen_->GetSelectedIcon(), first) << "the row did not step";
  // 5 without the toggle first flips the focus to the icons, then steps the
  // row to the right.
  GUI::sButtonEventData right = Button(5);
  EXPECT_TRUE(screen_->OnButtonEvent(right));
  EXPECT_TRUE(screen_->IsFocusOnIcons());
  EXPECT_TRUE(screen_->GetFocusToggle());
  EXPECT_EQ(screen_->GetCarousel()->GetSelectedTable(), 2);
}

// With automatic navigation the shown icons are one group over the row's
// area: the screen's focus rests on the row while right and left move the
// row's own focus, and the icon under it becomes the selected one.
TEST_F(TrophyScreenGl, WithAutoNavTheRowIsOneGroupWhoseFocusMovesInside) {
  // Moves measure the screen: a display of 1280 x 720 pixels.
  holder->displayWidth = 1280;
  holder->displayHeight = 720;
  AddTable(1, {701, 702, 703});
  Load();
  ASSERT_NE(screen_, nullptr);
  ASSERT_TRUE(screen_->mUseAutoNav);
  gActiveTableID = 1;
  OpenFully();
  ASSERT_EQ(screen_->GetShownIcons().count, 3);
  tLOMAutoNavList extra;
  screen_->AddArtificalNavNodes(extra);
  ASSERT_EQ(extra.count, 1);
  const cLOMArtificalAutoNavGroupNode& group = screen_->GetIconGroup();
  EXPECT_EQ(extra[0], &group);
  EXPECT_EQ(group.GetInnerLayout(), &screen_->GetIconRow().GetNestedLayout());
  tLOMAutoNavList members;
  const_cast<cLOMArtificalAutoNavGroupNode&>(group).GetSubNodes(members, true);
  ASSERT_EQ(members.count, 3);
  for (std::int32_t i = 0; i < 3; ++i) EXPECT_EQ(members[i], &screen_->GetShownIcons()[i]->GetAutoNav()) << i;
  // The group stands for the row's area.
  const Jy::Point2_float extent = const_cast<cLOMArtificalAutoNavGroupNode&>(group).GetSize();
  EXPECT_GT(extent.x, 0.0f);

  GUI::cGUINavigationLayout* layout = screen_->GetNavigationLayout();
  ASSERT_NE(layout, nullptr);
  GUI::cGUINavigationLayout& inner = screen_->GetIconRow().GetNestedLayout();
  inner.SetFocused(&screen_->GetShownIcons()[0]->GetNavNode());
  layout->Enable();
  layout->SetFocused(&screen_->GetIconRow());
  Frames(1);
  GUI::sButtonEventData right = Button(GUI::eButton::right);
  ASSERT_TRUE(layout->OnButtonEvent(right));
  Frames(1);
  EXPECT_EQ(layout->GetFocused(), &screen_->GetIconRow()) << "the screen's focus stays on the row";
  EXPECT_EQ(inner.GetFocused(), &screen_->GetShownIcons()[1]->GetNavNode());
  EXPECT_EQ(screen_->GetSelectedIcon(), screen_->GetShownIcons()[1]);
  GUI::sButtonEventData left = Button(GUI::eButton::left);
  ASSERT_TRUE(layout->OnButtonEvent(left));
  Frames(1);
  EXPECT_EQ(inner.GetFocused(), &screen_->GetShownIcons()[0]->GetNavNode());
  EXPECT_EQ(screen_->GetSelectedIcon(), screen_->GetShownIcons()[0]);
}

// Without it (and with the focus moving to the switch) the chrome's Back
// lies below every icon, Home below Back and beside it.
TEST_F(TrophyScreenGl, WithoutAutoNavBackAndHomeFollowTheRowDownwards) {
  AddTable(1, {701, 702});
  Load();
  ASSERT_NE(screen_, nullptr);
  screen_->mUseAutoNav = false;
  gActiveTableID = 1;
  OpenFully();
  ASSERT_EQ(screen_->GetShownIcons().count, 2);
  tLOMAutoNavList extra;
  screen_->AddArtificalNavNodes(extra);
  EXPECT_EQ(extra.count, 0) << "no group without automatic navigation";
  GUI::cGUINavigationNode* back = &screen_->GetBackNode();
  GUI::cGUINavigationNode* home = &screen_->GetHomeNode();
  for (cTrophyIconComponent* icon : screen_->GetShownIcons()) {
    EXPECT_EQ(icon->GetNavNode().GetUp(), screen_->GetTableSwitch()->GetNavNode());
    EXPECT_EQ(icon->GetNavNode().GetDown(), back);
  }
  EXPECT_EQ(back->GetDown(), home);
  EXPECT_EQ(home->GetUp(), back);
  EXPECT_EQ(back->GetRight(), home);
  EXPECT_EQ(home->GetRight(), back);
}

TEST_F(TrophyScreenGl, TheAreaLayoutCentresTheShownIconsAlongTheRow) {
  AddTable(1, {701});
  AddTable(2, {801, 802, 803});
  Load();
  ASSERT_NE(screen_, nullptr);
  ASSERT_NE(screen_->GetAreaLayout(), nullptr);
  auto x = [&](std::int32_t icon) { return screen_->GetIcon(icon)->GetAreaWorldMatrix().translation().x; };
  gActiveTableID = 2;
  OpenFully();
  const cGUIJYMovieNode* areaNode =
      screen_->GetScreen()->GetMovie()->GetRoot()->GetNode(Jy::PureString("Root.TrophyPanel.Area"));
  const auto* area = dynamic_cast<const cGUIJYRectangleAreaNode*>(areaNode);
  ASSERT_NE(area, nullptr);
  ASSERT_NE(area->GetRectangle(), nullptr);
  const float centre = area->GetRectangle()->worldMatrix().translation().x;
  ASSERT_EQ(Shown(), "11100");
  const float left = x(0);
  const float middle = x(1);
  const float right = x(2);
  EXPECT_LT(left, middle);
  EXPECT_LT(middle, right);
  // The panel's places would put the three left of the centre.
  EXPECT_NEAR(middle, centre, 0.02f) << "centred";
  EXPECT_NEAR(middle - left, right - middle, 0.02f) << "evenly spaced";
  // One trophy stands in the row's middle too.
  screen_->SelectTable(1);
  Frames(cTrophyScreen::kSettleFrames);
  Settle();
  ASSERT_EQ(Shown(), "01000");
  EXPECT_NEAR(x(1), centre, 0.02f);
}

}  // namespace
