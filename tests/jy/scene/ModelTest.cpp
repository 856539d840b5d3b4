// The loaded model: the order of its animatables (the animation-file
// contract), lookups by name, the index tables rebuilt on demand, copies
// under every copy flag, and the walks that hand its graphics resources to
// contexts and upload repositories.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/load/UploadRepository.h"
#include "jy/render/Display.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/Animation.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/GuideShapes.h"
#include "jy/scene/Model.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/TransformableMaterialLib.h"
#include "jy/scene/TransformableMesh.h"
#include "jy/scene/TransformableSpline.h"
#include "tests/jy/scene/ModelTestSupport.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/GlTestSupport.h"
#include "tests/support/PlainMaterial.h"
#include "tools/jya/JyaWriter.h"
#include "tools/jym/JymWriter.h"

using namespace Jy;
using namespace Jy::Fp;
using JyTool::Node;
using SceneTest::named;
using SceneTest::TestComponent;
using SceneTest::TestMaterial;

namespace {

class ModelTest : public ::testing::Test {
 protected:
  void TearDown() override { materialRepository.cleanup(); }
};

// root (a (c), b); two materials and a test component.
JyTool::ModelFile orderedModel() {
  JyTool::ModelFile file;
  file.materials = {SceneTest::testMaterial(nullptr), SceneTest::testMaterial(nullptr)};
  file.components = {SceneTest::testComponent({3, 1, 3})};
  file.root = named("root");
  Node a = named("a");
  a.children = {named("c")};
  file.root.children = {a, named("b")};
  return file;
}

TEST_F(ModelTest, AnimatablesAreReadRegistrationsThenNodesInLoadOrderThenResolvingAndRegistering) {
  Model model;
  ASSERT_TRUE(SceneTest::loadModel(model, orderedModel()));
  ModelMeta meta;
  model.getModelMeta(meta);
  ASSERT_EQ(meta.materials.count, 0);  // the nodes hold no material
  std::vector<std::string> names;
  for (Animatable* a : model.animatables) {
    const IString* n = a->animatableName();
    names.emplace_back(n->view().data, static_cast<std::size_t>(n->length()));
  }
  // Each material's and the component's registrations while read, the four
  // nodes in load order, then the materials and the component resolving,
  // then the component registering.
  EXPECT_EQ(names, (std::vector<std::string>{"read", "read", "component read", "root", "a", "c", "b",
                                             "resolve", "resolve", "component resolve", "component add"}));
  EXPECT_EQ(model.animatables.items[10], &TestComponent::addSlot);
  EXPECT_EQ(model.animatables.items[3], model.root);
  EXPECT_EQ(model.spaces.items[2], model.animatables.items[5]);
  // The component's textures, once each, in order.
  ASSERT_EQ(model.textures.count, 2);
  EXPECT_EQ(model.textures.items[0], 3);
  EXPECT_EQ(model.textures.items[1], 1);
  EXPECT_EQ(model.transformables.count, 4);
}

TEST_F(ModelTest, ABindingToTargetFiveBindsTheSixthAnimatable) {
  Model model;
  ASSERT_TRUE(SceneTest::loadModel(model, orderedModel()));
  JyaWriter::Animation description;
  description.length = 1;
  description.rate = 1;
  description.nodes.push_back(JyaWriter::Node::byIndex(5, 16, JyaWriter::listBool({{0, 0}})));
  description.nodes.push_back(JyaWriter::Node::byName(0x200000, "b", 16, JyaWriter::listBool({{0, 0}})));
  Animation animation;
  SceneTest::loadAnimation(animation, description);
  AnimationInstance instance;
  EXPECT_TRUE(model.createAnimationInstance(animation, instance));
  ASSERT_EQ(instance.nodes.count, 2);
  // Position 5 is node "c", whatever the names say.
  EXPECT_EQ(instance.nodes.items[0].animatable, model.animatables.items[5]);
  EXPECT_EQ(instance.nodes.items[0].animatable, &model.getSpaceByName("c"));
  EXPECT_EQ(instance.nodes.items[1].animatable, &model.getSpaceByName("b"));
}

TEST_F(ModelTest, EqualNamesFindTheNodeReadFirstAndMissingNamesStop) {
  JyTool::ModelFile file;
  file.root = named("root");
  Node unnamed;
  file.root.children = {named("twin"), named("twin"), unnamed, unnamed, named("")};
  Model model;
  ASSERT_TRUE(SceneTest::loadModel(model, file));
  EXPECT_EQ(model.findSpaceByName("twin"), model.spaces.items[1]);
  EXPECT_EQ(&model.getSpaceByName("twin"), model.spaces.items[1]);
  // A query without text finds the first node without a name; the empty
  // name is a name.
  EXPECT_EQ(model.findSpaceByName(PureString()), model.spaces.items[3]);
  EXPECT_EQ(model.findSpaceByName(PureString("", 0)), model.spaces.items[5]);
  EXPECT_EQ(model.findSpaceByName("twi"), nullptr);
  EXPECT_FATAL(model.getSpaceByName("missing"));
}

TEST_F(ModelTest, MaterialsAreFoundByNameThroughTheNodesThatHoldThem) {
  JyTool::ModelFile file;
  file.materials = {SceneTest::testMaterial("model-test-stone"), SceneTest::testMaterial(nullptr),
                    SceneTest::testMaterial("model-test-wood")};
  file.root = Node::materialLib({2, 1, 0});
  Model model;
  ASSERT_TRUE(SceneTest::loadModel(model, file));
  Material& wood = model.getMaterialByName("model-test-wood");
  EXPECT_TRUE(wood.name == "model-test-wood");
  EXPECT_EQ(model.findMaterialByName("model-test-stone")->typeInfo().id(), TestMaterial::typeId);
  // The library lists wood first, so the meta does too; the query without
  // text finds the unnamed one.
  ModelMeta meta;
  model.getModelMeta(meta);
  ASSERT_EQ(meta.materials.count, 3);
  EXPECT_EQ(meta.materials.items[0].get(), &wood);
  EXPECT_TRUE(model.findMaterialByName(PureString())->name.isNull());
  EXPECT_EQ(model.findMaterialByName("model-test"), nullptr);
  EXPECT_FATAL(model.getMaterialByName("model-test-glass"));
}

// Everything a copy must carry: meshes with materials, a material library,
// shapes, polylines, splines, a constraint, app slots and both bounds.
JyTool::ModelFile copySource() {
  JyTool::ModelFile file;
  file.sphere = {1, 2, 3, 4};
  file.box = {0, 0, 0, 5, 6, 7};
  file.materials = {SceneTest::testMaterial(nullptr), SceneTest::testMaterial(nullptr)};
  JyTool::GeneralMesh mesh;
  mesh.surfaces = {{1, true, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}}, {0, false, {}, {}}};
  file.components = {JyTool::Component::meshCollection({mesh})};
  file.root = named("root");
  Node& group = file.root.children.emplace_back(named("group"));
  group.local[12] = 4;
  group.nodeFlags = 1;
  group.userFlags = 6;
  group.userText = "t";
  group.userData = {7, 8};
  group.flags = 1;
  group.children = {named("mesh", Node::mesh(0)), named("lib", Node::materialLib({1}))};
  file.root.children.push_back(named("ball", Node::sphere(0.5f)));
  file.root.children.push_back(named("touch", Node::rectangle(2, 3)));
  Node strips = named("rail", Node::of(JyTool::typeLineStrips));
  strips.strips = {{{{0, 0, 0}, {1, 1, 1}}, 1}};
  file.root.children.push_back(strips);
  Node splines = named("path", Node::of(JyTool::typeSplines));
  splines.splines = {{JyTool::typeBezierSpline, {{0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}}}};
  file.root.children.push_back(splines);
  Node aiming = named("aiming");
  aiming.lookAts = {{8, 3}};
  file.root.children.push_back(aiming);
  return file;
}

