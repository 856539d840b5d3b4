/*
 * Tests the native view controllers against a cDefaultNativeViewHost that the fixture installs:
 * the agreement page's layout and back button, the keyboard screen and the text alert with their
 * byte caps, the promotion page that shows once per run, the on-screen keyboard dialog and
 * agreement page processes driven through the global process manager, the Base64 codec, and the
 * host's system version setting. The fixture sets fake screen metrics and a GUI orientation;
 * TearDown restores the previous host and destroys the GUI. Most checks read the host's records:
 * the presented views, the alerts, the last page loaded and the root rotation flag.
 */
#include "app/views/ViewControllers.h"

#include "app/views/EULAViewProcess.h"
#include "app/views/KeyboardDialog.h"
#include "jy/core/EngineClock.h"
#include "menu/EULAView.h"
#include "platformlib/process/ProcessManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/GUI.h"
#include "jy/load/LoadRepository.h"
#include "jy/load/UploadRepository.h"
#include "shell/AppLog.h"
#include "shell/DataWarnings.h"
#include "shell/StringTable.h"
#include "tests/support/FakePlatformServices.h"
#include "tests/support/LogCapture.h"

namespace {

std::string str(const Jy::PureString& text) {
  return std::string(text.data, static_cast<std::size_t>(text.length));
}

// The GUI's host parameters, reduced to the orientation.
class OrientationHolder final : public GUI::cGUIParamHolder {
 public:
  // Only the orientation varies; the display size and the paths are fixed, and every text lookup
  // returns the same empty string.
  explicit OrientationHolder(std::int32_t orientation) : orientation_(orientation) {}
  std::int32_t GetDisplayWidth() const override { return 640; }
  std::int32_t GetDisplayHeight() const override { return 1136; }
  std::int32_t GetOrientation() const override { return orientation_; }
  const Jy::Ucs2& GetText(const Jy::PureString&) const override { return empty_; }
  const Jy::Ucs2& GetEmptyText() const override { return empty_; }
  Jy::String GetConfigPath() const override { return ""; }
  Jy::String GetFontPath() const override { return ""; }
  Jy::String GetGFxPath() const override { return ""; }
  Jy::String GetInitCfgName() const override { return ""; }
  Jy::String GetLanguage() const override { return "eng"; }
  Jy::GraphicsContext* GetGraphicsContext() const override { return nullptr; }
  Jy::Graphics* GetGraphics() const override { return nullptr; }
  // The repositories are mutable members because these getters are const but hand out non-const
  // references.
  Jy::LoadRepository& GetLoadRepository() const override { return loads_; }
  Jy::UploadRepository& GetUploadRepository() const override { return uploads_; }

 private:
  std::int32_t orientation_;
  Jy::Ucs2 empty_;
  mutable Jy::LoadRepository loads_;
  mutable Jy::UploadRepository uploads_;
};

// A fresh default host with a screen the test chooses; the GUI in portrait.
class ViewsTest : public ::testing::Test {
 protected:
  AppTest::FakePlatformServices services;
  cDefaultNativeViewHost host;
  cNativeViewHost* previous = nullptr;

