// Skinning beside plain GLM on the same data: bringing a 77-joint skeleton's
// vertex matrices up to date after a joint moved (what its per-frame update
// runs) and filling the draw's joint palette; the skin modifier on 20,000
// vertices of 1 to 4 weights (positions and normals); and the CPU skinning
// of a skinned mesh's 5,000 triangles that picking runs. Each counterpart
// computes the same numbers with glm::mat4 and is checked against ours
// (within 1e-5) before timing.
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_access.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "jy/core/TypeInfo.h"
#include "jy/io/InputStream.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/MeshSurfaceModifier.h"
#include "jy/scene/Model.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/MultiStreamSkeletalMesh.h"
#include "jy/scene/Skeleton.h"
#include "tests/support/PlainMaterial.h"
#include "tools/jym/JymWriter.h"

namespace {

// 77 joints fits the uint8_t joint indices used by the grid mesh. It also sets the palette size:
// 12 floats per joint.
constexpr int kJoints = 77;
constexpr int kSkinVertices = 20000;
constexpr int kGrid = 50;  // 50 x 50 quads: 5,000 triangles
constexpr float kTolerance = 1e-5f;

// Builds a BenchMaterial whenever a model names this material kind.
class BenchMaterial_creator : public Jy::Material_creator {
 public:
  Jy::Material* create(Jy::InputStream&, Jy::ModelMeta&) const override;
};

// A material kind with an empty record.
class BenchMaterial
    : public Jy::TypeInfoableDerived<0x5FF3, JyTest::PlainMaterial, BenchMaterial, BenchMaterial_creator> {
 public:
  static constexpr const char* typeInfoName = "Bench::SkinMaterial";
  BenchMaterial() = default;
};

// Reads nothing from the stream, matching the empty record the model file gives this material.
Jy::Material* BenchMaterial_creator::create(Jy::InputStream&, Jy::ModelMeta&) const {
  return new BenchMaterial;
}

// Calls staticTypeInfo during static initialization. The material's type info therefore exists
// before Loaded calls Jy::TypeInfo::update and loads a file naming kind 0x5FF3.
[[maybe_unused]] const Jy::TypeInfo* const registered[] = {&BenchMaterial::staticTypeInfo()};

// Aborts the whole binary on the first mismatch, so no timing is ever reported for results that
// disagree with GLM.
void check(bool ok, const char* what) {
  if (ok) return;
  std::fprintf(stderr, "skinning bench: %s disagrees with GLM\n", what);
  std::abort();
}

bool near(float a, float b) { return std::fabs(a - b) <= kTolerance; }

// A small rotation about a random axis and a short translation, in the
// engine's row-vector layout.
std::array<float, 16> jointLocal(std::mt19937& random) {
  // The axis's z is shifted by 2 into [1, 3], so the axis is never near zero length. The angle
  // stays within ±0.3.
  std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
  Jy::Quaternion_float q;
  q.setRotation(Jy::Vector3_float{unit(random), unit(random), unit(random) + 2.0f}, 0.3f * unit(random));
  Jy::Matrix_float m = Jy::Matrix_float::identity;
  q.setRotationTo(m);
  // Elements 12 to 14 are the translation row in the row-vector layout. Each component is kept
  // within ±0.1.
  m.m[12] = 0.1f * unit(random);
  m.m[13] = 0.1f * unit(random);
  m.m[14] = 0.1f * unit(random);
  std::array<float, 16> out;
  std::memcpy(out.data(), m.m, sizeof m.m);
  return out;
}

// 77 joints, each under a random earlier one, with inverse bind matrices of
// the same kind.
JyTool::Skeleton skeletonRecord() {
  // The fixed seed makes every call return the same skeleton. MeshData calls this again, for both
  // the file and its GLM copy, and relies on the two being equal.
  std::mt19937 random(77);
  JyTool::Skeleton s;
  for (int j = 0; j < kJoints; ++j) {
    JyTool::SkeletonJoint joint;
    joint.local = jointLocal(random);
    joint.inverseBind = jointLocal(random);
    // random() % j is always below j, so every parent comes before its child. A single forward
    // pass in update() therefore sees each parent's world matrix already computed. Joint 0 names
    // itself.
    joint.parent = j == 0 ? 0u : static_cast<std::uint32_t>(random() % static_cast<unsigned>(j));
    s.joints.push_back(joint);
  }
  return s;
}

// Reading the engine's 16 floats as GLM's column-major storage gives the column-vector form of the
// same transform. Elements 12 to 14 land in GLM's translation column.
glm::mat4 glmOf(const float* m) { return glm::make_mat4(m); }

// The same skeleton as plain GLM arrays.
struct GlmSkeleton {
  // Per joint: the local matrix, the parent index, the inverse bind, the world matrix (`joints`),
  // and the world matrix times the inverse bind (`vertices`). The last two are refilled by
  // update().
  std::vector<glm::mat4> locals;
  std::vector<int> parents;
  std::vector<glm::mat4> inverseBind;
  std::vector<glm::mat4> joints;
  std::vector<glm::mat4> vertices;

