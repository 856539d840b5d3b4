/*
 * Tests of the graphics context's cache of GL state, its extension checks, buffer mapping, simple
 * mesh slots and registry of live contexts, run on the GlFixture's headless context. Most tests
 * make a GlRecorder and compare the exact GL calls the context issues, named and with arguments as
 * GlRecorder::call formats them. Each cached setter sends GL only when the requested value differs
 * from the cached one, and syncCachedStates pushes every cached state again for code that changed
 * GL behind the cache. Some tests build a second context on a Display of their own so that its
 * construction can be recorded.
 */
#include "jy/render/GraphicsContext.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/jy/render/GlFixture.h"
#include "tests/support/FatalCatcher.h"
#include "tests/support/GlRecorder.h"
#include "tests/support/GlTestSupport.h"

namespace {

using GraphicsContextTest = JyTest::GlFixture;
using JyTest::GlRecorder;
using Calls = std::vector<std::string>;

GLint boundTexture2D() {
  GLint value = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &value);
  return value;
}

TEST_F(GraphicsContextTest, ConstructionPushesTheInitialStatesAndBuildsTheQuadIndexBuffer) {
  GlRecorder recorder;
  Jy::Display other(Jy::DisplayConfig{8, 8});
  Jy::GraphicsContext fresh(other);
  Calls states;
  // Only the state calls are kept; the extension string query and the index buffer's own calls are
  // checked separately below.
  for (const std::string& call : recorder.calls()) {
    if (call.rfind("glGetString", 0) != 0 && call.rfind("glGenBuffers", 0) != 0 &&
        call.rfind("glBindBuffer", 0) != 0 && call.rfind("glBufferData", 0) != 0) {
      states.push_back(call);
    }
  }
  Calls expected = {
      GlRecorder::call("glDisable", GL_CULL_FACE),  GlRecorder::call("glCullFace", GL_BACK),
      GlRecorder::call("glDisable", GL_DEPTH_TEST), GlRecorder::call("glDepthMask", 0),
      GlRecorder::call("glDisable", GL_BLEND),      GlRecorder::call("glBlendFunc", GL_ONE, GL_ZERO)};
  // All 16 attribute arrays the cache knows start disabled.
  for (int i = 0; i < 16; ++i) expected.push_back(GlRecorder::call("glDisableVertexAttribArray", i));
  EXPECT_EQ(states, expected);

  const Calls buffers = recorder.named("glBufferData");
  ASSERT_EQ(buffers.size(), 1u);
  // One index buffer upload: 196608 bytes are 98304 16-bit indices, six per quad, so 16384 quads
  // of four vertices span vertices 0 to 65535.
  EXPECT_EQ(buffers[0],
            GlRecorder::call("glBufferData", GL_ELEMENT_ARRAY_BUFFER, 196608, &recorder, GL_STATIC_DRAW));
  // The element array binding is cleared after the upload.
  EXPECT_EQ(recorder.named("glBindBuffer").back(),
            GlRecorder::call("glBindBuffer", GL_ELEMENT_ARRAY_BUFFER, 0));
  EXPECT_NE(fresh.quadIndexBuffer(), 0u);
  EXPECT_EQ(glIsBuffer(fresh.quadIndexBuffer()), GL_TRUE);

  // Two triangles a quad, the second reusing the first's last two vertices
  // backwards; the last quad ends the 16-bit range.
  const std::vector<std::uint8_t>& bytes = recorder.lastBufferData();
  ASSERT_EQ(bytes.size(), 196608u);
  std::vector<std::uint16_t> indices(bytes.size() / 2);
  std::memcpy(indices.data(), bytes.data(), bytes.size());
  EXPECT_EQ(std::vector<std::uint16_t>(indices.begin(), indices.begin() + 12),
            (std::vector<std::uint16_t>{0, 1, 2, 3, 2, 1, 4, 5, 6, 7, 6, 5}));
  EXPECT_EQ(std::vector<std::uint16_t>(indices.end() - 6, indices.end()),
            (std::vector<std::uint16_t>{65532, 65533, 65534, 65535, 65534, 65533}));
}

