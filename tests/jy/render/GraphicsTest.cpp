// The per-frame graphics interface: locking, clearing, the viewport flip,
// culling under mirrored matrices, the camera and model matrices, and the
// vertex layout of the immediate-mode stream.
#include "jy/render/Graphics.h"

#include <GLES2/gl2.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/support/TextureFixtures.h"

#include "jy/render/PassParameters.h"
#include "jy/render/RenderableRegister.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Light.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/support/GlRecorder.h"

namespace {

using JyTest::GlRecorder;
using Calls = std::vector<std::string>;

// Compares the whole m array byte for byte, so two matrices match only if every element has the
// identical bit pattern; a zero of the other sign counts as different.
bool sameMatrix(const Jy::Matrix_float& a, const Jy::Matrix_float& b) {
  return std::memcmp(a.m, b.m, sizeof(a.m)) == 0;
}

// The fixture's surface as the window, counting what the context asks of it.
class CountingView final : public Jy::GlView {
 public:
  // Holds a reference, so the wrapped surface must outlive this view; every override forwards to
  // it.
  explicit CountingView(Jy::GlView& view) : view_(view) {}
  // The call is counted before forwarding, so it counts even when the surface fails to become
  // current.
  bool makeCurrent() override {
    ++makeCurrentCalls;
    return view_.makeCurrent();
  }
  bool swap() override { return view_.swap(); }
  void setBackFrameBuffer() override { view_.setBackFrameBuffer(); }
  void setDisplay(Jy::Display* display) override { view_.setDisplay(display); }
  Jy::Display* display() const override { return view_.display(); }
  void setAutoresizesSurface(bool on) override { view_.setAutoresizesSurface(on); }

  // Read by the lock test to tell which locks make the context current again.
  int makeCurrentCalls = 0;

 private:
  Jy::GlView& view_;
};

// A 480-row display on an 8 x 8 surface: the graphics only does arithmetic
// with the display's height.
class GraphicsTest : public JyTest::GlFixture {
 protected:
  // Installs the counting view as the global window before the context is built, so the context's
  // makeCurrent calls pass through it; the graphics is built on the 320 x 480 display's context,
  // not the fixture's.
  void SetUp() override {
    GlFixture::SetUp();
    tall = std::make_unique<Jy::Display>(Jy::DisplayConfig{320, 480});
    counting = std::make_unique<CountingView>(*surface);
    Jy::gWindow = counting.get();
    tallContext = std::make_unique<Jy::GraphicsContext>(*tall);
    graphics = std::make_unique<Jy::Graphics>(*tallContext);
  }
  // Destroys the graphics before the context it was built on, and restores the fixture's surface
  // as the window before the counting view is destroyed with the fixture.
  void TearDown() override {
    graphics.reset();
    tallContext.reset();
    Jy::gWindow = surface.get();
    GlFixture::TearDown();
  }

