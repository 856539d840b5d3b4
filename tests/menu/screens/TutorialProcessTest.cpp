// The first-start tutorial question on its way to a game: skipped when the
// tutorial was seen or the server disables it, skipped straight into the
// tutorial when the server forces it, and answered by the player; the game
// starts at the end of every path, once. The tutorial layer's boxes, their
// skip and the back action.
#include "menu/screens/TutorialProcess.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "content/ProfileSections.h"
#include "content/UserProfile.h"
#include "gui/GUI.h"
#include "menu/GUIMsgBoxProcess.h"
#include "menu/screens/MenuScreen.h"
#include "menu/screens/StartupScreen.h"
#include "menu/screens/TutorialLayer.h"
#include "platformlib/process/ProcessManager.h"
#include "shell/Applet.h"
#include "shell/StringTable.h"
#include "telemetry/GameServerTelemetryParameters.h"
#include "telemetry/SessionEvents.h"
#include "tests/content/ContentTestSupport.h"
#include "tests/menu/MsgBoxTestPresenter.h"
#include "tests/platformlib/process/ProcessTestSupport.h"
#include "tests/support/FakePlatformServices.h"

namespace {

namespace Parameters = PlatformLib::GameServerTelemetryParameters;

void Configure(PlatformLib::GameServerParameterBase& parameter, bool on) {
  static std::int32_t version = 50000;
  parameter.UpdateCache(on ? "True" : "False", ++version);
}

// What the menu screen is asked, and the events the tutorial raises.
struct Observer {
  int gamesStarted = 0;
  int skipped = 0;
  int ended = 0;
  void StartGame() { ++gamesStarted; }
  void Reset() { gamesStarted = skipped = ended = 0; }
  void OnSkipped(cObjectPtr) { ++skipped; }
  void OnEnded(cObjectPtr) { ++ended; }
  tEventEmitterRTIClass::HandlerType skipHandler{
      cTutorialSkippedEvent::s_ClassRTI.mEvent,
      Jy::Delegate<void(cObjectPtr)>::create<Observer, &Observer::OnSkipped>(*this)};
  tEventEmitterRTIClass::HandlerType endHandler{
      cTutorialEndEvent::s_ClassRTI.mEvent,
      Jy::Delegate<void(cObjectPtr)>::create<Observer, &Observer::OnEnded>(*this)};
};

ContentTest::TempFolder& ProfileFolder() {
  static ContentTest::TempFolder folder;
  return folder;
}

class TutorialProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    services_.documents = ProfileFolder().path;
    keptAA_ = userProfile.aa.values;
    userProfile.aa.values = UserProfileAAValues();
    savedTable_ = StringTable::sInstance;
    for (const char* key : {"FIRST_START_TUTORIAL", "GUI_YES", "GUI_NO", "TUTORIAL_DESC_01_1",
                            "TUTORIAL_BUTTON_GOTIT", "TUTORIAL_BUTTON_SKIP", "TUTORIAL_BUTTON_PLAY"}) {
      Jy::Ucs2 text;
      text.set(key, static_cast<std::int32_t>(std::strlen(key)));
      table_.addData(key, text);
    }
    table_.sort();
    StringTable::sInstance = &table_;
    wasEnabled_ = Parameters::ParameterTutorialEnabled().Get();
    wasForced_ = Parameters::ParameterTutorialPopUp().Get();
    wasSkippable_ = Parameters::ParameterEnableTutorialSkipButton().Get();
    layer_ = new cTutorialLayer;
    layer_->SetLayerName(cTutorialLayer::kLayerName);
    layerHeld_ = Jy::SharedPointer<GUI::cGUILayer>(layer_);
    GUI::gGUI.AddGUILayer(layer_);
  }
  void TearDown() override {
    layer_->Deactivate();
    GUI::gGUI.RemoveGUILayer(layer_);
    MsgBoxTest::ScopedPresenter::Settle();
    if (!userProfile.SaveProcess().IsNull()) userProfile.SaveProcess()->FinishNow();
    EXPECT_TRUE(ProcTest::PumpUntil([] {
      userProfile.process(0.0f);
      return userProfile.SaveProcess().IsNull();
    }));
    Configure(Parameters::ParameterTutorialEnabled(), wasEnabled_);
    Configure(Parameters::ParameterTutorialPopUp(), wasForced_);
    Configure(Parameters::ParameterEnableTutorialSkipButton(), wasSkippable_);
    userProfile.aa.values = keptAA_;
    StringTable::sInstance = savedTable_;
  }

  void Start() {
    new cTutorialProcess(cTutorialProcess::StartGame::create<Observer, &Observer::StartGame>(observer_));
    Pump(5);
  }
  // Frames of the processes and of the tutorial layer.
  void Pump(int frames) const {
    for (int i = 0; i < frames; ++i) {
      layer_->Process(1.0f / 60.0f);
      MsgBoxTest::ScopedPresenter::Run(1);
    }
  }
  // The box on screen's text key ("" for none).
  static std::string Shown() {
    MsgBoxTest::ScopedPresenter* presenter = MsgBoxTest::ScopedPresenter::Instance();
    cGUIMsgBoxInstance* box = presenter->layer->current.Get();
    if (box == nullptr || !box->IsOpen()) return "";
    std::string utf8;
    for (std::int32_t i = 0; i < box->text.length; ++i) utf8 += static_cast<char>(box->text.data[i]);
    return utf8;
  }
  bool Answer(std::uint8_t result) const {
    MsgBoxTest::ScopedPresenter* presenter = MsgBoxTest::ScopedPresenter::Instance();
    const bool ended = MsgBoxTest::End(presenter->layer->current.Get(), result);
    Pump(5);
    return ended;
  }
  static std::uint8_t Seen() { return userProfile.aa.values.flags[UserProfileAASection::kTutorialSeenFlag]; }

  AppTest::FakePlatformServices services_;
  MsgBoxTest::ScopedPresenter presenter_;
  StringTable table_;
  StringTable* savedTable_ = nullptr;
  UserProfileAAValues keptAA_;
  bool wasEnabled_ = true, wasForced_ = false, wasSkippable_ = false;
  cTutorialLayer* layer_ = nullptr;
  Jy::SharedPointer<GUI::cGUILayer> layerHeld_;
  Observer observer_;
};