TEST_F(GraphicsContextTest, ExtensionsAreWholeTokens) {
  struct Case {
    const char* list;
    bool mapBuffer;
    bool anisotropic;
  };
  // A name counts only as a whole space-separated token in any position: a longer token with that
  // prefix or a truncated one does not, and an empty or null list has no extensions.
  const Case cases[] = {
      {"GL_OES_mapbuffer GL_EXT_texture_filter_anisotropic", true, true},
      {"GL_EXT_texture_filter_anisotropic GL_OES_mapbuffer", true, true},
      {"GL_OES_mapbuffer_more GL_EXT_texture_filter_anisotropic", false, true},
      {"GL_OES_mapbuffe GL_EXT_texture_filter_anisotropi", false, false},
      {"GL_OES_depth24 GL_OES_mapbuffer", true, false},
      {"", false, false},
      {nullptr, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list != nullptr ? c.list : "(null)");
    GlRecorder recorder;
    recorder.answerExtensions(c.list);
    Jy::Display other(Jy::DisplayConfig{8, 8});
    Jy::GraphicsContext fresh(other);
    EXPECT_EQ(fresh.hasMapBuffer(), c.mapBuffer);
    EXPECT_EQ(fresh.hasAnisotropicFiltering(), c.anisotropic);
    // Without buffer mapping, writes go through a 2 MiB scratch buffer.
    EXPECT_EQ(fresh.scratchBufferCapacity(), c.mapBuffer ? 0 : 2 * 1024 * 1024);
  }
}

TEST_F(GraphicsContextTest, FaceCullingCallsGlOnlyOnAChange) {
  struct Step {
    Jy::FaceCulling mode;
    Calls calls;
  };
  // A value outside the named modes; its step expects no GL call and leaves culling as it was.
  const auto culling = static_cast<Jy::FaceCulling>(7);
  const Step steps[] = {
      {Jy::FaceCulling::none, {}},
      // The cull face is GL_BACK already: only the switch.
      {Jy::FaceCulling::back, {GlRecorder::call("glEnable", GL_CULL_FACE)}},
      {Jy::FaceCulling::back, {}},
      {Jy::FaceCulling::front, {GlRecorder::call("glCullFace", GL_FRONT)}},
      {Jy::FaceCulling::none, {GlRecorder::call("glDisable", GL_CULL_FACE)}},
      {Jy::FaceCulling::none, {}},
      {Jy::FaceCulling::front, {GlRecorder::call("glEnable", GL_CULL_FACE)}},
      {culling, {}},
      {Jy::FaceCulling::back, {GlRecorder::call("glCullFace", GL_BACK)}},
  };
  GlRecorder recorder;
  for (const Step& step : steps) {
    SCOPED_TRACE(static_cast<int>(step.mode));
    recorder.clear();
    context->setFaceCulling_(step.mode);
    EXPECT_EQ(recorder.calls(), step.calls);
  }
  // After the last step culling is on with GL_BACK, and GL agrees with the cache.
  EXPECT_TRUE(context->cullingEnabled);
  EXPECT_EQ(context->cullFace, static_cast<std::uint32_t>(GL_BACK));
  EXPECT_EQ(glIsEnabled(GL_CULL_FACE), GL_TRUE);
}

TEST_F(GraphicsContextTest, AttributeArraysLeaveBeforeOthersJoinEachFromBitZeroUp) {
  GlRecorder recorder;
  // The argument is a bit mask of arrays: 6 sets bits 1 and 2, so those two are enabled.
  context->setVertexAttribArrayEnable(6);
  EXPECT_EQ(recorder.calls(), (Calls{GlRecorder::call("glEnableVertexAttribArray", 1),
                                     GlRecorder::call("glEnableVertexAttribArray", 2)}));
  recorder.clear();
  // Going from 6 to 5 (bits 0 and 2), array 1 is disabled before array 0 is enabled, and array 2
  // is left alone.
  context->setVertexAttribArrayEnable(5);
  EXPECT_EQ(recorder.calls(), (Calls{GlRecorder::call("glDisableVertexAttribArray", 1),
                                     GlRecorder::call("glEnableVertexAttribArray", 0)}));
  recorder.clear();
  // Only arrays 0 to 15 exist for the cache.
  context->setVertexAttribArrayEnable(0x30005);
  EXPECT_TRUE(recorder.calls().empty());
  // Bits 16 and 17 of 0x30005 are dropped, leaving 5, the mask already cached.
  EXPECT_EQ(context->vertexAttribArrays, 5u);
  context->setVertexAttribArrayEnable(0);
  // Clearing the mask disables arrays 0 and 2, the two still on.
  EXPECT_EQ(recorder.count("glDisableVertexAttribArray"), 2);
}

