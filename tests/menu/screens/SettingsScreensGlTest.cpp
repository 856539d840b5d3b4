// The settings screens as the main and pause menus configure them, on the
// generated GUI packages: their widgets show the profile's values, moving a
// slider changes the volume at once, the arcade choosers step through their
// callbacks, and closing saves what was chosen.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "content/UserProfile.h"
#include "content/VODHandler.h"
#include "gui/GUI.h"
#include "gui/SQVM.h"
#include "gui/movie/GUIJYModelNode.h"
#include "gui/movie/GUIJYMovie.h"
#include "jy/scene/Camera.h"
#include "menu/LOMAutoNavInterface.h"
#include "menu/GUIMsgBox.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/screens/AFXSettingScreen.h"
#include "menu/screens/AudioSettingsScreen.h"
#include "menu/screens/MobileControlsScreen.h"
#include "menu/screens/StartupScreen.h"
#include "menu/screens/VisualSettingsScreen.h"
#include "menu/widgets/Chooser.h"
#include "menu/widgets/MenuButtonComponent.h"
#include "menu/widgets/Slider.h"
#include "platformlib/process/ProcessManager.h"
#include "sound/SfxManager.h"
#include "tests/menu/ProfileSaves.h"
#include "tests/menu/layers/PackageHolder.h"
#include "tests/support/FakePlatformServices.h"

namespace {

class SettingsScreensGl : public MenuTest::PackageGlFixture,
                          public ::testing::WithParamInterface<const char*> {
 protected:
  SettingsScreensGl() : MenuTest::PackageGlFixture(16) {}
  void SetUp() override {
    services_.documents = MenuTest::ProfileFolder().path;
    MenuTest::ReadProfileOnce();
    MenuTest::PackageGlFixture::SetUp();
    if (HasFatalFailure()) return;
    gSQVM.Init();
    EnsureMenuScreenClassesLinked();
    EnsureSettingsScreenClassesLinked();
    cClassRTIRegistry::GetInstance()->Initialize();
    keptArcade_ = userProfile.arcadeFx.values;
    keptSfx_ = userProfile.sfx.values;
    keptHud_ = userProfile.tableHud.values;
    userProfile.arcadeFx.values = UserProfileArcadeFXValues();
    userProfile.sfx.values = UserProfileSFXValues();
    userProfile.tableHud.values = UserProfileTableHUDValues();
    if (!sfxManager.isInitialized()) sfxManager.initialize(44, 6, 4);
    host = MenuTest::LoadHost(*holder, GetParam());
    for (const Jy::SharedPointer<GUI::cGUILayer>& l : GUI::gGUI.GetLayers())
      if (auto* found = dynamic_cast<cLOMScreenLayer*>(l.get())) screens = found;
  }
  void TearDown() override {
    if (host) MenuTest::UnloadHost(host);
    if (cGUIMsgBoxHandler::Peek() != nullptr) cGUIMsgBoxHandler::Destroy();
    for (int i = 0; i < 5; ++i) PlatformLib::gProcessManager.Update();
    MenuTest::FinishProfileSaves();
    userProfile.arcadeFx.values = keptArcade_;
    userProfile.sfx.values = keptSfx_;
    userProfile.tableHud.values = keptHud_;
    for (std::int32_t type = 0; type < 3; ++type) sfxManager.setVolume(type, 1.0f);
    MenuTest::PackageGlFixture::TearDown();
  }

  template <class S>
  S* Screen(const char* name) const {
    if (screens == nullptr) return nullptr;
    GUI::cGUIScreen* found = screens->GetScreenByName(Jy::PureString(name));
    return found != nullptr ? dynamic_cast<S*>(found->GetHandler()) : nullptr;
  }
  // The active widgets of a screen's list, in the order the list placed them.
  template <class W>
  static std::vector<W*> Active(cMenuScreen& screen) {
    std::vector<W*> out;
    for (cBasicGUIComponent* widget : screen.GetComponentList()) {
      auto* typed = dynamic_cast<W*>(widget);
      if (typed != nullptr && typed->HasFlags(GUI::cGUIComponent::kFlagActive)) out.push_back(typed);
    }
    return out;
  }

  AppTest::FakePlatformServices services_;
  std::unique_ptr<cLOMMenuObject> host;
  cLOMScreenLayer* screens = nullptr;
  UserProfileArcadeFXValues keptArcade_;
  UserProfileSFXValues keptSfx_;
  UserProfileTableHUDValues keptHud_;
};

TEST_P(SettingsScreensGl, TheOptionsLeadToTheThreeSettingsScreensAndTheControls) {
  auto* options = Screen<cMenuScreen>("OptionsScreen");
  ASSERT_NE(options, nullptr);
  options->StartActivation();
  const std::vector<cMenuButtonComponent*> buttons = Active<cMenuButtonComponent>(*options);
  // The main menu's options also run the controls tutorial, offer the
  // skins of the menus' table and lead to the legal links.
  const bool mainMenu = std::string(GetParam()) == "main_menu.cfg";
  ASSERT_EQ(buttons.size(), mainMenu ? 7u : 4u);
  const char* names[] = {"AudioSettingsScreen", "VisualSettingsScreen", "AFXSettingScreen", "ControlsScreen"};
  const char* captions[] = {"AUDIO_SETTINGS", "VISUAL_SETTINGS", "AFX_SETTINGS", "CONTROLS", "TUTORIAL"};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(buttons[i]->GetCaptionKey(), Jy::PureString(captions[i]));
    EXPECT_NE(screens->GetScreenByName(Jy::PureString(names[i])), nullptr);
  }
  if (mainMenu) {
    EXPECT_EQ(buttons[4]->GetCaptionKey(), Jy::PureString(captions[4]));
    EXPECT_EQ(buttons[5]->GetCaptionKey(), Jy::PureString("TABLE_SKINS"));
    EXPECT_NE(screens->GetScreenByName(Jy::PureString("SkinSelectorScreen")), nullptr);
    EXPECT_EQ(buttons[6]->GetCaptionKey(), Jy::PureString("LEGAL"));
    EXPECT_TRUE(buttons[6]->HasFlags(GUI::cGUIComponent::kFlagNavigable));
    EXPECT_NE(Screen<cMenuScreen>("LegalResourcesScreen"), nullptr);
  }
  EXPECT_NE(Screen<cAudioSettingsScreen>("AudioSettingsScreen"), nullptr);
  EXPECT_NE(Screen<cPSP2VisualSettingsScreen>("VisualSettingsScreen"), nullptr);
  EXPECT_NE(Screen<cAFXSettingScreen>("AFXSettingScreen"), nullptr);
  EXPECT_NE(Screen<cMobileControlsScreen>("ControlsScreen"), nullptr);
}

