// Input latency of a flipper on the demo table, headless, at 60, 120 and
// 240 frames per second. A key (left Shift) or a game controller's left
// trigger is pressed at a random moment of the frame by a second thread,
// through SDL as a player's press arrives: pushed into SDL's queue, or set on
// a virtual controller that SDL turns into an event when the loop pumps. The
// loop, once per frame at its deadline: polls SDL into the input feed, runs
// the input controller, hands node 0's left flipper to the flipper body as
// the script's flipper does (power 1 while held), steps the table and
// renders it. Per press it measures the wall time from the press to
//   - the poll that took it (the bare event-to-poll time of the loop),
//   - the end of the first physics substep in which the flipper's angle left
//     0 (and that substep's index in the frame),
//   - the end of that frame's render (glFinish),
// and reports median, p99 and max of each in microseconds, with the share
// spent waiting for the frame. The counterpart is the loop's own bare
// event-to-poll time: what no engine at this frame rate can beat.

#include <benchmark/benchmark.h>

#include <SDL.h>

#include <GLES2/gl2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/HeadlessSurface.h"
#include "host/input/InputFeed.h"
#include "jy/core/Log.h"
#include "jy/core/Time.h"
#include "jy/core/TypeInfo.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/GlView.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/MaterialRepository.h"
#include "shell/DisplayManager.h"
#include "table/Controller.h"
#include "table/physics/Arm.h"
#include "table/physics/Ball.h"
#include "tests/table/DemoTableRig.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kScreen = 256;

