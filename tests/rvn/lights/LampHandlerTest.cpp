// Lamp handlers (one state per lamp shown through its effect, the change
// effect, push and pop, the owning table mode, save and load) and the
// global lamp handler of the playfield buttons.

#include <gtest/gtest.h>

#include <vector>

#include "light/LightController.h"
#include "rvn/lights/GlobalLampOnOffHandler.h"
#include "rvn/lights/LampHandler.h"
#include "rvn/lights/LightControllers.h"
#include "tests/rvn/lights/LampRig.h"

namespace {

using LightTest::LampRig;

// Four lamps under a handler with steady on and off effects, a blinking
// effect and a change effect, over the All controller.
struct HandlerRig : LampRig {
  std::vector<VXLight*> lamps;
  LampList* list = nullptr;
  LampHandler* handler = nullptr;
  LampFx* onFx = nullptr;

  explicit HandlerRig(const char* type = "LampHandler", std::int32_t version = 3, bool change = true)
      : LampRig(version) {
    list = Add<LampList>("LampListX4", "list");
    const char* names[] = {"l0", "l1", "l2", "l3"};
    for (int i = 0; i < 4; ++i) {
      lamps.push_back(Lamp(names[i]));
      list->slots[i] = lamps.back();
    }
    handler = Add<LampHandler>(type, "handler");
    handler->lamps = list;
    onFx = handler->OnFx = Effect("Flash", "onFx", 1, 1, 0, true);
    handler->OffFx = Effect("Flash", "offFx", 1, 1, 0, false);
    handler->BlinkFx = Effect("Flash", "blinkFx", 0.1f, 0.1f, -1, true);
    if (change) handler->ChangeFx = Effect("RunningLight_idx", "changeFx", 0.5f, 0.5f, 1, false);
  }
  std::vector<std::int32_t> States() const {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 0; i < handler->GetLampCount(); ++i) out.push_back(handler->GetLampState(i));
    return out;
  }
  bool ChangePlaying() const { return handler->GetChangeController()->GetState() == 1; }
};

using States = std::vector<std::int32_t>;

// Calling on twice for the same lamp counts as one change: the second call finds the lamp already
// on, so the change controller, stopped by hand in between, does not start again, and only lamp 3
// lights.
TEST(LampHandler, OnTwiceAppliesOnceAndPlaysTheChangeOnce) {
  HandlerRig rig;
  rig.Start();
  ASSERT_NE(rig.handler->GetChangeController(), nullptr);
  EXPECT_EQ(rig.handler->GetChangeController()->GetName().view(), Jy::PureString("handler -- change"));
  EXPECT_EQ(rig.handler->GetChangeController()->priority, 13);
  rig.handler->Onon(3);
  EXPECT_TRUE(rig.ChangePlaying());
  rig.handler->GetChangeController()->Onoff();
  rig.handler->Onon(3);
  EXPECT_FALSE(rig.ChangePlaying());
  rig.Frame();
  EXPECT_EQ(rig.Lit(rig.lamps[3]), 1.0f);
  EXPECT_EQ(rig.Lit(rig.lamps[2]), 0.0f);
}

// Levels are clamped to 0 to 4 lamps, filled from lamp 0: 2 lights lamps 0 and 1, -5 gives none,
// 10 gives all four. Because every lamp is already on, only level 10 leaves the states unchanged
// and plays no change.
TEST(LampHandler, SetLevelClampsAndChangesOnce) {
  struct Case {
    std::int64_t level;
    States expected;
  };
  const Case cases[] = {{2, {1, 1, 0, 0}}, {-5, {0, 0, 0, 0}}, {10, {1, 1, 1, 1}}};
  for (const Case& c : cases) {
    HandlerRig rig;
    rig.Start();
    rig.handler->OnallOn();
    rig.handler->GetChangeController()->Onoff();
    rig.handler->OnsetLevel(c.level);
    EXPECT_EQ(rig.States(), c.expected) << c.level;
    EXPECT_EQ(rig.ChangePlaying(), c.level != 10) << c.level;
    rig.Run(1.1f);  // past the change effect
    for (int i = 0; i < 4; ++i) EXPECT_EQ(rig.Lit(rig.lamps[i]), c.expected[i]) << c.level << " lamp " << i;
  }
}