// Seen before, or not enabled by the server: no question, the game at once.
TEST_F(TutorialProcessTest, WithoutTheQuestionTheGameStartsAtOnce) {
  struct Case {
    std::uint8_t seen;
    bool enabled;
  };
  for (const Case c : {Case{1, true}, Case{0, false}, Case{1, false}}) {
    observer_.Reset();
    userProfile.aa.values.flags[UserProfileAASection::kTutorialSeenFlag] = c.seen;
    Configure(Parameters::ParameterTutorialEnabled(), c.enabled);
    Start();
    EXPECT_EQ(Shown(), "") << int(c.seen) << c.enabled;
    EXPECT_EQ(MsgBoxTest::HeldCount(), 0);
    EXPECT_EQ(observer_.gamesStarted, 1);
    EXPECT_FALSE(layer_->IsActive());
    EXPECT_EQ(Seen(), c.seen) << "nothing was shown";
  }
}

TEST_F(TutorialProcessTest, DecliningRaisesTheSkipAndStartsTheGame) {
  Configure(Parameters::ParameterTutorialEnabled(), true);
  Configure(Parameters::ParameterTutorialPopUp(), false);
  Start();
  ASSERT_EQ(Shown(), "FIRST_START_TUTORIAL");
  EXPECT_EQ(observer_.gamesStarted, 0) << "waits for the answer";
  ASSERT_TRUE(Answer(1));
  EXPECT_EQ(observer_.skipped, 1);
  EXPECT_EQ(observer_.gamesStarted, 1);
  EXPECT_EQ(Seen(), 1);
  EXPECT_FALSE(layer_->IsActive());
  // Not asked again.
  Start();
  EXPECT_EQ(Shown(), "");
  EXPECT_EQ(observer_.gamesStarted, 2);
}

// A question taken away without an answer does not leave the player stuck
// in the menus: the game starts, and the question comes again next time.
TEST_F(TutorialProcessTest, AQuestionClosedWithoutAnAnswerStillStartsTheGame) {
  Configure(Parameters::ParameterTutorialEnabled(), true);
  Configure(Parameters::ParameterTutorialPopUp(), false);
  Start();
  ASSERT_EQ(Shown(), "FIRST_START_TUTORIAL");
  ASSERT_TRUE(Answer(cGUIMsgBoxInstance::resultClosed));
  EXPECT_EQ(observer_.gamesStarted, 1);
  EXPECT_EQ(observer_.skipped, 0);
  EXPECT_EQ(Seen(), 0);
}

// Accepting runs the tutorial's boxes to the end before the game starts;
// a forced tutorial does the same without the question.
TEST_F(TutorialProcessTest, TheTutorialRunsToItsEndBeforeTheGame) {
  for (const bool forced : {false, true}) {
    observer_.Reset();
    userProfile.aa.values.flags[UserProfileAASection::kTutorialSeenFlag] = 0;
    Configure(Parameters::ParameterTutorialEnabled(), true);
    Configure(Parameters::ParameterTutorialPopUp(), forced);
    Start();
    if (!forced) {
      ASSERT_EQ(Shown(), "FIRST_START_TUTORIAL");
      ASSERT_TRUE(Answer(0));
    }
    EXPECT_EQ(Seen(), 1) << forced;
    for (int step = 1; step <= 8; ++step) {
      ASSERT_TRUE(layer_->IsActive()) << step;
      EXPECT_EQ(Shown(), "TUTORIAL_DESC_01_" + std::to_string(step));
      EXPECT_EQ(observer_.gamesStarted, 0);
      ASSERT_TRUE(Answer(0)) << step;
    }
    EXPECT_FALSE(layer_->IsActive());
    EXPECT_EQ(observer_.ended, 1);
    EXPECT_EQ(observer_.skipped, 0);
    EXPECT_EQ(observer_.gamesStarted, 1) << forced;
    EXPECT_EQ(layer_->GetActivationName(), Jy::PureString("Button"));
  }
}

