/*
 * Runs a table's lamps without the real table host, for tests. FakeLampHost stands in for the
 * host: it keeps named nodes, gives each lamp it binds a material of its own, and keeps bound
 * lamps and added processables in one list in insertion order. LampRig owns an engine and an All
 * controller that is wired to that host. Tests add objects through Add, Lamp and Effect, then call
 * Start once, then step time with Frame or Run. Each frame advances the game clock, runs the
 * light-effect queue, and then processes the host's list in order.
 */
#pragma once

// A running table's lamps without the table host: each lamp bound to a lamp
// material of its own and to a node at a given place, the host's per-frame
// list stepped in order.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "jy/scene/Space.h"
#include "light/Light1.h"
#include "rvn/lights/AllLightController.h"
#include "rvn/lights/LampFx.h"
#include "rvn/lights/LampHost.h"
#include "rvn/lights/LampTypes.h"
#include "rvn/lights/Lamps.h"
#include "tests/light/LampMaterial.h"
#include "vornix/VXEngine.h"
#include "vornix/VXResource.h"

namespace LightTest {

class FakeLampHost final : public LampHost {
 public:
  // Nodes are keyed by name and never erased, so the pointers handed out to lamps stay valid for
  // the host's lifetime.
  std::map<std::string, std::unique_ptr<Jy::Fp::Transformable>> nodes;
  std::vector<std::unique_ptr<Jy::EffectMaterial>> materials;
  std::vector<Processable*> list;

  Jy::Fp::Transformable& Node(const std::string& name) {
    // operator[] inserts an empty entry for a new name, and the next line fills it; later calls
    // with the same name return the same node.
    auto& node = nodes[name];
    if (node == nullptr) node = std::make_unique<Jy::Fp::Transformable>();
    return *node;
  }
  bool BindLight(const Jy::PureString& name, Light1& light) override {
    const std::string key(name.data, static_cast<std::size_t>(name.length));
    // Binding succeeds only if the node was already created through Node, for example by Lamp or
    // by a test; an unknown name returns false and changes nothing.
    if (nodes.find(key) == nodes.end()) return false;
    // Each lamp gets a new material with one "amount" value; the unique_ptr keeps the object in
    // place as the vector grows, so the reference passed to setMaterial stays valid.
    materials.push_back(materialWith({"amount"}));
    light.setMaterial(*materials.back());
    light.node = &Node(key);
    list.push_back(&light);
    return true;
  }
  void AddProcessable(Processable& processable) override { list.push_back(&processable); }
  Jy::Fp::Transformable* FindNode(const Jy::PureString& name) override {
    const auto it = nodes.find(std::string(name.data, static_cast<std::size_t>(name.length)));
    return it != nodes.end() ? it->second.get() : nullptr;
  }
};

// One 60 Hz frame, the default step for Frame and Run.
inline constexpr float kFrame = 1.0f / 60.0f;

struct LampRig {
  FakeLampHost host;
  std::unique_ptr<VXEngine> engine;
  std::unique_ptr<AllLightController> all;

  // The version goes to the engine; type registration must come before the engine is built.
  explicit LampRig(std::int32_t version = 3) {
    RegisterLampTypes();
    VXRegisterResourceTypes();
    engine = std::make_unique<VXEngine>(512, version, 2);
    all = std::make_unique<AllLightController>(*engine, &host);
  }
  // The All controller was built on the engine, so it is released first, then the engine; the
  // host, a member, outlives both.
  ~LampRig() {
    all.reset();
    engine.reset();
  }

  template <class T>
  T* Add(const char* type, const char* name) {
    // The cast is unchecked: the caller must name a type that really is a T; the name is used for
    // both string arguments.
    return static_cast<T*>(
        engine->AddObject(Jy::PureString(type), VXStr::Ref(name), VXStr::Ref(name), false));
  }
  // A lamp with instant fades at x along the table.
  VXLight* Lamp(const char* name, float x = 0.0f) {
    Jy::Fp::Transformable& node = host.Node(name);
    // Element 12 is the node's offset along X, and marking the transform dirty makes that offset
    // take effect.
    node.localMatrix.m[12] = x;
    node.setDirty(Jy::Fp::Space::dirtyTransform);
    VXLight* lamp = Add<VXLight>("Light", name);
    // The geometry names the node made above, so BindLight finds it during Start.
    lamp->geometry = VXStr::Ref(name);
    // Zero fade times mean Lit reads the level straight away, as 0 or 1, with no ramp.
    lamp->onTime = 0.0f;
    lamp->offTime = 0.0f;
    lamp->autoHide = false;
    return lamp;
  }
  template <class T = LampFx>
  T* Effect(const char* type, const char* name, float on, float off, std::int64_t count,
            bool startOn = true) {
    T* fx = Add<T>(type, name);
    fx->onTime = on;
    fx->offTime = off;
    fx->count = count;
    fx->isOnAtBegin = startOn;
    return fx;
  }
  // The table's start: the passes, then the All controller's first frame.
  void Start() {
    engine->PreInitialize();
    engine->InitializeGeometry();
    engine->Initialize();
    all->InitAllCtrl1();
    engine->PostInitialize();
    all->InitAllCtrl2();
    // Start ends with a frame, so effects active from the beginning are already applied when a
    // test first checks.
    Frame();
  }
  void Frame(float dt = kFrame) {
    engine->AdvanceGameClock(dt);
    // The effect queue runs before the host's list, so lamps process levels set in the same frame.
    engine->ProcessQueue(kProcessLightEffects, dt);
    for (Processable* p : host.list) p->process(dt);
  }
  void Run(float seconds) {
    // The 1e-4 margin guards against float drift: Run(0.2f) gives exactly 12 frames, because t
    // reaches 12/60 = 0.2, which is not below 0.1999, and drift cannot add a 13th frame.
    for (float t = 0.0f; t < seconds - 1e-4f; t += kFrame) Frame();
  }
  // The lamp's level (fades are instant).
  static float Lit(VXLight* lamp) { return lamp->GetLamp()->level; }
};

}  // namespace LightTest
