// Script lamps, lamp lists, lamp effects and light controllers over the
// native lamps, with the table-wide All controller underneath.

#include <gtest/gtest.h>

#include "light/LightController.h"
#include "rvn/lights/LightControllers.h"
#include "tests/rvn/lights/LampRig.h"
#include "tests/support/FatalCatcher.h"

namespace {

using LightTest::kFrame;
using LightTest::LampRig;

// Slot 2 of the outer list stays empty, inner is expanded where it sits, and a appears twice, so
// the flattened order is expected to be a, b, c, a.
TEST(Lamps, ListsFlattenInSlotOrderKeepingDuplicates) {
  LampRig rig;
  VXLight* a = rig.Lamp("a");
  VXLight* b = rig.Lamp("b");
  VXLight* c = rig.Lamp("c");
  // Read by a controller created before the lists: flattened on first use.
  auto* controller = rig.Add<VXLightController>("LightController", "ctl");
  auto* outer = static_cast<LampList*>(
      rig.engine->AddObject(Jy::PureString("LampListX4"), VXStr::Ref("outer"), VXStr::Ref("outer"), false));
  auto* inner = rig.Add<LampList>("LampList", "inner");
  ASSERT_NE(outer, nullptr);
  // The "LampListX4" type gives a list of four slots.
  ASSERT_EQ(outer->GetSize(), 4);
  outer->slots[0] = a;
  outer->slots[1] = inner;
  outer->slots[3] = a;
  inner->slots[0] = b;
  inner->slots[1] = c;
  controller->lamplist = outer;
  rig.Start();
  ASSERT_EQ(outer->GetLampNum(), 4);
  const VXLight* expected[] = {a, b, c, a};
  for (std::uint32_t i = 0; i < 4; ++i) EXPECT_EQ(outer->GetLamp(i), expected[i]) << i;
  // The controller sees the same four entries, duplicate included.
  EXPECT_EQ(controller->lights.count, 4);
}

// Each list holds the other, so flattening never ends on its own; GetLampNum is expected to raise
// a fatal error rather than loop.
TEST(Lamps, AListContainingItselfStopsNamingIt) {
  LampRig rig;
  auto* first = rig.Add<LampList>("LampList", "first");
  auto* second = rig.Add<LampList>("LampList", "second");
  first->slots[0] = second;
  second->slots[0] = first;
  EXPECT_FATAL(first->GetLampNum());
}

// This lamp is not made through Lamp, so it keeps its default fade times and autoHide, and its
// geometry is left unset.
TEST(Lamps, TheLampBindsItsNodeAndTakesItsIntensity) {
  LampRig rig;
  rig.host.Node("alt");
  VXLight* lamp = rig.Add<VXLight>("Light", "lamp");
  lamp->Altgeometry = VXStr::Ref("alt");
  lamp->offTime = 0.0f;
  rig.Start();
  // Start fills the empty geometry from Altgeometry.
  EXPECT_EQ(lamp->geometry.view(), Jy::PureString("alt"));
  Light1* light = lamp->GetLamp();
  ASSERT_NE(light, nullptr);
  EXPECT_EQ(light->node, rig.host.nodes["alt"].get());
  EXPECT_FLOAT_EQ(light->riseSpeed, 20.0f);
  EXPECT_TRUE(light->autoHide);
  EXPECT_EQ(rig.all->GetLamps().count, 1);

  // Lit by a controller, then a new intensity is written without a level change.
  auto* single = rig.Add<SingleLightController>("SingleLightController", "single");
  single->lamp = lamp;
  // A Flash with on and off times of 1 and a count of 0 keeps the lamp lit for the whole 0.2 s
  // run.
  single->prg = rig.Effect("Flash", "steady", 1, 1, 0);
  single->CheckInitialized();
  single->Onactivate();
  rig.Run(0.2f);
  EXPECT_EQ(light->level, 1.0f);
  // At full level, before any intensity is set, the material value is 1.4; after
  // OnsetIntensity(0.5) and one frame it reads 0.5.
  EXPECT_FLOAT_EQ(LightTest::valueOf(*light->material, 0), 1.4f);
  lamp->OnsetIntensity(0.5f);
  rig.Frame();
  EXPECT_FLOAT_EQ(LightTest::valueOf(*light->material, 0), 0.5f);

  // Reset: the level starts again from 0.
  lamp->Reset();
  EXPECT_EQ(light->level, 0.0f);
}

// first and second share both a list and a priority, so they are expected to share one native
// controller; separate uses another list and gets its own.
TEST(LightControllers, ControllersOfOnePriorityOnOneListShareTheirNativeController) {
  LampRig rig;
  VXLight* a = rig.Lamp("a");
  auto* list = rig.Add<LampList>("LampList", "list");
  auto* other = rig.Add<LampList>("LampList", "other");
  list->slots[0] = a;
  other->slots[0] = a;
  auto* on = rig.Effect("RunningLight_idx", "on", 1, 1, 0, true);
  auto* off = rig.Effect("RunningLight_idx", "off", 1, 1, 0, false);
  auto* first = rig.Add<VXLightController>("LightController", "first");
  auto* second = rig.Add<VXLightController>("LightController", "second");
  auto* separate = rig.Add<VXLightController>("LightController", "separate");
  first->lamplist = second->lamplist = list;
  separate->lamplist = other;
  first->prg = on;
  second->prg = off;
  separate->prg = off;
  rig.Start();
  EXPECT_EQ(first->GetController(), second->GetController());
  EXPECT_NE(first->GetController(), separate->GetController());
  EXPECT_EQ(rig.Lit(a), 0.0f);  // the All controller holds it dark

  first->Onactivate();
  rig.Frame();
  EXPECT_EQ(rig.Lit(a), 1.0f);
  // second runs the "off" effect, which starts dark, so a is dark on the next frame.
  second->Onactivate();  // replaces the shared pattern
  rig.Frame();
  EXPECT_EQ(rig.Lit(a), 0.0f);
  first->Onactivate();
  separate->Onactivate();
  rig.Frame();
  // Both active: the controller registered with the lamp first wins.
  EXPECT_EQ(rig.Lit(a), 1.0f);
  // Switching second off also switches off first, since they share a controller. separate stays
  // active, but its "off" effect starts dark, so a reads 0.
  second->Onoff();  // darkens the shared one: the separate one shows
  rig.Frame();
  EXPECT_EQ(first->GetState(), 0);
  EXPECT_EQ(rig.Lit(a), 0.0f);
  EXPECT_EQ(separate->GetState(), 1);
}

// Priority 7 is expected to keep the lamp lit and the controller on after the flash count ends;
// priority 9 is expected to release both.
TEST(LightControllers, AutoOffReleasesOnlyFromPriorityNineAndReportsTheEnd) {
  struct Case {
    std::int64_t priority;
    float endLevel;
    bool stillOn;
  };
  for (const Case c : {Case{7, 1.0f, true}, Case{9, 0.0f, false}}) {
    LampRig rig;
    VXLight* a = rig.Lamp("a");
    auto* fx = rig.Effect("Flash", "flash", 0.1f, 0.1f, 2, true);
    auto* controller =
        rig.Add<ProcessableLightControllerForBetterFXs>("ProcessableLightControllerForBetterFXs", "ctl");
    controller->lamplist = a;
    controller->prg = fx;
    controller->priority = c.priority;
    rig.Start();
    controller->Onactivate();
    rig.Frame();
    EXPECT_EQ(rig.Lit(a), 1.0f);
    // Run(0.12f) is 8 frames, so with the frame above the effect has run 9/60 = 0.15 s, which lies
    // between 0.1 and 0.2 s.
    rig.Run(0.12f);
    EXPECT_EQ(rig.Lit(a), 0.0f);
    rig.Run(0.1f);
    // Six more frames bring the total to 15/60 = 0.25 s.
    EXPECT_EQ(rig.Lit(a), c.endLevel) << c.priority;
    rig.Run(0.2f);
    EXPECT_EQ(controller->GetState() == 1, c.stillOn) << c.priority;
    // Processing stays enabled exactly while the controller reports state 1.
    EXPECT_EQ(controller->processEnabled, c.stillOn) << c.priority;
  }
}

TEST(LightControllers, TheControllerStateCarriesAnEffectAcrossASave) {
  struct Case {
    std::int64_t priority;
    float played;
    std::int64_t state;
  };
  // Priority 9 mid-effect: 2, restarted; priority 7 finished: 1, final state.
  for (const Case c : {Case{9, 0.05f, 2}, Case{7, 1.0f, 1}}) {
    // Pass 0 plays and saves the value; pass 1 builds a new rig and loads that value into it.
    std::int64_t saved = -1;
    for (int pass = 0; pass < 2; ++pass) {
      LampRig rig;
      VXLight* a = rig.Lamp("a");
      VXLight* b = rig.Lamp("b");
      auto* list = rig.Add<LampList>("LampList", "list");
      list->slots[0] = a;
      list->slots[1] = b;
      auto* fx = rig.Effect<RunningLight_idx>("RunningLight_idx", "run", 0.2f, 0.2f, 1, true);
      // With delta 0.1 over two lamps, a restart shows a lit and b still dark on the first frame.
      fx->delta = 0.1f;
      auto* controller = rig.Add<VXLightController>("LightController", "ctl");
      controller->lamplist = list;
      controller->prg = fx;
      controller->priority = c.priority;
      rig.Start();
      if (pass == 0) {
        controller->Onactivate();
        // Run(0.05f) is three frames, so at priority 9 the effect is saved while still running.
        rig.Run(c.played);
        controller->PreSave();
        saved = controller->ControllerState;
        EXPECT_EQ(saved, c.state) << c.priority;
      } else {
        // PostLoad reads ControllerState, so the value must be written before the call.
        controller->ControllerState = saved;
        controller->PostLoad();
        rig.Frame();
        EXPECT_EQ(controller->GetState(), 1);
        if (c.state == 2) {
          EXPECT_EQ(rig.Lit(a), 1.0f);  // restarted from the beginning
          EXPECT_EQ(rig.Lit(b), 0.0f);
        } else {
          EXPECT_TRUE(controller->GetController()->isActive(0));
          EXPECT_TRUE(controller->GetController()->isActive(1));
        }
      }
    }
  }
}

TEST(LightControllers, TiltDarkensEveryLampOverEveryEffect) {
  LampRig rig;
  VXLight* a = rig.Lamp("a");
  auto* controller = rig.Add<SingleLightController>("SingleLightController", "ctl");
  controller->lamp = a;
  controller->prg = rig.Effect("Flash", "on", 1, 1, 0, true);
  rig.Start();
  controller->Onactivate();
  rig.Frame();
  EXPECT_EQ(rig.Lit(a), 1.0f);
  rig.all->SetTilted(true);
  rig.Frame();
  EXPECT_EQ(rig.Lit(a), 0.0f);
  rig.all->SetTilted(false);
  rig.Frame();
  EXPECT_EQ(rig.Lit(a), 1.0f);
}

// No prg is set, so activation leaves the state at 0.
TEST(LightControllers, ActivateWithoutAnEffectIsIgnored) {
  LampRig rig;
  VXLight* a = rig.Lamp("a");
  auto* controller = rig.Add<VXLightController>("LightController", "ctl");
  controller->lamplist = a;
  rig.Start();
  controller->Onactivate();
  EXPECT_EQ(controller->GetState(), 0);
}

TEST(LampEffects, RadialAndLinearWavesTakeTheirGeometryOnce) {
  LampRig rig;
  rig.host.Node("centre");
  // The lamps sit at x 0.1, 0.5 and 1.0, and the centre node at 0.
  VXLight* lamps[] = {rig.Lamp("a", 0.1f), rig.Lamp("b", 0.5f), rig.Lamp("c", 1.0f)};
  auto* list = rig.Add<LampList>("LampListX4", "list");
  for (int i = 0; i < 3; ++i) list->slots[i] = lamps[i];
  auto* radial = rig.Effect<RunningLight_radial>("RunningLight_radial", "radial", 1, 1, 1);
  radial->center = VXStr::Ref("centre");
  radial->speed = -2.0f;
  auto* linear = rig.Effect<RunningLight_linear>("RunningLight_linear", "linear", 1, 1, 1);
  linear->X = 1.0f;
  linear->speed = 0.5f;
  auto* controller = rig.Add<VXLightController>("LightController", "ctl");
  controller->lamplist = list;
  controller->prg = radial;
  rig.Start();
  // Later changes of the centre node or the vector change nothing.
  rig.host.nodes["centre"]->localMatrix.m[12] = 5.0f;
  rig.host.nodes["centre"]->setDirty(Jy::Fp::Space::dirtyTransform);
  linear->X = 9.0f;
  SimpleLightController* native = controller->GetController();
  // The empty fourth slot is not counted.
  ASSERT_EQ(native->stateCount, 3);
  radial->Apply(native, true);
  // The expected delays fit (1.0 − distance) / |−2|, where 1.0 is the farthest distance: for a, (1
  // − 0.1) / 2 = 0.45.
  const float inward[] = {0.45f, 0.25f, 0.0f};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(native->states[i].delay, inward[i], 1e-6f) << i;
  linear->Apply(native, true);
  // The expected delays fit x / 0.5 along X = 1: b gives 0.4 / 0.5 = 0.8 and c gives 0.9 / 0.5 =
  // 1.8, measured from the nearest lamp.
  const float sweep[] = {0.0f, 0.8f, 1.8f};
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(native->states[i].delay, sweep[i], 1e-6f) << i;
  // The linear wave answers for the whole controller, like the radial one.
  EXPECT_FALSE(linear->IsFinished(native));
  linear->TurnOn(native);
  EXPECT_TRUE(native->isActive(2));
}

TEST(LampEffects, AFlashPastTheControllersLampsWritesNothing) {
  LampRig rig;
  VXLight* a = rig.Lamp("a");
  auto* fx = rig.Effect<Flash>("Flash", "flash", 1, 1, 1);
  // The controller has one lamp, at index 0, so index 3 is out of range.
  fx->idx = 3;
  auto* controller = rig.Add<SingleLightController>("SingleLightController", "ctl");
  controller->lamp = a;
  controller->prg = fx;
  rig.Start();
  controller->Onactivate();
  rig.Frame();
  EXPECT_FALSE(controller->GetController()->isActive(0));
  EXPECT_EQ(rig.Lit(a), 0.0f);
}

}  // namespace