int parentPosition(const Model& model, const Space& node) {
  for (std::int32_t i = 0; i < model.spaces.count; ++i) {
    if (model.spaces.items[i] == node.parent) return i;
  }
  return -1;
}

TEST_F(ModelTest, CopiesFollowTheFlagsAndShareOrCloneMaterials) {
  Model source;
  ASSERT_TRUE(SceneTest::loadModel(source, copySource()));
  source.getSpaceByName("group").appSlots[1] = &source;
  ModelMeta sourceMeta;
  source.getModelMeta(sourceMeta);
  ASSERT_EQ(sourceMeta.materials.count, 2);

  struct Case {
    std::uint32_t flags;
    bool cloneMaterials;
  };
  for (const Case c : {Case{0, false}, Case{1, false}, Case{2, false}, Case{7, false}, Case{7, true}}) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " clone " << c.cloneMaterials);
    Model copy;
    source.copyTo(copy, c.flags, c.cloneMaterials);
    ASSERT_EQ(copy.spaces.count, source.spaces.count);
    EXPECT_EQ(copy.root, copy.spaces.items[0]);
    EXPECT_EQ(copy.transformables.count, source.transformables.count);
    EXPECT_EQ(copy.animatables.count, source.spaces.count);
    EXPECT_EQ(copy.sphere.radius, 4.0f);
    EXPECT_EQ(copy.box.halfExtent.z, 7.0f);
    for (std::int32_t k = 0; k < source.spaces.count; ++k) {
      const Space& from = *source.spaces.items[k];
      const Space& to = *copy.spaces.items[k];
      EXPECT_EQ(parentPosition(copy, to), parentPosition(source, from)) << k;
      EXPECT_EQ(to.name == from.name, (c.flags & 1u) != 0 || from.name.isNull()) << k;
      EXPECT_EQ(to.name.isNull(), (c.flags & 1u) == 0 || from.name.isNull()) << k;
      EXPECT_EQ(to.dirtyFlags, Space::dirtyAll);
      EXPECT_EQ(static_cast<const Transformable&>(to).constraints.first, nullptr);
    }
    // Polylines and splines become plain transform nodes; the rest keep
    // their kind and values.
    const auto kindOf = [&](int k) { return copy.spaces.items[k]->typeInfo().id(); };
    EXPECT_EQ(kindOf(2), Transformable_Mesh::typeId);
    EXPECT_EQ(kindOf(4), Transformable_Sphere::typeId);
    EXPECT_EQ(static_cast<Transformable_Sphere&>(*copy.spaces.items[4]).radius, 0.5f);
    EXPECT_EQ(static_cast<Transformable_MaxRectangle&>(*copy.spaces.items[5]).width, 3.0f);
    EXPECT_EQ(kindOf(6), Transformable::typeId);
    EXPECT_EQ(kindOf(7), Transformable::typeId);
    const Space& group = *copy.spaces.items[1];
    EXPECT_FALSE(group.visible);
    EXPECT_EQ(group.nodeFlags, 1u);
    EXPECT_EQ(group.userFlags, 6u);
    EXPECT_EQ(group.userText, PureString("t"));
    EXPECT_EQ(group.userData.count, 2);
    EXPECT_EQ(group.appSlots[1], &source);
    EXPECT_EQ(static_cast<const Transformable&>(group).localMatrix.m[12], 4.0f);
    EXPECT_EQ(copy.spaces.items[2]->worldMatrix().m[12], 4.0f);

    // Meshes are shared, or cloned with bit 1; materials shared, or cloned
    // and registered, the clones told of the copy.
    Mesh* sourceMesh = static_cast<Transformable_Mesh&>(*source.spaces.items[2]).mesh();
    Mesh* copyMesh = static_cast<Transformable_Mesh&>(*copy.spaces.items[2]).mesh();
    EXPECT_EQ(copyMesh == sourceMesh, (c.flags & 2u) == 0);
    ModelMeta copyMeta;
    copy.getModelMeta(copyMeta);
    ASSERT_EQ(copyMeta.materials.count, 2);
    for (std::int32_t i = 0; i < 2; ++i) {
      Material* m = copyMeta.materials.items[i].get();
      EXPECT_EQ(m == sourceMeta.materials.items[i].get(), !c.cloneMaterials) << i;
      EXPECT_GE(m->slotIndex, 0);
      EXPECT_EQ(static_cast<TestMaterial*>(m)->changes, c.cloneMaterials ? 1 : 0);
    }
    // The copied library and surfaces name the copy's materials at the
    // source's positions (the library registers first, so its material,
    // the file's second, is at position 0).
    const auto& lib = static_cast<Transformable_MaterialLib&>(*copy.spaces.items[3]);
    ASSERT_EQ(lib.library.materials.count, 1);
    EXPECT_EQ(lib.library.materials.items[0].get(), copyMeta.materials.items[0].get());
    if ((c.flags & 2u) != 0) {
      EXPECT_EQ(copyMesh->surface(0).material(), copyMeta.materials.items[0].get());
      EXPECT_EQ(copyMesh->surface(1).material(), copyMeta.materials.items[1].get());
      EXPECT_TRUE(copyMesh->equals(*sourceMesh) == !c.cloneMaterials);
    }
  }
  // Cloned materials with shared meshes: the library takes the clone, the
  // shared mesh keeps the source's materials.
  Model copy;
  source.copyTo(copy, 0, true);
  const Material* sourceLibMaterial =
      static_cast<Transformable_MaterialLib&>(*source.spaces.items[3]).library.materials.items[0].get();
  const Material* copyLibMaterial =
      static_cast<Transformable_MaterialLib&>(*copy.spaces.items[3]).library.materials.items[0].get();
  EXPECT_NE(copyLibMaterial, sourceLibMaterial);
  EXPECT_GE(copyLibMaterial->slotIndex, 0);
  EXPECT_EQ(static_cast<Transformable_Mesh&>(*copy.spaces.items[2]).mesh(),
            static_cast<Transformable_Mesh&>(*source.spaces.items[2]).mesh());

  // Copying onto itself is a broken precondition.
  EXPECT_FATAL(source.copyTo(source, 0, false));
}

