// The basic GUI layer's state machine, input gate, orientation protocol and
// render filter, driven through a handler that keeps a journal.
#include "menu/layers/BasicGUILayer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/GUI.h"
#include "gui/input/GUIButtonEvent.h"
#include "gui/input/GUIInput.h"
#include "gui/input/GUITouchEvent.h"
#include "tests/gui/GUITestParams.h"
#include "tests/support/FatalCatcher.h"

namespace {

// Every handler call in order, shared between the handler and the tests. It is cleared in SetUp
// and by activate, so each test checks only its own calls.
std::vector<std::string> journal;

// Answers the phase questions as told and writes every call down.
class JournalHandler : public cBasicGUILayerHandler {
  RTI_DECLARE_CLASS(JournalHandler)

 public:
  void Activate() override { journal.push_back("Activate"); }
  // Returning preActivated keeps the layer waiting while it is false; OnActivate and OnDeactivate
  // hold their phases in the same way.
  bool OnPreActivate(float) override {
    journal.push_back("OnPreActivate");
    return preActivated;
  }
  void StartActivation() override { journal.push_back("StartActivation"); }
  void InvertDeactivation() override { journal.push_back("InvertDeactivation"); }
  bool OnActivate(float) override {
    journal.push_back("OnActivate");
    return activated;
  }
  void Activated() override { journal.push_back("Activated"); }
  void Update(float) override { journal.push_back("Update"); }
  void Deactivate() override { journal.push_back("Deactivate"); }
  bool OnDeactivate(float) override {
    journal.push_back("OnDeactivate");
    return deactivated;
  }
  void InvertActivation() override { journal.push_back("InvertActivation"); }
  void Deactivated() override { journal.push_back("Deactivated"); }
  using cBasicGUILayerHandler::SetParam;
  // Logs the parameter given to Activate, as in "SetParam 7".
  void SetParam(std::int32_t param) override { journal.push_back("SetParam " + std::to_string(param)); }
  // Declines, so the test sees only what the layer itself returns for the event.
  bool OnButtonEvent(GUI::sButtonEventData&) override {
    journal.push_back("OnButtonEvent");
    return false;
  }
  bool OnTouchEvent(GUI::sTouchEventData&) override {
    journal.push_back("OnTouchEvent");
    return false;
  }
  void OnGestureEvent(GUI::sGestureData&) override { journal.push_back("OnGestureEvent"); }

  // All true by default, so each phase ends at its first question.
  bool preActivated = true;
  bool activated = true;
  bool deactivated = true;
};

RTI_DEFINE_CLASS(JournalHandler)
void JournalHandler::InitClass(cClassRTIBase* rti, JournalHandler*) {
  RTI_ADD_PARENT(rti, cBasicGUILayerHandler);
}

// Not a handler: a layer naming it is refused.
class NotAHandler {
  // A root class with no handler parent, so SetHandlerClass refuses it.
  RTI_DECLARE_ROOT_CLASS(NotAHandler)

 public:
  virtual ~NotAHandler() = default;
};

RTI_DEFINE_CLASS(NotAHandler)
void NotAHandler::InitClass(cClassRTIBase*, NotAHandler*) {}

// Counts what it draws.
class CountingLayer : public cBasicGUILayer {
 public:
  using cBasicGUILayer::Render;
  // Counts calls instead of drawing, so the flagged-pass test reads how often the filter let
  // Render through.
  void Render() override { ++draws; }
  int draws = 0;
};

// A layer below that records the buttons it is offered.
class LowerLayer : public GUITest::PlainLayer {
 public:
  // Takes every button it is offered, so a count of zero shows that the layer above stopped them
  // all.
  bool OnButtonEvent(GUI::sButtonEventData&) override {
    ++buttons;
    return true;
  }
  int buttons = 0;
};

class BasicGUILayerTest : public ::testing::Test {
 public:
  void SetUp() override {
    // The RTI registry is initialized before SetHandlerClass, so the handler class can be found by
    // name.
    cClassRTIRegistry::GetInstance()->Initialize();
    journal.clear();
    GUI::gGUI.Initialize(new GUITest::TestParams);
    layer = new CountingLayer;
    layer->SetLayerName("Menu");
    layer->SetHandlerClass("JournalHandler");
    // This is the handler the layer created from the class name.
    handler = static_cast<JournalHandler*>(layer->GetHandler());
    reference = Jy::SharedPointer<GUI::cGUILayer>(layer);
    layer->Initialize(GUITest::TestParams().GetLoadRepository(), &GUI::gGUI.GetGraphicsLib());
    layer->PostInitialize();
    // Cleared again so that calls made during initialization are in no test's journal.
    journal.clear();
  }
  void TearDown() override {
    // The layer is destroyed before the GUI, and the shared reference is dropped in between.
    layer->Destroy();
    reference = Jy::SharedPointer<GUI::cGUILayer>();
    GUI::gGUI.Destroy();
  }
  // Activated and taken to the active state.
  void activate() {
    // Two processes are needed: the first ends waiting and the second ends activation, as the
    // first test shows.
    layer->Activate();
    layer->Process(0.1f);
    layer->Process(0.1f);
    ASSERT_EQ(layer->GetState(), cBasicGUILayer::kActive);
    journal.clear();
  }