  // Only fills the inputs. `joints` and `vertices` are sized here but hold identity until update()
  // runs.
  explicit GlmSkeleton(const JyTool::Skeleton& record) {
    for (const JyTool::SkeletonJoint& j : record.joints) {
      locals.push_back(glmOf(j.local.data()));
      parents.push_back(static_cast<int>(j.parent));
      inverseBind.push_back(glmOf(j.inverseBind.data()));
    }
    joints.resize(locals.size());
    vertices.resize(locals.size());
  }
  // Row-vector a then b is b * a in GLM's column-vector terms.
  void update() {
    // The root's world matrix is its local matrix. The loop below starts at joint 1 and depends on
    // parents[j] < j.
    joints[0] = locals[0];
    for (std::size_t j = 1; j < locals.size(); ++j)
      joints[j] = joints[static_cast<std::size_t>(parents[j])] * locals[j];
    // In row-vector terms this is the inverse bind first, then the joint's world matrix.
    for (std::size_t j = 0; j < locals.size(); ++j) vertices[j] = joints[j] * inverseBind[j];
  }
  // Writes the first three rows of each vertex matrix, which are the rows that give x, y and z of
  // a transformed point. That is 3 vec4s per joint, 231 in all; the fourth row is not written.
  void palette(glm::vec4* out) const {
    for (const glm::mat4& v : vertices) {
      for (int c = 0; c < 3; ++c) *out++ = glm::row(v, c);
    }
  }
};

// A model loaded from the writer's bytes.
struct Loaded {
  Jy::Fp::Model model;

  // Any load failure aborts, so the benchmarks never run on a partly loaded model.
  explicit Loaded(const JyTool::ModelFile& file) {
    Jy::TypeInfo::update();
    const std::vector<std::uint8_t> bytes = JyTool::writeModel(file);
    Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    if (!model.loadWithHeader(Jy::PureString("skinning.jym"), stream, nullptr, nullptr)) std::abort();
  }
};

// ------------------------------------------------------------- skeleton

struct SkeletonData {
  // `record` must stay declared before `plain`, because members initialize in declaration order
  // and `plain` is built from `record`.
  JyTool::Skeleton record = skeletonRecord();
  Jy::SharedPointer<Jy::Fp::Skeleton> ours{new Jy::Fp::Skeleton};
  GlmSkeleton plain{record};

