// The audio, visual and arcade-effect settings screens on a screen layer
// without graphics: what their properties and functions do to the profile
// and the sound manager, the saves when they close (none across a
// temporary hide), and a change in the pause menu reaching the running
// table.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "content/UserProfile.h"
#include "content/UserProfileHandler.h"
#include "gui/GUI.h"
#include "gui/SQVM.h"
#include "host/audio/CaptureAudioDevice.h"
#include "jy/io/FileSystem_General.h"
#include "menu/layers/LOMScreenLayer.h"
#include "menu/screens/AFXSettingScreen.h"
#include "menu/screens/AudioSettingsScreen.h"
#include "menu/screens/StartupScreen.h"
#include "menu/screens/VisualSettingsScreen.h"
#include "menu/widgets/Chooser.h"
#include "platformlib/core/Singleton.h"
#include "platformlib/process/ProcessManager.h"
#include "rvn/runtime/ArcadeFX.h"
#include "rvn/runtime/VXTable.h"
#include "sound/SfxManager.h"
#include "tests/menu/ProfileSaves.h"
#include "tests/menu/screens/FakeTableGame.h"
#include "tests/sound/support/Loudness.h"
#include "tests/sound/support/TestWaves.h"
#include "tests/support/FakePlatformServices.h"
#include "tests/support/MemoryFileSystem.h"

namespace {

// A running table game that records the arcade effects the table would
// take each time the settings are applied.
class RecordingTableGame : public MenuTest::FakeTableGame {
 public:
  void ApplyProfileSettings() override { applied.push_back(VXTable::ProfileArcadeFXs()); }
  std::vector<std::uint32_t> applied;
};

// A chooser holding options of these values, as a menu set fills it.
class ValueChooser {
 public:
  explicit ValueChooser(std::initializer_list<std::int32_t> values) {
    for (const std::int32_t value : values) {
      cGUIChooserBase::sOption option;
      option.data = value;
      chooser.mOptions.add(option);
    }
  }
  cGUIChooser chooser;
};

class SettingsScreens : public ::testing::Test {
 protected:
  void SetUp() override {
    // The profile folder is set on the fake services before the profile is read, so the read
    // happens in that folder.
    services_.documents = MenuTest::ProfileFolder().path;
    MenuTest::ReadProfileOnce();
    gSQVM.Init();
    EnsureMenuScreenClassesLinked();
    EnsureSettingsScreenClassesLinked();
    cClassRTIRegistry::GetInstance()->Initialize();
    // The arcade-effect, sfx and table-HUD values and the orientation are kept first. The first
    // three are then set to their defaults, so every test starts from default values whatever an
    // earlier test saved.
    keptArcade_ = userProfile.arcadeFx.values;
    keptSfx_ = userProfile.sfx.values;
    keptHud_ = userProfile.tableHud.values;
    keptOrientation_ = userProfile.screenOrientation();
    userProfile.arcadeFx.values = UserProfileArcadeFXValues();
    userProfile.sfx.values = UserProfileSFXValues();
    userProfile.tableHud.values = UserProfileTableHUDValues();
    // Install hands back the game installed before, which TearDown puts back. Installing nullptr
    // means a test has no running table unless it installs one.
    previousGame_ = cMenuTableGame::Install(nullptr);
    layer_ = std::make_unique<cLOMScreenLayer>();
  }
  // The layer and its screens go first, then the earlier game is reinstalled. Pending profile
  // saves are finished before the kept values are written back, so a late save can't carry a
  // test's values.
  void TearDown() override {
    layer_.reset();
    cMenuTableGame::Install(previousGame_);
    MenuTest::FinishProfileSaves();
    userProfile.arcadeFx.values = keptArcade_;
    userProfile.sfx.values = keptSfx_;
    userProfile.tableHud.values = keptHud_;
    userProfile.setScreenOrientation(keptOrientation_);
    // The process manager gets five turns so processes queued during the test run before gSQVM
    // shuts down.
    for (int i = 0; i < 5; ++i) PlatformLib::gProcessManager.Update();
    gSQVM.Shutdown();
  }

