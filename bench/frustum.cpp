// Culling and picking costs. Sphere tests: the perspective frustum's test,
// which works from the four derived values, beside a generic six-plane test
// over normalised planes (the usual form) on the same spheres. Mesh hits: a
// general mesh's segment query (world-to-mesh transform, per-surface loop)
// beside the bare triangle loop over the same triangles. Scene churn: a
// node leaving the scene's renderables and another taking its place (the
// hole is reused, the parallel arrays stay) beside a std::vector that erases
// the node and appends the other.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>
#include <vector>

#include "jy/core/Bounding.h"
#include "jy/scene/Frustum.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"

namespace {

struct Sphere {
  Jy::Point3_float c;
  float r;
};

std::vector<Sphere> spheres() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> xy(-60.0f, 60.0f);
  std::uniform_real_distribution<float> z(-120.0f, 10.0f);
  std::uniform_real_distribution<float> r(0.1f, 5.0f);
  std::vector<Sphere> out(4096);
  for (Sphere& s : out) s = {{xy(rng), xy(rng), z(rng)}, r(rng)};
  return out;
}

Jy::Fp::PerspectiveFrustum frustum() {
  Jy::Fp::PerspectiveFrustum f;
  f.set(1.2f, 1.5f, 0.5f, 100.0f);
  return f;
}