TEST_P(SettingsScreensGl, TheSlidersShowAndSetTheVolumes) {
  auto* audio = Screen<cAudioSettingsScreen>("AudioSettingsScreen");
  ASSERT_NE(audio, nullptr);
  userProfile.setMusicVolume(0.25f);
  audio->StartActivation();
  const std::vector<cGUISlider*> sliders = Active<cGUISlider>(*audio);
  ASSERT_EQ(sliders.size(), 3u);
  EXPECT_FLOAT_EQ(sliders[0]->GetValue(), userProfile.sfxVolume());
  EXPECT_FLOAT_EQ(sliders[2]->GetValue(), 0.25f);
  EXPECT_EQ(Active<cMenuButtonComponent>(*audio).size(), 1u) << "the reset";
  // Moving the music slider: the value reaches the sound manager at once.
  sliders[2]->SetValue(0.8f);
  audio->OnComponentEvent(5, sliders[2]->GetId());
  EXPECT_FLOAT_EQ(userProfile.musicVolume(), 0.8f);
  EXPECT_FLOAT_EQ(sfxManager.getVolume(cAudioSettingsScreen::kMusic), 0.8f);
  // The reset button puts the defaults back and the sliders show them.
  cMenuButtonComponent* reset = Active<cMenuButtonComponent>(*audio)[0];
  audio->OnComponentEvent(0, reset->GetId());
  EXPECT_FLOAT_EQ(userProfile.musicVolume(), UserProfileSFXValues::kDefaultVolume);
  EXPECT_FLOAT_EQ(sliders[2]->GetValue(), UserProfileSFXValues::kDefaultVolume);
}