  void SetUp() override {
    // A 320 x 568 screen at scale 2, not flagged landscape; the agreement page's rectangles below
    // are derived from these points.
    services.metrics = PlatformLib::ScreenMetrics{320.0f, 568.0f, 2.0f, false};
    // installNativeViewHost returns the host it replaces; it is kept so that TearDown can put it
    // back.
    previous = installNativeViewHost(&host);
    // The promotion page shows once per run, so its state is reset at both ends of every test.
    resetPromotionPage();
    setGuiOrientation(1);
  }
  void TearDown() override {
    resetPromotionPage();
    installNativeViewHost(previous);
    GUI::gGUI.Destroy();
  }
  static void setGuiOrientation(std::int32_t orientation) {
    // The GUI is initialised again on each change; the assertion confirms that the new orientation
    // is the one the GUI reports.
    GUI::gGUI.Initialize(new OrientationHolder(orientation));
    ASSERT_EQ(GUI::gGUI.GetOrientation(), orientation);
  }
};

TEST_F(ViewsTest, AgreementPageLayoutFollowsTheOrientation) {
  EULAViewController eula;
  // The portrait rectangle is the screen's points; the landscape one swaps width and height.
  EXPECT_EQ(eula.GetPortraitRect(), (sViewRect{0, 0, 320, 568}));
  EXPECT_EQ(eula.GetLandscapeRect(), (sViewRect{0, 0, 568, 320}));
  // The game starts in portrait: the web view fills it below the bar.
  EXPECT_EQ(eula.GetWebViewFrame(), (sViewRect{0, 64, 320, 504}));
  // The title bar is 64 high across the top; the web view starts at y 64 and takes the remaining
  // 568 - 64 = 504.
  EXPECT_EQ(eula.GetTitleBarFrame(), (sViewRect{0, 0, 320, 64}));
  EXPECT_EQ(eula.GetBackButtonFrame(), (sViewRect{0, 0, 64, 64}));
  EXPECT_EQ(str(eula.GetPage()), "eula/eula.htm");
  EXPECT_EQ(str(host.GetLastPage()), "eula/eula.htm");
  EXPECT_EQ(eula.GetModalPresentationStyle(), kModalPresentationOverCurrentContext);
  EXPECT_FALSE(eula.shouldAutorotate());

  struct Case {
    std::int32_t orientation;
    sViewRect frame;
  };
  // Orientations 1 and 2 keep the portrait frame; 3, 4 and 0 give a frame 568 wide and 320 - 64 =
  // 256 high.
  const Case cases[] = {
      {1, {0, 64, 320, 504}}, {2, {0, 64, 320, 504}}, {3, {0, 64, 568, 256}},
      {4, {0, 64, 568, 256}}, {0, {0, 64, 568, 256}},
  };
  for (const Case& c : cases) {
    eula.willRotateToInterfaceOrientation(c.orientation);
    EXPECT_EQ(eula.GetWebViewFrame(), c.frame) << c.orientation;
  }

  // Built while the GUI is in landscape, the web view fills the landscape rectangle.
  for (std::int32_t orientation : {0, 2}) {
    // At construction the GUI's orientation chooses the frame: 0 and 2 give the landscape one
    // here, and 3 gives the portrait one below.
    setGuiOrientation(orientation);
    EULAViewController landscape;
    EXPECT_EQ(landscape.GetWebViewFrame(), (sViewRect{0, 64, 568, 256})) << orientation;
    EXPECT_EQ(landscape.GetTitleBarFrame(), (sViewRect{0, 0, 568, 64})) << orientation;
  }
  setGuiOrientation(3);
  EXPECT_EQ(EULAViewController().GetWebViewFrame(), (sViewRect{0, 64, 320, 504}));

  // A landscape screen gives the same rectangles.
  services.metrics = PlatformLib::ScreenMetrics{1024.0f, 768.0f, 1.0f, true};
  // The screen reports 1024 x 768 flagged landscape, yet the portrait rectangle still takes the
  // shorter side as its width, the same as for the portrait screen above.
  EULAViewController wide;
  EXPECT_EQ(wide.GetPortraitRect(), (sViewRect{0, 0, 768, 1024}));
  EXPECT_EQ(wide.GetLandscapeRect(), (sViewRect{0, 0, 1024, 768}));
}

TEST_F(ViewsTest, AgreementPageFinishesWithItsBackButton) {
  EULAViewController eula;
  // Show presents the page through the host; buttonPressed both marks it finished and dismisses
  // it.
  eula.Show();
  ASSERT_EQ(host.GetPresented(), std::vector<cNativeView*>{&eula});
  EXPECT_FALSE(eula.IsFinished());
  eula.buttonPressed();
  EXPECT_TRUE(eula.IsFinished());
  EXPECT_TRUE(host.GetPresented().empty());
  EXPECT_FALSE(eula.IsPresented());
}

TEST_F(ViewsTest, AScreenThatGoesAwayLeavesTheHost) {
  {
    // The checks after each block show that a controller's destructor takes it out of the host's
    // presented list and out of its alerts.
    CustomKeyboardViewController keyboard;
    keyboard.Show();
    ASSERT_EQ(host.GetPresented().size(), 1u);
  }
  EXPECT_TRUE(host.GetPresented().empty());
  {
    ciOSTextInputViewController input;
    input.Show("Title", "Message", "name@example.com");
    ASSERT_EQ(host.GetAlerts().size(), 1u);
  }
  EXPECT_TRUE(host.GetAlerts().empty());
}

TEST_F(ViewsTest, NewsPageShowsOncePerRun) {
  // A local table holding only CONTINUE is sorted and installed as the global instance so the
  // page's exit title reads from it; the previous instance is put back at the end.
  StringTable table;
  const std::uint16_t text[] = {'G', 'o', ' ', 'o', 'n'};
  table.addData("CONTINUE", Jy::PureUcs2(text, 5));
  table.sort();
  StringTable* previousTable = StringTable::sInstance;
  StringTable::sInstance = &table;

  ASSERT_TRUE(showPromotion());
  ViewController* page = getPromotionPage();
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetModalPresentationStyle(), kModalPresentationFormSheet);
  EXPECT_TRUE(page->IsLoaded());
  EXPECT_EQ(page->GetExitTitle(), (std::vector<std::uint16_t>{'G', 'o', ' ', 'o', 'n'}));
  EXPECT_EQ(str(host.GetLastPage()), ViewController::kNewsPageAddress);
  EXPECT_EQ(host.GetPresented(), std::vector<cNativeView*>{page});
  EXPECT_TRUE(page->prefersStatusBarHidden());
  EXPECT_EQ(page->supportedInterfaceOrientations(), 30);

