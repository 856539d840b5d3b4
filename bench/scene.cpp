// Scene sorting: a frame's 10,000 render nodes keyed as the scene keys them
// (opaque surfaces by program and slot, blended ones far first by depth) and
// sorted by the core quicksort with the scene's signed-difference order,
// beside std::sort with the same order on the same keys. Keying is measured
// with the sort, as the scene does it every frame.
//
// Then whole frames: the scene's render_ over 10,000 nodes (cull against the
// camera's frustum, three matrices, keys, sort, material groups; the
// surfaces' draws recorded away), beside the same cull, matrices, keys and
// std::sort written as one plain loop.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "host/HeadlessSurface.h"
#include "jy/containers/DynamicArray.h"
#include "jy/render/Display.h"
#include "jy/render/Graphics.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/Material.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Frustum.h"
#include "jy/scene/Renderable.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"

namespace {

// One node's sort inputs: render priority, view-space depth, a program hint and a slot, all passed
// to sceneSortKey.
struct Input {
  std::int32_t priority;
  float z;
  std::uint32_t hint;
  std::int32_t slot;
};

struct Node {
  std::uint64_t key;
  std::int32_t index;
  void* surface;
};

constexpr int nodeCount = 10000;

// The fixed seed gives every run the same 10,000 inputs, and Frame reuses them, so the sort and
// frame benchmarks key the same data.
std::vector<Input> inputs() {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> priority(0, 9);
  std::uniform_real_distribution<float> z(-120.0f, -1.0f);
  std::uniform_int_distribution<std::uint32_t> program(1, 40);
  std::uniform_int_distribution<std::int32_t> slot(0, 400);
  // Braced initializers evaluate left to right, so each node draws priority, z, program and slot
  // in that order; priority draws 0 to 9, so 8 in 10 inputs get 0 and 2 in 10 get 5.
  std::vector<Input> out(nodeCount);
  // Most surfaces opaque (priority 0 or 4), a fifth blended.
  for (Input& in : out) in = {priority(rng) < 8 ? 0 : 5, z(rng), program(rng), slot(rng)};
  return out;
}

// The caller must supply room for nodeCount nodes; each node's position i goes into its key and is
// kept as its index.
void keyInto(const std::vector<Input>& in, Node* nodes) {
  for (int i = 0; i < nodeCount; ++i) {
    const Input& s = in[static_cast<std::size_t>(i)];
    nodes[i] = Node{Jy::sceneSortKey(s.priority, 0, s.z, i, s.hint, s.slot), i, nullptr};
  }
}

void BM_SceneKeyAndQuickSort(benchmark::State& state) {
  const auto in = inputs();
  Jy::DynamicArray<Node> nodes;
  nodes.resize(nodeCount);
  struct ByKey {
    // quickSort wants a three-way result; asking sceneKeyBefore both ways gives -1, 1, or 0 for
    // keys neither orders before the other.
    std::int32_t compare(const Node& a, const Node& b) const {
      return Jy::sceneKeyBefore(a.key, b.key) ? -1 : (Jy::sceneKeyBefore(b.key, a.key) ? 1 : 0);
    }
  };
  for (auto _ : state) {
    // Keying runs inside the timed loop because the sort reorders the array in place; without it
    // every pass after the first would sort keys already in order.
    keyInto(in, nodes.items);
    nodes.quickSort(0, nodes.count - 1, ByKey{});
    benchmark::DoNotOptimize(nodes.items);
  }
  state.SetItemsProcessed(state.iterations() * nodeCount);
}
BENCHMARK(BM_SceneKeyAndQuickSort);

void BM_SceneKeyAndStdSort(benchmark::State& state) {
  const auto in = inputs();
  std::vector<Node> nodes(nodeCount);
  for (auto _ : state) {
    keyInto(in, nodes.data());
    std::sort(nodes.begin(), nodes.end(),
              [](const Node& a, const Node& b) { return Jy::sceneKeyBefore(a.key, b.key); });
    benchmark::DoNotOptimize(nodes.data());
  }
  state.SetItemsProcessed(state.iterations() * nodeCount);
}
BENCHMARK(BM_SceneKeyAndStdSort);

// ---------------------------------------------------------------- frames

// A material that sets nothing, with an input's priority, hint and slot.
class FrameMaterial : public Jy::Material {
 public:
  // Priority and slot go into the base's fields, which the scene and the hand-written loop read;
  // the hint is kept here and returned by sortHint whatever it is asked.
  FrameMaterial(std::int32_t priority, std::uint32_t hint, std::int32_t slot) : hint_(hint) {
    renderPriority = priority;
    slotIndex = slot;
  }
  void upload(Jy::GraphicsContext&, bool) override {}
  void removeFrom(Jy::GraphicsContext&) override {}
  Jy::Material* clone() const override { return nullptr; }
  std::int32_t sceneRenderPriority() const override { return renderPriority; }
  std::uint32_t sortHint(Jy::GraphicsContext&, std::uint32_t) const override { return hint_; }
  std::int32_t nPasses(Jy::GraphicsContext&) const override { return 1; }
  std::int32_t begin(Jy::GraphicsContext&, std::int32_t) const override { return 1; }
  Jy::PassParameters_* beginPass(Jy::GraphicsContext&, std::int32_t) const override { return nullptr; }
  void setPass(Jy::Graphics&, Jy::PassParameters_*, const float*, std::uint32_t) const override {}
  void endPass(Jy::GraphicsContext&, std::int32_t) const override {}
  void end(Jy::GraphicsContext&, std::int32_t) const override {}
  bool equals_(const Jy::Material& other) const override { return equals__(other); }