  SkeletonData() {
    JyTool::RecordBytes bytes = JyTool::writeSkeletonCollection({record});
    // The collection's count, then the skeleton record.
    Jy::MemoryInputStream stream(bytes.bytes.data() + 4, bytes.size() - 4);
    Jy::ModelMeta meta;
    // Our skeleton comes from the writer's bytes, while `plain` comes straight from the record, so
    // the check compares two independent paths.
    if (!ours->load(stream, meta)) std::abort();
  }
};

// Shared by the skeleton and skin benchmarks. MeshData builds its own GLM skeleton.
SkeletonData& skeletonData() {
  static SkeletonData data;
  return data;
}

void BM_SkeletonUpdateAndPalette(benchmark::State& state) {
  SkeletonData& d = skeletonData();
  Jy::Fp::Skeleton& s = *d.ours;
  // 77 × 12 = 924 floats, the layout fillPalette writes: three rows of four per joint.
  float palette[kJoints * 12];
  // The root's local matrix is copied once. Writing the same value back each iteration marks the
  // derived matrices stale without changing them, so every timed result equals the checked one.
  const Jy::Matrix_float root = s.locals.items[0].matrix;
  {
    s.animatableSet(0, root);
    Jy::MultiStreamSkeletalMeshSurface::fillPalette(s.currentVertexMatrices().items, kJoints, palette);
    d.plain.update();
    glm::vec4 expected[kJoints * 3];
    d.plain.palette(expected);
    // Palette float 4k+c is row k's component c, so the 231 GLM rows are compared one float at a
    // time.
    for (int k = 0; k < kJoints * 3; ++k)
      for (int c = 0; c < 4; ++c) check(near(palette[4 * k + c], expected[k][c]), "the palette");
  }
  for (auto _ : state) {
    // A joint moved: both derived sets stale, as after an animation write.
    s.animatableSet(0, root);
    Jy::MultiStreamSkeletalMeshSurface::fillPalette(s.currentVertexMatrices().items, kJoints, palette);
    benchmark::DoNotOptimize(palette);
  }
}
BENCHMARK(BM_SkeletonUpdateAndPalette);

// The GLM side has no staleness tracking. It recomputes every world and vertex matrix on each
// call.
void BM_SkeletonUpdateAndPalette_Glm(benchmark::State& state) {
  GlmSkeleton& plain = skeletonData().plain;
  glm::vec4 palette[kJoints * 3];
  for (auto _ : state) {
    plain.update();
    plain.palette(palette);
    benchmark::DoNotOptimize(palette);
  }
}
BENCHMARK(BM_SkeletonUpdateAndPalette_Glm);

// ------------------------------------------------------------- skin modifier

struct SkinData {
  // Reuses the shared skeleton, so the skin reads the same `ours` matrices the skeleton benchmark
  // checked.
  SkeletonData& skeleton = skeletonData();
  Jy::Fp::MeshSurfaceModifier_Skin skin;
  Jy::Fp::GeneralMeshSurface source;
  Jy::Fp::GeneralMeshSurface destination;
  std::vector<glm::vec3> positions;
  std::vector<glm::vec3> normals;
  std::vector<int> ranges;
  // Pairs of a normalized weight and a joint index, laid out in vertex order.
  std::vector<std::pair<float, int>> weights;
  std::vector<glm::vec3> outPositions;
  std::vector<glm::vec3> outNormals;

  SkinData() {
    std::mt19937 random(20000);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    skin.setSkeleton(skeleton.ours.get());
    // `ranges` starts at 0 and gets the running weight count after each vertex, so vertex v owns
    // weights [ranges[v], ranges[v+1]). For example, counts 2 and 4 give 0, 2, 6; there are 20,001
    // entries in all.
    ranges.push_back(0);
    for (int v = 0; v < kSkinVertices; ++v) {
      const glm::vec3 p(unit(random), unit(random), unit(random));
      const glm::vec3 n = glm::normalize(glm::vec3(unit(random), unit(random), unit(random) + 2.0f));
      positions.push_back(p);
      normals.push_back(n);
      source.positions.add(Jy::Point3_float{p.x, p.y, p.z});
      source.normals.add(Jy::Vector3_float{n.x, n.y, n.z});
      // Each vertex gets 1 to 4 influences.
      const int count = 1 + static_cast<int>(random() % 4);
      float total = 0.0f;
      std::vector<float> w(static_cast<std::size_t>(count));
      // Each raw weight lies in [0.1, 2.1], and dividing by the total makes a vertex's weights sum
      // to 1. For example, raw 0.5 and 1.5 become 0.25 and 0.75.
      for (float& x : w) total += (x = 0.1f + (unit(random) + 1.0f));
      for (int k = 0; k < count; ++k) {
        // Joints are drawn independently, so one vertex can list the same joint twice.
        const int joint = static_cast<int>(random() % kJoints);
        weights.emplace_back(w[static_cast<std::size_t>(k)] / total, joint);
        skin.weights.add(Jy::Fp::MeshSurfaceModifier_Skin::Weight{weights.back().first, joint});
      }
      ranges.push_back(static_cast<int>(weights.size()));
    }
    // The modifier gets the same boundaries as the GLM copy, copied after all weights are known.
    for (int r : ranges) skin.ranges.add(r);
    outPositions.resize(positions.size());
    outNormals.resize(positions.size());
  }