// The on effect is cleared before Start, so lamp 1 later has a state but no effect to show it.
TEST(LampHandler, ReleaseIsNoChangeAndANullEffectLeavesTheLampReleased) {
  HandlerRig rig;
  rig.handler->OnFx = nullptr;
  rig.Start();
  // Lamp 0 is switched off and the change effect stopped, so the release that follows is the only
  // thing that could start it again.
  rig.handler->Onoff(0);
  rig.handler->GetChangeController()->Onoff();
  rig.handler->Onrelease(0);
  EXPECT_FALSE(rig.ChangePlaying());
  EXPECT_EQ(rig.handler->GetLampState(0), -1);
  EXPECT_FALSE(rig.handler->GetLampController(0)->enabled);
  // A null effect is still a change: recorded, lamp released.
  rig.handler->Onon(1);
  EXPECT_TRUE(rig.ChangePlaying());
  EXPECT_EQ(rig.handler->GetLampState(1), 1);
  EXPECT_FALSE(rig.handler->GetLampController(1)->enabled);
}

// onFx is set to two flashes of 0.1 s, and the change effect is left out. After 0.3 s the effect
// has ended, and the handler's priority decides whether the lamp is released or stays lit.
TEST(LampHandler, AtPriorityNineAnEndedEffectReleasesButKeepsItsState) {
  for (const std::int64_t priority : {7, 9}) {
    HandlerRig rig("LampHandler", 3, false);
    rig.handler->priority = priority;
    rig.onFx->count = 2;
    rig.onFx->onTime = rig.onFx->offTime = 0.1f;
    rig.Start();
    rig.handler->Onon(0);
    rig.Frame();
    EXPECT_EQ(rig.Lit(rig.lamps[0]), 1.0f);
    rig.Run(0.3f);
    // Lit, off, lit again, then released (priority 9) or held lit (7).
    EXPECT_EQ(rig.Lit(rig.lamps[0]), priority == 9 ? 0.0f : 1.0f) << priority;
    EXPECT_EQ(rig.handler->GetLampState(0), 1);
    // SetState returns false here because the lamp already holds state 1.
    EXPECT_FALSE(rig.handler->SetState(0, 1, false));
  }
}

// Push saves the states on(0) and blink(2) made. Popping after allOff restores them without
// playing the change effect. Popping again after allOn gives the same result, so a pop does not
// use up the pushed states.
TEST(LampHandler, PopRestoresThePushedStatesAgainAndAgain) {
  HandlerRig rig;
  rig.Start();
  rig.handler->Onon(0);
  rig.handler->Onblink(2);
  rig.handler->Onpush1();
  rig.handler->OnallOff();
  rig.handler->GetChangeController()->Onoff();
  rig.handler->Onpop1();
  EXPECT_EQ(rig.States(), (States{1, -1, 2, -1}));
  EXPECT_FALSE(rig.ChangePlaying());
  rig.handler->OnallOn();
  rig.handler->Onpop1();
  EXPECT_EQ(rig.States(), (States{1, -1, 2, -1}));
  // A stack of odd values or short of the lamps only restores what it can.
  rig.handler->Stack = Jy::DynamicArray<std::int32_t>();
  // Traced: 7 is no state, so lamp 0 keeps 1; 0 turns lamp 1 off; lamps 2 and 3 have no entry and
  // keep 2 and -1.
  rig.handler->Stack.add(7);
  rig.handler->Stack.add(0);
  rig.handler->Onpop1();
  EXPECT_EQ(rig.States(), (States{1, 0, 2, -1}));
}