 private:
  std::uint32_t hint_;
};

// Counts its draws instead of drawing.
class FrameSurface : public Jy::Fp::RenderableSurface {
 public:
  explicit FrameSurface(Jy::Material& m) : material_(&m) {}
  Jy::Material* material() const override { return material_.get(); }
  void setMaterial(Jy::Material& m) override { material_ = &m; }
  // The count is static, so one total covers every surface, and being static it can change inside
  // a const method.
  void render(Jy::Graphics&, Jy::PassParameters_*, const float*, std::uint32_t) const override { ++draws; }
  static inline std::int64_t draws = 0;

 private:
  Jy::SharedPointer<Jy::Material> material_;
};

// A unit sphere at the node's origin with one surface.
class FrameRenderable : public Jy::Fp::Renderable {
 public:
  explicit FrameRenderable(Jy::Material& m) : surface_(m) {}
  std::int32_t nSurfaces() const override { return 1; }
  const Jy::Fp::RenderableSurface& surface(std::int32_t) const override { return surface_; }
  Jy::Fp::RenderableSurface& surface(std::int32_t) override { return surface_; }
  void removeSurface(std::int32_t) override {}
  void getBoundingSphere(const Jy::Fp::Space&, Jy::BoundingSphere_float& sphere) const override {
    sphere = {{0, 0, 0}, 1};
  }
  int bound(const Jy::Fp::Space&, const Jy::Fp::Camera&) const override { return 1; }
  // The sphere's centre is the node origin, so in view space it is the translation column of
  // worldView, elements 12 to 14; the radius stays 1 as in getBoundingSphere.
  int bound(const Jy::Fp::Frustum& frustum, const Jy::Matrix_float& worldView) const override {
    return frustum.boundSphere({worldView.m[12], worldView.m[13], worldView.m[14]}, 1.0f);
  }
  float intersectSegmentMin(const Jy::Fp::Space&, const Jy::Point3_float&, const Jy::Vector3_float&,
                            const Jy::Fp::RenderableSurface*&) const override {
    return Jy::kNoHit;
  }

 private:
  FrameSurface surface_;
};

// 10,000 nodes in front of the camera, spread a little wider than its view
// and deeper than its far plane, so that about half are culled.
struct Frame {
  // Members are destroyed in reverse order, so the headless surface, declared first, outlives the
  // display, context and graphics built on it.
  std::unique_ptr<Host::HeadlessSurface> surface;
  std::unique_ptr<Jy::Display> display;
  std::unique_ptr<Jy::GraphicsContext> context;
  std::unique_ptr<Jy::Graphics> graphics;
  Jy::Fp::PerspectiveCamera camera;
  std::vector<std::unique_ptr<Jy::Fp::Transformable>> nodes;
  std::vector<Jy::SharedPointer<Jy::Material>> materials;
  Jy::Fp::Scene scene;