  // The screen and its holder are made with new and handed to the layer. PostInitialize runs only
  // once the holder has joined the layer. The test keeps just the raw screen pointer.
  template <class S>
  S* Add(const char* name) {
    auto* screen = new S;
    auto* holder = new GUI::cGUIScreen(screen, name, "", layer_.get());
    layer_->AddScreen(holder);
    holder->PostInitialize();
    return screen;
  }
  // A screen is shown in two steps, Activate(0) then StartActivation, the same order each test
  // uses.
  static void Open(cDelayedActivationScreen& screen) {
    screen.Activate(0);
    screen.StartActivation();
  }
  // Flags 0 is a full close, which the tests show asks for a save and drops working copies.
  // kReactivation is a temporary hide, which does neither.
  static void Close(cDelayedActivationScreen& screen, std::int32_t flags) {
    screen.Deactivate(flags);
    screen.Deactivated();
  }
  // Whether the screen asked for a save since the countdown was read.
  static bool SaveAsked(float countdown) { return userProfile.GetCountdown() > countdown; }

  AppTest::FakePlatformServices services_;
  std::unique_ptr<cLOMScreenLayer> layer_;
  cMenuTableGame* previousGame_ = nullptr;
  UserProfileArcadeFXValues keptArcade_;
  UserProfileSFXValues keptSfx_;
  UserProfileTableHUDValues keptHud_;
  // Kept through screenOrientation() and put back through setScreenOrientation(), unlike the three
  // value blocks, which are copied whole.
  std::uint8_t keptOrientation_ = 0;
};

// ---------------------------------------------------------------- arcade effects

TEST_F(SettingsScreens, ThePopupStepNeverPassesTheMajorThreshold) {
  cAFXSettingScreen* screen = Add<cAFXSettingScreen>("AFX");
  // Indices 0 to 5 hold 0, 1, 1000, 10000, 100000 and 1000000. Take major 10000 from index 3 by
  // +1: 100000 and 1000000 are above the threshold and skipped, the step wraps to index 0 (off),
  // and the major popups turn off too. Going backwards from 0 skips those two and lands on 3.
  ValueChooser values{0, 1, 1000, 10000, 100000, 1000000};
  struct Case {
    const char* name;
    std::int32_t major;
    std::int32_t index;
    std::int32_t step;
    std::int32_t landed;
    std::int32_t popup;
    std::int32_t majorAfter;
  } cases[] = {
      {"a value below the threshold", 10000, 1, 1, 2, 1000, 10000},
      {"the threshold itself", 10000, 2, 1, 3, 10000, 10000},
      {"the values above are skipped to the wrap: off, and the major popups too", 10000, 3, 1, 0, 0, 0},
      {"backwards from off over the values above", 10000, 0, -1, 3, 10000, 10000},
      {"without major popups every value is taken", 0, 3, 1, 4, 100000, 0},
      {"backwards wraps to the largest", 0, 0, -1, 5, 1000000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The threshold is set fresh each case, because a step that lands on off also zeroes it.
    screen->mPopupScoreMajor = c.major;
    EXPECT_EQ(screen->OnPopupScoreStep(c.index, c.step, &values.chooser), c.landed);
    EXPECT_EQ(screen->mPopupScore, c.popup);
    EXPECT_EQ(screen->mPopupScoreMajor, c.majorAfter);
  }
}

TEST_F(SettingsScreens, WithEveryOtherValueAboveTheThresholdThePopupStepStays) {
  cAFXSettingScreen* screen = Add<cAFXSettingScreen>("AFX");
  // Only index 0 (50) is at or below the major threshold 100. Both directions go the whole way
  // round back to index 0, and the threshold stays 100.
  ValueChooser values{50, 5000, 6000, 7000};
  screen->mPopupScoreMajor = 100;
  EXPECT_EQ(screen->OnPopupScoreStep(0, 1, &values.chooser), 0);
  EXPECT_EQ(screen->mPopupScore, 50);
  EXPECT_EQ(screen->OnPopupScoreStep(0, -1, &values.chooser), 0);
  EXPECT_EQ(screen->mPopupScoreMajor, 100);
}

TEST_F(SettingsScreens, TheMajorStepSkipsValuesBelowThePopupThresholdButNotOff) {
  cAFXSettingScreen* screen = Add<cAFXSettingScreen>("AFX");
  // The major step skips values below mPopupScore but never off (0). With popup 1000, +1 from
  // index 0 skips 1 and lands on 1000 at index 2. With popups off (0) the step always answers
  // index 0.
  ValueChooser values{0, 1, 1000, 10000, 1000000};
  struct Case {
    std::int32_t popup;
    std::int32_t index;
    std::int32_t step;
    std::int32_t landed;
  } cases[] = {
      {1000, 0, 1, 2},                 // 1 is below the popups
      {1000, 4, 1, 0},                 // wrapping lands on off
      {1000, 0, -1, 4},                // backwards from off
      {1000, 2, -1, 0},                // over 1 down to off
      {1, 0, 1, 1},     {0, 3, 1, 0},  // popups off: the major step answers 0
      {0, 0, -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "popup " << c.popup << " from " << c.index << " by " << c.step);
    screen->mPopupScore = c.popup;
    // 777 is set before each step and must survive, since the step only picks an option index and
    // leaves the field alone.
    screen->mPopupScoreMajor = 777;
    EXPECT_EQ(screen->OnMajorPopupScoreStep(c.index, c.step, &values.chooser), c.landed);
    EXPECT_EQ(screen->mPopupScoreMajor, 777) << "the chooser's option stores the value";
    bool disabled = false;
    // Disabled exactly when the popups are off, in each case.
    disabled = screen->IsMajorPopupScoreDisabled(Jy::PureString());
    EXPECT_EQ(disabled, c.popup == 0);
  }
  // Every value below the popups: a whole turn stands.
  ValueChooser low{1, 2, 3};
  // All of 1, 2 and 3 are below 1000, so a whole turn returns to the starting index 1.
  screen->mPopupScore = 1000;
  EXPECT_EQ(screen->OnMajorPopupScoreStep(1, 1, &low.chooser), 1);
}

TEST_F(SettingsScreens, ChoosersWithoutOptionsKeepTheirIndex) {
  cAFXSettingScreen* screen = Add<cAFXSettingScreen>("AFX");
  // An empty chooser, or a null one as at 198, returns the index unchanged and touches neither
  // score field.
  ValueChooser empty{};
  screen->mPopupScore = 500;
  screen->mPopupScoreMajor = 9000;
  EXPECT_EQ(screen->OnPopupScoreStep(2, 1, &empty.chooser), 2);
  EXPECT_EQ(screen->OnMajorPopupScoreStep(3, -1, &empty.chooser), 3);
  EXPECT_EQ(screen->OnPopupScoreStep(0, 1, nullptr), 0);
  EXPECT_EQ(screen->mPopupScore, 500);
  EXPECT_EQ(screen->mPopupScoreMajor, 9000);
}

TEST_F(SettingsScreens, NoMajorPopupsAreKeptAsTheLargestValueAndReadBackAsOff) {
  cAFXSettingScreen* screen = Add<cAFXSettingScreen>("AFX");
  // The stored no-major value is read back as 0 when the screen opens.
  userProfile.setMajorPopupScore(cAFXSettingScreen::kStoredNoMajor);
  Open(*screen);
  EXPECT_TRUE(screen->IsLoaded());
  EXPECT_EQ(screen->mPopupScoreMajor, 0);
  // Closing with flags 0 writes the working copies (major 5000, ball trail off), asks for a save
  // and unloads them.
  screen->mPopupScoreMajor = 5000;
  screen->mBallTrail = 0;
  const float countdown = userProfile.GetCountdown();
  Close(*screen, 0);
  EXPECT_TRUE(SaveAsked(countdown));
  EXPECT_FALSE(screen->IsLoaded());
  EXPECT_EQ(userProfile.arcadeFx.values.majorPopupScore, 5000);
  EXPECT_FALSE(userProfile.ballTrailEnabled());

  Open(*screen);
  EXPECT_EQ(screen->mPopupScoreMajor, 5000);
  // Zero is stored as 2147483647, the largest int32, both in the raw values and through
  // majorPopupScore(). The next open reads it as 0 again.
  screen->mPopupScoreMajor = 0;
  Close(*screen, 0);
  EXPECT_EQ(userProfile.arcadeFx.values.majorPopupScore, 2147483647);
  EXPECT_EQ(userProfile.majorPopupScore(), 2147483647);
  Open(*screen);
  EXPECT_EQ(screen->mPopupScoreMajor, 0);
  Close(*screen, 0);
}

TEST_F(SettingsScreens, TheNoticesAreSavedAndResetOnlyWithSetIGC) {
  // Each pass adds its own screen under a distinct name to the one layer. Without SetIGC, turning
  // the notices off isn't saved; with it, it is.
  for (const bool setIGC : {false, true}) {
    SCOPED_TRACE(setIGC ? "SetIGC" : "no SetIGC");
    cAFXSettingScreen* screen = Add<cAFXSettingScreen>(setIGC ? "AFX1" : "AFX0");
    screen->mSetIGC = setIGC;
    userProfile.setCompetitionNotifyEnabled(true);
    Open(*screen);
    EXPECT_EQ(screen->mIGC, 1);
    screen->mIGC = 0;
    Close(*screen, 0);
    EXPECT_EQ(userProfile.competitionNotifyEnabled(), !setIGC);

    userProfile.setCompetitionNotifyEnabled(false);
    userProfile.setPopupScore(0);
    Open(*screen);
    // Reset turns the notices on only with SetIGC. It also sets the working copies: mIGC follows
    // the profile, and mPopupScore goes back to the default.
    screen->OnResetToDefault(0);
    EXPECT_EQ(userProfile.competitionNotifyEnabled(), setIGC) << "reset";
    EXPECT_EQ(screen->mIGC, setIGC ? 1 : 0) << "the working copies follow the reset";
    EXPECT_EQ(screen->mPopupScore, UserProfileArcadeFXValues::kDefaultPopupScore);
    Close(*screen, 0);
  }
}

// All three screens are changed, then only hidden. No save is asked, and the arcade screen's
// unsaved popup change is lost. The audio change stays in memory because that screen writes the
// profile directly. None of the links keep following the profile after the hide.
TEST_F(SettingsScreens, ATemporaryHideKeepsTheChangesUnsaved) {
  cAFXSettingScreen* afx = Add<cAFXSettingScreen>("AFX");
  cAudioSettingsScreen* audio = Add<cAudioSettingsScreen>("Audio");
  cPSP2VisualSettingsScreen* visual = Add<cPSP2VisualSettingsScreen>("Visual");
  Open(*afx);
  afx->mPopupScore = 0;
  Open(*audio);
  audio->SetMusicVolume(0.75f);
  Open(*visual);
  visual->SetDMSize(1);
  const float countdown = userProfile.GetCountdown();
  for (cDelayedActivationScreen* screen :
       std::initializer_list<cDelayedActivationScreen*>{afx, audio, visual})
    Close(*screen, cDelayedActivationScreen::kReactivation);
  EXPECT_FALSE(SaveAsked(countdown));
  EXPECT_FALSE(afx->IsLoaded()) << "the working copies are dropped";
  EXPECT_EQ(userProfile.popupScore(), UserProfileArcadeFXValues::kDefaultPopupScore);
  // The audio and visual screens change the profile in memory at once.
  EXPECT_FLOAT_EQ(userProfile.musicVolume(), 0.75f);
  EXPECT_FALSE(afx->GetProfileLink().IsFollowing());
  EXPECT_FALSE(audio->GetProfileLink().IsFollowing());
  EXPECT_FALSE(visual->GetProfileLink().IsFollowing());
}

TEST_F(SettingsScreens, WhileShownTheScreensFollowTheProfile) {
  cAudioSettingsScreen* audio = Add<cAudioSettingsScreen>("Audio");
  Open(*audio);
  EXPECT_TRUE(audio->GetProfileLink().IsFollowing());
  Close(*audio, 0);
  EXPECT_FALSE(audio->GetProfileLink().IsFollowing());
}

TEST_F(SettingsScreens, PopupsSwitchedOffInThePauseMenuReachTheRunningTable) {
  // The recording game is a local, so it is uninstalled at the end of the body, before it is
  // destroyed, and TearDown then restores the earlier game.
  RecordingTableGame game;
  cMenuTableGame::Install(&game);
  cAFXSettingScreen* screen = Add<cAFXSettingScreen>("AFX");
  Open(*screen);
  // The default profile must have score popups on, or turning them off would prove nothing.
  ASSERT_NE(VXTable::ProfileArcadeFXs() & ArcadeFX::kScorePopups, 0u);
  ValueChooser values{0, 1, 1000};
  // From index 1 (value 1) back one step lands on 0, turning the popups off. Together with the
  // ball trail off, the effects handed over come to 0.
  screen->OnPopupScoreStep(1, -1, &values.chooser);
  screen->mBallTrail = 0;
  EXPECT_TRUE(game.applied.empty()) << "nothing until the screen closes";
  Close(*screen, 0);
  ASSERT_EQ(game.applied.size(), 1u);
  EXPECT_EQ(game.applied[0], 0u) << "neither popups nor trails";
  // A temporary hide hands nothing over.
  Open(*screen);
  // A hide after reopening adds no second apply.
  Close(*screen, cDelayedActivationScreen::kReactivation);
  EXPECT_EQ(game.applied.size(), 1u);
  cMenuTableGame::Install(nullptr);
}

// ---------------------------------------------------------------- visual

TEST_F(SettingsScreens, TheDisplaySizeChangesOnlyItsBits) {
  cPSP2VisualSettingsScreen* screen = Add<cPSP2VisualSettingsScreen>("Visual");
  // The cases put the size in bits 0x18: size 1 gives 0x08, 2 gives 0x10 and 3 gives 0x18. For
  // example 0x7FE7 with size 3 becomes 0x7FFF, and every other bit stays.
  struct Case {
    std::int32_t code;
    std::int32_t size;
    std::int32_t expected;
  } cases[] = {
      {0x6010, 2, 0x6010},
      {0x6010, 1, 0x6008},
      {0x6010, 0, 0x6000},
      {0x7FE7, 3, 0x7FFF},
      {0x7FFF, 0, 0x7FE7},
      // Bits no field carries stay too.
      {0x01E5, 2, 0x01F5},
      {-32768 | 0x0018, 1, -32768 | 0x0008},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.code << " size " << c.size);
    userProfile.setTableHudLayout(c.code);
    screen->SetDMSize(c.size);
    // Only the low 16 bits are compared, so the -32768 case is judged by its bit pattern and not
    // its sign.
    EXPECT_EQ(userProfile.tableHudLayout() & 0xFFFF, c.expected & 0xFFFF);
    EXPECT_EQ(screen->GetDMSize(), c.size);
  }
}

TEST_F(SettingsScreens, TheVisualScreensOtherValuesAndItsReset) {
  cPSP2VisualSettingsScreen* screen = Add<cPSP2VisualSettingsScreen>("Visual");
  screen->SetScreenOrientation(2);
  EXPECT_EQ(screen->GetScreenOrientation(), 2);
  screen->SetGFXQuality(3);
  EXPECT_EQ(screen->GetGFXQuality(), 3);
  // Setting day/night to 1 still reads back 0 here.
  screen->SetDayNight(1);
  EXPECT_EQ(screen->GetDayNight(), 0);
  EXPECT_FALSE(screen->IsIphoneXMode());
  EXPECT_FALSE(screen->ScriptIsPauseMenu(Jy::PureString()));
  userProfile.setTableHudLayout(0x1234);
  // Reset puts the orientation back to 0 and the HUD layout back to its default, replacing 0x1234.
  screen->OnResetToDefault(0);
  EXPECT_EQ(screen->GetScreenOrientation(), 0);
  EXPECT_EQ(userProfile.tableHudLayout(), UserProfileTableHUDValues().layout);

  Open(*screen);
  const float countdown = userProfile.GetCountdown();
  Close(*screen, 0);
  EXPECT_TRUE(SaveAsked(countdown));
}

// ---------------------------------------------------------------- audio

TEST_F(SettingsScreens, VolumesGoToTheProfileAndTheSoundManager) {
  // The sound manager is process-wide, so it is set up only if no earlier test has done so.
  if (!sfxManager.isInitialized()) sfxManager.initialize(44, 6, 4);
  cAudioSettingsScreen* screen = Add<cAudioSettingsScreen>("Audio");
  struct Case {
    void (cAudioSettingsScreen::*set)(float);
    float (cAudioSettingsScreen::*get)() const;
    // Types 0, 1 and 2 are the manager's volume types for these three setters, as the table pairs
    // them.
    std::int32_t type;
  } cases[] = {
      {&cAudioSettingsScreen::SetSFXVolume, &cAudioSettingsScreen::GetSFXVolume, 0},
      {&cAudioSettingsScreen::SetPhysicalSFXVolume, &cAudioSettingsScreen::GetPhysicalSFXVolume, 1},
      {&cAudioSettingsScreen::SetMusicVolume, &cAudioSettingsScreen::GetMusicVolume, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    (screen->*c.set)(0.25f);
    EXPECT_FLOAT_EQ((screen->*c.get)(), 0.25f);
    EXPECT_FLOAT_EQ(sfxManager.getVolume(c.type), 0.25f);
    // Out of range: the profile clamps, the manager gets what it kept.
    (screen->*c.set)(3.0f);
    EXPECT_FLOAT_EQ((screen->*c.get)(), 1.0f);
    EXPECT_FLOAT_EQ(sfxManager.getVolume(c.type), 1.0f);
  }
  // Reset brings every volume back to the default in both the profile and the manager.
  screen->OnResetToDefault(0);
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ((screen->*c.get)(), UserProfileSFXValues::kDefaultVolume);
    EXPECT_FLOAT_EQ(sfxManager.getVolume(c.type), UserProfileSFXValues::kDefaultVolume);
  }
  Open(*screen);
  const float countdown = userProfile.GetCountdown();
  Close(*screen, 0);
  EXPECT_TRUE(SaveAsked(countdown));
  // Full volume is put back on all three types for later tests in the same process.
  for (std::int32_t type = 0; type < 3; ++type) sfxManager.setVolume(type, 1.0f);
}

// Opens a pulled capture device for the sound manager and keeps it.
class CaptureOutputs final : public Jy::Xbox360_::XAudio::OutputFactory {
 public:
  // Ownership of the device goes to the caller. opened keeps only a plain pointer to the last
  // device made, and stays nullptr until the first open.
  std::unique_ptr<Jy::Xbox360_::XAudio::Output> openOutput() override {
    auto device = std::make_unique<Host::CaptureAudioDevice>(Host::CaptureAudioDevice::Pace::pulled);
    opened = device.get();
    return device;
  }
  Host::CaptureAudioDevice* opened = nullptr;
};

// The sound manager mixes into a capture device for the test's scope.
class ScopedCapture {
 public:
  // The running output is shut down first, so that initialize_simple opens through this factory.
  // The earlier factory is kept for the destructor.
  ScopedCapture() {
    Jy::Xbox360_::XAudio::shutdown();
    previous_ = Jy::Xbox360_::XAudio::setOutputFactory(&outputs_);
    Jy::Xbox360_::XAudio::initialize_simple();
  }
  // The steps run in reverse: shut down while this factory is still set, then restore the earlier
  // one.
  ~ScopedCapture() {
    Jy::Xbox360_::XAudio::shutdown();
    Jy::Xbox360_::XAudio::setOutputFactory(previous_);
  }
  // A copy would restore the earlier factory twice.
  ScopedCapture(const ScopedCapture&) = delete;
  ScopedCapture& operator=(const ScopedCapture&) = delete;
  Host::CaptureAudioDevice* device() const { return outputs_.opened; }