  CountingLayer* layer = nullptr;
  JournalHandler* handler = nullptr;
  Jy::SharedPointer<GUI::cGUILayer> reference;
};

using Journal = std::vector<std::string>;

TEST_F(BasicGUILayerTest, AHandlerThatAnswersAtOnceReachesActivatingThenActiveInTwoProcesses) {
  EXPECT_FALSE(layer->IsActive());
  // Activate(7) passes 7 to the handler before Activate, and the layer already counts as active
  // while waiting.
  layer->Activate(7);
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kWaiting);
  EXPECT_TRUE(layer->IsActive());
  layer->Process(0.1f);
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kActivating);
  layer->Process(0.1f);
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kActive);
  // A third process in the active state only updates the handler.
  layer->Process(0.1f);
  EXPECT_EQ(journal, (Journal{"SetParam 7", "Activate", "OnPreActivate", "StartActivation", "OnActivate",
                              "Activated", "Update"}));
}

TEST_F(BasicGUILayerTest, EachPhaseLastsUntilItsQuestionAnswersTrue) {
  // With preActivated false the layer stays waiting however often it is processed. The same holds
  // for activating with activated false and for deactivating with deactivated false.
  handler->preActivated = false;
  layer->Activate();
  layer->Process(0.1f);
  layer->Process(0.1f);
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kWaiting);
  handler->preActivated = true;
  handler->activated = false;
  layer->Process(0.1f);
  layer->Process(0.1f);
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kActivating);
  handler->activated = true;
  layer->Process(0.1f);
  handler->deactivated = false;
  layer->Deactivate(0);
  layer->Process(0.1f);
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kDeactivating);
  handler->deactivated = true;
  layer->Process(0.1f);
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kInactive);
  EXPECT_EQ(journal.back(), "Deactivated");
}

TEST_F(BasicGUILayerTest, DeactivatingWhileActivatingInvertsAndActivatingWhileDeactivatingReturnsAtOnce) {
  handler->activated = false;
  layer->Activate();
  layer->Process(0.1f);
  ASSERT_EQ(layer->GetState(), cBasicGUILayer::kActivating);
  journal.clear();
  handler->deactivated = false;
  // Deactivating during activation moves straight to deactivating and only inverts the activation.
  layer->Deactivate(0);
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kDeactivating);
  EXPECT_EQ(journal, Journal{"InvertActivation"});
  journal.clear();
  // Activating during deactivation returns to activating without OnPreActivate; one process then
  // inverts, finishes the activation and reports Activated.
  layer->Activate();
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kActivating);
  handler->activated = true;
  layer->Process(0.1f);
  // Back without a new pre-activation.
  EXPECT_EQ(journal, (Journal{"InvertDeactivation", "OnActivate", "Activated"}));
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kActive);
  journal.clear();
  // From the active state, a deactivation starts with Deactivate.
  layer->Deactivate(0);
  EXPECT_EQ(journal, Journal{"Deactivate"});
}

