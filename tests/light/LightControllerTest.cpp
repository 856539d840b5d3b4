// Native light controllers: which controller a light shows, the on/off
// patterns with their delays and counts, the running lights, and the saved
// records; checked on the lamp materials' parameter values and their
// changed flag.

#include "light/LightController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "jy/io/InputStream.h"
#include "jy/scene/Space.h"
#include "light/Light1.h"
#include "tests/jy/core/RecordingOutputStream.h"
#include "tests/light/LampMaterial.h"

namespace {

using LightTest::materialWith;
using LightTest::valueOf;

// One frame at 60 Hz.
constexpr float kFrame = 1.0f / 60.0f;

// Lamps with their own material and node, and controllers over them.
struct Rig {
  // lamp.node and addLight take raw pointers and each lamp later writes into the material handed
  // to setMaterial, so every object sits behind a unique_ptr and keeps its address while the
  // vectors grow.
  std::vector<std::unique_ptr<Jy::EffectMaterial>> materials;
  std::vector<std::unique_ptr<Jy::Fp::Transformable>> nodes;
  std::vector<std::unique_ptr<Light1>> lamps;
  std::vector<std::unique_ptr<SimpleLightController>> controllers;

  explicit Rig(std::int32_t n) {
    for (std::int32_t i = 0; i < n; ++i) {
      // Each lamp's material has only "amount", so the driven parameter is index 0, the one
      // shown() reads.
      materials.push_back(materialWith({"amount"}));
      nodes.push_back(std::make_unique<Jy::Fp::Transformable>());
      lamps.push_back(std::make_unique<Light1>());
      Light1& lamp = *lamps.back();
      lamp.setMaterial(*materials.back());
      lamp.node = nodes.back().get();
      // Instant fades: the level is the power.
      lamp.riseSpeed = lamp.fallSpeed = std::numeric_limits<float>::infinity();
    }
  }
  SimpleLightController& controller(std::int32_t priority, std::vector<std::int32_t> which) {
    // The controller is set up in this order: lights added, then the priority, then initialize.
    controllers.push_back(std::unique_ptr<SimpleLightController>(CreateLightController(Jy::PureString("c"))));
    SimpleLightController& c = *controllers.back();
    for (std::int32_t i : which) c.addLight(lamps[i].get());
    c.priority = priority;
    c.initialize();
    return c;
  }
  void place(std::int32_t i, float x, float y, float z) {
    nodes[i]->localMatrix.m[12] = x;
    nodes[i]->localMatrix.m[13] = y;
    nodes[i]->localMatrix.m[14] = z;
    // Only the translation column is set; marking the transform dirty makes the node's world
    // position follow.
    nodes[i]->setDirty(Jy::Fp::Space::dirtyTransform);
  }
  // One frame of the host's list: controllers, then lamps.
  void frame(float dt) {
    // Controllers run before lamps so each lamp takes this frame's power in the same frame.
    for (auto& c : controllers) c->process(dt);
    for (auto& l : lamps) l->process(dt);
  }
  float shown(std::int32_t i) const { return valueOf(*materials[i], 0); }
};

// first and second share priority 5 and low has 2; the flashing arguments with count 0, delay 0
// and keep true make each active at once with a steady on or off.
TEST(LightController, TheHighestEnabledActiveControllerDrivesFirstRegisteredAmongEquals) {
  Rig rig(1);
  SimpleLightController& first = rig.controller(5, {0});
  SimpleLightController& second = rig.controller(5, {0});
  // Given the instant fades, the shown value is 1 while a controller says on and 0 while it says
  // off.
  SimpleLightController& low = rig.controller(2, {0});
  first.setFlashing(0, 1, 1, 0, true, 0, true);
  second.setFlashing(0, 1, 1, 0, false, 0, true);
  low.setFlashing(0, 1, 1, 0, false, 0, true);
  rig.frame(kFrame);
  EXPECT_EQ(rig.shown(0), 1.0f);
  EXPECT_EQ(rig.lamps[0]->current.controller, &first);

  // Switching off falls back at once to the next qualifying controller.
  first.setEnabled(false);
  rig.frame(kFrame);
  EXPECT_EQ(rig.lamps[0]->current.controller, &second);
  EXPECT_EQ(rig.shown(0), 0.0f);

  // With none left the light keeps its last power.
  second.setFlashing(0, 1, 1, 0, true, 0, true);
  rig.frame(kFrame);
  EXPECT_EQ(rig.shown(0), 1.0f);
  second.setEnabled(false);
  low.setEnabled(false);
  rig.frame(kFrame);
  EXPECT_EQ(rig.lamps[0]->current.controller, nullptr);
  EXPECT_EQ(rig.shown(0), 1.0f);
}

TEST(LightController, FadesTakeTheirTimeInFrames) {
  struct Case {
    float onTime;
    std::int32_t frames;
  };
  // onTime 0 gives an infinite rise speed and a one-frame fade; 0.05 gives 20 per second, a third
  // of the level each frame, so 3 frames.
  for (const Case c : {Case{0.0f, 1}, Case{0.05f, 3}}) {
    Rig rig(1);
    Light1& lamp = *rig.lamps[0];
    lamp.riseSpeed = 1.0f / c.onTime;
    rig.controller(7, {0}).setFlashing(0, 1, 1, 0, true, 0, true);
    std::int32_t frames = 0;
    // The frame cap stops the loop if the level never reaches 1.
    while (lamp.level < 1.0f && frames < 10) {
      rig.frame(kFrame);
      ++frames;
    }
    EXPECT_EQ(frames, c.frames) << c.onTime;
    EXPECT_EQ(rig.shown(0), 1.0f);
  }
}

TEST(LightController, SteadyLampsWriteNothingAndChangesRaiseTheFlag) {
  Rig rig(1);
  SimpleLightController& c = rig.controller(7, {0});
  c.setFlashing(0, 1, 1, 0, true, 0, true);
  rig.frame(kFrame);
  // The first lit frame changes the level and raises the material's flag; clearing it by hand
  // shows that steady frames leave it down.
  ASSERT_TRUE(rig.materials[0]->instanceHashDirty);
  rig.materials[0]->instanceHashDirty = false;
  rig.frame(kFrame);
  rig.frame(kFrame);
  EXPECT_FALSE(rig.materials[0]->instanceHashDirty);
  c.setFlashing(0, 1, 1, 0, false, 0, true);
  rig.frame(kFrame);
  EXPECT_TRUE(rig.materials[0]->instanceHashDirty);
  EXPECT_EQ(rig.shown(0), 0.0f);
}

TEST(LightController, CountsDecideWhenAPatternEndsAndWhatItLeaves) {
  Rig rig(2);
  SimpleLightController& under = rig.controller(1, {0, 1});
  // A lower-priority controller over both lamps that the higher one can fall back to.
  under.setRunningLight_idx(0, 0, 0, false, 0, true);
  SimpleLightController& c = rig.controller(7, {0, 1});
  // Count 0 with keep false: active at once, released by the next step.
  c.setFlashing(0, 1, 1, 0, true, 0, false);
  // No process call is needed: with delay 0 the state is active as soon as it is set.
  EXPECT_TRUE(c.isActive(0));
  // Count -1: flashes until replaced.
  c.setFlashing(1, 0.1f, 0.1f, -1, true, 0, true);
  // One frame releases lamp 0 from c, so it falls back to under, while lamp 1 keeps flashing.
  rig.frame(kFrame);
  EXPECT_FALSE(c.isActive(0));
  EXPECT_EQ(rig.lamps[0]->current.controller, &under);
  EXPECT_FALSE(c.isFinished(1));
  EXPECT_TRUE(c.isFinished());
  std::int32_t changes = 0;
  float last = rig.shown(1);
  // 60 frames are one second and each phase lasts 0.1 s, so about 10 changes; the range allows one
  // either way for frame rounding.
  for (int f = 0; f < 60; ++f) {
    rig.frame(kFrame);
    if (rig.shown(1) != last) ++changes;
    last = rig.shown(1);
  }
  EXPECT_GE(changes, 9);
  EXPECT_LE(changes, 11);
}

TEST(LightController, AnEndingDelayCountsItsOvershootTowardTheFirstPhase) {
  Rig rig(1);
  SimpleLightController& c = rig.controller(7, {0});
  // Delay 0.1, then 0.5 s on and 0.5 s off with a count of 2.
  c.setFlashing(0, 0.5f, 0.5f, 2, true, 0.1f, true);
  EXPECT_FALSE(c.isActive(0));
  // The 0.25 s step spends 0.1 on the delay, and the 0.15 left over counts into the first on
  // phase.
  c.process(0.25f);
  EXPECT_TRUE(c.isActive(0));
  EXPECT_EQ(c.power(0), 1.0f);
  EXPECT_FLOAT_EQ(c.states[0].phaseTime, 0.15f);
  // 0.15 plus 0.34 is 0.49, still inside the 0.5 s on phase; 0.02 more passes it and switches off.
  c.process(0.34f);
  EXPECT_EQ(c.power(0), 1.0f);
  c.process(0.02f);
  EXPECT_EQ(c.power(0), 0.0f);
  // The last change ends the pattern, held.
  c.process(0.5f);
  EXPECT_EQ(c.power(0), 1.0f);
  EXPECT_TRUE(c.isFinished(0));
  EXPECT_TRUE(c.isActive(0));
}

TEST(LightController, RunningLightsGiveEachLampItsDelay) {
  struct Case {
    const char* name;
    std::vector<float> expected;
    void (*apply)(SimpleLightController&);
  };
  // Lamps at x = 0.1, 0.5 and 1.0 from the origin.
  const Case cases[] = {
      {"idx",
       {0.0f, 0.1f, 0.2f},
       [](SimpleLightController& c) { c.setRunningLight_idx(1, 1, 1, true, 0.1f, true); }},
      {"idx negative",
       {0.0f, -0.1f, -0.2f},
       [](SimpleLightController& c) { c.setRunningLight_idx(1, 1, 1, true, -0.1f, true); }},
      {"radial out",
       {0.05f, 0.25f, 0.5f},
       [](SimpleLightController& c) {
         // Radial outward at speed 2: distance over speed, 0.1 / 2 = 0.05, 0.5 / 2 = 0.25, 1.0 / 2
         // = 0.5.
         c.setRunningLight_radial(1, 1, 1, true, {0, 0, 0}, 2.0f, true);
       }},
      {"radial in",
       {0.45f, 0.25f, 0.0f},
       [](SimpleLightController& c) {
         // Inward the farthest lamp starts first: (1.0 - distance) / 2 gives 0.45, 0.25 and 0.
         c.setRunningLight_radial(1, 1, 1, true, {0, 0, 0}, -2.0f, true);
       }},
      {"radial 0",
       {0.0f, 0.0f, 0.0f},
       [](SimpleLightController& c) {
         c.setRunningLight_radial(1, 1, 1, true, {0, 0, 0}, 0.0f, true);
       }},
      {"linear",
       {0.0f, 0.8f, 1.8f},
       [](SimpleLightController& c) {
         // Linear: the position dotted with the direction as given, counted from lamp 0, over the
         // speed: (0.4, 0.9) / 0.5 = (0.8, 1.8); with direction (2, 0, 0) and speed 2 it is (0.8,
         // 1.8) / 2 = (0.4, 0.9).
         c.setRunningLight_linear(1, 1, 1, true, {1, 0, 0}, 0.5f, true);
       }},
      {"linear twice as long",
       {0.0f, 0.4f, 0.9f},
       [](SimpleLightController& c) {
         c.setRunningLight_linear(1, 1, 1, true, {2, 0, 0}, 2.0f, true);
       }},
      {"linear negative",
       {0.0f, 0.0f, 0.0f},
       [](SimpleLightController& c) {
         c.setRunningLight_linear(1, 1, 1, true, {1, 0, 0}, -0.5f, true);
       }},
  };
  for (const Case& k : cases) {
    Rig rig(3);
    rig.place(0, 0.1f, 0, 0);
    rig.place(1, 0, 0.5f, 0);
    rig.place(2, 0, 0, 1.0f);
    if (std::string(k.name).starts_with("linear")) {
      rig.place(1, 0.5f, 0, 0);
      rig.place(2, 1.0f, 0, 0);
    }
    SimpleLightController& c = rig.controller(7, {0, 1, 2});
    k.apply(c);
    for (std::int32_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(c.states[i].delay, k.expected[i], 1e-6f) << k.name << " lamp " << i;
      // A lamp is active right after the call exactly when its delay is 0.
      EXPECT_EQ(c.isActive(i), k.expected[i] == 0.0f) << k.name << " lamp " << i;
    }
  }
}

TEST(LightController, ANegativeDelayNeverStartsItsLamp) {
  Rig rig(2);
  SimpleLightController& c = rig.controller(7, {0, 1});
  // Lamp 1 gets delay -0.5 from the negative step; two seconds of frames never start it, and its
  // count of 2 stays untouched.
  c.setRunningLight_idx(0.1f, 0.1f, 2, true, -0.5f, true);
  for (int f = 0; f < 120; ++f) c.process(kFrame);
  EXPECT_TRUE(c.isActive(0));
  EXPECT_FALSE(c.isActive(1));
  EXPECT_EQ(c.states[1].count, 2);
}

TEST(LightController, ASwitchedOffControllerAdvancesUntilNothingWaits) {
  Rig rig(1);
  SimpleLightController& c = rig.controller(7, {0});
  c.setFlashing(0, 0.1f, 0.1f, 0, true, 0.2f, false);
  c.setEnabled(false);
  // Switched off, the controller still advances its waiting states: 0.1 s of the 0.2 delay is
  // left.
  c.process(0.1f);
  EXPECT_TRUE(c.running);
  EXPECT_FLOAT_EQ(c.states[0].delay, 0.1f);
  c.process(0.15f);  // the delay ends; count 0 with keep false releases
  EXPECT_FALSE(c.isActive(0));
  c.process(0.1f);
  // With nothing left waiting, the controller stops running.
  EXPECT_FALSE(c.running);
  c.setFlashing(0, 0.1f, 0.1f, 0, true, 0.2f, false);
  c.process(0.1f);
  // A pattern set while stopped and switched off does not advance its delay.
  EXPECT_FLOAT_EQ(c.states[0].delay, 0.2f);  // stopped until switched on
}

TEST(LightController, OutOfRangeIndicesAreIgnored) {
  Rig rig(1);
  SimpleLightController& c = rig.controller(7, {0});
  for (std::int32_t i : {-1, 1, 1000000}) {
    // Indices -1, 1 and 1000000 lie outside the one lamp; the setters leave everything unchanged
    // and the queries give their empty answers, and power_old leaves its out value alone.
    c.setFlashing(i, 1, 1, 1, true, 0, true);
    c.setActive(i);
    float v = 5.0f;
    EXPECT_FALSE(c.power_old(i, v));
    EXPECT_EQ(v, 5.0f);
    EXPECT_EQ(c.power(i), 0.0f);
    EXPECT_FALSE(c.isActive(i));
    EXPECT_TRUE(c.isFinished(i));
  }
  // None of the ignored calls reached lamp 0.
  EXPECT_FALSE(c.isActive(0));
}

TEST(LightController, RecordsAreBigEndianAndComeBack) {
  Rig rig(2);
  SimpleLightController& c = rig.controller(7, {0, 1});
  c.setFlashing(0, 0.5f, 0.25f, 3, true, 0, true);
  c.setFlashing(1, 2.0f, 1.0f, -1, false, 0.75f, false);
  c.process(0.125f);
  JyTest::RecordingOutputStream out;
  c.saveState(out);
  // One enabled byte followed by a 23-byte record for each lamp.
  ASSERT_EQ(out.bytes.size(), 1u + 2u * 23u);
  // The enabled byte, then 0.5, 0.25 and the count 3, each as four bytes, most significant first.
  EXPECT_EQ(out.bytes.substr(0, 13), std::string("\x01\x3F\x00\x00\x00\x3E\x80\x00\x00\x00\x00\x00\x03", 13));
  // Bytes 21 to 23 of the first record are three one-byte flags, all set here.
  EXPECT_EQ(out.bytes.substr(21, 3), std::string("\x01\x01\x01", 3));

  Rig other(2);
  SimpleLightController& d = other.controller(7, {0, 1});
  // d starts switched off; the load below turns it on and marks the lamp dirty.
  d.setEnabled(false);
  other.frame(kFrame);
  Jy::MemoryInputStream in(reinterpret_cast<const std::uint8_t*>(out.bytes.data()),
                           static_cast<std::int32_t>(out.bytes.size()));
  ASSERT_TRUE(d.loadState(in));
  EXPECT_TRUE(d.enabled);
  EXPECT_TRUE(other.lamps[0]->isDirty());
  for (std::int32_t i = 0; i < 2; ++i) {
    EXPECT_EQ(d.states[i].count, c.states[i].count);
    EXPECT_EQ(d.states[i].delay, c.states[i].delay);
    EXPECT_EQ(d.states[i].phaseTime, c.states[i].phaseTime);
    EXPECT_EQ(d.states[i].on, c.states[i].on);
    EXPECT_EQ(d.states[i].keep, c.states[i].keep);
  }
  other.frame(kFrame);
  EXPECT_EQ(other.shown(0), 1.0f);

  // A switched-off controller writes one byte and keeps its records on load.
  c.setEnabled(false);
  JyTest::RecordingOutputStream off;
  c.saveState(off);
  // Switched off, only the enabled byte is written, and loading it leaves d's lamp records as they
  // were.
  ASSERT_EQ(off.bytes, std::string("\x00", 1));
  Jy::MemoryInputStream offIn(reinterpret_cast<const std::uint8_t*>(off.bytes.data()), 1);
  ASSERT_TRUE(d.loadState(offIn));
  EXPECT_FALSE(d.enabled);
  EXPECT_EQ(d.states[0].count, c.states[0].count);

  // A short record changes nothing.
  Jy::MemoryInputStream shortIn(reinterpret_cast<const std::uint8_t*>(out.bytes.data()), 30);
  // 30 bytes fall short of the 47 the saved record needs, so the load fails and d stays switched
  // off.
  EXPECT_FALSE(d.loadState(shortIn));
  EXPECT_FALSE(d.enabled);
}

TEST(LightController, ALoadedLampWritesItsMaterialAtOnce) {
  Rig rig(1);
  const std::uint8_t half[] = {0x3F, 0x00, 0x00, 0x00};
  // The stored applied level already equals the loaded 0.5, yet loadState still writes the
  // material and marks the lamp dirty.
  rig.lamps[0]->appliedLevel = 0.5f;  // even an equal level is written
  Jy::MemoryInputStream in(half, 4);
  ASSERT_TRUE(rig.lamps[0]->loadState(in));
  EXPECT_EQ(rig.shown(0), 0.5f);
  EXPECT_TRUE(rig.lamps[0]->isDirty());
}

}  // namespace

