// Whole model files: what the writer writes is what the engine reads (the
// engine's dump equals the writer's description), the application blocks
// reach the loader children first and the root last, and unusable files
// fail their load instead of stopping or reading past their data.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/render/MaterialRepository.h"
#include "jy/scene/Model.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"
#include "tests/jy/scene/ModelTestSupport.h"
#include "tests/support/FatalCatcher.h"
#include "tools/jym/JymDump.h"
#include "tools/jym/JymWriter.h"

using namespace JyTool;
using SceneTest::named;
using SceneTest::RecordingAppLoader;

namespace {

class ModelFileTest : public ::testing::Test {
 protected:
  // Materials the loads registered go with the models that held them.
  void TearDown() override { Jy::materialRepository.cleanup(); }

  // The engine's dump of the written file, which must load.
  static std::string dumped(const ModelFile& model) {
    // On a failed load the text gathered so far is printed with the failure, and it is still
    // returned, so the caller's comparison against the writer's description fails too.
    std::string text;
    EXPECT_TRUE(dumpModel(writeModel(model), text)) << text;
    return text;
  }
};

// Every node field gets a value other than its default, so a reader that drops or misplaces any
// one of them changes the dump.
Node everyField() {
  Node n = named("everything");
  n.flags = 0x7;  // bit 0 hides; the others mean nothing
  // All bits set, so the whole word must come back, not just its low part.
  n.reserved = 0xFFFFFFFF;
  n.nodeFlags = 0x11;
  // Both the top and the bottom bit are set, so each end of the word must round-trip.
  n.userFlags = 0x80000001u;
  // The text carries a newline, which must come back unchanged.
  n.userText = "physics=1\nline two";
  // Holds both 0 and 255, so neither end of the byte range is lost.
  n.userData = {0, 1, 255, 7};
  n.local = {2, 0, 0, 0.5f, 0, -1, 0, 0, 0, 0, 3, 0, 1.5f, -2, 3.25f, 1};
  n.appBlock = {1, 2, 3, 4, 5};
  return n;
}

// One model per case, each child of a root covering one node kind or field
// form; every case must read back exactly as written.
TEST_F(ModelFileTest, EveryNodeKindAndFieldReadsBackAsWritten) {
  // Each entry pairs a label with its node; the label is printed with a failure to show which case
  // differed.
  std::vector<std::pair<const char*, Node>> cases;
  cases.emplace_back("every node-part field", everyField());
  Node unnamed;
  // With its name reset, the node has no name at all, which differs from the empty name in the
  // next case.
  unnamed.name.reset();
  unnamed.userText = "";
  cases.emplace_back("no name, empty text", unnamed);
  cases.emplace_back("empty name", named(""));
  cases.emplace_back("longest name", named(std::string(254, 'n').c_str()));
  cases.emplace_back("sphere", named("s", Node::sphere(0.53f)));
  cases.emplace_back("box", named("b", Node::of(typeMaxBox, {1, -2, 3})));
  cases.emplace_back("capsule", named("c", Node::of(typeMaxCapsule, {0.25f, 9})));
  cases.emplace_back("rectangle", named("r", Node::rectangle(2, 4)));
  cases.emplace_back("cube", named("u", Node::of(typeCorneredUnitCube)));
  Node strips = Node::of(typeLineStrips);
  // Three strips: two points with closed byte 2, no points with 0, and one point with 1, so empty
  // and single-point strips are covered too.
  strips.strips = {{{{0, 0, 0}, {1, 2, 3}}, 2}, {{}, 0}, {{{5, 5, 5}}, 1}};
  cases.emplace_back("line strips (closed byte 2 reads closed)", strips);
  Node splines = Node::of(typeSplines);
  // A type-0 entry with nothing, a Bezier with one twelve-value segment, and a Bezier with no
  // segments.
  splines.splines = {
      {0, {}}, {typeBezierSpline, {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}}}, {typeBezierSpline, {}}};
  cases.emplace_back("splines with an empty entry", splines);
  // Positions into the two materials that each case's model holds, with position 1 given twice.
  cases.emplace_back("material library", Node::materialLib({1, 0, 1}));
  cases.emplace_back("empty material library", Node::materialLib({}));
  // Refers to the first mesh of the mesh collection that each case's model holds.
  cases.emplace_back("mesh node", Node::mesh(0));
  cases.emplace_back("directional light",
                     Node::of(typeDirectionalLight, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
  Node ambient = Node::of(typeAmbientLight);
  // An arbitrary word of mixed bits, which must come back unchanged.
  ambient.word = 0xCAFEF00D;
  cases.emplace_back("ambient light", ambient);
  cases.emplace_back("ortho camera", Node::of(typeOrthoCamera, {-2, 2, -1, 1, 0.5f, 50}));
  cases.emplace_back("perspective camera", Node::of(typePerspectiveCamera, {1.2f, 1.5f, 0.1f, 100}));
  cases.emplace_back("constant field", Node::of(typeConstantField, {0, 0, -9.8f}));
  cases.emplace_back("quadratic field", Node::of(typeQuadraticField, {4}));
  cases.emplace_back("exponential field", Node::of(typeExponentialField, {2, 0.5f}));
  Node aiming = named("aiming");
  // Each pair is an owner position then a target position.
  aiming.lookAts = {{1, 0}, {1, 1}};
  cases.emplace_back("look-at constraints", aiming);

  for (const auto& [what, node] : cases) {
    ModelFile model;
    // Every case is wrapped in the same model, so only the node under test differs between cases.
    model.materials = {SceneTest::testMaterial(nullptr), SceneTest::testMaterial(nullptr)};
    GeneralMesh mesh;
    // The first surface uses material 1, three vertices and one triangle; the second uses material
    // 0 and is empty.
    mesh.surfaces = {{1, true, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}}, {0, false, {}, {}}};
    // A raw collection with one two-byte blob and one empty blob, next to the mesh collection.
    model.components = {Component::meshCollection({mesh}), Component::rawCollection({{1, 2}, {}})};
    model.root = named("root");
    model.root.appBlock = {9};
    model.root.children.push_back(node);
    // describeModel is the writer's own text for the model, so equality means the engine read
    // every field back as written.
    EXPECT_EQ(dumped(model), describeModel(model)) << what;
  }
}

TEST_F(ModelFileTest, SampleAndFileFormsReadBackAsWritten) {
  ModelFile sample = sampleModel();
  EXPECT_EQ(dumped(sample), describeModel(sample));

  // The optional block is skipped whatever it holds; without flag bit 0
  // there is none.
  ModelFile single;
  single.root = named("only");
  single.root.appBlock = {0xAB};
  single.sphere = {1, 2, 3, 4};
  single.box = {-1, -2, -3, 0.5f, 0.25f, 0.125f};
  single.words = {0xFFFFFFFF, 0, 1, 2, 3};
  single.moreWords = {7, 8};
  // Flags 0 and 0xFFFFFFFE have bit 0 clear and 1 and 0xFFFFFFFF have it set, so the other bits
  // are shown not to matter.
  for (std::uint32_t flags : {0u, 1u, 0xFFFFFFFEu, 0xFFFFFFFFu}) {
    single.flags = flags;
    single.optionalWord = 0x12345678;
    // A 300-byte run, which must be skipped as a whole when bit 0 is set.
    single.optionalFirst = Bytes(300, 0xEE);
    single.optionalSecond = {0, 0, 0, 0};
    EXPECT_EQ(dumped(single), describeModel(single)) << flags;
  }
}

// A chain of n transform nodes below the root.
ModelFile chain(int n) {
  ModelFile model;
  model.root = named("root");
  Node* at = &model.root;
  // at always points at the newest node; its parent's vector is never appended to again, so the
  // pointer stays valid. For n = 0 only the root exists.
  for (int i = 0; i < n; ++i) at = &at->children.emplace_back(named("link"));
  return model;
}

TEST_F(ModelFileTest, NestingIsBoundedSoNoFileCanExhaustTheStack) {
  Jy::Fp::Model model;
  const int deepest = Jy::Fp::Model::maxTreeDepth;
  ASSERT_TRUE(SceneTest::loadModel(model, chain(deepest)));
  // The root plus deepest links.
  EXPECT_EQ(model.spaces.count, deepest + 1);
  // The world matrix of the deepest node goes up the whole chain.
  EXPECT_EQ(model.spaces.items[deepest]->worldMatrix().m[15], 1.0f);
  // The same model object is reused, so the failed load must also clear what the previous load
  // left.
  EXPECT_FALSE(SceneTest::loadModel(model, chain(deepest + 1)));
  EXPECT_EQ(model.spaces.count, 0);
  EXPECT_EQ(model.root, nullptr);
}

// Root with children a (a1, a2) and b: blocks of distinct lengths.
ModelFile blockTree() {
  ModelFile model;
  model.root = named("root");
  model.root.appBlock = {0xF0, 0xF1, 0xF2};
  Node a = named("a");
  a.appBlock = {0xA0, 0xA1};
  Node a1 = named("a1");
  // An empty block, so a zero-length block must also reach the loader.
  a1.appBlock = {};
  Node a2 = named("a2");
  a2.appBlock = {0xA2, 0xA2, 0xA2, 0xA2};
  a.children = {a1, a2};
  Node b = named("b");
  b.appBlock = {0xB0};
  // a is copied into the root here, so its children must be set before this point.
  model.root.children = {a, b};
  return model;
}

std::vector<std::string> blockNames(const RecordingAppLoader& loader) {
  std::vector<std::string> names;
  // The name is taken by pointer and length, not up to a terminator.
  for (const auto& b : loader.blocks) names.emplace_back(b.node->name.view().data, b.node->name.length());
  return names;
}

TEST_F(ModelFileTest, BlocksReachTheLoaderChildrenFirstRootLastWithSubtreesAttached) {
  RecordingAppLoader loader;
  Jy::Fp::Model model;
  ASSERT_TRUE(SceneTest::loadModel(model, blockTree(), &loader));
  // Blocks arrive in post-order: each child's subtree before its parent.
  EXPECT_EQ(blockNames(loader), (std::vector<std::string>{"a1", "a2", "a", "b", "root"}));
  const std::vector<std::vector<std::uint8_t>> bytes = {
      {}, {0xA2, 0xA2, 0xA2, 0xA2}, {0xA0, 0xA1}, {0xB0}, {0xF0, 0xF1, 0xF2}};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    EXPECT_EQ(loader.blocks[i].bytes, bytes[i]) << i;
    // The loader is told each block's length along with its bytes.
    EXPECT_EQ(loader.blocks[i].length, static_cast<int>(bytes[i].size()));
  }
  // When a's block arrives, a holds both children.
  EXPECT_EQ(loader.blocks[2].node->firstChild, loader.blocks[0].node);
  EXPECT_EQ(loader.blocks[2].node->lastChild, loader.blocks[1].node);