  std::unique_ptr<Jy::Display> tall;
  std::unique_ptr<CountingView> counting;
  std::unique_ptr<Jy::GraphicsContext> tallContext;
  std::unique_ptr<Jy::Graphics> graphics;
};

TEST_F(GraphicsTest, TheFirstLockSetsTheDefaultsLaterLocksOnlyTheViewport) {
  GlRecorder recorder;
  // Counts are compared against this baseline, so calls made during setup do not matter.
  const int before = counting->makeCurrentCalls;
  graphics->lock();
  EXPECT_EQ(counting->makeCurrentCalls, before + 1);
  EXPECT_EQ(Jy::Graphics::active(), graphics.get());
  EXPECT_EQ(graphics->shadingMode, 1);
  // The defaults come in this order and end with a viewport spanning the whole 320 x 480 display.
  EXPECT_EQ(recorder.calls(),
            (Calls{GlRecorder::call("glDisable", GL_CULL_FACE), GlRecorder::call("glDisable", GL_BLEND),
                   GlRecorder::call("glDepthFunc", GL_LEQUAL),
                   GlRecorder::call("glBlendFunc", GL_SRC_ALPHA, GL_ZERO),
                   GlRecorder::call("glViewport", 0, 0, 320, 480)}));
  // Queries the real state as well, so the default is checked in GL and not only in the recorded
  // calls.
  GLint depthFunction = 0;
  glGetIntegerv(GL_DEPTH_FUNC, &depthFunction);
  EXPECT_EQ(depthFunction, GL_LEQUAL);

  recorder.clear();
  // Flipped against the 480-row display: y becomes 480 - 20 - 40 = 420.
  graphics->setViewport(10, 20, 30, 40);
  graphics->unlock();
  graphics->lock();
  // Relocking the graphics that is already active does not make the context current again.
  EXPECT_EQ(counting->makeCurrentCalls, before + 1);
  // One viewport call comes from setViewport itself, the other from the lock re-applying the
  // stored viewport.
  EXPECT_EQ(recorder.calls(), (Calls{GlRecorder::call("glViewport", 10, 420, 30, 40),
                                     GlRecorder::call("glViewport", 10, 420, 30, 40)}));

  // Another graphics becomes active; coming back makes the context current
  // again but sets no defaults a second time.
  Jy::Graphics other(*tallContext);
  other.lock();
  recorder.clear();
  graphics->lock();
  // Two more: one when the other graphics locked, and one when this graphics took over again.
  EXPECT_EQ(counting->makeCurrentCalls, before + 3);
  EXPECT_EQ(recorder.calls(), (Calls{GlRecorder::call("glViewport", 10, 420, 30, 40)}));
}

TEST_F(GraphicsTest, ClearTakesTheMaskBitsAndAlwaysClearsDepth) {
  struct Case {
    std::uint32_t mask;
    bool depthWrites;
    Calls calls;
  };
  // The read of the depth write mask appears only in the cases that clear depth.
  const std::string readMask = GlRecorder::call("glGetBooleanv", GL_DEPTH_WRITEMASK, &tall);
  // Going by the expected calls, bit 1 selects colour, 2 depth and 4 stencil, and the 0xF0 bits
  // are dropped; a depth clear with writes off turns writes on, clears, then turns them off again.
  const Case cases[] = {
      {0, false, {GlRecorder::call("glClear", 0)}},
      {1, false, {GlRecorder::call("glClear", GL_COLOR_BUFFER_BIT)}},
      {4 | 0xF0, false, {GlRecorder::call("glClear", GL_STENCIL_BUFFER_BIT)}},
      {2, true, {readMask, GlRecorder::call("glClear", GL_DEPTH_BUFFER_BIT)}},
      {2,
       false,
       {readMask, GlRecorder::call("glDepthMask", 1), GlRecorder::call("glClear", GL_DEPTH_BUFFER_BIT),
        GlRecorder::call("glDepthMask", 0)}},
      {7,
       false,
       {readMask, GlRecorder::call("glDepthMask", 1),
        GlRecorder::call("glClear", GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT),
        GlRecorder::call("glDepthMask", 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    // Sets the starting write mask in real GL, so clear finds it as each case expects.
    glDepthMask(c.depthWrites ? GL_TRUE : GL_FALSE);
    // Created after glDepthMask, so that setup call is not recorded.
    GlRecorder recorder;
    graphics->clear(c.mask);
    EXPECT_EQ(recorder.calls(), c.calls);
    GLboolean writes = GL_FALSE;
    // Whatever clear did to the write mask, it must end as it started.
    glGetBooleanv(GL_DEPTH_WRITEMASK, &writes);
    EXPECT_EQ(writes != GL_FALSE, c.depthWrites);
  }
  // Checks that no case left a GL error behind.
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(GraphicsTest, TheClearColourIsEachByteOver255) {
  GlRecorder recorder;
  // 255 / 255 = 1.0, 102 / 255 = 0.4, 0 / 255 = 0.0 and 51 / 255 = 0.2.
  graphics->setClearColor(Jy::ColorRgba4u8{255, 102, 0, 51});
  EXPECT_EQ(recorder.calls(), (Calls{GlRecorder::call("glClearColor", 1.0f, 0.4f, 0.0f, 0.2f)}));
}

TEST_F(GraphicsTest, TheViewportIsFlippedAgainstTheCurrentTargetsHeight) {
  GlRecorder recorder;
  // On the back buffer y is flipped against 480 rows: 480 - 0 - 50 = 430.
  graphics->setViewport(0, 0, 100, 50);
  Jy::FrameBuffer* target = tallContext->addFrameBuffer(
      Jy::FrameBufferConfig{64, 32, 0, Jy::kFrameBufferColorFormat, Jy::kFrameBufferDepthFormat});
  ASSERT_NE(target, nullptr);
  // While the 64 x 32 target is current the flip uses 32 rows: 32 - 0 - 8 = 24, then 32 - 2 - 8 =
  // 22.
  tallContext->setFrameBuffer(*target);
  graphics->setViewport(0, 0, 16, 8);
  graphics->setViewport(4, 2, 16, 8);
  tallContext->setBackFrameBuffer();
  // On the display again: 480 - 480 - 0 = 0.
  graphics->setViewport(0, 480, 10, 0);
  EXPECT_EQ(
      recorder.named("glViewport"),
      (Calls{GlRecorder::call("glViewport", 0, 430, 100, 50), GlRecorder::call("glViewport", 0, 24, 16, 8),
             GlRecorder::call("glViewport", 4, 22, 16, 8), GlRecorder::call("glViewport", 0, 0, 10, 0)}));
  // The stored viewport keeps the unflipped values the caller gave.
  EXPECT_EQ(graphics->viewport(), (Jy::Graphics::Viewport{0, 480, 10, 0}));
}

TEST_F(GraphicsTest, MirroredModelMatricesSwapTheCulledFaces) {
  Jy::Matrix_float mirrored = Jy::Matrix_float::identity;
  // Negating one diagonal element mirrors x, which reverses the winding of every face.
  mirrored.m[0] = -1.0f;
  graphics->setModelMatrix(mirrored);
  // Under the mirror a back-face request culls GL front faces, and a front request culls GL back
  // faces.
  graphics->setFaceCulling(Jy::FaceCulling::back);
  EXPECT_EQ(tallContext->cullFace, static_cast<std::uint32_t>(GL_FRONT));
  EXPECT_TRUE(tallContext->cullingEnabled);
  graphics->setFaceCulling(Jy::FaceCulling::none);
  EXPECT_FALSE(tallContext->cullingEnabled);
  graphics->setFaceCulling(Jy::FaceCulling::front);
  EXPECT_EQ(tallContext->cullFace, static_cast<std::uint32_t>(GL_BACK));

  // A mirroring view taken from a camera does not re-evaluate a request
  // that is made again...
  graphics->setModelMatrix(Jy::Matrix_float::identity);
  Jy::Fp::OrthoCamera mirror;
  mirror.localMatrix.m[0] = -1.0f;
  GlRecorder recorder;
  // A mirroring view with an identity model leaves the combined transform mirrored.
  graphics->setCamera(mirror);
  graphics->setFaceCulling(Jy::FaceCulling::front);
  // The request equals the front request already stored above, so no GL call is made even though
  // the mirroring now comes from the camera.
  EXPECT_EQ(recorder.calls(), Calls{});
  // ...every model matrix does.
  graphics->setModelMatrix(Jy::Matrix_float::identity);
  // Setting the model matrix re-evaluates the stored request against the mirrored view, so front
  // culling becomes GL back.
  EXPECT_EQ(recorder.calls(), (Calls{GlRecorder::call("glCullFace", GL_BACK)}));
  // The stored request stays as asked; only the GL face is swapped.
  EXPECT_EQ(graphics->faceCulling(), Jy::FaceCulling::front);
}

TEST_F(GraphicsTest, TexturesAreBoundOnlyWhenTheyChange) {
  const std::uint8_t texel[4] = {1, 2, 3, 4};
  Jy::SharedPointer<Jy::PlaneTexture> held(new Jy::PlaneTexture());
  Jy::PlaneTexture& texture = *held;
  ASSERT_TRUE(JyTest::fillPixels(texture, 1, 1, Jy::PixelFormat::R8G8B8A8, texel));
  JyTest::addNamed("t", texture);
  // Uploaded so it has a GL name on this context to bind.
  texture.upload(*tallContext, true);
  GlRecorder recorder;
  // Only the first call binds; the repeat is skipped, and nullptr records no bind.
  graphics->setTexture(&texture);
  graphics->setTexture(&texture);
  graphics->setTexture(nullptr);
  EXPECT_EQ(
      recorder.calls(),
      (Calls{GlRecorder::call("glBindTexture", GL_TEXTURE_2D, JyTest::glNameOn(*tallContext, texture))}));
  EXPECT_EQ(graphics->texture(), nullptr);
  // Releases the texture's GL object while the context is still alive.
  texture.removeFrom(*tallContext);
}

TEST_F(GraphicsTest, SetCameraLoadsItsPlacementAndProjection) {
  Jy::Fp::PerspectiveCamera perspective;
  perspective.perspectiveFrustum.set(1.1f, 1.5f, 0.5f, 80.0f);
  perspective.localMatrix.m[12] = 3.0f;
  perspective.localMatrix.m[14] = -2.0f;
  Jy::Fp::OrthoCamera ortho;
  ortho.orthoFrustum.set(-2.0f, 2.0f, -1.0f, 1.0f, 1.0f, 10.0f);
  ortho.localMatrix.m[13] = 5.0f;

  for (Jy::Fp::Camera* camera :
       {static_cast<Jy::Fp::Camera*>(&perspective), static_cast<Jy::Fp::Camera*>(&ortho)}) {
    // Cleared so the test sees exactly what setCamera puts in changeMask.
    graphics->changeMask = 0;
    graphics->setCamera(*camera);
    // For either camera kind setCamera leaves changeMask at exactly 1.
    EXPECT_EQ(graphics->changeMask, 1u);
    Jy::Matrix_float projection;
    // The expected projection is built from the camera's own frustum with the same loader.
    camera->frustum().load_openGl(projection);
    EXPECT_TRUE(sameMatrix(graphics->projectionMatrix(), projection));
    EXPECT_TRUE(sameMatrix(graphics->cameraMatrix(), camera->worldMatrix()));
    EXPECT_TRUE(sameMatrix(graphics->viewMatrix(), camera->viewMatrix()));
    EXPECT_EQ(graphics->frustum(), &camera->frustum());
    EXPECT_EQ(graphics->camera(), camera);
  }
  // A stale camera is brought up to date: moved after the last set, its new
  // placement is what the graphics takes.
  graphics->setCamera(perspective);
  perspective.localMatrix.m[12] = 7.0f;
  // Marks the transform dirty so the changed local matrix reaches the world matrix that setCamera
  // takes.
  perspective.setDirty(Jy::Fp::Space::dirtyTransform);
  graphics->setCamera(perspective);
  EXPECT_EQ(graphics->cameraMatrix().m[12], 7.0f);
  // The camera now sits at (7, 0, -2), so the view matrix must bring that point to the origin in x
  // and z.
  const Jy::Point3_float eye = graphics->viewMatrix().transformPoint(Jy::Point3_float{7.0f, 0.0f, -2.0f});
  EXPECT_NEAR(eye.x, 0.0f, 1e-6f);
  EXPECT_NEAR(eye.z, 0.0f, 1e-6f);
  // The model-view matrix is the model matrix, then the view; the model
  // matrix stays when the camera changes.
  Jy::Matrix_float model = Jy::Matrix_float::identity;
  // The model's origin lands at (7, 0, -2) in the world, where the camera is, so model then view
  // takes it to x = z = 0.
  model.m[12] = 7.0f;
  model.m[14] = -2.0f;
  graphics->setModelMatrix(model);
  const Jy::Point3_float origin =
      graphics->modelViewMatrix().transformPoint(Jy::Point3_float{0.0f, 0.0f, 0.0f});
  EXPECT_NEAR(origin.x, 0.0f, 1e-6f);
  EXPECT_NEAR(origin.z, 0.0f, 1e-6f);
  // Changing the camera replaces view and projection but leaves the model matrix.
  graphics->setCamera(ortho);
  EXPECT_TRUE(sameMatrix(graphics->modelMatrix(), model));
}

TEST_F(GraphicsTest, DirectionalLightSetsTheModelMatrixAndAmbientDoesNot) {
  Jy::Fp::Transformable parent;
  parent.localMatrix.m[12] = 10.0f;
  Jy::Fp::DirectionalLight light;
  light.localMatrix.m[14] = 2.0f;
  // The light's world matrix combines the parent's x = 10 with its own z = 2.
  parent.appendChild(light);
  int counter = 0;
  // setOn counts the light in counter and loads its world matrix as the model matrix.
  light.setOn(counter, graphics.get());
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(graphics->modelMatrix().m[12], 10.0f);
  EXPECT_EQ(graphics->modelMatrix().m[14], 2.0f);

  Jy::Fp::AmbientLight ambient;
  ambient.localMatrix.m[12] = -4.0f;
  // An ambient light neither counts itself nor changes the model matrix, which keeps x = 10.
  ambient.setOn(counter, graphics.get());
  EXPECT_EQ(counter, 1);
  EXPECT_EQ(graphics->modelMatrix().m[12], 10.0f);
  // Detaches both from the hierarchy before the stack objects are destroyed.
  parent.remove();
  light.remove();
}

TEST(SimpleGraphicsStreamer, LaysTheElementsOutInTableOrder) {
  struct Case {
    std::uint32_t format;
    int stride;
    int position, normal, colour, texCoord;  // offsets, -1 for none
  };
  // Strides follow from the offsets: position and normal take 12 bytes each, colour 4 and the
  // texture coordinate 8; for example 0 + 12 + 12 + 8 = 32 in the first case, 12 + 8 = 20 in the
  // fourth, and an empty format gives stride 0.
  const Case cases[] = {
      {0x1E3, 32, 0, 12, -1, 24},
      {0x10, 4, -1, -1, 0, -1},
      {0x080 | 0x020 | 0x010 | 0x001, 36, 0, 12, 24, 28},
      {0x100 | 0x002, 20, 0, -1, -1, 12},
      {0x0, 0, -1, -1, -1, -1},
  };
  // One streamer is begun once per case, so each begin must fully replace the previous layout.
  Jy::SimpleGraphicsStreamer streamer;
  std::uint8_t external[64];
  streamer.attach(external);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    // Nonzero counts prove that begin resets both to 0.
    streamer.vertexCount = 5;
    streamer.externalVertexCount = 5;
    streamer.begin(true, c.format);
    // Offsets are measured from staging; a null element pointer means the format has no such
    // element.
    const auto offset = [&](const std::uint8_t* element) {
      return element == nullptr ? -1 : static_cast<int>(element - streamer.staging);
    };
    EXPECT_EQ(streamer.stride, c.stride);
    EXPECT_EQ(offset(streamer.position), c.position);
    EXPECT_EQ(offset(streamer.normal), c.normal);
    EXPECT_EQ(offset(streamer.colour), c.colour);
    EXPECT_EQ(offset(streamer.texCoord), c.texCoord);
    EXPECT_EQ(streamer.vertexCount, 0);
    EXPECT_EQ(streamer.externalVertexCount, 0);
    EXPECT_EQ(streamer.format, c.format);
  }
}

// An empty text type, enough to be registered by address.
struct Text final : Jy::RenderableTextBase {};

TEST(RenderableRegister, HoldsEachTextOnceInOrder) {
  Jy::RenderableRegister texts;
  Text a, b, c, stranger;
  texts.registerRenderable(a);
  texts.registerRenderable(b);
  // Registering a text that is already held adds nothing, so the count stays 3.
  texts.registerRenderable(a);
  texts.registerRenderable(c);
  ASSERT_EQ(texts.renderables().count, 3);
  texts.unRegisterRenderable(b);
  // Unregistering a text that was never registered is ignored.
  texts.unRegisterRenderable(stranger);
  ASSERT_EQ(texts.renderables().count, 2);
  // Removal keeps the remaining entries in order.
  EXPECT_EQ(texts.renderables()[0], &a);
  EXPECT_EQ(texts.renderables()[1], &c);
  // The font manager is such a register.
  Jy::fontManager.registerRenderable(a);
  Jy::fontManager.unRegisterRenderable(a);
  EXPECT_EQ(Jy::fontManager.renderables().count, 0);
}

}  // namespace

TEST_F(GraphicsTest, ImmediateVerticesDrawAsAStripInThePassAttributesWithTheCurrentColour) {
  graphics->lock();
  Jy::PassParameters_ pass{};
  // -1 marks the attributes the pass does not use.
  for (std::int16_t& a : pass.attributes) a = -1;
  pass.attributes[Jy::PassParameters_::attributePos] = 0;
  pass.attributes[Jy::PassParameters_::attributeTex0] = 1;
  pass.attributes[Jy::PassParameters_::attributeColor] = 2;
  // 255, 0, 51, 255 become 1.0, 0.0, 0.2, 1.0 in the constant colour of attribute 2.
  graphics->setColor(Jy::ColorRgba4u8{255, 0, 51, 255});
  const auto stream = [&](int vertices) {
    graphics->streamer.begin(true, 0x183);  // position and texture coordinate
    for (int v = 0; v < vertices; ++v) {
      // Each coordinate is given before its position; the expected third vertex pairs position 2
      // with coordinate 2.
      graphics->texCoord0_float(0.5f, static_cast<float>(v));
      graphics->position_float(static_cast<float>(v), 2.0f, 3.0f);
    }
    graphics->end();
  };
  {
    // Without a pass nothing is drawn, but the vertices are laid out.
    GlRecorder recorder;
    stream(3);
    // With no pass set, end issues no GL call.
    EXPECT_TRUE(recorder.calls().empty());
    float third[5];
    // The third vertex starts at byte 2 * 20 = 40: position (2, 2, 3), then coordinate (0.5, 2).
    std::memcpy(third, graphics->immediateVertices() + 2 * 20, sizeof third);
    const float expected[5] = {2.0f, 2.0f, 3.0f, 0.5f, 2.0f};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(third[k], expected[k]) << k;
  }
  graphics->setImmediatePass(&pass);
  GlRecorder recorder;
  // More vertices than the store holds: the later ones are dropped.
  stream(Jy::Graphics::kImmediateVertices + 5);
  EXPECT_EQ(recorder.named("glBufferData"),
            Calls{GlRecorder::call("glBufferData", GL_ARRAY_BUFFER, Jy::Graphics::kImmediateVertices * 20,
                                   "p", GL_STREAM_DRAW)});
  EXPECT_EQ(recorder.named("glVertexAttribPointer"),
            (Calls{GlRecorder::call("glVertexAttribPointer", 0, 3, GL_FLOAT, 0, 20, nullptr),
                   GlRecorder::call("glVertexAttribPointer", 1, 2, GL_FLOAT, 0, 20, "p")}));
  EXPECT_EQ(recorder.named("glVertexAttrib4f"),
            Calls{GlRecorder::call("glVertexAttrib4f", 2, 1.0f, 0.0f, 0.2f, 1.0f)});
  EXPECT_EQ(recorder.named("glDrawArrays"),
            Calls{GlRecorder::call("glDrawArrays", GL_TRIANGLE_STRIP, 0, Jy::Graphics::kImmediateVertices)});
  // The external count is 0 after end.
  EXPECT_EQ(graphics->streamer.externalVertexCount, 0);
  // Clears the pass pointer before the local pass goes out of scope.
  graphics->setImmediatePass(nullptr);
}