  // The second request in the run shows nothing.
  EXPECT_FALSE(showPromotion());
  EXPECT_EQ(host.GetPresented().size(), 1u);

  // The root rotation is switched off first, so the page's exit can be seen switching it back on.
  host.SetRootRotation(false);
  page->exit();
  EXPECT_TRUE(host.GetRootRotation());
  EXPECT_TRUE(host.GetPresented().empty());
  // Closing the page does not allow it to show again: it shows once per run, not once per showing.
  EXPECT_FALSE(showPromotion());
  StringTable::sInstance = previousTable;
}

TEST_F(ViewsTest, NewsPageNeverShowsOnOldSystems) {
  // OldHost reports system version 5.1 and counts Present calls; all its other methods do nothing.
  class OldHost final : public cNativeViewHost {
   public:
    int presented = 0;
    sViewRect MainScreenBounds() override { return {0, 0, 320, 480}; }
    double SystemVersion() override { return 5.1; }
    void Present(cNativeView&, bool) override { ++presented; }
    void Dismiss(cNativeView&, bool) override {}
    void SetRootRotation(bool) override {}
    void LoadWebPage(cNativeView&, const Jy::PureString&) override {}
    void ShowTextAlert(ciOSTextInputViewController&, const Jy::PureString&, const Jy::PureString&,
                       const Jy::PureString&) override {}
    void ForgetTextAlert(ciOSTextInputViewController&) override {}
  } old;
  installNativeViewHost(&old);
  EXPECT_FALSE(showPromotion());
  EXPECT_FALSE(showPromotion());
  EXPECT_EQ(old.presented, 0);
  EXPECT_EQ(getPromotionPage(), nullptr);
  // Back on the fixture's host, the page shows, since refusals on the old system did not use up
  // the run's one showing.
  installNativeViewHost(&host);
  // Not having shown it there, a newer system still may.
  EXPECT_TRUE(showPromotion());
}

TEST_F(ViewsTest, TextAlertAnswers) {
  struct Case {
    std::int32_t button;
    std::string field;
    bool canceled;
    std::string text;
  };
  // longText is one byte under the cap, so one more ASCII byte still fits, while a two-byte UTF-8
  // character would cross it and is dropped whole.
  const std::string longText(ciOSTextInputViewController::kMaxTextBytes - 1, 'a');
  const Case cases[] = {
      {1, "player@example.com", false, "player@example.com"},
      {1, "", false, ""},
      {0, "typed but cancelled", true, ""},
      {2, "other button", true, ""},
      {-1, "no button", true, ""},
      // Cut at the limit, never inside a character.
      {1, longText + "\xC3\xA9", false, longText},
      {1, longText + "b", false, longText + "b"},
  };
  for (const Case& c : cases) {
    ciOSTextInputViewController input;
    EXPECT_FALSE(input.IsFinished());
    input.Show("Title", "Message", "placeholder");
    ASSERT_EQ(host.GetAlerts(), std::vector<ciOSTextInputViewController*>{&input});
    // Button 1 accepts the field's text; 0, 2 and -1 all cancel and leave the text empty.
    input.alertViewClickedButtonAtIndex(
        c.button, Jy::PureString(c.field.data(), static_cast<std::int32_t>(c.field.size())));
    EXPECT_TRUE(input.IsFinished()) << c.button;
    EXPECT_EQ(input.IsCanceled(), c.canceled) << c.button;
    EXPECT_EQ(str(input.GetText()), c.text) << c.button;
    EXPECT_TRUE(host.GetAlerts().empty());
  }
}