TEST_F(BasicGUILayerTest, DeactivatingWhileWaitingDeactivatesAtOnceAndTellsTheHandler) {
  handler->preActivated = false;
  layer->Activate();
  layer->Process(0.1f);
  journal.clear();
  // From waiting, deactivation ends at once, and Deactivated is the only call.
  layer->Deactivate(0);
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kInactive);
  EXPECT_EQ(journal, Journal{"Deactivated"});
  // Inactive, a second deactivation does nothing.
  layer->Deactivate(0);
  EXPECT_EQ(journal, Journal{"Deactivated"});
}

TEST_F(BasicGUILayerTest, OnlyTheActiveStateLetsInputThroughAndEveryStateTakesIt) {
  struct Case {
    const char* name;
    void (*reach)(BasicGUILayerTest&);
    bool reaches;
  };
  // Each case brings the layer to one state; input reaches the handler only in the active one.
  const Case cases[] = {
      {"inactive", [](BasicGUILayerTest&) {}, false},
      {"waiting",
       [](BasicGUILayerTest& t) {
         t.handler->preActivated = false;
         t.layer->Activate();
       },
       false},
      {"activating",
       [](BasicGUILayerTest& t) {
         t.handler->activated = false;
         t.layer->Activate();
         t.layer->Process(0.1f);
       },
       false},
      {"active", [](BasicGUILayerTest& t) { t.activate(); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Returns to inactive between cases and sets the answers true again before the case makes its
    // own changes.
    layer->Deactivated(false);
    handler->preActivated = handler->activated = true;
    c.reach(*this);
    journal.clear();
    GUI::sButtonEventData button;
    // The layer takes every button, whatever its state.
    EXPECT_TRUE(layer->OnButtonEvent(button));
    GUI::sTouchEventData touch;
    touch.touchId = 1;
    const bool touchTaken = layer->OnTouchEvent(touch);
    GUI::sGestureData gesture;
    gesture.type = GUI::sGestureData::kTap;
    layer->OnGestureEvent(gesture);
    if (c.reaches) {
      // The handler and the dispatcher decline: the touch is not taken.
      EXPECT_FALSE(touchTaken);
      EXPECT_EQ(journal, (Journal{"OnButtonEvent", "OnTouchEvent", "OnGestureEvent"}));
      EXPECT_EQ(gesture.flags, 0);
    } else {
      // Outside the active state, the touch is taken and the gesture is flagged as taken without
      // the handler hearing of either.
      EXPECT_TRUE(touchTaken);
      EXPECT_TRUE(journal.empty());
      EXPECT_EQ(gesture.flags, GUI::sGestureData::kFlagTaken);
    }
  }
}

TEST_F(BasicGUILayerTest, LayersBelowAnActiveBasicLayerNeverSeeButtons) {
  activate();
  auto* lower = new LowerLayer;
  // The lower layer never receives a button, because the active basic layer takes each of the
  // three.
  GUI::tGUILayerList layers;
  layers.add(Jy::SharedPointer<GUI::cGUILayer>(lower));
  layers.add(reference);
  for (std::int32_t id : {GUI::eButton::confirm, GUI::eButton::back, GUI::eButton::down}) {
    GUI::sButtonEventData event;
    event.button = id;
    EXPECT_TRUE(GUI::gGUI.GetInput().HandleEvent(event, layers));
  }
  EXPECT_EQ(lower->buttons, 0);
  EXPECT_EQ(journal, (Journal{"OnButtonEvent", "OnButtonEvent", "OnButtonEvent"}));
}

TEST_F(BasicGUILayerTest, ARotationWhileActivePlaysOutThenReactivatesThroughWaiting) {
  activate();
  // The handler holds back deactivation so the rotation phase can be seen in progress.
  handler->deactivated = false;
  layer->PrepareForOrientationChange();
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kDeactivatingForRotation);
  EXPECT_FALSE(layer->IsReadyForOrientationChange());
  layer->Process(0.1f);
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kDeactivatingForRotation);
  handler->deactivated = true;
  layer->Process(0.1f);
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kReadyForRotation);
  EXPECT_TRUE(layer->IsReadyForOrientationChange());
  // Changing orientation from ready goes straight to waiting and calls Activate; Deactivated was
  // never sent.
  layer->ChangeOrientation(1);
  EXPECT_EQ(layer->GetState(), cBasicGUILayer::kWaiting);
  // Ready without telling the handler it went: it comes back.
  EXPECT_EQ(journal, (Journal{"InvertActivation", "OnDeactivate", "OnDeactivate", "Activate"}));
}

