// Models: loading a 2,000-node, 500-mesh model file from memory, and finding
// nodes by name.
//
// The load's counterpart reads the same file with the standard library as
// code without our engine would: nodes as std::unique_ptr with std::string
// names and std::vector children, meshes in a std::vector, no type
// registry, no index tables, no interned names. The lookup's counterpart is
// a std::unordered_map from name to node, built once (its building is not
// timed), against our linear scan over the spaces table.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "jy/core/Log.h"
#include "jy/core/TypeInfo.h"
#include "jy/io/InputStream.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/Model.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"
#include "tests/support/PlainMaterial.h"
#include "tools/jym/JymWriter.h"

namespace {

// With the tree that bigModel builds, these give exactly 2,000 nodes, 500 of them mesh nodes, each
// naming a different one of the 500 meshes.
constexpr int kNodes = 2000;
constexpr int kMeshes = 500;

class BenchMaterial_creator : public Jy::Material_creator {
 public:
  // Builds a material from its record; the stream and meta are ignored, since the record is empty.
  Jy::Material* create(Jy::InputStream& stream, Jy::ModelMeta& meta) const override;
};

// A material kind with an empty record.
class BenchMaterial
    : public Jy::TypeInfoableDerived<0x5FF2, JyTest::PlainMaterial, BenchMaterial, BenchMaterial_creator> {
 public:
  static constexpr const char* typeInfoName = "Bench::Material";
  BenchMaterial() = default;
};

Jy::Material* BenchMaterial_creator::create(Jy::InputStream&, Jy::ModelMeta&) const {
  return new BenchMaterial;
}

// Taking staticTypeInfo() here calls it during static start-up, before any benchmark loads the
// file whose materials carry 0x5FF2, BenchMaterial's id; the array itself is never read.
[[maybe_unused]] const Jy::TypeInfo* const registered[] = {&BenchMaterial::staticTypeInfo()};

std::string nodeName(int i) { return "node_" + std::to_string(i); }

// 4 materials, 500 general meshes of one triangle each; the root holds 100
// groups of 19 nodes: 5 mesh nodes and 14 spheres, each with a 4-byte
// application block.
JyTool::ModelFile bigModel() {
  JyTool::ModelFile file;
  for (int i = 0; i < 4; ++i) file.materials.push_back({0x5FF2, {}});
  std::vector<JyTool::GeneralMesh> meshes(kMeshes);
  for (int i = 0; i < kMeshes; ++i) {
    // One surface per mesh: material i % 4, three positions and one triangle; the third vertex's y
    // is i, so no two meshes hold the same data.
    meshes[static_cast<std::size_t>(i)].surfaces = {{static_cast<std::uint32_t>(i % 4),
                                                     true,
                                                     {{0, 0, 0}, {1, 0, 0}, {0, static_cast<float>(i), 0}},
                                                     {{0, 1, 2}}}};
  }
  file.components = {JyTool::Component::meshCollection(meshes)};
  file.root.name = nodeName(0);
  int next = 1;
  int mesh = 0;
  // Each group is one node plus up to 19 children, 20 names in all. Example: after 99 groups next
  // is 1 + 99 * 20 = 1981, so the last group is node_1981 with 18 children (1982 to 1999), ending
  // at exactly kNodes.
  while (next < kNodes) {
    JyTool::Node& group = file.root.children.emplace_back();
    group.name = nodeName(next++);
    for (int k = 0; k < 19 && next < kNodes; ++k) {
      // The first 5 children of each group are mesh nodes; 100 groups times 5 means mesh counts 0
      // to 499, so each mesh is used once.
      JyTool::Node child = k < 5 ? JyTool::Node::mesh(static_cast<std::uint32_t>(mesh++ % kMeshes))
                                 : JyTool::Node::sphere(static_cast<float>(k));
      child.name = nodeName(next++);
      child.local[12] = static_cast<float>(k);
      child.appBlock = {1, 2, 3, 4};
      group.children.push_back(std::move(child));
    }
  }
  return file;
}

const std::vector<std::uint8_t>& bigModelBytes() {
  // Written on the first call only; every benchmark then reads the same bytes.
  static const std::vector<std::uint8_t> bytes = JyTool::writeModel(bigModel());
  return bytes;
}

bool setUp() {
  Jy::TypeInfo::update();
  Jy::Log::update();
  return true;
}

// Loads the big model into model; false when it is refused.
bool loadBigModel(Jy::Fp::Model& model, benchmark::State& state) {
  // The function-local static runs setUp once, before the first load, in whichever benchmark loads
  // first.
  static const bool ready = setUp();
  (void)ready;
  const std::vector<std::uint8_t>& bytes = bigModelBytes();
  Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  if (model.loadWithHeader("bench.jym", stream, nullptr, nullptr)) return true;
  state.SkipWithError("model refused");
  return false;
}

void BM_LoadModel_Jy(benchmark::State& state) {
  const std::vector<std::uint8_t>& bytes = bigModelBytes();
  for (auto _ : state) {
    Jy::Fp::Model model;
    // The skip is already recorded by loadBigModel; leaving the loop stops timing an empty load.
    if (!loadBigModel(model, state)) break;
    benchmark::DoNotOptimize(model.spaces.count);
    // Tearing down the model and cleaning the material repository are kept out of the timing, so
    // the row measures the load alone.
    state.PauseTiming();
    model.destroy();
    Jy::materialRepository.cleanup();
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadModel_Jy)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- std reader

struct StdReader {
  const std::uint8_t* p;
  const std::uint8_t* end;
  bool ok = true;

  // Failure is sticky: once ok is false, every later has() fails, and the reads return 0 without
  // moving p, so a short file yields zeros instead of reading past end.
  bool has(std::size_t n) {
    if (static_cast<std::size_t>(end - p) < n) ok = false;
    return ok;
  }
  std::uint32_t u32() {
    std::uint32_t v = 0;
    if (has(4)) {
      std::memcpy(&v, p, 4);
      p += 4;
    }
    return v;
  }
  float f32() {
    float v = 0;
    if (has(4)) {
      std::memcpy(&v, p, 4);
      p += 4;
    }
    return v;
  }
  void skip(std::size_t n) {
    if (has(n)) p += n;
  }
};

struct StdMesh {
  float sphere[4];
  struct Surface {
    std::uint32_t material;
    std::vector<float> positions;
    std::vector<std::uint32_t> triangles;
  };
  std::vector<Surface> surfaces;
};

struct StdNode {
  std::uint32_t kind = 0;
  std::string name;
  std::string userText;
  std::vector<std::uint8_t> userData;
  float local[16];
  std::uint32_t mesh = 0;
  float radius = 0;
  StdNode* parent = nullptr;
  std::vector<StdNode*> children;
};

struct StdModel {
  std::vector<std::unique_ptr<StdNode>> nodes;
  std::vector<std::shared_ptr<StdMesh>> meshes;
};

StdNode* readStdNode(StdReader& r, StdModel& m, StdNode* parent) {
  const std::uint32_t kind = r.u32();
  if (kind == 0 || !r.ok) return nullptr;
  auto node = std::make_unique<StdNode>();
  node->kind = kind;
  r.u32();
  r.u32();
  // A name length of 255, or no byte left to hold one, leaves the name empty.
  std::uint8_t n = 255;
  if (r.has(1)) n = *r.p++;
  if (n != 255 && r.has(n)) {
    node->name.assign(reinterpret_cast<const char*>(r.p), n);
    r.p += n;
  }
  r.u32();
  r.u32();
  // A text length of 0xFFFFFFFF means there is no text; any other length is read only if that many
  // bytes remain.
  const std::uint32_t text = r.u32();
  if (text != 0xFFFFFFFFu && r.has(text)) {
    node->userText.assign(reinterpret_cast<const char*>(r.p), text);
    r.p += text;
  }
  const std::uint32_t data = r.u32();
  if (r.has(data)) {
    node->userData.assign(r.p, r.p + data);
    r.p += data;
  }
  for (float& v : node->local) v = r.f32();
  r.u32();  // no constraints
  // Only kind 0x1002 carries a mesh index and only kind 0x1004 a radius; other kinds have neither.
  if (kind == 0x1002) node->mesh = r.u32();
  if (kind == 0x1004) node->radius = r.f32();
  node->parent = parent;
  StdNode* raw = node.get();
  if (parent != nullptr) parent->children.push_back(raw);
  m.nodes.push_back(std::move(node));
  // Children follow their parent until a kind of 0, or a failed read, returns nullptr. Each
  // child's length-prefixed application block comes after the child's own subtree and is skipped.
  // Recursion goes as deep as the tree, here three levels.
  while (StdNode* child = readStdNode(r, m, raw)) {
    r.skip(r.u32());  // the child's application block
    (void)child;
  }
  return raw;
}

bool readStdModel(const std::vector<std::uint8_t>& bytes, StdModel& m) {
  StdReader r{bytes.data(), bytes.data() + bytes.size()};
  // Fixed-size header fields are skipped unread; a word whose lowest bit is set makes this reader
  // refuse the file.
  r.skip(8 + 20);
  if (r.u32() & 1u) return false;
  r.skip(8 + 16 + 24);
  const std::uint32_t materials = r.u32();
  // Material records are skipped at 4 bytes apiece; no material objects are built.
  r.skip(4 * materials);
  const std::uint32_t components = r.u32();
  for (std::uint32_t c = 0; c < components && r.ok; ++c) {
    r.u32();
    const std::uint32_t meshes = r.u32();
    for (std::uint32_t i = 0; i < meshes && r.ok; ++i) {
      r.u32();
      auto mesh = std::make_shared<StdMesh>();
      for (float& v : mesh->sphere) v = r.f32();
      const std::uint32_t surfaces = r.u32();
      for (std::uint32_t s = 0; s < surfaces && r.ok; ++s) {
        StdMesh::Surface& surface = mesh->surfaces.emplace_back();
        surface.material = r.u32();
        r.skip(1);
        const std::uint32_t positions = r.u32();
        // The count is of positions, each three floats, so 3 * positions values are read;
        // triangles likewise take three indices each.
        for (std::uint32_t k = 0; k < 3 * positions && r.ok; ++k) surface.positions.push_back(r.f32());
        r.skip(12);
        const std::uint32_t triangles = r.u32();
        for (std::uint32_t k = 0; k < 3 * triangles && r.ok; ++k) surface.triangles.push_back(r.u32());
        r.u32();
      }
      m.meshes.push_back(std::move(mesh));
    }
  }
  // The root comes last, followed by its own application block, which is skipped like a child's.
  readStdNode(r, m, nullptr);
  r.skip(r.u32());
  return r.ok;
}

void BM_LoadModel_Std(benchmark::State& state) {
  const std::vector<std::uint8_t>& bytes = bigModelBytes();
  for (auto _ : state) {
    StdModel model;
    // Requiring exactly kNodes nodes catches a read that stopped early, since a truncated tree can
    // still end with ok true.
    if (!readStdModel(bytes, model) || model.nodes.size() != kNodes) state.SkipWithError("model refused");
    benchmark::DoNotOptimize(model.nodes.data());
    state.PauseTiming();
    // Resetting under paused timing keeps the destruction of 2,000 nodes and 500 meshes out of the
    // row, as the engine's teardown is kept out of its own row.
    model = StdModel{};
    state.ResumeTiming();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes.size()));
}
BENCHMARK(BM_LoadModel_Std)->Unit(benchmark::kMicrosecond);

// ---------------------------------------------------------------- lookups

// Every node's name once, and as many names no node has.
std::vector<std::string> queries() {
  std::vector<std::string> names;
  for (int i = 0; i < kNodes; ++i) {
    // 7919 shares no factor with 2000, so (i * 7919) % 2000 visits each node index once in
    // scrambled order; each hit is followed by a miss, giving 4,000 queries.
    names.push_back(nodeName((i * 7919) % kNodes));
    names.push_back("missing_" + std::to_string(i));
  }
  return names;
}

void BM_FindSpaceByName_Scan(benchmark::State& state) {
  Jy::Fp::Model model;
  if (!loadBigModel(model, state)) return;
  const std::vector<std::string> names = queries();
  std::size_t i = 0;
  for (auto _ : state) {
    // The index wraps at 4,000, so hits and misses alternate through every iteration.
    const std::string& name = names[i++ % names.size()];
    benchmark::DoNotOptimize(
        model.findSpaceByName(Jy::PureString(name.data(), static_cast<std::int32_t>(name.size()))));
  }
}
BENCHMARK(BM_FindSpaceByName_Scan);

void BM_FindSpaceByName_UnorderedMap(benchmark::State& state) {
  Jy::Fp::Model model;
  if (!loadBigModel(model, state)) return;
  std::unordered_map<std::string, Jy::Fp::Space*> index;
  for (Jy::Fp::Space* node : model.spaces) {
    // Nodes without a name stay out of the map; the map is built before the timed loop, so its
    // building is not measured.
    if (!node->name.isNull()) index.emplace(std::string(node->name.chars, node->name.length()), node);
  }
  const std::vector<std::string> names = queries();
  std::size_t i = 0;
  for (auto _ : state) {
    const auto found = index.find(names[i++ % names.size()]);
    benchmark::DoNotOptimize(found == index.end() ? nullptr : found->second);
  }
}
BENCHMARK(BM_FindSpaceByName_UnorderedMap);

}  // namespace