  // Without a loader every block is skipped and the same tree loads.
  Jy::Fp::Model plain;
  ASSERT_TRUE(SceneTest::loadModel(plain, blockTree()));
  // Spaces are listed in load order root, a, a1, a2, b, so b sits at position 4 even though its
  // block arrived fourth.
  ASSERT_EQ(plain.spaces.count, 5);
  EXPECT_TRUE(plain.spaces.items[4]->name == "b");
  EXPECT_EQ(plain.spaces.items[4]->parent, plain.root);
}

TEST_F(ModelFileTest, LoadingGoesOnAfterEachBlockWhateverTheLoaderRead) {
  for (int extra : {-1, 1, -1000}) {
    SceneTest::LogCapture log(Jy::log_scene);
    RecordingAppLoader loader;
    // Reads one byte too few or too many (never past the file), or nothing.
    loader.consume = [extra](int length) { return std::max(0, std::min(length + extra, 4)); };
    Jy::Fp::Model model;
    // Bytes after the root's block, which nothing reads, let the loader read
    // past the last block.
    Bytes bytes = writeModel(blockTree());
    // With extra 1 the loader reads four bytes of the root's three-byte block, so four spare bytes
    // keep that read inside the data.
    bytes.insert(bytes.end(), 4, 0);
    // Whatever the loader read, the load still succeeds and every block is delivered.
    ASSERT_TRUE(SceneTest::loadModelBytes(model, bytes, &loader)) << extra;
    EXPECT_EQ(blockNames(loader), (std::vector<std::string>{"a1", "a2", "a", "b", "root"})) << extra;
    EXPECT_EQ(model.spaces.count, 5);
    // Every block whose length the loader missed is reported.
    int mismatches = 0;
    // A block counts when its recorded bytes differ in number from its stated length.
    for (const auto& b : loader.blocks) mismatches += static_cast<int>(b.bytes.size()) != b.length ? 1 : 0;
    EXPECT_GT(mismatches, 0);
    // Exactly one log message for each mismatched block, and none for the blocks read in full.
    EXPECT_EQ(static_cast<int>(log.messages.size()), mismatches) << extra;
  }
}