TEST_F(ViewsTest, TextEntryScreenPostsOrCancels) {
  // A 768 x 1024 screen at scale 1, flagged landscape.
  services.metrics = PlatformLib::ScreenMetrics{768.0f, 1024.0f, 1.0f, true};
  CustomKeyboardViewController keyboard;
  // The frames stack at x 256, 320 wide: the post button at 215 = 50 + 155 + 10, and the cancel
  // button at 262 = 215 + 37 + 10.
  EXPECT_EQ(keyboard.GetTextViewFrame(), (sViewRect{256, 50, 320, 155}));
  EXPECT_EQ(keyboard.GetPostButtonFrame(), (sViewRect{256, 215, 320, 37}));
  EXPECT_EQ(keyboard.GetCancelButtonFrame(), (sViewRect{256, 262, 320, 37}));
  EXPECT_TRUE(keyboard.IsEditing());
  // Of the orientations tried, only 1 is accepted for autorotation.
  EXPECT_TRUE(keyboard.shouldAutorotateToInterfaceOrientation(1));
  for (std::int32_t o : {0, 2, 3, 4}) EXPECT_FALSE(keyboard.shouldAutorotateToInterfaceOrientation(o)) << o;

  // SetText before Show is ignored: the text stays empty.
  keyboard.SetText("ignored");
  EXPECT_EQ(str(keyboard.GetText()), "");
  keyboard.Show();
  keyboard.OnTextChanged("Great table!");
  // Return ends editing; buttonPressed then copies the text into the label and dismisses the
  // screen.
  EXPECT_TRUE(keyboard.textFieldShouldReturn());
  EXPECT_FALSE(keyboard.IsEditing());
  keyboard.buttonPressed();
  EXPECT_FALSE(keyboard.IsCancelled());
  EXPECT_EQ(str(keyboard.GetLabel()), "Great table!");
  EXPECT_EQ(str(keyboard.GetText()), "Great table!");
  EXPECT_TRUE(host.GetPresented().empty());

  CustomKeyboardViewController cancelled;
  cancelled.Show();
  cancelled.OnTextChanged("draft");
  // A cancel dismisses the screen but leaves the label empty, although text was typed.
  cancelled.buttonCancelPressed();
  EXPECT_TRUE(cancelled.IsCancelled());
  EXPECT_FALSE(cancelled.IsEditing());
  EXPECT_EQ(str(cancelled.GetLabel()), "");
  EXPECT_TRUE(host.GetPresented().empty());

  // Typing is bounded, cut on a character boundary.
  std::string huge(CustomKeyboardViewController::kMaxTextBytes - 1, 'x');
  // The cap minus one 'x' plus a three-byte character would run past the cap, so the whole
  // character is dropped and the length stays at the cap minus one.
  huge += "\xE2\x82\xAC";
  cancelled.OnTextChanged(Jy::PureString(huge.data(), static_cast<std::int32_t>(huge.size())));
  EXPECT_EQ(cancelled.GetText().length, CustomKeyboardViewController::kMaxTextBytes - 1);
}

