// 3-D sprites: the node record and its dump, copies sharing the material,
// the quad sent through the immediate-mode calls, and pixels on a headless
// context.

#include <GLES2/gl2.h>

#include <cstring>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "jy/render/Graphics.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/Frustum.h"
#include "jy/scene/Model.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Sprite3D.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/jy/scene/ModelTestSupport.h"
#include "tests/jy/scene/VertexColourMaterial.h"
#include "tools/jym/JymDump.h"
#include "tools/jym/JymWriter.h"

using namespace Jy;
using namespace Jy::Fp;
using JyTool::ModelFile;
using JyTool::Node;
using SceneTest::named;

namespace {

// Builds a model file with the material table "glow", "flare" and two sprite nodes under "root":
// "a" uses material 0 and is 2 wide by 1 high, and "b" uses the given material index, is 0.5 wide
// by 4 high, and has element 12 of its local matrix set to 3. Only 0 and 1 index the two-entry
// table.
ModelFile withSprites(std::int32_t secondMaterial) {
  ModelFile file;
  file.materials = {SceneTest::testMaterial("glow"), SceneTest::testMaterial("flare")};
  file.root = named("root");
  file.root.children.push_back(named("a", Node::sprite(0, 2.0f, 1.0f)));
  Node b = named("b", Node::sprite(secondMaterial, 0.5f, 4.0f));
  b.local[12] = 3;
  file.root.children.push_back(b);
  return file;
}

class Sprite3DTest : public ::testing::Test {
 protected:
  // Runs cleanup on the global material repository after every test, so materials loaded from one
  // test's model are not left behind for the next.
  void TearDown() override { Jy::materialRepository.cleanup(); }
};

TEST_F(Sprite3DTest, RecordsReadBackAsWrittenAndNameATableMaterial) {
  const ModelFile file = withSprites(1);
  std::string text;
  // Round trip: the bytes from writeModel are dumped back to text, and that text must equal the
  // description of the source file. The dump text is streamed on failure so its message is shown.
  ASSERT_TRUE(JyTool::dumpModel(JyTool::writeModel(file), text)) << text;
  EXPECT_EQ(text, JyTool::describeModel(file));

  Model model;
  ASSERT_TRUE(SceneTest::loadModel(model, file));
  // The static_cast is unchecked and relies on node "b" having been loaded as a sprite node.
  auto& b = static_cast<EffectElement_Sprite3D&>(model.getSpaceByName(PureString("b")));
  EXPECT_EQ(b.sprite().width, 0.5f);
  EXPECT_EQ(b.sprite().height, 4.0f);
  // The node's renderable is its own sprite, and that sprite is also its one and only surface.
  EXPECT_EQ(b.renderable.get(), &b.sprite());
  EXPECT_EQ(b.sprite().nSurfaces(), 1);
  EXPECT_EQ(&b.sprite().surface(0), &b.sprite());

  // Index 2 is one past the two-entry material table and -1 is negative, so both must make the
  // load fail.
  for (const std::int32_t bad : {2, -1}) {
    Model refused;
    EXPECT_FALSE(SceneTest::loadModel(refused, withSprites(bad))) << bad;
  }
}

TEST_F(Sprite3DTest, CopiesShareTheMaterialAndOwnTheirSprite) {
  Model model;
  ASSERT_TRUE(SceneTest::loadModel(model, withSprites(1)));
  auto& a = static_cast<EffectElement_Sprite3D&>(model.getSpaceByName(PureString("a")));
  ModelMeta meta;
  std::unique_ptr<Space> copy(a.clone(0, meta, meta));
  auto& c = static_cast<EffectElement_Sprite3D&>(*copy);
  EXPECT_EQ(c.sprite().material(), a.sprite().material());
  EXPECT_NE(c.sprite().material(), nullptr);
  EXPECT_EQ(c.renderable.get(), &c.sprite());
  EXPECT_EQ(c.sprite().width, 2.0f);
  EXPECT_EQ(c.sprite().height, 1.0f);
  // Destroying the copy must drop the shared material's count by exactly one, which shows the copy
  // held one reference of its own.
  const std::int32_t held = a.sprite().material()->referenceCount;
  copy.reset();
  EXPECT_EQ(a.sprite().material()->referenceCount, held - 1);
}

// Graphics is built on the fixture's context and locked before each test. If the fixture's SetUp
// failed fatally, graphics stays null and the test body is skipped.
class Sprite3DDrawTest : public JyTest::GlFixture {
 protected:
  void SetUp() override {
    JyTest::GlFixture::SetUp();
    if (HasFatalFailure()) return;
    graphics = std::make_unique<Graphics>(*context);
    graphics->lock();
  }
  void TearDown() override {
    // Graphics is released before the fixture tears down the context it was built on.
    graphics.reset();
    JyTest::GlFixture::TearDown();
  }