TEST_F(GraphicsContextTest, SyncPushesEveryStateInOrderAndForgetsTheProgram) {
  std::string log;
  const GLuint program =
      HostTest::buildProgram("attribute vec4 position; void main() { gl_Position = position; }",
                             "void main() { gl_FragColor = vec4(1.0); }", log);
  ASSERT_NE(program, 0u) << log;
  // Every cached state is moved away from its initial value, so the sync's calls show each one.
  context->setFaceCulling_(Jy::FaceCulling::front);
  context->setDepthTest(true);
  context->setDepthWrites(true);
  context->setBlending(true);
  context->setBlendFunction(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // 0x8001 enables arrays 0 and 15.
  context->setVertexAttribArrayEnable(0x8001);

  GlRecorder recorder;
  context->useProgram(program);
  context->useProgram(program);
  // The repeated useProgram is skipped by the cache.
  EXPECT_EQ(recorder.count("glUseProgram"), 1);
  recorder.clear();
  // The sync sends every state in the same order as construction, even though GL already holds
  // each value, and all 16 arrays by the cached mask.
  context->syncCachedStates();
  Calls expected = {GlRecorder::call("glEnable", GL_CULL_FACE),
                    GlRecorder::call("glCullFace", GL_FRONT),
                    GlRecorder::call("glEnable", GL_DEPTH_TEST),
                    GlRecorder::call("glDepthMask", 1),
                    GlRecorder::call("glEnable", GL_BLEND),
                    GlRecorder::call("glBlendFunc", GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA)};
  for (int i = 0; i < 16; ++i) {
    expected.push_back(
        GlRecorder::call(i == 0 || i == 15 ? "glEnableVertexAttribArray" : "glDisableVertexAttribArray", i));
  }
  EXPECT_EQ(recorder.calls(), expected);
  // The cached program is cleared instead of pushed, so the next useProgram goes to GL even with
  // the same name.
  EXPECT_EQ(context->program, 0u);
  // The program GL still has is used again through GL.
  recorder.clear();
  context->useProgram(program);
  EXPECT_EQ(recorder.calls(), (Calls{GlRecorder::call("glUseProgram", program)}));
  context->setVertexAttribArrayEnable(0);
  glDeleteProgram(program);
}

TEST_F(GraphicsContextTest, CachedSettersSkipRepeats) {
  GlRecorder recorder;
  for (int i = 0; i < 2; ++i) {
    context->setDepthTest(true);
    context->setDepthWrites(true);
    context->setBlending(true);
    context->setBlendFunction(GL_ONE, GL_ONE);
  }
  // Only the first pass reaches GL; the second repeats every value and is skipped.
  EXPECT_EQ(recorder.calls(),
            (Calls{GlRecorder::call("glEnable", GL_DEPTH_TEST), GlRecorder::call("glDepthMask", 1),
                   GlRecorder::call("glEnable", GL_BLEND), GlRecorder::call("glBlendFunc", GL_ONE, GL_ONE)}));
  // Both blend factors are packed into one word, one per 16-bit half; with GL_ONE, which is 1,
  // each half reads 0x0001.
  EXPECT_EQ(context->blendFunction, 0x00010001u);
}

TEST_F(GraphicsContextTest, UnbindLetsGoOfTheProgramAndTheFrameBufferWithTheCacheInStep) {
  std::string log;
  const GLuint program =
      HostTest::buildProgram("attribute vec4 position; void main() { gl_Position = position; }",
                             "void main() { gl_FragColor = vec4(1.0); }", log);
  ASSERT_NE(program, 0u) << log;
  context->useProgram(program);
  Jy::FrameBuffer* buffer =
      context->addFrameBuffer(Jy::FrameBufferConfig{4, 4, 0, Jy::kFrameBufferColorFormat, -1});
  ASSERT_NE(buffer, nullptr);
  context->setFrameBuffer(*buffer);
  GLint bound = 0;
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<GLuint>(bound), buffer->frameBuffer());
  // unbind clears GL's program and rebinds the surface's frame buffer, updating the cache to match
  // both.
  context->unbind();
  GLint current = -1;
  glGetIntegerv(GL_CURRENT_PROGRAM, &current);
  EXPECT_EQ(current, 0);
  EXPECT_EQ(context->program, 0u);
  EXPECT_EQ(context->currentFrameBuffer(), nullptr);
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
  EXPECT_EQ(static_cast<unsigned>(bound), surface->framebuffer());
  // The cache agrees with GL: the program is used again.
  GlRecorder recorder;
  context->useProgram(program);
  EXPECT_EQ(recorder.count("glUseProgram"), 1);
  glDeleteProgram(program);
}