namespace {

// Each case sets the phase time directly and runs one frame; the last check bounds the phase time
// left, at one cycle for endless patterns and at 2 for finite ones.
TEST(LightController, AFrameMakesFewChangesWhateverThePatternTimes) {
  struct Case {
    float onTime, offTime, phaseTime;
    std::int32_t count;
    bool on;
    std::int32_t countAfter;
  };
  // Endless without cycle time: one change a frame. A finite one without
  // cycle time ends at once by its parity. A huge phase time skips whole
  // cycles (none of which changes the state) instead of looping.
  const Case cases[] = {
      {0.0f, 0.0f, 0.0f, -1, false, -1}, {0.0f, 0.0f, 0.0f, 3, false, 0},
      {0.0f, 0.0f, 0.0f, 4, true, 0},    {0.1f, 0.1f, 1e30f, -1, true, -1},
      {0.1f, 0.1f, 2.05f, 4, true, 0},   {0.1f, 0.1f, std::numeric_limits<float>::infinity(), -1, true, -1},
  };
  for (const Case& c : cases) {
    Rig rig(1);
    SimpleLightController& controller = rig.controller(7, {0});
    controller.setFlashing(0, c.onTime, c.offTime, c.count, true, 0, true);
    controller.states[0].phaseTime = c.phaseTime;
    controller.process(kFrame);
    // The on/off result is checked only for phase times below 1e29.
    if (c.phaseTime < 1e29f) {
      EXPECT_EQ(controller.power(0) == 1.0f, c.on) << c.count << " " << c.phaseTime;
    }
    EXPECT_EQ(controller.states[0].count, c.countAfter) << c.count << " " << c.phaseTime;
    EXPECT_LE(controller.states[0].phaseTime, c.count < 0 ? c.onTime + c.offTime : 2.0f) << c.phaseTime;
  }
}

}  // namespace