TEST_P(SettingsScreensGl, TheArcadeChoosersStepThroughTheirCallbacks) {
  auto* afx = Screen<cAFXSettingScreen>("AFXSettingScreen");
  ASSERT_NE(afx, nullptr);
  userProfile.setPopupScore(10000);
  userProfile.setMajorPopupScore(100000);
  afx->StartActivation();
  const std::vector<cGUIChooser*> choosers = Active<cGUIChooser>(*afx);
  ASSERT_EQ(choosers.size(), 4u);
  cGUIChooser& popup = *choosers[0];
  cGUIChooser& major = *choosers[1];
  ASSERT_NE(popup.mStepFunction.object, nullptr);
  ASSERT_NE(major.mStepFunction.object, nullptr);
  EXPECT_EQ(popup.mOptions[popup.GetSelected()].data, 10000);
  EXPECT_EQ(major.mOptions[major.GetSelected()].data, 100000);
  // Up from 10,000: 100,000 is the major threshold and is taken; 1,000,000
  // is above it and skipped to off, which turns the major popups off too.
  EXPECT_EQ(popup.mStepFunction(popup.GetSelected(), 1, &popup), 3);
  EXPECT_EQ(popup.mStepFunction(3, 1, &popup), 0);
  EXPECT_EQ(afx->mPopupScore, 0);
  EXPECT_EQ(afx->mPopupScoreMajor, 0);
  EXPECT_EQ(major.mStepFunction(2, 1, &major), 0) << "off while the popups are off";
  EXPECT_FALSE(major.IsEnabled()) << "the refresh disabled it";
  afx->mPopupScore = 10000;
  afx->mPopupScoreMajor = 100000;
  afx->Deactivate(0);
  afx->Deactivated();
  EXPECT_EQ(userProfile.popupScore(), 10000);
  EXPECT_EQ(userProfile.majorPopupScore(), 100000);
}

TEST_P(SettingsScreensGl, TheDisplaySizeChooserShowsTheLayoutsSize) {
  auto* visual = Screen<cPSP2VisualSettingsScreen>("VisualSettingsScreen");
  ASSERT_NE(visual, nullptr);
  userProfile.setTableHudLayout(0x6008);
  visual->StartActivation();
  const std::vector<cGUIChooser*> choosers = Active<cGUIChooser>(*visual);
  ASSERT_EQ(choosers.size(), 1u);
  EXPECT_EQ(choosers[0]->mOptions[choosers[0]->GetSelected()].data, 1);
  choosers[0]->SetSelected(3);
  visual->OnComponentEvent(4, choosers[0]->GetId());
  EXPECT_EQ(userProfile.tableHudLayout(), 0x6018);
}

// The options' rows on their places, top to bottom in the list's order: each
// widget stands on the row dummy the list named, and its caption (what
// directional moves measure) lies below the one before.
void ExpectRowsInListOrder(const std::vector<cMenuButtonComponent*>& buttons) {
  float above = 0.0f;
  for (std::size_t i = 0; i < buttons.size(); ++i) {
    SCOPED_TRACE(i);
    const auto* model = dynamic_cast<cGUIJYModelNode*>(buttons[i]->GetOwner().GetNode());
    ASSERT_NE(model, nullptr);
    EXPECT_NE(model->GetPositionDummy(), nullptr) << "no row dummy named like the list's";
    const float y = buttons[i]->GetAreaWorldMatrix().m[13];
    if (i > 0) {
      EXPECT_LT(y, above);
    }
    above = y;
  }
}

TEST_P(SettingsScreensGl, DownAloneWalksEveryOptionRowInTurnAndUpWalksBack) {
  // The view the GUI's camera shows on a phone, by which the screen
  // measures its moves.
  Jy::Fp::OrthoCamera camera;
  camera.orthoFrustum.set(-2.25f, 2.25f, -4.0f, 4.0f, 1.0f, 100.0f);
  const cLOMAutoNavScreenExtent extent(&camera);
  ASSERT_TRUE(extent.IsSet());
  auto* options = Screen<cMenuScreen>("OptionsScreen");
  ASSERT_NE(options, nullptr);
  Jy::SharedPointer<cGUIJYMovie> movie = options->GetScreen()->GetMovie();
  ASSERT_NE(movie.get(), nullptr);
  if (!movie->IsShown()) movie->Show();
  options->StartActivation();
  // The rows that can take the focus (a disabled one is passed over).
  std::vector<cMenuButtonComponent*> buttons;
  for (cMenuButtonComponent* button : Active<cMenuButtonComponent>(*options))
    if (button->GetNavNode().IsNavigationActive()) buttons.push_back(button);
  ASSERT_GE(buttons.size(), 4u);
  for (std::size_t i = 0; i + 1 < buttons.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(options->DoNavigation(&buttons[i]->GetNavNode(), Jy::Point2_float(0.0f, -1.0f)),
              &buttons[i + 1]->GetNavNode());
    EXPECT_EQ(options->DoNavigation(&buttons[i + 1]->GetNavNode(), Jy::Point2_float(0.0f, 1.0f)),
              &buttons[i]->GetNavNode());
  }
}