 private:
  CaptureOutputs outputs_;
  Jy::Xbox360_::XAudio::OutputFactory* previous_ = nullptr;
};

TEST_F(SettingsScreens, TheTableSoundsAreHeardAtTheSlidersVolumeAsItMoves) {
  ScopedCapture capture;
  ASSERT_NE(capture.device(), nullptr);
  if (!sfxManager.isInitialized()) sfxManager.initialize(44, 6, 4);
  // Only the table sounds are heard: a sound an earlier test left playing
  // in the process-wide manager (a menu click, music) is silenced.
  for (std::int32_t type = 0; type < 3; ++type)
    sfxManager.setVolume(type, type == cAudioSettingsScreen::kTableSounds ? 1.0f : 0.0f);
  AppTest::MemoryFileSystem files;
  Jy::FileSystem* savedFiles = Jy::fileSystem;
  // The file system is swapped only while loadWave runs, because the wave exists only in the
  // memory files. It is restored right after.
  Jy::fileSystem = &files;
  files.files["slider_sample.wav"] = SoundTest::wavBytes(44100);
  const Sfx sample = sfxManager.loadWave(Jy::PureString("slider_sample.wav"), files, 1);
  Jy::fileSystem = savedFiles;
  ASSERT_GE(sample, 0);
  cAudioSettingsScreen* screen = Add<cAudioSettingsScreen>("Audio");
  screen->SetPhysicalSFXVolume(1.0f);
  SfxInstance voice = sfxManager.play(sample, 1.0f, cAudioSettingsScreen::kTableSounds, false);
  ASSERT_FALSE(voice.isEmpty());
  Host::CaptureAudioDevice& device = *capture.device();
  // Loudness is read right after each slider change. Full volume must be above 1000, zero must be
  // exactly silent, and half must lie strictly between a third and two thirds of full; a full of
  // 3000, for example, gives the window 1000 to 2000.
  const std::int32_t full = SoundTest::loudness(device, 256);
  EXPECT_GT(full, 1000);
  screen->SetPhysicalSFXVolume(0.0f);
  EXPECT_EQ(SoundTest::loudness(device, 256), 0);
  screen->SetPhysicalSFXVolume(0.5f);
  const std::int32_t half = SoundTest::loudness(device, 256);
  EXPECT_GT(half, full / 3);
  EXPECT_LT(half, full * 2 / 3);
  // The music slider leaves the table sounds alone.
  screen->SetMusicVolume(0.0f);
  EXPECT_GT(SoundTest::loudness(device, 256), full / 3);
  // The voice is stopped and released, and the manager processed once, before its wave is
  // destroyed.
  voice->stop();
  voice.release();
  sfxManager.process(0.01f);
  sfxManager.destroyWave(sample);
  for (std::int32_t type = 0; type < 3; ++type) sfxManager.setVolume(type, 1.0f);
}

}  // namespace