TEST(Base64Codec, StandardVectorsBothWays) {
  struct Case {
    const char* plain;
    const char* encoded;
  };
  const Case cases[] = {
      {"", ""},
      {"f", "Zg=="},
      {"fo", "Zm8="},
      {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="},
      {"fooba", "Zm9vYmE="},
      {"foobar", "Zm9vYmFy"},
  };
  // Each vector is checked both ways: the plain text encodes to the padded text, and the padded
  // text decodes back to the plain text.
  for (const Case& c : cases) {
    const std::string plain = c.plain;
    EXPECT_EQ(str(Base64::encode(plain.data(), static_cast<std::int32_t>(plain.size()))), c.encoded)
        << c.plain;
    std::vector<std::uint8_t> decoded;
    ASSERT_TRUE(Base64::decode(Jy::PureString(c.encoded), decoded)) << c.encoded;
    EXPECT_EQ(std::string(decoded.begin(), decoded.end()), plain) << c.encoded;
  }
  // Long input stays on one line.
  const std::vector<std::uint8_t> bytes(300, 0xFF);
  // 300 bytes are 100 groups of 3, so the encoding is 100 x 4 = 400 characters, with no line
  // breaks.
  const Jy::String encoded = Base64::encode(bytes);
  EXPECT_EQ(encoded.length, 400);
  EXPECT_EQ(str(encoded).find('\n'), std::string::npos);
  std::vector<std::uint8_t> back;
  ASSERT_TRUE(Base64::decode(encoded, back));
  EXPECT_EQ(back, bytes);
}

TEST(Base64Codec, RefusesMalformedText) {
  // Refused inputs include lengths that are not a multiple of 4, misplaced or excess padding,
  // characters outside the alphabet and whitespace; each refusal also empties the output vector,
  // which starts non-empty.
  for (const char* bad : {"Zg=", "Zm9", "Z", "Zg=a", "Z===", "====", "Zm!v", "Zm9v\r\nZm9v", "Zm 9"}) {
    std::vector<std::uint8_t> out{1, 2, 3};
    EXPECT_FALSE(Base64::decode(Jy::PureString(bad), out)) << bad;
    EXPECT_TRUE(out.empty()) << bad;
  }
  std::vector<std::uint8_t> out;
  // A null pointer with a non-zero length is refused.
  EXPECT_FALSE(Base64::decode(nullptr, 4, out));
}

}  // namespace