  // The modifier's rule: the weighted sum of the skinned positions; the
  // normal through the 3 x 3 of the first joint with the largest weight.
  void plainSkin() {
    // Reads the GLM vertex matrices, so plain.update() must have run first.
    const std::vector<glm::mat4>& m = skeleton.plain.vertices;
    for (std::size_t v = 0; v < positions.size(); ++v) {
      const glm::vec4 p(positions[v], 1.0f);
      glm::vec3 sum(0.0f);
      // Starts below any possible weight, so the first weight is always taken.
      float largest = -1.0f;
      int normalJoint = 0;
      for (int k = ranges[v]; k < ranges[v + 1]; ++k) {
        const auto [w, j] = weights[static_cast<std::size_t>(k)];
        sum += w * glm::vec3(m[static_cast<std::size_t>(j)] * p);
        if (w > largest) {
          largest = w;
          normalJoint = j;
        }
      }
      outPositions[v] = sum;
      // The upper-left 3 × 3 drops the translation. The result is not renormalized, and the
      // modifier's normal is compared against it as it is.
      outNormals[v] = glm::mat3(m[static_cast<std::size_t>(normalJoint)]) * normals[v];
    }
  }
};

SkinData& skinData() {
  static SkinData data;
  return data;
}

void BM_SkinModifier(benchmark::State& state) {
  SkinData& d = skinData();
  // Brings both skeletons' vertex matrices up to date before the one checked run of each skinning
  // path.
  d.skeleton.ours->currentVertexMatrices();
  d.skeleton.plain.update();
  d.skin.modify(d.source, d.destination);
  d.plainSkin();
  for (std::size_t v = 0; v < d.positions.size(); ++v) {
    const Jy::Point3_float& p = d.destination.positions.items[v];
    const Jy::Vector3_float& n = d.destination.normals.items[v];
    check(near(p.x, d.outPositions[v].x) && near(p.y, d.outPositions[v].y) && near(p.z, d.outPositions[v].z),
          "a skinned position");
    check(near(n.x, d.outNormals[v].x) && near(n.y, d.outNormals[v].y) && near(n.z, d.outNormals[v].z),
          "a skinned normal");
  }
  for (auto _ : state) {
    d.skin.modify(d.source, d.destination);
    benchmark::DoNotOptimize(d.destination.positions.items);
  }
  // One item per skinned vertex, so the rate reads as vertices per second.
  state.SetItemsProcessed(state.iterations() * kSkinVertices);
}
BENCHMARK(BM_SkinModifier)->Unit(benchmark::kMicrosecond);

void BM_SkinModifier_Glm(benchmark::State& state) {
  SkinData& d = skinData();
  // The matrices are computed once outside the loop; only the per-vertex skinning is timed.
  d.skeleton.plain.update();
  for (auto _ : state) {
    d.plainSkin();
    benchmark::DoNotOptimize(d.outPositions.data());
  }
  state.SetItemsProcessed(state.iterations() * kSkinVertices);
}
BENCHMARK(BM_SkinModifier_Glm)->Unit(benchmark::kMicrosecond);

// ------------------------------------------------------------- deformed geometry

struct GridVertex {
  // Every grid vertex has exactly four weights and four joint indices, unlike the skin data's 1 to
  // 4.
  glm::vec3 position;
  glm::vec4 weights;
  std::uint8_t joints[4];
};

struct MeshData {
  std::vector<GridVertex> vertices;
  std::vector<std::uint16_t> indices;
  std::unique_ptr<Loaded> loaded;
  // A fresh skeletonRecord() equals the one written into the file below because of its fixed seed,
  // so GLM and the loaded model skin with the same joints.
  GlmSkeleton plain{skeletonRecord()};
  std::vector<glm::vec3> out;