// With ignore off, requests made before the pause, on(0) and on(1), and during it, on(2), all show
// once the mode continues. With ignore on, the push after on(0) is what continues restores, so
// on(1) and on(2) are lost. Pausing and deactivating the owner both release every lamp.
TEST(LampHandler, AnOwnersPauseStacksRequestsUnlessTheHandlerIgnoresThem) {
  for (const bool ignore : {false, true}) {
    HandlerRig rig;
    auto* mode = rig.Add<VXResourceOwner>("ResourceOwner", "mode");
    rig.handler->PauserOwner = mode;
    rig.handler->ignoreWhenOwnerPaused = ignore;
    rig.Start();
    mode->Onactivate();
    rig.handler->Onon(0);
    if (ignore) rig.handler->Onpush1();
    rig.handler->Onon(1);
    mode->Pause(false);
    EXPECT_EQ(rig.States(), (States{-1, -1, -1, -1})) << ignore;
    rig.handler->Onon(2);
    mode->Continue();
    // Without ignoring: the pushed states plus the request made meanwhile.
    const States expected = ignore ? States{1, -1, -1, -1} : States{1, 1, 1, -1};
    EXPECT_EQ(rig.States(), expected) << ignore;
    mode->Ondeactivate();
    EXPECT_EQ(rig.States(), (States{-1, -1, -1, -1})) << ignore;
  }
}

// Both versions release every lamp, but only version 2 keeps the pushed state 1 of lamp 0 in
// Stack[0]; version 3 overwrites it with -1.
TEST(LampHandler, ReleaseAllControllerKeepsTheStackOnlyBeforeVersionThree) {
  for (const std::int32_t version : {2, 3}) {
    HandlerRig rig("LampHandler", version);
    rig.Start();
    rig.handler->Onon(0);
    rig.handler->Onpush1();
    rig.handler->OnreleaseAllController();
    EXPECT_EQ(rig.States(), (States{-1, -1, -1, -1}));
    EXPECT_EQ(rig.handler->Stack[0], version == 2 ? 1 : -1) << version;
  }
}

// ResetAll on the All controller reaches the X4 variant: its lamps are released and lamp 1 is dark
// after a frame, while the pushed state 1 stays in the stack.
TEST(LampHandler, ASizeVariantIsAHandlerThatResetAllReaches) {
  HandlerRig rig("LampHandlerX4");
  rig.Start();
  rig.handler->Onon(1);
  rig.handler->Onpush1();
  rig.all->ResetAll();
  EXPECT_EQ(rig.States(), (States{-1, -1, -1, -1}));
  EXPECT_EQ(rig.handler->Stack[1], 1);
  rig.Frame();
  EXPECT_EQ(rig.Lit(rig.lamps[1]), 0.0f);
}

// Pass 0 blinks lamp 1 for 0.15 s and keeps what PreSave put in StoredStates. Pass 1 builds a
// fresh rig, feeds it those states and runs the two load steps in order before drawing a frame.
TEST(LampHandler, ABlinkingLampBlinksAgainAfterALoad) {
  States saved;
  for (int pass = 0; pass < 2; ++pass) {
    HandlerRig rig;
    rig.Start();
    if (pass == 0) {
      rig.handler->Onblink(1);
      rig.Run(0.15f);
      rig.handler->PreSave();
      saved.assign(rig.handler->StoredStates.begin(), rig.handler->StoredStates.end());
      continue;
    }
    for (std::int32_t s : saved) rig.handler->StoredStates.add(s);
    ASSERT_TRUE(rig.handler->PostLoad());  // no owner: after the others
    rig.handler->PostPostLoad();
    rig.Frame();
    EXPECT_EQ(rig.handler->GetLampState(1), 2);
    EXPECT_EQ(rig.Lit(rig.lamps[1]), 1.0f);  // from the start of the blink
    rig.Run(0.12f);
    EXPECT_EQ(rig.Lit(rig.lamps[1]), 0.0f);
  }
}

// Lamps a and b under the list "button", registered with a global handler that has on, off and
// blink effects. Register starts the rig and only then adds the list and calls InitAllCtrl2.
struct GlobalRig : LampRig {
  GlobalLampOnOffHandler* global = nullptr;
  VXLight* a = nullptr;
  VXLight* b = nullptr;
  LampList* list = nullptr;

