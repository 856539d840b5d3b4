// The application-filled dynamic renderable: its vertex layout, the three
// buffer sets and their counting, locked writes, draw records by index type
// and the previous-set flag, through the GL recording layer; and pixels of
// one drawn in a scene.

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/render/Graphics.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Scene.h"
#include "jy/scene/SimpleDynamicRenderable.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/jy/scene/VertexColourMaterial.h"
#include "tests/support/GlRecorder.h"
#include "tests/support/PlainMaterial.h"

using namespace Jy;
using JyTest::GlRecorder;
using R = Jy::SimpleDynamicRenderable;

namespace {

TEST(SimpleDynamicRenderableTest, ElementsPackInCallOrderAndSlotsReturnAtDestruction) {
  std::int32_t slots[3];
  {
    R r;
    // Offsets follow call order: Float3 takes 12 bytes and Float2 takes 8, so the colour starts at
    // 20 and the stride is 24.
    EXPECT_EQ(r.addVertexElement(VertexElementType::Float3, VertexElementUsage::Position, 0), 0u);
    EXPECT_EQ(r.addVertexElement(VertexElementType::Float2, VertexElementUsage::TexCoord, 0), 12u);
    EXPECT_EQ(r.addVertexElement(VertexElementType::UByte4N, VertexElementUsage::Color, 0), 20u);
    EXPECT_EQ(r.addStream(24), 0);
    // The renderable pointer refers back to the object itself.
    EXPECT_EQ(r.renderable.get(), static_cast<Fp::Renderable*>(&r));
    EXPECT_EQ(r.nSurfaces(), 1);
    // One node slot per buffer set, three in all.
    for (int s = 0; s < 3; ++s) slots[s] = r.slot(s);
  }
  // Freed 0, 1, 2: the last one is handed out first.
  SimpleDynamicRenderable next;
  EXPECT_EQ(next.slot(0), slots[2]);
  EXPECT_EQ(next.slot(1), slots[1]);
  EXPECT_EQ(next.slot(2), slots[0]);
}

class DynamicRenderableGlTest : public JyTest::GlFixture {
 protected:
  void SetUp() override {
    JyTest::GlFixture::SetUp();
    // If the base fixture failed to make a context, nothing below can run.
    if (HasFatalFailure()) return;
    graphics = std::make_unique<Graphics>(*context);
    graphics->lock();
    // Every attribute and uniform starts absent (-1); only position (0) and the first texture
    // coordinate (1) get locations.
    for (std::int16_t& a : pass.attributes) a = -1;
    for (std::int16_t& u : pass.uniforms) u = -1;
    pass.attributes[PassParameters_::attributePos] = 0;
    pass.attributes[PassParameters_::attributeTex0] = 1;
    renderable = std::make_unique<R>();
    renderable->addVertexElement(VertexElementType::Float3, VertexElementUsage::Position, 0);
    renderable->addVertexElement(VertexElementType::Float2, VertexElementUsage::TexCoord, 0);
    // The pass has no colour attribute: this element feeds nothing.
    renderable->addVertexElement(VertexElementType::UByte4N, VertexElementUsage::Color, 0);
    renderable->addStream(24);
    renderable->vertexCount = 10;
    // With a stride of 24 and 16-bit indices, these counts give buffers of 240 and 24 bytes.
    renderable->indexCount = 12;
    renderable->setMaterial(*material);
  }
  void TearDown() override {
    renderable.reset();
    graphics.reset();
    JyTest::GlFixture::TearDown();
  }

  const std::uint32_t* words(std::int32_t set) {
    // The raw words of the context's node for that set. These tests read word 0 (upload count), 1
    // and 3 (vertex buffer and size), and 12 and 13 (index buffer and size).
    return context->simpleMeshNodes().items[renderable->slot(set)].words;
  }

  void draw() {
    float matrices[48] = {};
    renderable->render(*graphics, &pass, matrices, 0);
  }