  MeshData() {
    std::mt19937 random(5000);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    // 51 × 51 = 2,601 vertices, well within what uint16_t indices can address.
    for (int y = 0; y <= kGrid; ++y) {
      for (int x = 0; x <= kGrid; ++x) {
        GridVertex v;
        v.position = glm::vec3(static_cast<float>(x) / kGrid, static_cast<float>(y) / kGrid, 0.0f);
        float total = 0.0f;
        // Raw weights lie in [0.1, 1.1]. They are normalized to sum to 1 on the next line.
        for (int k = 0; k < 4; ++k) total += (v.weights[k] = 0.1f + unit(random));
        v.weights /= total;
        for (std::uint8_t& j : v.joints) j = static_cast<std::uint8_t>(random() % kJoints);
        vertices.push_back(v);
      }
    }
    for (int y = 0; y < kGrid; ++y) {
      for (int x = 0; x < kGrid; ++x) {
        // Vertex (i, j) is at j × 51 + i; for example, (1, 1) is 52. Two triangles per quad give
        // 2,500 × 6 = 15,000 indices.
        const auto at = [](int i, int j) { return static_cast<std::uint16_t>(j * (kGrid + 1) + i); };
        indices.insert(indices.end(), {at(x, y), at(x + 1, y), at(x + 1, y + 1)});
        indices.insert(indices.end(), {at(x, y), at(x + 1, y + 1), at(x, y + 1)});
      }
    }

    JyTool::StaticStream stream;
    // 32 bytes per vertex: a 12-byte position at offset 0, four weight floats at 12, and four
    // joint bytes at 28.
    stream.stride = 32;
    stream.elements = {JyTool::StaticElement{0, 0, 0, 0, std::uint8_t{0}},
                       JyTool::StaticElement{12, 0, 0, 0, JyTool::shortJointWeightsFloat4},
                       JyTool::StaticElement{28, 0, 0, 0, JyTool::shortJointIndicesUByte4}};
    for (const GridVertex& v : vertices) {
      const float values[7] = {v.position.x, v.position.y, v.position.z, v.weights[0],
                               v.weights[1], v.weights[2], v.weights[3]};
      const std::size_t at = stream.data.size();
      // Each vertex appends 32 bytes: seven floats (28 bytes), then the joint indices at offset
      // 28.
      stream.data.resize(at + 32);
      std::memcpy(stream.data.data() + at, values, sizeof values);
      std::memcpy(stream.data.data() + at + 28, v.joints, 4);
    }
    JyTool::SkeletalMesh mesh;
    JyTool::SkeletalSurface& s = mesh.surfaces.emplace_back();
    s.surface.streams = {stream};
    s.surface.indexCount = static_cast<std::uint32_t>(indices.size());
    // Index data is raw bytes, two per uint16_t, copied in the host's byte order.
    s.surface.indices.resize(indices.size() * 2);
    std::memcpy(s.surface.indices.data(), indices.data(), s.surface.indices.size());
    JyTool::ModelFile file;
    // The material kind matches BenchMaterial's type id, so loading goes through its creator.
    file.materials = {{0x5FF3, {}}};
    file.components.push_back(JyTool::Component::skeletonCollection({skeletonRecord()}));
    JyTool::Component meshes;
    meshes.skeletalMeshes = {mesh};
    file.components.push_back(meshes);
    file.root = JyTool::Node::mesh(0);
    loaded = std::make_unique<Loaded>(file);
    plain.update();
    // Room for all 15,000 points, so plainDeform never reallocates while timed.
    out.reserve(indices.size());
  }

  const Jy::MultiStreamSkeletalMeshSurface& surface() const {
    // The static_cast depends on the root node's renderable being the skeletal mesh built above.
    return static_cast<const Jy::MultiStreamSkeletalMesh&>(*loaded->model.root->renderable).surface(0);
  }

  void plainDeform() {
    out.clear();
    // One point per index, not per vertex, so shared corners are skinned again. The output order
    // matches the index order that getDeformedGeometry is checked against.
    for (std::uint16_t i : indices) {
      const GridVertex& v = vertices[i];
      const glm::vec4 p(v.position, 1.0f);
      glm::vec3 sum(0.0f);
      for (int k = 0; k < 4; ++k) sum += v.weights[k] * glm::vec3(plain.vertices[v.joints[k]] * p);
      out.push_back(sum);
    }
  }
};

MeshData& meshData() {
  static MeshData data;
  return data;
}

void BM_DeformedGeometry(benchmark::State& state) {
  MeshData& d = meshData();
  Jy::DynamicArray<Jy::Point3_float> points;
  // One untimed run, checked point by point against GLM before any timing.
  d.surface().getDeformedGeometry(points);
  d.plainDeform();
  check(points.count == static_cast<std::int32_t>(d.out.size()), "the point count");
  for (std::size_t k = 0; k < d.out.size(); ++k) {
    const Jy::Point3_float& p = points.items[k];
    check(near(p.x, d.out[k].x) && near(p.y, d.out[k].y) && near(p.z, d.out[k].z), "a deformed point");
  }
  for (auto _ : state) {
    // Emptying `points` each iteration makes every run fill it from zero.
    points.removeAll();
    d.surface().getDeformedGeometry(points);
    benchmark::DoNotOptimize(points.items);
  }
  // One item per index, so both sides report the same count: 15,000 per iteration.
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(d.indices.size()));
}
BENCHMARK(BM_DeformedGeometry)->Unit(benchmark::kMicrosecond);

void BM_DeformedGeometry_Glm(benchmark::State& state) {
  MeshData& d = meshData();
  for (auto _ : state) {
    d.plainDeform();
    benchmark::DoNotOptimize(d.out.data());
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(d.indices.size()));
}
BENCHMARK(BM_DeformedGeometry_Glm)->Unit(benchmark::kMicrosecond);

}  // namespace