void BM_FrustumSphere(benchmark::State& state) {
  const auto f = frustum();
  const auto list = spheres();
  for (auto _ : state) {
    int sum = 0;
    for (const Sphere& s : list) sum += f.boundSphere(s.c, s.r);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}
BENCHMARK(BM_FrustumSphere);

// The generic form: six planes (a, b, c, d) with unit normals pointing in.
struct Plane {
  float a, b, c, d;
};

int sixPlaneTest(const Plane* planes, const Sphere& s) {
  int result = 1;
  for (int i = 0; i < 6; ++i) {
    const Plane& p = planes[i];
    const float dist = p.a * s.c.x + p.b * s.c.y + p.c * s.c.z + p.d;
    if (dist < -s.r) return 0;
    if (dist < s.r) result = 3;
  }
  return result;
}

void BM_SixPlaneSphere(benchmark::State& state) {
  const auto f = frustum();
  Plane planes[6] = {{0.0f, 0.0f, -1.0f, -f.nearZ()},
                     {0.0f, 0.0f, 1.0f, f.farZ()},
                     {f.kx() / f.ex(), 0.0f, -1.0f / f.ex(), 0.0f},
                     {-f.kx() / f.ex(), 0.0f, -1.0f / f.ex(), 0.0f},
                     {0.0f, f.ky() / f.ey(), -1.0f / f.ey(), 0.0f},
                     {0.0f, -f.ky() / f.ey(), -1.0f / f.ey(), 0.0f}};
  const auto list = spheres();
  for (auto _ : state) {
    int sum = 0;
    for (const Sphere& s : list) sum += sixPlaneTest(planes, s);
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(list.size()));
}
BENCHMARK(BM_SixPlaneSphere);

// A 32 x 32 grid of quads (2,048 triangles) in two surfaces.
Jy::Fp::GeneralMesh* gridMesh() {
  auto* mesh = new Jy::Fp::GeneralMesh;
  for (int s = 0; s < 2; ++s) {
    auto* surface = new Jy::Fp::GeneralMeshSurface;
    surface->owner = mesh;
    surface->indexed = true;
    for (int y = 0; y <= 16; ++y)
      for (int x = 0; x <= 32; ++x)
        surface->positions.add(Jy::Point3_float{static_cast<float>(x), static_cast<float>(y + 16 * s),
                                                0.1f * std::sin(static_cast<float>(x * y))});
    for (std::uint32_t y = 0; y < 16; ++y)
      for (std::uint32_t x = 0; x < 32; ++x) {
        const std::uint32_t i = y * 33 + x;
        surface->triangles.add({{i, i + 1, i + 34}});
        surface->triangles.add({{i, i + 34, i + 33}});
      }
    mesh->surfaces.add(surface);
  }
  return mesh;
}

void BM_MeshSegmentHit(benchmark::State& state) {
  Jy::Fp::GeneralMesh* mesh = gridMesh();
  Jy::Fp::Transformable node;
  node.localMatrix.m[12] = 1.0f;
  const Jy::Fp::RenderableSurface* hit = nullptr;
  float x = 0.0f;
  for (auto _ : state) {
    x = x > 30.0f ? 0.5f : x + 0.37f;
    benchmark::DoNotOptimize(
        mesh->intersectSegmentMin(node, {x + 1.0f, 20.0f, 1.0f}, {0.0f, 0.0f, -2.0f}, hit));
  }
  state.SetItemsProcessed(state.iterations());
  delete mesh;
}
BENCHMARK(BM_MeshSegmentHit);

void BM_TriangleLoopSegmentHit(benchmark::State& state) {
  Jy::Fp::GeneralMesh* mesh = gridMesh();
  float x = 0.0f;
  for (auto _ : state) {
    x = x > 30.0f ? 0.5f : x + 0.37f;
    const Jy::Point3_float p{x, 20.0f, 1.0f};
    const Jy::Vector3_float v{0.0f, 0.0f, -2.0f};
    float best = Jy::kNoHit;
    for (std::int32_t s = 0; s < mesh->surfaces.count; ++s) {
      const Jy::Fp::GeneralMeshSurface& surface = *mesh->surfaces.items[s];
      for (std::int32_t t = 0; t < surface.triangles.count; ++t) {
        const std::uint32_t* i = surface.triangles.items[t].index;
        best = std::fmin(best, Jy::intersectSegmentVsTriangle(p, v, surface.positions.items[i[0]],
                                                              surface.positions.items[i[1]],
                                                              surface.positions.items[i[2]], 1e-6f));
      }
    }
    benchmark::DoNotOptimize(best);
  }
  state.SetItemsProcessed(state.iterations());
  delete mesh;
}
BENCHMARK(BM_TriangleLoopSegmentHit);

constexpr int kSceneNodes = 1024;

std::vector<std::unique_ptr<Jy::Fp::Transformable>> sceneNodes() {
  std::vector<std::unique_ptr<Jy::Fp::Transformable>> nodes;
  for (int i = 0; i < kSceneNodes + 1; ++i) nodes.push_back(std::make_unique<Jy::Fp::Transformable>());
  return nodes;
}

void BM_SceneRenderableChurn(benchmark::State& state) {
  auto nodes = sceneNodes();
  Jy::Fp::Scene scene;
  for (int i = 0; i < kSceneNodes; ++i) scene.addRenderable(*nodes[i]);
  // The spare node and the one it replaces swap roles each step.
  int spare = kSceneNodes;
  int k = 0;
  for (auto _ : state) {
    k = (k * 37 + 11) % (kSceneNodes + 1);
    if (k == spare) continue;
    scene.removeRenderable(*nodes[k]);
    benchmark::DoNotOptimize(scene.addRenderable(*nodes[spare]));
    spare = k;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SceneRenderableChurn);

void BM_VectorEraseAppendChurn(benchmark::State& state) {
  auto nodes = sceneNodes();
  std::vector<Jy::Fp::Space*> list;
  for (int i = 0; i < kSceneNodes; ++i) list.push_back(nodes[i].get());
  int spare = kSceneNodes;
  int k = 0;
  for (auto _ : state) {
    k = (k * 37 + 11) % (kSceneNodes + 1);
    if (k == spare) continue;
    list.erase(std::find(list.begin(), list.end(), nodes[k].get()));
    list.push_back(nodes[spare].get());
    benchmark::DoNotOptimize(list.data());
    spare = k;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_VectorEraseAppendChurn);

}  // namespace