TEST_F(BasicGUILayerTest, WhenTimeRunsOutTheLayerIsMadeReadyByState) {
  struct Case {
    const char* name;
    void (*reach)(BasicGUILayerTest&);
    std::int32_t after;
    Journal told;
  };
  const Case cases[] = {
      {"waiting",
       [](BasicGUILayerTest& t) {
         t.handler->preActivated = false;
         t.layer->Activate();
       },
       cBasicGUILayer::kWaiting,
       {}},
      {"deactivating",
       [](BasicGUILayerTest& t) {
         t.activate();
         t.handler->deactivated = false;
         t.layer->Deactivate(0);
       },
       cBasicGUILayer::kInactive,
       {"Deactivated"}},
      {"active", [](BasicGUILayerTest& t) { t.activate(); }, cBasicGUILayer::kReadyForRotation, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    layer->Deactivated(false);
    handler->preActivated = handler->activated = handler->deactivated = true;
    c.reach(*this);
    journal.clear();
    // Waiting stays waiting, deactivating ends inactive with Deactivated, and active jumps to
    // ready for rotation without telling the handler.
    layer->BeReadyForOrientationChangeNow();
    EXPECT_EQ(layer->GetState(), c.after);
    EXPECT_EQ(journal, c.told);
  }
}

TEST_F(BasicGUILayerTest, TheFlaggedPassDrawsOnlyWithBothThePrimaryPassAndTheMenuOnItBeforeThePostEffect) {
  struct Case {
    std::int32_t flags;
    int draws;
  };
  // 0x3085 and 0x3885 are the main menu's two passes of one frame: the
  // layer draws in the first only.
  const Case cases[] = {{0x84, 1},   {0x8C, 1},   {0x984, 0}, {0x3085, 1}, {0x3885, 0},
                        {0x80, 0},   {0x04, 0},   {0x104, 0}, {0x800, 0},  {0, 0}};
  // Each flag set draws once or not at all. 0x84, 0x8C and 0x3085 draw; adding 0x900 or 0x800 to
  // them stops the draw, and 0x80, 0x04, 0x104, 0x800 and 0 alone do not draw.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.flags);
    layer->draws = 0;
    // Through the RTI interface, as the GUI root's render pass reaches it.
    const cObjectPtr found = cObjectPtr(layer, layer->GetClass())
                                 .GetInterface(&cLOMGUIFlaggedRenderableLayerInterface::s_ClassRTI);
    ASSERT_NE(found.mObject, nullptr);
    static_cast<cLOMGUIFlaggedRenderableLayerInterface*>(found.mObject)->Render(c.flags);
    EXPECT_EQ(layer->draws, c.draws);
  }
}

TEST_F(BasicGUILayerTest, AHandlerClassThatNamesNoHandlerStopsTheProgram) {
  cBasicGUILayer other;
  other.SetLayerName("Shop");
  try {
    // Turns the fatal stop into an exception for this scope, so the test can read the reason.
    JyTest::ScopedFatalThrow guard;
    other.SetHandlerClass("NotAHandler");
    ADD_FAILURE() << "no stop";
  } catch (const JyTest::FatalStopped& stop) {
    // The message names the layer and the class.
    EXPECT_NE(stop.reason.find("\"Shop\""), std::string::npos) << stop.reason;
    EXPECT_NE(stop.reason.find("\"NotAHandler\""), std::string::npos) << stop.reason;
  }
  // Names that find no handler class are fatal as well.
  EXPECT_FATAL(other.SetHandlerClass("NoSuchClass"));
  EXPECT_FATAL(other.SetHandlerClass("cBasicGUILayerHandler2"));
  // The real base class is accepted, and the handler it creates has this layer as its owner.
  other.SetHandlerClass("cBasicGUILayerHandler");
  ASSERT_NE(other.GetHandler(), nullptr);
  EXPECT_EQ(other.GetHandler()->GetOwner(), &other);
}

}  // namespace