// Bytes of a model with the given tail after the node tree's start.
TEST_F(ModelFileTest, UnusableFilesFailTheirLoadAndLeaveTheModelEmpty) {
  const auto written = [](const ModelFile& m) { return writeModel(m); };
  ModelFile good = blockTree();
  std::vector<std::pair<const char*, Bytes>> cases;

  ModelFile wrongKind = good;
  wrongKind.kind = 64;
  cases.emplace_back("not a model file", written(wrongKind));
  Bytes wrongMagic = written(good);
  // Flips the lowest bit of the first byte, so the rest of the file stays intact.
  wrongMagic[0] ^= 1;
  cases.emplace_back("foreign magic", wrongMagic);
  cases.emplace_back("shorter than a header", Bytes{0x4A, 0x59, 0x1A});
  ModelFile optional = good;
  optional.flags = 1;
  optional.optionalFirst = Bytes(16, 1);
  Bytes longOptional = written(optional);
  longOptional[38] = 0xFF;  // the first run's length, far past the end
  cases.emplace_back("optional block past the end", longOptional);

  Bytes noRoot = written(ModelFile{});
  // The first node record's type id is at the end of the tables.
  const std::size_t treeStart = 8 + 20 + 4 + 8 + 16 + 24 + 4 + 4;
  // 8+20+4+8+16+24+4+4 = 88. The empty model is cut there and eight zero bytes are appended, so
  // the first node record reads as zeros.
  noRoot.resize(treeStart);
  for (int i = 0; i < 8; ++i) noRoot.push_back(0);
  cases.emplace_back("no root", noRoot);

  // A bad material second, after a good one, so a failure after one material is already made must
  // still leave the model empty.
  ModelFile materialZero = good;
  materialZero.materials = {SceneTest::testMaterial(nullptr), TypedRecord{0, {}}};
  cases.emplace_back("material of id 0", written(materialZero));
  ModelFile materialUnknown = good;
  materialUnknown.materials = {TypedRecord{0x5ABC, {}}};
  cases.emplace_back("material of an unknown kind", written(materialUnknown));
  ModelFile materialRoot = good;
  materialRoot.materials = {TypedRecord{0x5000, {}}};
  cases.emplace_back("material of the abstract root", written(materialRoot));
  Bytes hugeMaterials = written(good);
  // The materials count word starts eight bytes before the tree; three of its bytes become 0xFF,
  // asking for far more records than follow.
  hugeMaterials[treeStart - 8] = 0xFF;
  hugeMaterials[treeStart - 7] = 0xFF;
  hugeMaterials[treeStart - 6] = 0xFF;
  cases.emplace_back("materials count beyond the data", hugeMaterials);
  Bytes hugeComponents = written(good);
  // The components count word starts four bytes before the tree; its byte at offset 3 becomes
  // 0x40.
  hugeComponents[treeStart - 4 + 3] = 0x40;
  cases.emplace_back("components count beyond the data", hugeComponents);
  ModelFile componentZero = good;
  componentZero.components = {Component::other(0, {})};
  cases.emplace_back("component of id 0", written(componentZero));
  ModelFile componentUnknown = good;
  componentUnknown.components = {Component::other(0xB0AA, {})};
  cases.emplace_back("component of an unknown kind", written(componentUnknown));
  ModelFile componentRoot = good;
  componentRoot.components = {Component::other(0xB000, {})};
  cases.emplace_back("component of the abstract root", written(componentRoot));
  ModelFile rawTooLong = good;
  // One blob whose length is 1000, with only one byte after it.
  rawTooLong.components = {Component::other(typeRawCollection, RecordBytes{}.u32(1).u32(1000).u8(1).bytes)};
  cases.emplace_back("raw blob longer than the file", written(rawTooLong));
  ModelFile rawCountTooLong = good;
  // A huge blob count with no blobs after it.
  rawCountTooLong.components = {Component::other(typeRawCollection, RecordBytes{}.u32(0x20000000).bytes)};
  cases.emplace_back("raw blob count beyond the data", written(rawCountTooLong));
  ModelFile componentFails = good;
  componentFails.components = {SceneTest::testComponent({1, -1})};
  cases.emplace_back("component that cannot resolve", written(componentFails));
  ModelFile meshFar = good;
  meshFar.components = {Component::meshCollection({GeneralMesh{}})};
  // b is replaced by a node that refers to mesh 1, while the collection holds only mesh 0.
  meshFar.root.children[1] = named("m", Node::mesh(1));
  cases.emplace_back("mesh position past the collection", written(meshFar));
  ModelFile meshNone = good;
  // good has no components, so mesh 0 has no collection to come from.
  meshNone.root.children[1] = named("m", Node::mesh(0));
  cases.emplace_back("mesh node without a collection", written(meshNone));
  ModelFile libFar = good;
  libFar.materials = {SceneTest::testMaterial(nullptr)};
  // One material, but the library lists positions 0 and 1.
  libFar.root.children[1] = Node::materialLib({0, 1});
  cases.emplace_back("material library position past the table", written(libFar));
  ModelFile surfaceFar = good;
  GeneralMesh badSurface;
  // good has no materials, so surface material 3 lies past an empty table.
  badSurface.surfaces = {{3, true, {}, {}}};
  surfaceFar.components = {Component::meshCollection({badSurface})};
  cases.emplace_back("surface material past the table", written(surfaceFar));
  ModelFile targetFar = good;
  // blockTree has five spaces, 0 to 4, so target 5 lies past them.
  targetFar.root.children[0].lookAts = {{1, 5}};
  cases.emplace_back("look-at target past the spaces", written(targetFar));
  ModelFile ownerFar = good;
  ownerFar.root.children[0].lookAts = {{9, 0}};
  cases.emplace_back("look-at owner past the transformables", written(ownerFar));
  ModelFile ownerOther = good;
  // Owner 0 is the root, but the constraint is written on a.
  ownerOther.root.children[0].lookAts = {{0, 2}};
  cases.emplace_back("look-at owned by another node", written(ownerOther));
  ModelFile unknownNode = good;
  unknownNode.root.children[1].typeId = 0x1FFF;
  cases.emplace_back("node of an unknown kind", written(unknownNode));
  ModelFile effectElement = good;
  effectElement.root.children[1].typeId = 0x4000;
  cases.emplace_back("abstract effect element", written(effectElement));
  ModelFile unknownSpline = good;
  unknownSpline.root.children[1] = Node::of(typeSplines);
  unknownSpline.root.children[1].splines = {{0x10000, {}}};
  cases.emplace_back("spline of the abstract root", written(unknownSpline));
  Bytes blockPastEnd = written(good);
  blockPastEnd.resize(blockPastEnd.size() - 1);  // the root's block lost a byte
  cases.emplace_back("root block past the end", blockPastEnd);
  ModelFile hugeBlock = good;
  // b's block is emptied, so its length word is zero until it is patched.
  hugeBlock.root.children[1].appBlock.clear();
  Bytes hugeBlockBytes = written(hugeBlock);
  // b's block length is the word before "0 0 0 0" that ends the root's children.
  const std::size_t bLength = hugeBlockBytes.size() - 4 - 3 - 4 - 4;
  hugeBlockBytes[bLength + 3] = 0x7F;
  cases.emplace_back("child block past the end", hugeBlockBytes);

  for (const auto& [what, bytes] : cases) {
    SceneTest::LogCapture log(Jy::log_scene);
    Jy::Fp::Model model;
    // The name is set before the load so the check afterwards shows that a failed load keeps it.
    model.setName("keep.jym");
    RecordingAppLoader loader;
    // A loader is passed, so blocks may already have been handed over when the failure comes.
    EXPECT_FALSE(SceneTest::loadModelBytes(model, bytes, &loader)) << what;
    EXPECT_EQ(model.spaces.count, 0) << what;
    EXPECT_EQ(model.root, nullptr) << what;
    EXPECT_EQ(model.animatables.count, 0) << what;
    EXPECT_EQ(model.transformables.count, 0) << what;
    EXPECT_FALSE(log.messages.empty()) << what;
    EXPECT_TRUE(model.name() == "keep.jym") << what;
  }
  // Every cut of a good file fails the same way.
  const Bytes whole = written(sampleModel());
  // Cuts every seven bytes, from empty input up to short of the whole file.
  for (std::size_t cut = 0; cut < whole.size(); cut += 7) {
    Jy::Fp::Model model;
    EXPECT_FALSE(
        SceneTest::loadModelBytes(model, Bytes(whole.begin(), whole.begin() + static_cast<long>(cut))))
        << cut;
    EXPECT_EQ(model.spaces.count, 0);
  }
  Jy::Fp::Model model;
  // The uncut file loads, so each failure above comes from the cut alone.
  EXPECT_TRUE(SceneTest::loadModelBytes(model, whole));
}