  Frame() {
    std::string error;
    Host::HeadlessSurface::Settings settings;
    settings.width = 16;
    settings.height = 16;
    surface = Host::HeadlessSurface::create(settings, error);
    // Without a current context the constructor stops here and leaves graphics null, which both
    // frame benchmarks test before running.
    if (!surface || !surface->makeCurrent()) return;
    Jy::gWindow = surface.get();
    display = std::make_unique<Jy::Display>(Jy::DisplayConfig{16, 16});
    context = std::make_unique<Jy::GraphicsContext>(*display);
    graphics = std::make_unique<Jy::Graphics>(*context);
    graphics->lock();
    graphics->setCamera(camera);
    const auto in = inputs();
    // A separate seed places the nodes; the depths still come from inputs(), so they match the
    // sort benchmarks.
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> across(-0.8f, 0.8f);
    for (const Input& s : in) {
      materials.emplace_back(new FrameMaterial(s.priority, s.hint, s.slot));
      auto node = std::make_unique<Jy::Fp::Transformable>();
      // The spread scales with distance: z = -50 gives -s.z = 50 and x from -40 to 40.
      node->localMatrix.m[12] = across(rng) * -s.z;
      node->localMatrix.m[13] = across(rng) * -s.z;
      node->localMatrix.m[14] = s.z;
      node->renderable = new FrameRenderable(*materials.back());
      scene.addRenderable(*node);
      nodes.push_back(std::move(node));
    }
  }
  ~Frame() {
    // The destructor body runs before any member is destroyed, so each node leaves the scene while
    // the scene still exists.
    for (auto& n : nodes) n->remove();
  }
};

// Built once on first use and shared by both frame benchmarks, so the 10,000 nodes are set up
// outside any timing.
Frame& frame() {
  static Frame instance;
  return instance;
}

void BM_SceneFrame(benchmark::State& state) {
  Frame& f = frame();
  if (f.graphics == nullptr) {
    state.SkipWithError("no GL context");
    return;
  }
  const Jy::RenderFlags flags;
  for (auto _ : state) {
    f.scene.render_(*f.graphics, flags);
    benchmark::DoNotOptimize(f.scene.renderNodes.items);
  }
  // The count of render nodes left by the last frame, the nodes that passed the cull.
  state.counters["drawn"] = static_cast<double>(f.scene.renderNodes.count);
  state.SetItemsProcessed(state.iterations() * nodeCount);
}
BENCHMARK(BM_SceneFrame);

void BM_SceneFrameByHand(benchmark::State& state) {
  Frame& f = frame();
  if (f.graphics == nullptr) {
    state.SkipWithError("no GL context");
    return;
  }
  // The camera does not move, so view, projection and frustum are fetched once, outside the loop.
  const Jy::Matrix_float& view = f.graphics->viewMatrix();
  const Jy::Matrix_float& projection = f.graphics->projectionMatrix();
  const Jy::Fp::Frustum& frustum = *f.graphics->frustum();
  // Three 4x4 float matrices per node, 48 floats: world, view times world, and projection times
  // that.
  std::vector<float> matrices(static_cast<std::size_t>(nodeCount) * 48);
  std::vector<Node> nodes;
  nodes.reserve(nodeCount);
  for (auto _ : state) {
    nodes.clear();
    for (int i = 0; i < nodeCount; ++i) {
      Jy::Fp::Transformable& node = *f.nodes[static_cast<std::size_t>(i)];
      Jy::Matrix_float* m = reinterpret_cast<Jy::Matrix_float*>(matrices.data() + std::size_t{48} * i);
      m[0] = node.worldMatrix();
      Jy::multiply(&m[1], &view, &m[0]);
      // The cull tests the view-space centre as FrameRenderable::bound does, and it comes before
      // the projection multiply, so culled nodes skip that multiply and get no key.
      if (frustum.boundSphere({m[1].m[12], m[1].m[13], m[1].m[14]}, 1.0f) == Jy::Fp::boundOutside) continue;
      Jy::multiply(&m[2], &projection, &m[1]);
      const Jy::Material& material = *f.materials[static_cast<std::size_t>(i)];
      const std::int32_t priority = material.sceneRenderPriority();
      // Only priorities whose low two bits are zero ask for a hint: 0 & 3 is 0, so priority-0
      // inputs use sortHint, while 5 & 3 is 1, so priority-5 inputs key with 0.
      const std::uint32_t hint = (priority & 3) == 0 ? material.sortHint(*f.context, 0) : 0;
      nodes.push_back(
          Node{Jy::sceneSortKey(priority, 0, m[1].m[14], i, hint, material.slotIndex), i, nullptr});
    }
    std::sort(nodes.begin(), nodes.end(),
              [](const Node& a, const Node& b) { return Jy::sceneKeyBefore(a.key, b.key); });
    benchmark::DoNotOptimize(nodes.data());
  }
  // nodes keeps the last pass's survivors, so this counter matches the drawn counter of
  // BM_SceneFrame.
  state.counters["drawn"] = static_cast<double>(nodes.size());
  state.SetItemsProcessed(state.iterations() * nodeCount);
}
BENCHMARK(BM_SceneFrameByHand);

}  // namespace