// The welcome box's skip (when the server allows it) and the back action on
// a later box end the tutorial; the game then starts.
TEST_F(TutorialProcessTest, SkipOrBackEndsTheTutorial) {
  struct Case {
    int atStep;
    std::uint8_t result;
  };
  Configure(Parameters::ParameterEnableTutorialSkipButton(), true);
  Configure(Parameters::ParameterTutorialEnabled(), true);
  Configure(Parameters::ParameterTutorialPopUp(), true);
  for (const Case c : {Case{1, 1}, Case{3, cGUIMsgBoxInstance::resultBack}}) {
    observer_.Reset();
    userProfile.aa.values.flags[UserProfileAASection::kTutorialSeenFlag] = 0;
    Start();
    for (int step = 1; step < c.atStep; ++step) ASSERT_TRUE(Answer(0));
    ASSERT_EQ(Shown(), "TUTORIAL_DESC_01_" + std::to_string(c.atStep));
    ASSERT_TRUE(Answer(c.result));
    EXPECT_FALSE(layer_->IsActive()) << c.atStep;
    EXPECT_TRUE(layer_->WasSkipped());
    EXPECT_EQ(observer_.skipped, 1);
    EXPECT_EQ(observer_.ended, 0);
    EXPECT_EQ(observer_.gamesStarted, 1);
    EXPECT_EQ(Shown(), "");
  }
}

// A menu screen that counts the games it goes on to start.
template <class S>
class CountingScreen : public S {
 public:
  std::int32_t TableToStart() const override {
    ++starts;
    return -1;
  }
  mutable int starts = 0;
};

// A menu screen's start waits for the first-start question; the start-up
// screen's quick start does not ask.
TEST_F(TutorialProcessTest, AMenuScreenStartsItsGameAfterTheQuestion) {
  Configure(Parameters::ParameterTutorialEnabled(), true);
  Configure(Parameters::ParameterTutorialPopUp(), false);
  CountingScreen<cMenuScreen> screen;
  screen.StartGame(0);
  MsgBoxTest::ScopedPresenter::Run(5);
  ASSERT_EQ(Shown(), "FIRST_START_TUTORIAL");
  EXPECT_EQ(screen.starts, 0);
  // A second start while it waits changes only the type.
  screen.StartGame(2);
  MsgBoxTest::ScopedPresenter::Run(5);
  EXPECT_EQ(screen.GetGameType(), 2);
  ASSERT_TRUE(Answer(1));
  EXPECT_EQ(screen.starts, 1);
  EXPECT_EQ(screen.GetTutorialProcess(), nullptr);
  // Seen now: the next start goes straight on.
  screen.StartGame(0);
  MsgBoxTest::ScopedPresenter::Run(5);
  EXPECT_EQ(Shown(), "");
  EXPECT_EQ(screen.starts, 2);

  userProfile.aa.values.flags[UserProfileAASection::kTutorialSeenFlag] = 0;
  CountingScreen<cStartupScreen> startup;
  startup.StartGame(0);
  EXPECT_EQ(startup.starts, 1) << "at once";
  EXPECT_EQ(startup.GetTutorialProcess(), nullptr);
}

// A screen that goes while its question waits takes the question with it
// and starts nothing.
TEST_F(TutorialProcessTest, AScreenThatGoesTakesItsQuestionAlong) {
  Configure(Parameters::ParameterTutorialEnabled(), true);
  Configure(Parameters::ParameterTutorialPopUp(), false);
  auto screen = std::make_unique<CountingScreen<cMenuScreen>>();
  screen->StartGame(0);
  MsgBoxTest::ScopedPresenter::Run(5);
  ASSERT_EQ(Shown(), "FIRST_START_TUTORIAL");
  const PlatformLib::PPtr<cTutorialProcess> process(screen->GetTutorialProcess());
  ASSERT_FALSE(process.IsNull());
  screen.reset();
  MsgBoxTest::ScopedPresenter::Run(5);
  EXPECT_EQ(Shown(), "");
  EXPECT_EQ(process->GetState(), PlatformLib::eProcessState::Finished);
  EXPECT_EQ(Seen(), 0);
}

TEST_F(TutorialProcessTest, TheVibrationIntroductionFinishesAtItsFirstStep) {
  PlatformLib::PPtr<cIntroduceVibrationFeatureAtStartUp> process(new cIntroduceVibrationFeatureAtStartUp);
  MsgBoxTest::ScopedPresenter::Run(5);
  EXPECT_EQ(process->GetState(), PlatformLib::eProcessState::Finished);
}

}  // namespace