TEST_F(ModelTest, TheMetaRebuiltFromNodesListsTheirMeshesAndMaterialsOnce) {
  Model model;
  JyTool::ModelFile file = copySource();
  // A second node of the same mesh registers it once.
  file.root.children.push_back(named("again", Node::mesh(0)));
  ASSERT_TRUE(SceneTest::loadModel(model, file));
  ModelMeta meta;
  model.getModelMeta(meta);
  EXPECT_EQ(meta.spaces.count, model.spaces.count);
  EXPECT_EQ(meta.transformables.count, model.transformables.count);
  ASSERT_EQ(meta.components.count, 1);
  auto& meshes = static_cast<ModelComponentCollection_Mesh&>(meta.getModelComponentByTypeId(0xB001));
  EXPECT_EQ(meshes.entries.count, 1);
  // Surfaces register materials 1 and 0, the library 1 again.
  ASSERT_EQ(meta.materials.count, 2);
  EXPECT_EQ(meta.index(*meshes.entries.items[0]->surface(0).material()), 0);
}

TEST_F(ModelTest, UploadWalksHandEverySurfaceAndTextureOver) {
  Model model;
  ASSERT_TRUE(SceneTest::loadModel(model, copySource()));
  auto surface = HostTest::makeCurrentHeadless(4, 4);
  ASSERT_TRUE(surface);
  HostTest::InstalledWindow window(surface.get());
  Display display(DisplayConfig{4, 4});
  GraphicsContext context(display);
  model.upload(context, false);
  ModelMeta meta;
  model.getModelMeta(meta);
  for (const SharedPointer<Material>& m : meta.materials)
    EXPECT_TRUE(JyTest::PlainMaterial::uploaded(*m, context));
  model.removeFrom(context);
  for (const SharedPointer<Material>& m : meta.materials)
    EXPECT_FALSE(JyTest::PlainMaterial::uploaded(*m, context));

  // Surfaces, then the model's textures that are loaded.
  UploadRepository repository;
  model.addTo(repository);
  const Mesh* mesh = static_cast<Transformable_Mesh&>(*model.spaces.items[2]).mesh();
  ASSERT_EQ(repository.resourceCount(), 2);
  EXPECT_EQ(repository.resources.items[0], &mesh->surface(0));
  EXPECT_EQ(repository.resources.items[1], &mesh->surface(1));
}

}  // namespace