double micros(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

// Notes the end of the first substep of a frame in which the flipper left
// its rest angle: physics processables run last in every substep.
class MoveProbe : public Physics::Processable {
 public:
  explicit MoveProbe(const Physics::Arm& arm) : arm_(arm) {}
  void beginFrame() { substep_ = 0; }
  void arm() {
    armed_ = true;
    moved = false;
  }
  void reset() override {}
  void process(float, const Jy::Vector3_float&) override {
    if (armed_ && !moved && arm_.angle != 0.0f) {
      moved = true;
      armed_ = false;
      at = Clock::now();
      substep = substep_;
    }
    ++substep_;
  }
  void processCollision(float, std::int32_t, Physics::Ball&, float) override {}
  void actualize() override {}
  bool loadState(Physics::StateReader&) override { return true; }
  void saveState(Physics::StateWriter&) const override {}

  bool moved = false;
  Clock::time_point at;
  int substep = -1;

 private:
  const Physics::Arm& arm_;
  bool armed_ = false;
  int substep_ = 0;
};

// The controller the pad events come from: SDL's virtual joystick, opened
// by the feed as a game controller.
class VirtualPad {
 public:
  VirtualPad() {
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "latency bench controller";
    index_ = SDL_JoystickAttachVirtualEx(&desc);
    if (index_ >= 0) joystick_ = SDL_JoystickOpen(index_);
  }
  ~VirtualPad() {
    if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
    if (index_ >= 0) SDL_JoystickDetachVirtual(index_);
  }
  VirtualPad(const VirtualPad&) = delete;
  VirtualPad& operator=(const VirtualPad&) = delete;
  bool ok() const { return joystick_ != nullptr; }
  // A joystick axis spans the trigger's travel: the lowest value is
  // released.
  void trigger(bool down) {
    SDL_JoystickSetVirtualAxis(joystick_, SDL_CONTROLLER_AXIS_TRIGGERLEFT,
                               down ? SDL_JOYSTICK_AXIS_MAX : SDL_JOYSTICK_AXIS_MIN);
  }

 private:
  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

void pushShift(bool down) {
  SDL_Event event{};
  event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
  SDL_PushEvent(&event);
}

struct Sample {
  double poll = 0.0;    // press to the poll that took it
  double moved = 0.0;   // press to the end of the first moved substep
  double render = 0.0;  // press to the end of that frame's render
  int substep = -1;
};

// The demo table with a ball, both flippers and its display, drawn
// headless.
class LatencyRig {
 public:
  LatencyRig() { ok = setUp(); }
  bool setUp() {
    Jy::TypeInfo::update();
    Jy::Log::update();
    std::string why;
    surface_ = Host::HeadlessSurface::create({kScreen, kScreen, false}, why);
    if (!surface_ || !surface_->makeCurrent()) return fail("no headless GL surface: " + why);
    previousWindow_ = Jy::gWindow;
    Jy::gWindow = surface_.get();
    displayManager.initialize(kScreen, kScreen);
    if (displayManager.mGraphicsContext == nullptr) return fail("no graphics context");
    if (!rig.load(1)) return fail("the demo table did not load");
    Table& table = *rig.table;
    for (const char* name : {"flipper_left", "flipper_right"}) {
      arms_.push_back(std::make_unique<Physics::Arm>());
      if (!table.add(Jy::PureString(name), *arms_.back())) return fail("no flipper node");
    }
    if (!rig.initialize()) return fail("the demo table did not initialise");
    // As the script's flipper sets its body up, with its defaults.
    for (std::unique_ptr<Physics::Arm>& arm : arms_) {
      arm->maxAngle = 0.9599311f;
      arm->accelerationUp = 9000.0f;
      arm->accelerationUpRandomness = 0.1f;
      arm->accelerationUpDelta = 6000.0f;
      arm->accelerationDown = 150.0f;
      arm->velocityMax = 120.0f;
      arm->momentOfInertiaInverse = 6000.0f;
      arm->setInertiaTensorInverse();
      arm->reportThreshold = 0.0f;
      arm->initialize();
    }
    probe = std::make_unique<MoveProbe>(*arms_[0]);
    table.add(*probe);
    if (!table.setFixedCameraMode(Jy::PureString("camera"), true)) return fail("no camera");
    Jy::GraphicsContext& context = *displayManager.mGraphicsContext;
    table.upload(context);
    Jy::materialRepository.updateMaterialManagers();
    Jy::bitmapRepository.updateBitmapManagers();
    rig.uploads.addContext(context);
    if (!rig.uploads.upload(Jy::SmallTime(-1), false)) return fail("the upload failed");
    rig.balls[0]->position = Jy::Point3_float(0.3f, 0.0135f, 0.3f);

    if (SDL_Init(SDL_INIT_EVENTS) != 0) return fail(SDL_GetError());
    feed.attach();
    if (!feed.openDevices()) return fail(std::string("no game controllers: ") + SDL_GetError());
    pad = std::make_unique<VirtualPad>();
    if (!pad->ok()) return fail(std::string("no virtual controller: ") + SDL_GetError());
    pump();
    pad->trigger(false);
    pump();
    if (feed.controllerCount() != 1) return fail("the feed did not open the controller");
    return true;
  }
  ~LatencyRig() {
    pad.reset();
    feed.closeDevices();
    feed.detach();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    if (surface_) {
      rig.table->removeFrom();
      rig.uploads.removeFrom(Jy::SmallTime(-1));
      displayManager.removeFrom();
      displayManager.mGraphics.reset();
      displayManager.mGraphicsContext.reset();
      Jy::gWindow = previousWindow_;
    }
  }
  LatencyRig(const LatencyRig&) = delete;
  LatencyRig& operator=(const LatencyRig&) = delete;

  // Everything in SDL's queue to the feed; true when an event came.
  bool pump() {
    SDL_PumpEvents();
    SDL_Event event;
    bool any = false;
    while (SDL_PollEvent(&event) != 0) {
      feed.handle(event);
      any = true;
    }
    return any;
  }

  // One frame: input, the flipper's power, the step, the render.
  void frame(float dt) {
    controller.process(dt);
    const Controller::Node& in = controller.nodes[0];
    arms_[0]->setPower(in.leftFlipper != 0 ? 1.0f : 0.0f);
    arms_[1]->setPower(in.rightFlipper != 0 ? 1.0f : 0.0f);
    Table& table = *rig.table;
    probe->beginFrame();
    bool stepped = false;
    bool frozen = false;
    table.preProcess(dt);
    table.process(dt, false, stepped, frozen);
    table.postProcess(stepped, dt);
    table.prerender();
    table.render(TableRenderTarget::screen);
    glFinish();
  }
  bool atRest() const { return arms_[0]->angle == 0.0f && !arms_[0]->held; }

  TableTest::DemoTableRig rig;
  Host::InputFeed feed;
  std::unique_ptr<VirtualPad> pad;
  std::unique_ptr<MoveProbe> probe;
  bool ok = false;
  std::string error;

 private:
  bool fail(const std::string& why) {
    error = why;
    return false;
  }

  std::unique_ptr<Host::HeadlessSurface> surface_;
  Jy::GlView* previousWindow_ = nullptr;
  std::vector<std::unique_ptr<Physics::Arm>> arms_;
};

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  const auto i = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
  return values[i];
}

void BM_FlipperLatency(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const bool usePad = state.range(1) != 0;
  const int presses = static_cast<int>(state.range(2));
  const float dt = 1.0f / static_cast<float>(rate);
  const auto period = std::chrono::nanoseconds(1000000000 / rate);
  LatencyRig lab;
  if (!lab.ok) {
    state.SkipWithError(lab.error.c_str());
    for (auto _ : state) {
    }
    return;
  }
  std::mt19937 random(12345u + static_cast<unsigned>(rate) + (usePad ? 7u : 0u));
  std::uniform_real_distribution<double> phase(0.0, 1.0);
  std::vector<Sample> samples;

  const auto press = [&](bool down) {
    if (usePad)
      lab.pad->trigger(down);
    else
      pushShift(down);
  };

  for (auto _ : state) {
    samples.clear();
    Clock::time_point deadline = Clock::now() + period;
    int settle = 0;
    while (static_cast<int>(samples.size()) < presses) {
      // Rest a few frames, then press at a random moment of the next frame
      // interval, from the injector thread, while the loop works or waits.
      for (; settle > 0; --settle) {
        std::this_thread::sleep_until(deadline);
        deadline += period;
        lab.pump();
        lab.frame(dt);
      }
      const Clock::time_point frameStart = deadline;
      const auto offset = std::chrono::duration_cast<Clock::duration>(period * phase(random));
      std::atomic<bool> pushed{false};
      Clock::time_point pressAt;
      std::thread injector([&] {
        std::this_thread::sleep_until(frameStart + offset);
        pressAt = Clock::now();
        pushed.store(true, std::memory_order_release);
        press(true);
      });
      lab.probe->arm();
      Sample sample;
      bool polled = false;
      bool done = false;
      for (int frames = 0; frames < 16 && !done; ++frames) {
        std::this_thread::sleep_until(deadline);
        deadline += period;
        const bool any = lab.pump();
        if (!polled && any && pushed.load(std::memory_order_acquire)) {
          polled = true;
          sample.poll = micros(Clock::now() - pressAt);
        }
        lab.frame(dt);
        if (lab.probe->moved && !pushed.load(std::memory_order_acquire)) {
          injector.join();
          state.SkipWithError("the flipper moved before the press");
          return;
        }
        if (lab.probe->moved) {
          sample.moved = micros(lab.probe->at - pressAt);
          sample.render = micros(Clock::now() - pressAt);
          sample.substep = lab.probe->substep;
          done = true;
        }
      }
      injector.join();
      press(false);
      if (!done) {
        state.SkipWithError("the flipper did not move");
        return;
      }
      samples.push_back(sample);
      // Until the flipper rests again.
      for (int frames = 0; frames < rate && !lab.atRest(); ++frames) {
        std::this_thread::sleep_until(deadline);
        deadline += period;
        lab.pump();
        lab.frame(dt);
      }
      settle = 2;
    }
  }

  std::vector<double> poll;
  std::vector<double> moved;
  std::vector<double> render;
  std::vector<double> compute;
  double substeps = 0.0;
  for (const Sample& s : samples) {
    poll.push_back(s.poll);
    moved.push_back(s.moved);
    render.push_back(s.render);
    compute.push_back(s.moved - s.poll);
    substeps += s.substep;
  }
  state.counters["poll_med_us"] = percentile(poll, 0.5);
  state.counters["poll_p99_us"] = percentile(poll, 0.99);
  state.counters["moved_med_us"] = percentile(moved, 0.5);
  state.counters["moved_p99_us"] = percentile(moved, 0.99);
  state.counters["moved_max_us"] = percentile(moved, 1.0);
  state.counters["render_med_us"] = percentile(render, 0.5);
  state.counters["render_p99_us"] = percentile(render, 0.99);
  state.counters["render_max_us"] = percentile(render, 1.0);
  state.counters["poll_to_moved_med_us"] = percentile(compute, 0.5);
  state.counters["substep_mean"] = substeps / static_cast<double>(samples.size());
  state.counters["moved_over_poll"] = percentile(moved, 0.5) / percentile(poll, 0.5);
}

// Frame rate, 0 key / 1 controller, presses.
BENCHMARK(BM_FlipperLatency)
    ->ArgNames({"hz", "pad", "presses"})
    ->Args({60, 0, 60})
    ->Args({60, 1, 60})
    ->Args({120, 0, 100})
    ->Args({120, 1, 100})
    ->Args({240, 0, 150})
    ->Args({240, 1, 150})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