  std::unique_ptr<Graphics> graphics;
  PassParameters_ pass{};
  SharedPointer<Material> material{new JyTest::PlainMaterial(PureString("m"))};
  std::unique_ptr<R> renderable;
};

TEST_F(DynamicRenderableGlTest, ThreeSetsAreMadeByTheFirstUploadAndDeletedByTheLastRemoval) {
  renderable->indexType = R::index16;
  GlRecorder recorder;
  renderable->upload(*context, false);
  // The second upload creates nothing: 6 glGenBuffers means one vertex and one index buffer for
  // each of the three sets.
  renderable->upload(*context, false);
  EXPECT_EQ(recorder.count("glGenBuffers"), 6);
  std::vector<std::string> sizes;
  for (int s = 0; s < 3; ++s) {
    // Each set gets 10 × 24 = 240 vertex bytes and 12 × 2 = 24 index bytes, allocated without data
    // for streaming.
    sizes.push_back(GlRecorder::call("glBufferData", GL_ARRAY_BUFFER, 240, nullptr, GL_STREAM_DRAW));
    sizes.push_back(GlRecorder::call("glBufferData", GL_ELEMENT_ARRAY_BUFFER, 24, nullptr, GL_STREAM_DRAW));
  }
  EXPECT_EQ(recorder.named("glBufferData"), sizes);
  for (int s = 0; s < 3; ++s) {
    // Word 0 tracks uploads: 2 here, and back to 0 after both removals below.
    EXPECT_EQ(words(s)[0], 2u);
    EXPECT_NE(words(s)[1], 0u);
    EXPECT_EQ(words(s)[3], 240u);
    EXPECT_NE(words(s)[12], 0u);
    EXPECT_EQ(words(s)[13], 24u);
  }
  recorder.clear();
  renderable->removeFrom(*context);
  // Removals are counted against uploads: the first deletes nothing, and the second deletes all
  // six buffers.
  EXPECT_EQ(recorder.count("glDeleteBuffers"), 0);
  renderable->removeFrom(*context);
  EXPECT_EQ(recorder.count("glDeleteBuffers"), 6);
  for (int s = 0; s < 3; ++s) {
    EXPECT_EQ(words(s)[0], 0u);
    EXPECT_EQ(words(s)[1], 0u);
    EXPECT_EQ(words(s)[12], 0u);
  }
}

TEST_F(DynamicRenderableGlTest, DrawRecordsDrawByIndexType) {
  struct Case {
    std::int32_t indexType;
    std::vector<std::string> calls;
    std::vector<std::uintptr_t> offsets;
  };
  // The second draw's byte offset is its first index times the index size: 6 × 2 = 12 and 6 × 4 =
  // 24. indexNone passes first 6 and count 4 straight to glDrawArrays.
  const Case cases[] = {
      {R::index16,
       {GlRecorder::call("glDrawElements", GL_TRIANGLES, 6, GL_UNSIGNED_SHORT, nullptr),
        GlRecorder::call("glDrawElements", GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_SHORT, "p")},
       {0, 12}},
      {R::index32,
       {GlRecorder::call("glDrawElements", GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr),
        GlRecorder::call("glDrawElements", GL_TRIANGLE_STRIP, 4, GL_UNSIGNED_INT, "p")},
       {0, 24}},
      {R::indexNone,
       {GlRecorder::call("glDrawArrays", GL_TRIANGLES, 0, 6),
        GlRecorder::call("glDrawArrays", GL_TRIANGLE_STRIP, 6, 4)},
       {}},
  };
  // The index32 case needs 32-bit element indices from the context.
  ASSERT_TRUE(context->hasElementIndexUint());
  for (const Case& c : cases) {
    renderable->indexType = c.indexType;
    renderable->upload(*context, false);
    renderable->draws[0] = {R::triangles, 0, 6};
    renderable->draws[1] = {R::triangleStrip, 6, 4};
    renderable->drawCount = 2;
    GlRecorder recorder;
    draw();
    std::vector<std::string> drawn =
        recorder.named(c.indexType == R::indexNone ? "glDrawArrays" : "glDrawElements");
    EXPECT_EQ(drawn, c.calls) << c.indexType;
    EXPECT_EQ(recorder.drawElementOffsets(), c.offsets) << c.indexType;
    // Position and texture coordinate; the colour element has no attribute.
    EXPECT_EQ(
        recorder.named("glVertexAttribPointer"),
        (std::vector<std::string>{GlRecorder::call("glVertexAttribPointer", 0, 3, GL_FLOAT, 0, 24, nullptr),
                                  GlRecorder::call("glVertexAttribPointer", 1, 2, GL_FLOAT, 0, 24, "p")}));
    // Enabled arrays form the mask 0b11 = 3, one bit each for locations 0 and 1.
    EXPECT_EQ(context->vertexAttribArrays, 3u);
    recorder.clear();
    // With zero counts the draw issues no GL calls at all, not even binds.
    renderable->draws[0].count = renderable->draws[1].count = 0;
    draw();
    EXPECT_TRUE(recorder.calls().empty()) << c.indexType;
    // Removing the renderable lets the next case's upload recreate the buffers for its own index
    // type.
    renderable->removeFrom(*context);
  }
}

TEST_F(DynamicRenderableGlTest, ATextureElementOfAnotherTypeFeedsAndEnablesNothing) {
  R r;
  r.addVertexElement(VertexElementType::Float3, VertexElementUsage::Position, 0);
  // A Float3 texture coordinate is not fed to location 1: only position is pointed, and the mask
  // is 1.
  r.addVertexElement(VertexElementType::Float3, VertexElementUsage::TexCoord, 0);
  r.addStream(24);
  r.vertexCount = 3;
  r.setMaterial(*material);
  r.upload(*context, false);
  r.draws[0] = {R::triangles, 0, 3};
  r.drawCount = 1;
  GlRecorder recorder;
  float matrices[48] = {};
  r.render(*graphics, &pass, matrices, 0);
  EXPECT_EQ(
      recorder.named("glVertexAttribPointer"),
      std::vector<std::string>{GlRecorder::call("glVertexAttribPointer", 0, 3, GL_FLOAT, 0, 24, nullptr)});
  EXPECT_EQ(context->vertexAttribArrays, 1u);
  r.removeFrom(*context);
}

TEST_F(DynamicRenderableGlTest, ThePreviousSetFlagDrawsTheSetBeforeWhileLocksWriteTheCurrentOne) {
  renderable->indexType = R::index16;
  renderable->upload(*context, false);
  renderable->previousSet = true;
  renderable->currentSet = 0;
  // With previousSet, the set before 0 wraps to 2, the last of the three.
  EXPECT_EQ(renderable->drawnSet(), 2);
  GlRecorder recorder;
  void* vertices = renderable->lockVertexStream(*context, 0);
  ASSERT_NE(vertices, nullptr);
  // 240 bytes is the whole vertex stream: 10 vertices × 24.
  std::memset(vertices, 0, 240);
  EXPECT_TRUE(renderable->unlockVertexStream(*context, 0));
  auto* indices = static_cast<std::uint16_t*>(renderable->lockIndexStream(*context));
  ASSERT_NE(indices, nullptr);
  // Indices are kept below the 10 vertices with i % 10.
  for (int i = 0; i < 12; ++i) indices[i] = static_cast<std::uint16_t>(i % 10);
  EXPECT_TRUE(renderable->unlockIndexStream(*context));
  // The locks bind set 0's buffers, the current set; the draw below binds set 2's.
  EXPECT_EQ(recorder.named("glBindBuffer").front(),
            GlRecorder::call("glBindBuffer", GL_ARRAY_BUFFER, words(0)[1]));
  EXPECT_NE(std::find(recorder.calls().begin(), recorder.calls().end(),
                      GlRecorder::call("glBindBuffer", GL_ELEMENT_ARRAY_BUFFER, words(0)[12])),
            recorder.calls().end());
  recorder.clear();
  renderable->draws[0] = {R::triangles, 0, 12};
  renderable->drawCount = 1;
  draw();
  const std::vector<std::string> binds = recorder.named("glBindBuffer");
  ASSERT_GE(binds.size(), 2u);
  EXPECT_EQ(binds[0], GlRecorder::call("glBindBuffer", GL_ARRAY_BUFFER, words(2)[1]));
  EXPECT_EQ(binds[1], GlRecorder::call("glBindBuffer", GL_ELEMENT_ARRAY_BUFFER, words(2)[12]));
  renderable->removeFrom(*context);
}

TEST_F(DynamicRenderableGlTest, WithoutMappingWritesGoThroughTheScratchBufferAtUnlock) {
  renderable->upload(*context, false);
  GlRecorder recorder;
  // A null map answer makes mapping fail, so the lock hands out a scratch buffer instead.
  recorder.answerMapBuffer(nullptr);
  auto* bytes = static_cast<std::uint8_t*>(renderable->lockVertexStream(*context, 0));
  ASSERT_NE(bytes, nullptr);
  for (int i = 0; i < 240; ++i) bytes[i] = static_cast<std::uint8_t>(i);
  EXPECT_TRUE(renderable->unlockVertexStream(*context, 0));
  // Unlock copies all 240 scratch bytes into the buffer with one glBufferSubData at offset 0.
  EXPECT_EQ(recorder.named("glBufferSubData"),
            std::vector<std::string>{GlRecorder::call("glBufferSubData", GL_ARRAY_BUFFER, 0, 240, "p")});
  ASSERT_EQ(recorder.lastBufferData().size(), 240u);
  EXPECT_EQ(recorder.lastBufferData()[239], 239);
  renderable->removeFrom(*context);
}

TEST_F(DynamicRenderableGlTest, ADynamicRenderableDrawsInAScene) {
  SharedPointer<SceneTest::VertexColourMaterial> colours(new SceneTest::VertexColourMaterial);
  ASSERT_TRUE(colours->linked());
  R quad;
  quad.addVertexElement(VertexElementType::Float3, VertexElementUsage::Position, 0);
  quad.addVertexElement(VertexElementType::UByte4N, VertexElementUsage::Color, 0);
  // A stride of 16: 12 bytes of position, then 4 colour bytes at offset 12.
  quad.addStream(16);
  quad.vertexCount = 4;
  quad.setMaterial(*colours);
  // The quad is moved 5 units along negative z, and its ±20 corners cover the whole view, so pixel
  // (4, 4) falls inside it.
  quad.localMatrix.m[14] = -5.0f;
  quad.upload(*context, false);
  // The lock below writes set 1, the set chosen here.
  quad.currentSet = 1;
  auto* out = static_cast<std::uint8_t*>(quad.lockVertexStream(*context, 0));
  ASSERT_NE(out, nullptr);
  const float corners[4][2] = {{-20, -20}, {20, -20}, {-20, 20}, {20, 20}};
  for (int v = 0; v < 4; ++v) {
    const float position[3] = {corners[v][0], corners[v][1], 0.0f};
    const std::uint8_t red[4] = {255, 0, 0, 255};
    std::memcpy(out + v * 16, position, 12);
    std::memcpy(out + v * 16 + 12, red, 4);
  }
  ASSERT_TRUE(quad.unlockVertexStream(*context, 0));
  quad.draws[0] = {R::triangleStrip, 0, 4};
  quad.drawCount = 1;

  Fp::PerspectiveCamera camera;
  Fp::Scene scene;
  scene.add(camera);
  // Index 0 selects the camera added above.
  scene.cameraIndex = 0;
  scene.addRenderable(quad);
  graphics->setClearColor(ColorRgba4u8{0, 0, 0, 255});
  graphics->clear(3);
  scene.render(*graphics, RenderFlags{});
  std::uint8_t rgba[4] = {};
  ::glReadPixels(4, 4, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  EXPECT_EQ(rgba[0], 255);
  EXPECT_EQ(rgba[1], 0);
  EXPECT_EQ(rgba[3], 255);
  // The renderable leaves the scene before its buffers are removed from the context.
  scene.removeRenderable(quad);
  quad.removeFrom(*context);
}

}  // namespace