TEST_F(ModelFileTest, ALoadableThatFailsIsEmptyAndCanLoadAgain) {
  Jy::Fp::Model model;
  ASSERT_TRUE(SceneTest::loadModel(model, sampleModel()));
  ASSERT_GT(model.spaces.count, 10);
  ModelFile broken = blockTree();
  // a gets an unknown type id, so this load fails partway through the tree.
  broken.root.children[0].typeId = 0x1FFF;
  EXPECT_FALSE(SceneTest::loadModel(model, broken));
  EXPECT_EQ(model.spaces.count, 0);
  // A failed load also resets the bounds, leaving radius -1.
  EXPECT_EQ(model.sphere.radius, -1.0f);
  ASSERT_TRUE(SceneTest::loadModel(model, blockTree()));
  EXPECT_EQ(model.spaces.count, 5);
  // loadableDestroy empties the model and clears the name that a successful load leaves.
  model.loadableDestroy();
  EXPECT_EQ(model.spaces.count, 0);
  EXPECT_TRUE(model.name().isNull());
}

TEST_F(ModelFileTest, FileNamesInsideTheModelResolveAgainstItsDirectory) {
  struct Case {
    const char* model;
    const char* texture;
  };
  // The texture lands in the model's directory, whether that ends at '/', '|' or '\\'; a bare or
  // empty model name leaves the texture name as it is.
  const Case cases[] = {
      {"data/table|models/m.jym", "data/table|models/tex.jyt"},
      {"pack.jyp|m.jym", "pack.jyp|tex.jyt"},
      {"c:\\x\\m.jym", "c:\\x\\tex.jyt"},
      {"/abs/m.jym", "/abs/tex.jyt"},
      {"m.jym", "tex.jyt"},
      {"", "tex.jyt"},
  };
  ModelFile file = blockTree();
  // The test component resolves a file name and records the result in TestComponent::lastFullPath.
  file.components = {SceneTest::testComponent({})};
  for (const Case& c : cases) {
    Jy::Fp::Model model;
    ASSERT_TRUE(SceneTest::loadModel(model, file, nullptr, c.model));
    EXPECT_EQ(SceneTest::TestComponent::lastFullPath, c.texture) << c.model;
  }
}

}  // namespace