  GlobalRig() {
    a = Lamp("a");
    b = Lamp("b");
    list = Add<LampList>("LampList", "button");
    list->slots[0] = a;
    list->slots[1] = b;
    global = Add<GlobalLampOnOffHandler>("GlobalLampOnOffHandler", "global");
    global->OnFx = Effect("Flash", "on", 1, 1, 0, true);
    global->OffFx = Effect("Flash", "off", 1, 1, 0, false);
    global->BlinkFx = Effect("Flash", "blink", 0.1f, 0.1f, -1, true);
  }
  void Register() {
    Start();
    global->AddHandler(list);
    all->InitAllCtrl2();
  }
};

// Each call returns the list's state after the call: 0 off, 1 on, 2 blink, -1 released.
TEST(GlobalLampOnOffHandler, OnlyRealChangesApplyAndOnlyTheFirstLampFollows) {
  GlobalRig rig;
  rig.Register();
  SimpleLightController* controller = rig.global->Find(rig.list)->controller;
  EXPECT_EQ(rig.global->Off(rig.list), 0);  // already 0: nothing applied
  EXPECT_FALSE(controller->enabled);
  EXPECT_EQ(rig.global->On(rig.list), 1);
  rig.Frame();
  EXPECT_EQ(rig.Lit(rig.a), 1.0f);
  EXPECT_EQ(rig.Lit(rig.b), 0.0f);
  // Setting a flash with no lit time marks the controller, so the power of 0 after the next On
  // shows that On did not apply the effect again.
  controller->setFlashing(0, 1, 1, 0, false, 0, true);
  EXPECT_EQ(rig.global->On(rig.list), 1);  // unchanged: not applied again
  EXPECT_EQ(controller->power(0), 0.0f);
  EXPECT_EQ(rig.global->Release(rig.list), -1);
  EXPECT_FALSE(controller->enabled);
  rig.global->Reset();
  EXPECT_EQ(rig.global->Find(rig.list)->state, 0);
  // An unregistered list is ignored.
  EXPECT_EQ(rig.global->On(rig.a), 1);
  EXPECT_EQ(rig.global->Find(rig.a), nullptr);
}

// With no blink effect, Blink still records state 2 but leaves the controller disabled.
TEST(GlobalLampOnOffHandler, AMissingEffectIsRecordedWithTheLampReleased) {
  GlobalRig rig;
  rig.global->BlinkFx = nullptr;
  rig.Register();
  rig.global->On(rig.list);
  EXPECT_EQ(rig.global->Blink(rig.list), 2);
  EXPECT_EQ(rig.global->Find(rig.list)->state, 2);
  EXPECT_FALSE(rig.global->Find(rig.list)->controller->enabled);
}

// PreSave puts the blink into State as one entry, and PostLoad empties State again. When the
// current state is already 2, the mark survives with count 0. When it is 1, the blink effect is
// applied and its count of -1 replaces the mark.
TEST(GlobalLampOnOffHandler, ALoadAppliesOnlyStatesThatDiffer) {
  for (const std::int32_t current : {1, 2}) {
    GlobalRig rig;
    rig.Register();
    rig.global->Blink(rig.list);
    rig.global->PreSave();
    ASSERT_EQ(rig.global->State.Count(), 1);
    const VXMap<VXStr, std::int32_t> saved = rig.global->State;
    rig.global->SetState(rig.list, current);
    SimpleLightController* controller = rig.global->Find(rig.list)->controller;
    controller->setFlashing(0, 1, 1, 0, false, 0, true);  // marks what a re-apply would replace
    rig.global->State = saved;
    rig.global->PostLoad();
    EXPECT_EQ(rig.global->State.Count(), 0);
    EXPECT_EQ(rig.global->Find(rig.list)->state, 2);
    EXPECT_EQ(controller->states[0].count, current == 2 ? 0 : -1) << current;
  }
}

}  // namespace