TEST_F(GraphicsContextTest, TextureBindsAreCachedUntilASync) {
  GLuint textures[2] = {};
  glGenTextures(2, textures);
  context->bindTexture(0, textures[0]);
  EXPECT_EQ(boundTexture2D(), static_cast<GLint>(textures[0]));
  GlRecorder recorder;
  // A repeat bind of the same texture to the same unit makes no GL call.
  context->bindTexture(0, textures[0]);
  EXPECT_TRUE(recorder.calls().empty());
  // Code that binds behind the cache's back is followed by a sync.
  glBindTexture(GL_TEXTURE_2D, textures[1]);
  context->syncCachedStates();
  // After a sync the unit's binding is unknown, so the next bind is sent to GL whatever the name.
  EXPECT_EQ(context->boundTexture(0), Jy::GraphicsContext::kUnknownBinding);
  context->bindTexture(0, textures[0]);
  EXPECT_EQ(boundTexture2D(), static_cast<GLint>(textures[0]));

  context->bindTexture(3, textures[1]);
  glActiveTexture(GL_TEXTURE3);
  // GL_TEXTURE3 is made active by hand to read back what unit 3 holds.
  EXPECT_EQ(boundTexture2D(), static_cast<GLint>(textures[1]));
  // A deleted texture is bound nowhere.
  context->forgetTexture(textures[1]);
  EXPECT_EQ(context->boundTexture(3), 0u);
  // Units run from 0 to kCachedTextureUnits - 1; an index out of range on either side is fatal.
  EXPECT_FATAL(context->bindTexture(Jy::GraphicsContext::kCachedTextureUnits, 1));
  EXPECT_FATAL(context->boundTexture(-1));
  glDeleteTextures(2, textures);
}