namespace {

// The keyboard dialog the game's factory hands out on this platform.
TEST_F(ViewsTest, TheKeyboardDialogTakesThePostedTextOrKeepsTheInitialOneOnCancel) {
  Jy::ScopedVirtualClock clock;
  // SetMaker returns the maker it replaces, which is restored at the end; with no maker set,
  // Create returns null.
  const cZaruvidOSKDialogProcess::Maker previousMaker =
      cZaruvidOSKDialogProcess::SetMaker(&cAppleOSKDialogProcess::Make);
  const std::uint16_t initial[] = {'H', 'i'};
  for (const bool post : {true, false}) {
    SCOPED_TRACE(post ? "post" : "cancel");
    PlatformLib::PPtr<cZaruvidOSKDialogProcess> dialog =
        cZaruvidOSKDialogProcess::Create(Jy::PureUcs2(initial, 2));
    ASSERT_FALSE(dialog.IsNull());
    EXPECT_EQ(dialog->GetInitialText(), (std::vector<std::uint16_t>{'H', 'i'}));
    // One update is enough for the dialog to have made its keyboard screen and presented it
    // through the host.
    PlatformLib::gProcessManager.Update();
    auto* keyboard = static_cast<cAppleOSKDialogProcess&>(*dialog).GetController();
    ASSERT_NE(keyboard, nullptr);
    EXPECT_EQ(host.GetPresented().size(), 1u);
    // The typed UTF-8 becomes the UTF-16 units O, l, 0xE9 and ! in the posted text.
    keyboard->OnTextChanged("Ol\xC3\xA9!");
    PlatformLib::gProcessManager.Update();
    EXPECT_NE(dialog->GetState(), PlatformLib::eProcessState::Finished) << "still typing";
    if (post) {
      keyboard->buttonPressed();
    } else {
      keyboard->buttonCancelPressed();
    }
    // After the button press, three updates let the dialog see the answer and finish.
    for (int i = 0; i < 3; ++i) PlatformLib::gProcessManager.Update();
    EXPECT_EQ(dialog->GetState(), PlatformLib::eProcessState::Finished);
    EXPECT_EQ(dialog->IsCancelled(), !post);
    // A cancel keeps the initial text and reports kCancelledError; a post replaces the text and
    // reports no error.
    EXPECT_EQ(dialog->GetText(), post ? (std::vector<std::uint16_t>{'O', 'l', 0xE9, '!'})
                                      : (std::vector<std::uint16_t>{'H', 'i'}));
    EXPECT_EQ(dialog->HasError(), !post);
    EXPECT_EQ(dialog->GetErrorCode(), post ? 0 : cZaruvidOSKDialogProcess::kCancelledError);
    EXPECT_TRUE(host.GetPresented().empty()) << "the screen went with the dialog";
  }
  cZaruvidOSKDialogProcess::SetMaker(nullptr);
  EXPECT_TRUE(cZaruvidOSKDialogProcess::Create(Jy::PureUcs2(initial, 2)).IsNull()) << "no keyboard";
  cZaruvidOSKDialogProcess::SetMaker(previousMaker);
}

// The agreement page's process: the page stays up with the root held still
// until the player closes it.
TEST_F(ViewsTest, TheAgreementProcessHoldsTheRootStillUntilThePageIsClosed) {
  // SetOpener follows the same pattern as SetMaker: the old opener is returned and restored, and
  // without one Open returns null.
  const EULAView::Opener previousOpener = EULAView::SetOpener(&ciOSViewEULAProcess::Open);
  {
    PlatformLib::PPtr<PlatformLib::Process> process = EULAView::Open();
    ASSERT_FALSE(process.IsNull());
    auto& view = static_cast<ciOSViewEULAProcess&>(*process);
    for (int i = 0; i < 3; ++i) PlatformLib::gProcessManager.Update();
    ASSERT_NE(view.GetController(), nullptr);
    EXPECT_EQ(host.GetPresented().size(), 1u);
    // While the page is up the root does not rotate; closing the page turns rotation back on.
    EXPECT_FALSE(host.GetRootRotation());
    EXPECT_NE(process->GetState(), PlatformLib::eProcessState::Finished);
    view.GetController()->buttonPressed();
    for (int i = 0; i < 3; ++i) PlatformLib::gProcessManager.Update();
    EXPECT_TRUE(host.GetPresented().empty());
    EXPECT_TRUE(host.GetRootRotation());
    EXPECT_EQ(process->GetState(), PlatformLib::eProcessState::Finished);
  }
  EULAView::SetOpener(nullptr);
  EXPECT_TRUE(EULAView::Open().IsNull()) << "no page without an opener";
  EULAView::SetOpener(previousOpener);
}

}  // namespace

namespace {

TEST_F(ViewsTest, TheSystemVersionIsAHostSettingWithSixAsItsDefault) {
  // With nothing in the store, the host reports its default version.
  EXPECT_EQ(host.SystemVersion(), cDefaultNativeViewHost::kDefaultSystemVersion);
  const struct {
    const char* text;
    double version;
    bool refused;
  } cases[] = {{"5.1", 5.1, false},
               {"12\n", 12.0, false},
               {"7.0 ", 7.0, false},
               {"", 6.0, false},
               // Anything else keeps the default, said once as a refusal:
               // a number that is not finite is not of the setting's kind.
               {"six", 6.0, true},
               {"6.1x", 6.0, true},
               {"-3", 6.0, true},
               {"nan", 6.0, true},
               {"inf", 6.0, true},
               {"1e400", 6.0, true},
               {"1e999", 6.0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Data warnings are said once; forgetting them before each case lets a refusal be logged
    // again.
    forgetDataWarnings();
    JyTest::LogCapture data(log_data);
    services.settingsStore[cDefaultNativeViewHost::kSystemVersionSetting] = c.text;
    // The setting is read twice, and a refusal still yields a single message, so the warning is
    // not repeated on a later read.
    EXPECT_DOUBLE_EQ(host.SystemVersion(), c.version);
    EXPECT_DOUBLE_EQ(host.SystemVersion(), c.version);
    if (!c.refused) {
      EXPECT_TRUE(data.messages.empty()) << data.messages[0];
    } else {
      ASSERT_EQ(data.messages.size(), 1u);
      EXPECT_EQ(
          data.messages[0],
          "setting host.system_version ignored: it is not a finite number above 0; the version 6 is used");
    }
  }
}

}  // namespace
