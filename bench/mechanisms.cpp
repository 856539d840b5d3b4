// The playfield mechanisms' share of a running table's frame, eight balls
// striking them every frame (several contacts each), beside the same frame
// on the bare table; and the per-ball contact reduction of colliders and
// buttons (a fixed list with a linear search) beside a std::unordered_map
// with an order vector.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/MechanismsBench.h"
#include "rvn/button/Collider.h"
#include "rvn/button/ContactReduction.h"
#include "table/physics/Ball.h"

namespace {

using MechanismsBench::kBalls;
using MechanismsBench::kR;
using MechanismsTest::Table;

// ---- the reduction ------------------------------------------------------------

// Each ball's contacts recorded in turn over the substeps, speeds varying.
Jy::DynamicArray<Physics::Contact> Contacts(std::vector<Physics::Ball>& balls, int perBall) {
  Jy::DynamicArray<Physics::Contact> contacts;
  for (int step = 0; step < perBall; ++step) {
    for (std::size_t b = 0; b < balls.size(); ++b) {
      Physics::Contact c;
      c.ball = &balls[b];
      c.normalSpeed = static_cast<float>((step * 7 + static_cast<int>(b) * 3) % 11);
      contacts.add(c);
    }
  }
  return contacts;
}

void BM_ContactReduction_Ours(benchmark::State& state) {
  std::vector<Physics::Ball> balls(kBalls);
  const Jy::DynamicArray<Physics::Contact> contacts = Contacts(balls, static_cast<int>(state.range(0)));
  ContactReduction reduction;
  for (auto _ : state) {
    reduction.Reduce(contacts);
    float sum = 0.0f;
    for (std::int32_t i = 0; i < reduction.Count(); ++i) sum += reduction.Get(contacts, i).normalSpeed;
    benchmark::DoNotOptimize(sum);
  }
}

void BM_ContactReduction_Std(benchmark::State& state) {
  std::vector<Physics::Ball> balls(kBalls);
  const Jy::DynamicArray<Physics::Contact> contacts = Contacts(balls, static_cast<int>(state.range(0)));
  std::unordered_map<const Physics::Ball*, std::size_t> held;
  std::vector<const Physics::Contact*> order;
  for (auto _ : state) {
    held.clear();
    order.clear();
    for (const Physics::Contact& c : contacts) {
      const auto [it, added] = held.try_emplace(c.ball, order.size());
      if (added) {
        order.push_back(&c);
      } else if (c.normalSpeed > order[it->second]->normalSpeed) {
        order[it->second] = &c;
      }
    }
    float sum = 0.0f;
    for (const Physics::Contact* c : order) sum += c->normalSpeed;
    benchmark::DoNotOptimize(sum);
  }
}

BENCHMARK(BM_ContactReduction_Ours)->Arg(2)->Arg(4)->Arg(16);
BENCHMARK(BM_ContactReduction_Std)->Arg(2)->Arg(4)->Arg(16);

// ---- frames -------------------------------------------------------------------

struct Ring {
  float x, z, radius;
};

// The balls on a ring about a post, each moving at 1 m/s towards its centre.
void ThrowAtRing(Table& t, const Ring& r) {
  for (int i = 0; i < kBalls; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / kBalls;
    const float dx = std::cos(a);
    const float dz = std::sin(a);
    t.Put(i, {r.x + r.radius * dx, kR, r.z + r.radius * dz}, {-dx, 0, -dz});
  }
}

// Distance from a square post's centre (half width h) at which a ball on a
// diagonal stands 3 mm off the corner.
constexpr float RingRadius(float h) { return h * 1.4142136f + kR + 0.003f; }

// The post "bumper": the bare frame's balls strike it as a plain wall, the
// collider's and the button's strike it as their own body.
constexpr Ring kBumper{DemoTable::bumperPlace[0], DemoTable::bumperPlace[1],
                       RingRadius(DemoTable::bumperHalfWidth)};

struct Kind {
  const char* name;
  std::vector<std::pair<std::string, std::string>> objects;
  std::vector<std::string> lines;
  std::vector<const char*> calls;  // "object.slot" after the game starts
  void (*throwBalls)(Table&, int frame);
};

void ThrowAtFlippers(Table& t, int frame) {
  // Four balls over each bat, falling onto it; the flippers stroke every
  // eighth frame.
  for (int i = 0; i < kBalls; ++i) {
    const float along = 0.005f + 0.0275f * static_cast<float>(i % 4);
    const float x = i < 4 ? 0.17f + along : 0.35f - along;
    t.Put(i, {x, kR, 0.89f - kR - 0.004f}, {0, 0, 1.0f});
  }
  if (frame % 8 == 0) {
    const char* slot = frame % 16 == 0 ? "PowerOn" : "PowerOff";
    t.Call("left", slot);
    t.Call("right", slot);
  }
}

void ThrowAtSlingshots(Table& t, int) {
  // Four balls at each band's face, moving into it.
  for (int i = 0; i < kBalls; ++i) {
    const float z = 0.708f + 0.028f * static_cast<float>(i % 4);
    if (i < 4) {
      t.Put(i, {0.125f + kR + 0.004f, kR, z}, {-1.0f, 0, 0});
    } else {
      t.Put(i, {0.395f - kR - 0.004f, kR, z}, {1.0f, 0, 0});
    }
  }
}

void ThrowAtVariTarget(Table& t, int) {
  // Eight balls in a column rolling into the target's face (x = 0.44, z 0.29
  // to 0.31), a few touching each frame.
  for (int i = 0; i < kBalls; ++i) {
    const float z = 0.27f + 0.006f * static_cast<float>(i);
    t.Put(i, {0.44f - kR - 0.002f - 0.03f * static_cast<float>(i % 2), kR, z}, {1.0f, 0, 0});
  }
}

void ThrowAtDiverter(Table& t, int frame) {
  // Balls along the flap (x 0.04 to 0.1, z = 0.35), from above on even
  // frames and from below on odd ones.
  const bool down = frame % 2 == 0;
  for (int i = 0; i < kBalls; ++i) {
    const float x = 0.045f + 0.0075f * static_cast<float>(i);
    const float z = down ? 0.35f - kR - 0.004f : 0.35f + kR + 0.004f;
    t.Put(i, {x, kR, z}, {0, 0, down ? 1.0f : -1.0f});
  }
}

void ThrowAtSpring(Table& t, int frame) {
  // The spring is pulled back every 30 frames and let go in the next; the
  // first ball rolls onto its face, the others in a column behind it.
  if (frame % 30 == 0) t.Call<float>("spring", "setTargetPosition", 1.0f);
  if (frame % 30 == 1) t.Call<float>("spring", "setTargetPosition", 0.0f);
  for (int i = 0; i < kBalls; ++i) {
    const float z = DemoTable::springFace - kR - 0.002f - 0.03f * static_cast<float>(i);
    t.Put(i, {DemoTable::springX, kR, z}, {0, 0, 1.0f});
  }
}

void MoveAndShow(Table& t, int frame) {
  // The balls at the bumper as on the bare table; the mover goes round its
  // three markers and the shower blinks, one call each a frame.
  ThrowAtRing(t, kBumper);
  t.Call<std::int64_t>("omi", "move", frame % 3);
  t.Call<bool>("osi", "visible", frame % 2 == 0);
}

void PlayGadget(Table& t, int frame) {
  // The balls at the bumper; the gadget steps after each frame, as the game
  // flow runs it, and a part starts every eighth frame.
  ThrowAtRing(t, kBumper);
  t.Host().postProcess(true, 1.0f / 60.0f);
  if (frame % 8 == 0) t.Call<std::int64_t>("show", "play", (frame / 8) % 4);
}

const std::vector<Kind>& Kinds() {
  static const std::vector<Kind> kinds = {
      {"bare", {}, {}, {}, [](Table& t, int) { ThrowAtRing(t, kBumper); }},
      {"flippers",
       {{"left", "Arm"}, {"right", "Arm"}},
       {"left.geometry = \"flipper_left\"", "right.geometry = \"flipper_right\""},
       {},
       ThrowAtFlippers},
      {"slingshots",
       {{"sl", "SlingShot"}, {"sr", "SlingShot"}},
       {"sl.geometry1 = \"sling_left_1\"", "sl.geometry2 = \"sling_left_2\"", "sl.Animation = \"sling_left\"",
        "sl.Clipname = \"kick\"", "sl.processEnabled = True", "sr.geometry1 = \"sling_right_1\"",
        "sr.geometry2 = \"sling_right_2\"", "sr.Animation = \"sling_right\"", "sr.Clipname = \"kick\"",
        "sr.processEnabled = True"},
       {},
       ThrowAtSlingshots},
      {"bumpers",
       {{"bumper", "Bumper"}},
       {"bumper.geometry = \"bumper\"", "bumper.Animation = \"bumper\"", "bumper.Clipname = \"kick\"",
        "bumper.processEnabled = True"},
       {},
       [](Table& t, int) { ThrowAtRing(t, kBumper); }},
      {"colliders",
       {{"col", "Collider"},
        {"mode", "ResourceOwner"},
        {"ci", "ColliderInterface"},
        {"sink", "Contact2Velocity"}},
       {"col.geometry = \"bumper\"", "ci.Owner = mode", "ci.Resource = col",
        "ci.connect(\"contact\", sink, \"contact\")"},
       {"mode.activate", "ci.setOn"},
       [](Table& t, int) { ThrowAtRing(t, kBumper); }},
      {"buttons",
       {{"col", "Collider"},
        {"toy", "Mechanics"},
        {"mode", "ResourceOwner"},
        {"button", "Button"},
        {"sink", "Contact2Velocity"}},
       {"col.geometry = \"bumper\"", "toy.Animation = \"droptarget\"", "toy.clip0 = \"up\"",
        "toy.clip1 = \"down\"", "button.Owner = mode", "button.Collider = col", "button.Mechanics = toy",
        "button.AutoOut = True", "button.connect(\"contact\", sink, \"contact\")"},
       {"mode.activate", "button.setOn"},
       [](Table& t, int) { ThrowAtRing(t, kBumper); }},
      {"variable target",
       {{"vt", "VariTarget"}, {"mode", "ResourceOwner"}, {"vi", "VariTargetInterface"}},
       {"vt.geometry = \"varitarget\"", "vt.maxDistance = 0.02", "vi.Owner = mode", "vi.Resource = vt"},
       {"mode.activate", "vi.setOn"},
       ThrowAtVariTarget},
      {"diverter",
       {{"dv", "Diverter"},
        {"mode", "ResourceOwner"},
        {"di", "DiverterInterface"},
        {"sink", "Contact2Velocity"}},
       {"dv.geometry = \"diverter\"", "di.Owner = mode", "di.Resource = dv",
        "di.connect(\"contact\", sink, \"contact\")"},
       {"mode.activate", "di.setOn", "di.side0_Block"},
       ThrowAtDiverter},
      {"point magnet",
       {{"mg", "PointMagnet"}, {"mode", "ResourceOwner"}, {"mi", "PointMagnetInterface"}},
       {"mg.geometry = \"magnet\"", "mi.Owner = mode", "mi.Resource = mg", "mi.strength = 0.01"},
       {"mode.activate", "mi.on"},
       [](Table& t, int) {
         ThrowAtRing(t, {0.15f, 0.2f, 0.06f});
       }},
      {"animated spring",
       {{"anim", "Animation"}, {"spring", "AnimatedSpring"}},
       {"anim.Animation = \"spring\"", "spring.geometry = \"spring\"", "spring.mecha = anim"},
       {},
       ThrowAtSpring},
      {"object mover and shower",
       {{"om", "ObjectMoverX4"},
        {"os", "ObjectShower"},
        {"mode", "ResourceOwner"},
        {"omi", "ObjectMoverInterface"},
        {"osi", "ObjectShowerInterdace"}},
       {"om.geometry = \"mover_toy\"", "om.position_0 = \"toy_spot_0\"", "om.position_1 = \"toy_spot_1\"",
        "om.position_2 = \"toy_spot_2\"", "om.moveLocaly = False", "os.geometry = \"shower_lamp\"",
        "omi.Owner = mode", "omi.Resource = om", "osi.Owner = mode", "osi.Resource = os"},
       {"mode.activate"},
       MoveAndShow},
      {"gadget",
       {{"gm", "BigyoManager"}, {"show", "Bigyo"}},
       {"gm.geometry_base = \"base\"", "show.bigyoManager = gm", "show.Foreground_base = \"gadget_fg_\"",
        "show.Foreground_frames = 4", "show.Foreground_FPS = 30.0", "show.Foreground_NumOfParts = 4",
        "show.Background_base = \"gadget_bg_\"", "show.Background_frames = 2", "show.Background_FPS = 10.0"},
       {},
       PlayGadget},
  };
  return kinds;
}

void BM_Frame(benchmark::State& state) {
  const Kind& kind = Kinds()[static_cast<std::size_t>(state.range(0))];
  state.SetLabel(kind.name);
  std::string error;
  const std::unique_ptr<Table> table = MechanismsBench::MakeTable(kind.objects, kind.lines, kind.name, error);
  if (table == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  Table& t = *table;
  for (const char* call : kind.calls) {
    const std::string text(call);
    const std::size_t dot = text.find('.');
    t.Call(text.substr(0, dot).c_str(), text.substr(dot + 1).c_str());
  }
  // The collider's recorded contacts per frame, where there is one.
  auto* col = t.Get<VXCollider>("col");
  std::int64_t contacts = 0;
  int frame = 0;
  for (auto _ : state) {
    kind.throwBalls(t, frame++);
    t.Frame();
    if (col != nullptr) contacts += col->GetBody()->contacts.count;
  }
  if (col == nullptr) return;
  state.counters["contacts"] = static_cast<double>(contacts) / frame;
  // A collider the balls never reach measures a bare frame under its name.
  if (contacts == 0) state.SkipWithError("the balls never touched the collider");
}

BENCHMARK(BM_Frame)->DenseRange(0, 11)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