TEST_F(GraphicsContextTest, BuffersAreMappedOnlyWhereTheDriverMapsThem) {
  GLuint buffer = 0;
  glGenBuffers(1, &buffer);
  glBindBuffer(GL_ARRAY_BUFFER, buffer);
  glBufferData(GL_ARRAY_BUFFER, 16, nullptr, GL_DYNAMIC_DRAW);
  const std::uint8_t bytes[4] = {1, 2, 3, 4};
  {
    // No extension: no mapping is even tried; the scratch buffer stands in.
    GlRecorder recorder;
    recorder.answerExtensions("GL_OES_rgb8_rgba8");
    Jy::Display other(Jy::DisplayConfig{8, 8});
    Jy::GraphicsContext plain(other);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    recorder.clear();
    void* target = plain.mapBuffer(GL_ARRAY_BUFFER, 4);
    ASSERT_NE(target, nullptr);
    std::memcpy(target, bytes, 4);
    EXPECT_EQ(plain.mapBuffer(GL_ARRAY_BUFFER, 4), nullptr);  // one at a time
    EXPECT_TRUE(plain.unmapBuffer(GL_ARRAY_BUFFER));
    // Unmapping uploads the written scratch bytes with glBufferSubData at offset 0, the only GL
    // call made.
    EXPECT_EQ(recorder.calls(), (Calls{GlRecorder::call("glBufferSubData", GL_ARRAY_BUFFER, 0, 4, bytes)}));
    EXPECT_EQ(recorder.lastBufferData(), std::vector<std::uint8_t>(bytes, bytes + 4));
    // With nothing mapped, unmap returns false.
    EXPECT_FALSE(plain.unmapBuffer(GL_ARRAY_BUFFER));
    // A request above kScratchBufferBytes or of zero bytes gets no pointer.
    EXPECT_EQ(plain.mapBuffer(GL_ARRAY_BUFFER, Jy::GraphicsContext::kScratchBufferBytes + 1), nullptr);
    EXPECT_EQ(plain.mapBuffer(GL_ARRAY_BUFFER, 0), nullptr);
  }
  // Runs only where the GL API has the OES map entry point loaded.
  if (Jy::glApi.MapBufferOES != nullptr) {
    // The extension is there but the driver maps nothing: the scratch buffer
    // again, made on demand.
    GlRecorder recorder;
    recorder.answerExtensions("GL_OES_mapbuffer");
    recorder.answerMapBuffer(nullptr);
    Jy::Display other(Jy::DisplayConfig{8, 8});
    Jy::GraphicsContext mapping(other);
    // With the extension, no scratch buffer is made up front.
    EXPECT_EQ(mapping.scratchBufferCapacity(), 0);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    recorder.clear();
    void* target = mapping.mapBuffer(GL_ARRAY_BUFFER, 4);
    ASSERT_NE(target, nullptr);
    std::memcpy(target, bytes, 4);
    EXPECT_TRUE(mapping.unmapBuffer(GL_ARRAY_BUFFER));
    // The driver map is tried first; only on its null result does the scratch buffer take over,
    // uploaded the same way.
    EXPECT_EQ(recorder.calls(), (Calls{GlRecorder::call("glMapBufferOES", GL_ARRAY_BUFFER, GL_WRITE_ONLY_OES),
                                       GlRecorder::call("glBufferSubData", GL_ARRAY_BUFFER, 0, 4, bytes)}));
    EXPECT_EQ(mapping.scratchBufferCapacity(), 2 * 1024 * 1024);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  glDeleteBuffers(1, &buffer);
}

// A surface kind that owns dynamic buffers, for the repository's slots.
class Surface final : public Jy::SimpleMeshSurfaceManager {};

TEST_F(GraphicsContextTest, SimpleMeshSlotsAreReusedMostRecentlyFreedFirstAndTablesOnlyGrow) {
  Jy::SimpleMeshSurfaceRepository& repository = Jy::simpleMeshSurfaceRepository;
  repository.clear();
  Surface a, b, c, d, e;
  // add returns the slot index, taking fresh slots in order while none is free.
  EXPECT_EQ(repository.add(a), 0);
  EXPECT_EQ(repository.add(b), 1);
  EXPECT_EQ(repository.add(c), 2);
  // updateManagers grows the context's node table to the repository's slot count.
  context->updateManagers();
  ASSERT_EQ(context->simpleMeshNodes().count, 3);
  context->simpleMeshNodes()[1].words[0] = 1;  // b uploaded here
  repository.remove(1);
  repository.remove(0);
  EXPECT_EQ(repository.surface(0), nullptr);
  // Slot 0, freed last, is reused first, then slot 1.
  EXPECT_EQ(repository.add(d), 0);
  EXPECT_EQ(repository.add(e), 1);
  EXPECT_EQ(repository.surface(1), &e);
  // The slot keeps what its last surface left in the node.
  EXPECT_EQ(context->simpleMeshNodes()[1].words[0], 1u);
  // With no free slot left, the same surface a gets a new slot 3, and the node made for a new slot
  // starts all zero.
  EXPECT_EQ(repository.add(a), 3);
  context->updateManagers();
  ASSERT_EQ(context->simpleMeshNodes().count, 4);
  for (std::uint32_t word : context->simpleMeshNodes()[3].words) EXPECT_EQ(word, 0u);
  // Removing a slot past the end, or one already empty, is fatal.
  EXPECT_FATAL(repository.remove(4));
  repository.remove(2);
  EXPECT_FATAL(repository.remove(2));
  repository.clear();
  context->updateManagers();
  // clear empties the slots, but the node table keeps its four entries.
  EXPECT_EQ(context->simpleMeshNodes().count, 4);
}

TEST_F(GraphicsContextTest, ContextsAreKnownWhileTheyLive) {
  const std::uint64_t serial = context->serial();
  // A context is alive only for its pointer and serial together; the right pointer with a wrong
  // serial is not.
  EXPECT_TRUE(Jy::GraphicsContext::isAlive(context.get(), serial));
  EXPECT_FALSE(Jy::GraphicsContext::isAlive(context.get(), serial + 1));
  const Jy::GraphicsContext* gone;
  std::uint64_t goneSerial;
  {
    Jy::Display other(Jy::DisplayConfig{2, 2});
    Jy::GraphicsContext temporary(other);
    gone = &temporary;
    goneSerial = temporary.serial();
    EXPECT_NE(goneSerial, serial);
    // all() lists every living context, the fixture's and this one.
    EXPECT_EQ(Jy::GraphicsContext::all().count, 2);
  }
  // After destruction the pair is no longer known, and the list drops back to one.
  EXPECT_FALSE(Jy::GraphicsContext::isAlive(gone, goneSerial));
  EXPECT_EQ(Jy::GraphicsContext::all().count, 1);
}

TEST(GraphicsContextWithoutWindow, IsAFatalStop) {
  Jy::Display display(Jy::DisplayConfig{2, 2});
  // A plain TEST has no GlFixture, so no window is installed.
  ASSERT_EQ(Jy::gWindow, nullptr);
  // Making a context with no window is a fatal error.
  EXPECT_FATAL(Jy::GraphicsContext{display});
}

}  // namespace