  std::unique_ptr<Graphics> graphics;
};

TEST_F(Sprite3DDrawTest, TheQuadFollowsTheLengthOfTheWorldMatrixFirstRow) {
  struct Case {
    float firstRow[3];
    float halfWidth, halfHeight;
  };
  // Half size is width or height over 2, times the length of the first row. For example (3, 0, 0)
  // has length 3, giving 2/2*3 = 3 and 1/2*3 = 1.5. The row (0, 0.6, 0.8) has length sqrt(0.36 +
  // 0.64) = 1, which gives the unscaled 1 and 0.5.
  const Case cases[] = {{{1, 0, 0}, 1.0f, 0.5f}, {{3, 0, 0}, 3.0f, 1.5f}, {{0, 0.6f, 0.8f}, 1.0f, 0.5f}};
  for (const Case& c : cases) {
    EffectElement_Sprite3D node;
    node.sprite().width = 2.0f;
    node.sprite().height = 1.0f;
    // Three 4x4 matrices, all zero except the first row of the first one.
    float matrices[48] = {};
    std::memcpy(matrices, c.firstRow, sizeof c.firstRow);
    // Rendered with no pass parameters and visibility 0; the quad lands in the immediate-mode
    // vertex buffer.
    node.sprite().render(*graphics, nullptr, matrices, 0);
    // Position, normal, texture coordinate: 32 bytes a vertex.
    ASSERT_EQ(graphics->streamer.stride, 32);
    const float w = c.halfWidth, h = c.halfHeight;
    // The corners in the order written: lower left, lower right, upper left, upper right. Each has
    // z 0, normal (0, 0, -1), and texture v of 1 on the lower edge and 0 on the upper one.
    const float expected[4][8] = {{-w, -h, 0, 0, 0, -1, 0, 1},
                                  {w, -h, 0, 0, 0, -1, 1, 1},
                                  {-w, h, 0, 0, 0, -1, 0, 0},
                                  {w, h, 0, 0, 0, -1, 1, 0}};
    float written[4][8];
    std::memcpy(written, graphics->immediateVertices(), sizeof written);
    for (int v = 0; v < 4; ++v) {
      for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(written[v][k], expected[v][k]) << c.firstRow[0] << " " << v;
    }
  }
  EffectElement_Sprite3D node;
  OrthoFrustum frustum;
  frustum.set(-1, 1, -1, 1, 1, 2);
  Matrix_float far = Matrix_float::identity;
  far.m[14] = 1000.0f;
  // The sprite is moved 1000 along z, far beyond the orthographic frustum's depth range of 1 to 2,
  // and the bound result for that must be 3.
  EXPECT_EQ(node.sprite().bound(frustum, far), 3);
}

TEST_F(Sprite3DDrawTest, ATexturedSpriteAppearsWhereItsNodeProjects) {
  SharedPointer<SceneTest::VertexColourMaterial> material(new SceneTest::VertexColourMaterial);
  // The vertex-colour material's program must have linked, or the draw below would show nothing.
  ASSERT_TRUE(material->linked());
  EffectElement_Sprite3D node;
  node.sprite().setMaterial(*material);
  node.sprite().width = 0.5f;
  node.sprite().height = 0.5f;
  // A cyan texel tinted yellow by the current colour draws green.
  GLuint texture = 0;
  ::glGenTextures(1, &texture);
  ::glBindTexture(GL_TEXTURE_2D, texture);
  const std::uint32_t cyan = 0xFFFFFF00u;  // bytes R, G, B, A: 0, 255, 255, 255
  ::glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, &cyan);
  ::glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  graphics->setColor(ColorRgba4u8{255, 255, 0, 255});
  ::glClearColor(0, 0, 0, 1);
  ::glClear(GL_COLOR_BUFFER_BIT);

  // Placed at (0.5, 0.5) of the view, which the 8 x 8 surface shows from
  // pixel 4 to 8 each way; the quad covers pixels 5 and 6.
  float matrices[48] = {};
  for (int m = 0; m < 3; ++m) {
    // d * 5 steps along the diagonal (0, 5, 10, 15), so each of the three matrices starts as the
    // identity. Elements 12 and 13 then move it by 0.5 in x and y.
    for (int d = 0; d < 4; ++d) matrices[m * 16 + d * 5] = 1.0f;
    matrices[m * 16 + 12] = matrices[m * 16 + 13] = 0.5f;
  }
  // Pass 0 of the material is begun so that render can bind its attributes through the returned
  // parameters.
  PassParameters_* pass = material->beginPass(*context, 0);
  node.sprite().render(*graphics, pass, matrices, 0);
  // Packs the read-back bytes as 0xRRGGBBAA, so opaque green is 0x00FF00FF and opaque black is
  // 0x000000FF.
  const auto pixel = [](int x, int y) {
    std::uint8_t rgba[4] = {};
    ::glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return std::uint32_t{rgba[0]} << 24 | std::uint32_t{rgba[1]} << 16 | std::uint32_t{rgba[2]} << 8 |
           rgba[3];
  };
  EXPECT_EQ(pixel(5, 5), 0x00FF00FFu);
  EXPECT_EQ(pixel(6, 6), 0x00FF00FFu);
  EXPECT_EQ(pixel(2, 2), 0x000000FFu);
  // (5, 2) shares the quad's x range but lies below it, so it checks the vertical extent on its
  // own.
  EXPECT_EQ(pixel(5, 2), 0x000000FFu);
  ::glDeleteTextures(1, &texture);
}

}  // namespace
