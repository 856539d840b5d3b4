// A model's graphics resources on a real (headless) GL context: surfaces'
// materials and the model's textures go up and come down together, and an
// upload repository given the model uploads the same set later.
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#include "tests/support/TextureFixtures.h"

#include "jy/core/Time.h"
#include "jy/load/UploadRepository.h"
#include "jy/render/BitmapRepository.h"
#include "jy/scene/Model.h"
#include "jy/scene/ModelMeta.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/jy/scene/ModelTestSupport.h"

using namespace Jy;
using JyTool::Node;

namespace {

using ModelUploadTest = JyTest::GlFixture;

// A mesh with two surfaces on two materials, and one registered texture
// named by the model's component.
struct TexturedModel {
  Fp::Model model;
  SharedPointer<PlaneTexture> texture{new PlaneTexture};
  ModelMeta meta;

  TexturedModel() {
    const std::uint8_t pixels[4] = {255, 0, 0, 255};
    EXPECT_TRUE(JyTest::fillPixels(*texture, 1, 1, Jy::PixelFormat::R8G8B8A8, pixels));
    const std::int32_t index = JyTest::addNamed("model-upload.jyt", *texture);
    JyTool::ModelFile file;
    file.materials = {SceneTest::testMaterial(nullptr), SceneTest::testMaterial(nullptr)};
    JyTool::GeneralMesh mesh;
    mesh.surfaces = {{0, false, {}, {}}, {1, false, {}, {}}};
    file.components = {JyTool::Component::meshCollection({mesh}), SceneTest::testComponent({index})};
    file.root = Node::mesh(0);
    EXPECT_TRUE(SceneTest::loadModel(model, file));
    model.getModelMeta(meta);
  }

  bool materialsUploadedTo(GraphicsContext& context) const {
    return JyTest::PlainMaterial::uploaded(*meta.materials.items[0], context) &&
           JyTest::PlainMaterial::uploaded(*meta.materials.items[1], context);
  }
};

TEST_F(ModelUploadTest, SurfacesAndTexturesGoUpAndComeDownTogether) {
  TexturedModel t;
  ASSERT_EQ(t.model.textures.count, 1);
  t.model.upload(*context, false);
  EXPECT_TRUE(t.materialsUploadedTo(*context));
  EXPECT_NE(JyTest::glNameOn(*context, *t.texture), 0u);
  EXPECT_EQ(::glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  t.model.removeFrom(*context);
  EXPECT_FALSE(JyTest::PlainMaterial::uploaded(*t.meta.materials.items[0], *context));
  EXPECT_EQ(JyTest::glNameOn(*context, *t.texture), 0u);

  // The texture walk alone leaves the materials be.
  t.model.uploadTextures(*context, false);
  EXPECT_NE(JyTest::glNameOn(*context, *t.texture), 0u);
  EXPECT_FALSE(JyTest::PlainMaterial::uploaded(*t.meta.materials.items[1], *context));
  t.model.removeTexturesFrom(*context);
  EXPECT_EQ(JyTest::glNameOn(*context, *t.texture), 0u);
}

TEST_F(ModelUploadTest, AnUploadRepositoryGetsTheSurfacesThenTheTextures) {
  TexturedModel t;
  UploadRepository repository;
  repository.addContext(*context);
  t.model.addTo(repository);
  ASSERT_EQ(repository.resourceCount(), 3);
  EXPECT_EQ(repository.resources.items[2], t.texture.get());
  materialRepository.updateMaterialManagers();
  bitmapRepository.updateBitmapManagers();
  EXPECT_TRUE(repository.upload(SmallTime(-1), false));
  EXPECT_TRUE(t.materialsUploadedTo(*context));
  EXPECT_NE(JyTest::glNameOn(*context, *t.texture), 0u);
  EXPECT_TRUE(repository.removeFrom(SmallTime(-1)));
  EXPECT_EQ(JyTest::glNameOn(*context, *t.texture), 0u);
}

}  // namespace