TEST_P(SettingsScreensGl, ComingBackToTheOptionsKeepsEachRowOnItsPlace) {
  auto* options = Screen<cMenuScreen>("OptionsScreen");
  ASSERT_NE(options, nullptr);
  Jy::SharedPointer<cGUIJYMovie> movie = options->GetScreen()->GetMovie();
  ASSERT_NE(movie.get(), nullptr);
  if (!movie->IsShown()) movie->Show();
  options->StartActivation();
  const std::vector<cMenuButtonComponent*> first = Active<cMenuButtonComponent>(*options);
  ASSERT_GE(first.size(), 4u);
  ExpectRowsInListOrder(first);
  // Leaving gives the rows' models back to the library, coming back takes
  // them again (the last given back first): each row must still be placed
  // on its own dummy, not left where its new model last stood.
  movie->Hide();
  movie->Show();
  options->StartActivation();
  const std::vector<cMenuButtonComponent*> again = Active<cMenuButtonComponent>(*options);
  ASSERT_EQ(again.size(), first.size());
  ExpectRowsInListOrder(again);
  for (std::size_t i = 0; i < again.size(); ++i) EXPECT_EQ(again[i]->GetCaptionKey(), first[i]->GetCaptionKey());
}

// The main menu's legal links: the agreement, the privacy policy and the
// code of conduct open the catalogue's pages in the browser, and the
// player's personal data goes to the game's own handling (the legal terms
// or the page of the player's data), offered while the catalogue names
// that page.
TEST_P(SettingsScreensGl, TheLegalLinksOpenTheCataloguePagesAndThePersonalData) {
  // Over a paused table the browser and the legal terms have no place.
  if (std::string(GetParam()) != "main_menu.cfg") {
    EXPECT_EQ(screens->GetScreenByName(Jy::PureString("LegalResourcesScreen")), nullptr);
    return;
  }
  auto* legal = Screen<cMenuScreen>("LegalResourcesScreen");
  ASSERT_NE(legal, nullptr);
  const VODHandler::sEula kept = gVODHandler.GetEula();
  const Jy::String keptManage = gVODHandler.GetManageDataURL();
  VODHandler::sEula links;
  links.eulaLink = Jy::PureString("https://localhost/eula");
  links.privacyPolicyLink = Jy::PureString("https://localhost/privacy");
  links.codeOfConductLink = Jy::PureString("https://localhost/conduct");
  gVODHandler.SetEula(links);
  gVODHandler.SetManageDataURL(Jy::PureString("https://localhost/privacy/manage"));
  static int managed = 0;
  managed = 0;
  const cMenuScreen::tScreenAction keptAction =
      std::exchange(cMenuScreen::sManagePersonalData, [](cMenuScreen&) { ++managed; });

  legal->StartActivation();
  const std::vector<cMenuButtonComponent*> buttons = Active<cMenuButtonComponent>(*legal);
  ASSERT_EQ(buttons.size(), 4u);
  const char* captions[] = {"EULA_BUTTON_EULA", "EULA_BUTTON_PP", "EULA_BUTTON_COC", "MANAGE_PERSONAL_DATA"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(buttons[i]->GetCaptionKey(), Jy::PureString(captions[i])) << i;
    EXPECT_TRUE(buttons[i]->HasFlags(GUI::cGUIComponent::kFlagNavigable)) << i;
  }
  services_.opened.clear();
  for (int i = 1; i < 4; ++i) legal->OnComponentEvent(0, buttons[i]->GetId());
  EXPECT_EQ(services_.opened,
            (std::vector<std::string>{"https://localhost/privacy", "https://localhost/conduct"}));
  EXPECT_EQ(managed, 1);
  // Without the catalogue's page the personal data is not offered.
  gVODHandler.SetManageDataURL(Jy::PureString(""));
  legal->Deactivate(0);
  legal->Deactivated();
  legal->StartActivation();
  EXPECT_FALSE(Active<cMenuButtonComponent>(*legal)[3]->HasFlags(GUI::cGUIComponent::kFlagNavigable));

  cMenuScreen::sManagePersonalData = keptAction;
  gVODHandler.SetEula(kept);
  gVODHandler.SetManageDataURL(keptManage);
}

INSTANTIATE_TEST_SUITE_P(Menus, SettingsScreensGl, ::testing::Values("main_menu.cfg", "pause_menu.cfg"),
                         [](const testing::TestParamInfo<const char*>& param) {
                           return std::string(param.param).substr(0, std::string(param.param).find('_'));
                         });

}  // namespace
