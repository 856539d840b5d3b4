// Drawing particle emitters: the sprite vertex fill (positions, mirror and
// tile layouts, orientations, velocity-aligned quads), the specialised fill
// loops against the general one, the two alternating buffers, the quad
// limit and the scratch path, and pixels on a headless context.

#include <GLES2/gl2.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "jy/core/SharedPointer.h"
#include "jy/render/Graphics.h"
#include "jy/io/InputStream.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Frustum.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/MultiStreamStaticMesh.h"
#include "jy/scene/ParticleEmitter.h"
#include "tests/jy/render/GlFixture.h"
#include "tests/jy/scene/ParticleTestSupport.h"
#include "tests/jy/scene/VertexColourMaterial.h"
#include "tests/support/GlRecorder.h"
#include "tools/jym/MeshBuilders.h"
#include "tools/jym/StaticMeshWriter.h"

using namespace Jy;
using namespace Jy::Fp;
using JyTest::GlRecorder;

namespace {

using E = ParticleEmitter;

using SceneTest::constant;

ParticleParameter keyed(std::vector<ParticleParameter::Key> keys) {
  ParticleParameter p;
  for (const auto& k : keys) p.keys.add(k);
  return p;
}

// An emitter with room for `capacity` particles of size 1, white and
// opaque, none alive.
SharedPointer<ParticleEmitter> emitter(std::int32_t capacity, std::uint32_t flags = E::flagLoop) {
  SharedPointer<ParticleEmitter> e(new ParticleEmitter);
  e->flags = flags;
  // The pool size caps how many particles spawn may add, and spawn itself does not check it.
  e->allocatePool(capacity);
  // Tests that call process start their particles from this OmniZ shape, while particles placed by
  // spawn ignore it.
  e->setShape(new ParticleEmitterShape_OmniZ);
  // Unit size across and up, with white and opaque colour curves, make a spawned particle a unit
  // quad, so the fill tests expect half extents of 0.5.
  for (int c : {E::curveSizeAcross, E::curveSizeUp, E::curveRed, E::curveGreen, E::curveBlue, E::curveAlpha})
    e->parameters[c] = constant(1.0f);
  e->parameters[E::curveSizeLower] = e->parameters[E::curveSizeUpper] = constant(1.0f);
  // A speed factor of 1 keeps the speed term of a stretched quad equal to stretch[1] times the
  // speed, which the velocity test's extents assume.
  e->parameters[E::curveSpeedFactor] = constant(1.0f);
  return e;
}

// Adds a live particle at the position.
Particle& spawn(ParticleEmitter& e, Point3_float at, std::uint32_t flags = 0) {
  // Takes the slot just past the live ones and grows count, so callers must stay within the
  // capacity given to emitter.
  Particle& p = e.particles()[e.count++];
  // Resetting the whole slot clears velocity, frame and anything left from earlier use before the
  // fields below are set.
  p = Particle{};
  p.position = at;
  p.flags = flags;
  p.size = 1.0f;
  return p;
}

// Nine floats per vertex, 36 bytes: position, texture coordinates and colour. Four vertices make
// the 144 bytes per particle seen in the buffer sizes below.
struct Vertex {
  float x, y, z, u, v, r, g, b, a;
};

std::vector<Vertex> fill(const ParticleEmitter& e, DisplayOrientation orientation = 0,
                         const Matrix_float& camera = Matrix_float::identity) {
  // Four vertices per particle. The returned count is expected to be six per particle, two
  // triangles over the quad's corners.
  std::vector<Vertex> out(static_cast<std::size_t>(e.count) * 4);
  EXPECT_EQ(e.fillSpriteVertexBuffer(out.data(), Matrix_float::identity, camera, orientation), 6 * e.count);
  return out;
}

TEST(ParticleFillTest, AFacingParticleAtTheOriginSpansHalfAUnitEachWay) {
  auto e = emitter(4);
  spawn(*e, {0, 0, 0});
  const std::vector<Vertex> v = fill(*e);
  // Vertices run top left, bottom left, top right, bottom right. With identity matrices and size
  // 1, each corner lies 0.5 from the centre.
  const float expected[4][5] = {
      {-0.5f, 0.5f, 0, 0, 0}, {-0.5f, -0.5f, 0, 0, 1}, {0.5f, 0.5f, 0, 1, 0}, {0.5f, -0.5f, 0, 1, 1}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(v[i].x, expected[i][0], 1e-6f) << i;
    EXPECT_NEAR(v[i].y, expected[i][1], 1e-6f) << i;
    EXPECT_NEAR(v[i].z, expected[i][2], 1e-6f) << i;
    EXPECT_EQ(v[i].u, expected[i][3]) << i;
    EXPECT_EQ(v[i].v, expected[i][4]) << i;
    EXPECT_EQ(v[i].a, 1.0f);
  }
}

TEST(ParticleFillTest, MirrorFlagsAndTilesChooseTheTextureCoordinates) {
  struct Case {
    std::uint32_t particleFlags;
    std::uint32_t textureMode;
    float frame;
    float uv[4][2];
  };
  // Particle flag 2 swaps u, 4 swaps v and 6 swaps both. In mode 1, frame 3 is column 3 of row 0
  // in the 4 x 2 grid, so u runs 0.75 to 1 and v runs 0 to 0.5. In mode 3, the whole part 5 gives
  // column 5 mod 4 = 1 and row 5 / 4 = 1.
  const Case cases[] = {
      {0, 0, 0, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
      {2, 0, 0, {{1, 0}, {1, 1}, {0, 0}, {0, 1}}},
      {4, 0, 0, {{0, 1}, {0, 0}, {1, 1}, {1, 0}}},
      {6, 0, 0, {{1, 1}, {1, 0}, {0, 1}, {0, 0}}},
      // 4 x 2 tiles, frame 5.7: column 1, row 1.
      {0, 3, 5.7f, {{0.25f, 0.5f}, {0.25f, 1}, {0.5f, 0.5f}, {0.5f, 1}}},
      {2, 3, 5.7f, {{0.5f, 0.5f}, {0.5f, 1}, {0.25f, 0.5f}, {0.25f, 1}}},
      {0, 1, 3.0f, {{0.75f, 0}, {0.75f, 0.5f}, {1, 0}, {1, 0.5f}}},
  };
  for (const Case& c : cases) {
    // The texture mode sits in the emitter flags above textureModeShift, next to the loop flag.
    auto e = emitter(1, E::flagLoop | c.textureMode << E::textureModeShift);
    e->tilesAcross = 4;
    e->tilesDown = 2;
    // The frame is set on the slot spawn returns, after spawn has reset it.
    spawn(*e, {0, 0, 0}, c.particleFlags).frame = c.frame;
    const std::vector<Vertex> v = fill(*e);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(v[i].u, c.uv[i][0]) << c.particleFlags << " " << c.frame << " vertex " << i;
      EXPECT_EQ(v[i].v, c.uv[i][1]) << c.particleFlags << " " << c.frame << " vertex " << i;
    }
  }
}

TEST(ParticleFillTest, TheOrientationTurnsTheAcrossAxisAQuarterAtATime) {
  // The across axis of a facing quad is vertex 2 - vertex 0.
  const float across[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  // Each orientation step turns the across axis a quarter turn from +x towards +y: (1, 0), (0, 1),
  // (-1, 0), (0, -1).
  for (DisplayOrientation o = 0; o < 4; ++o) {
    auto e = emitter(1);
    spawn(*e, {3, 4, 5});
    const std::vector<Vertex> v = fill(*e, o);
    EXPECT_NEAR(v[2].x - v[0].x, across[o][0], 1e-6f) << o;
    EXPECT_NEAR(v[2].y - v[0].y, across[o][1], 1e-6f) << o;
    // Vertices 0 and 3 are opposite corners, so their midpoint is the particle's position whatever
    // the turn.
    EXPECT_NEAR((v[0].x + v[3].x) / 2, 3.0f, 1e-6f) << o;
    EXPECT_NEAR((v[0].y + v[3].y) / 2, 4.0f, 1e-6f) << o;
  }
}

TEST(ParticleFillTest, VelocityAlignedQuadsStretchAlongTheMotion) {
  struct Case {
    Vector3_float velocity;
    float stretch[2];
    float speedFactor;
    float halfAcross;  // along x
    float halfUp;      // along y
  };
  // Half lengths along the motion follow 0.5 x (stretch[0] + stretch[1] x speed factor x speed).
  // The third case has no speed term, so it gets 0.5 x 2 = 1 whichever way the particle moves.
  const Case cases[] = {
      {{2, 0, 0}, {1, 0}, 1, 0.5f, 0.5f},
      {{2, 0, 0}, {1, 0.5f}, 1, 1.0f, 0.5f},  // 0.5 x (1 + 0.5 x 1 x 2)
      {{-4, 0, 0}, {2, 0}, 1, 1.0f, 0.5f},
      // At rest, or moving along the view axis, the quad faces the camera
      // at its size instead of degenerating.
      {{0, 0, 0}, {1, 0}, 1, 0.5f, 0.5f},
      {{0, 0, 3}, {1, 0}, 1, 0.5f, 0.5f},
  };
  for (const Case& c : cases) {
    auto e = emitter(1, E::flagLoop | E::kindStretched << E::kindShift);
    e->stretch[0] = c.stretch[0];
    e->stretch[1] = c.stretch[1];
    e->parameters[E::curveSpeedFactor] = constant(c.speedFactor);
    // The particle sits at (1, 1), so each bound below is checked about that centre.
    spawn(*e, {1, 1, 0}).velocity = c.velocity;
    const std::vector<Vertex> v = fill(*e);
    // The bounds start wide so that the first vertex replaces them.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const Vertex& x : v) {
      // A zero velocity, or one along the view axis, gives no direction in the view plane, yet no
      // coordinate may come out NaN.
      EXPECT_FALSE(std::isnan(x.x) || std::isnan(x.y) || std::isnan(x.z));
      minX = std::min(minX, x.x);
      maxX = std::max(maxX, x.x);
      minY = std::min(minY, x.y);
      maxY = std::max(maxY, x.y);
    }
    EXPECT_NEAR(minX, 1 - c.halfAcross, 1e-6f) << c.velocity.x << " " << c.velocity.z;
    EXPECT_NEAR(maxX, 1 + c.halfAcross, 1e-6f) << c.velocity.x << " " << c.velocity.z;
    EXPECT_NEAR(minY, 1 - c.halfUp, 1e-6f) << c.velocity.x << " " << c.velocity.z;
    EXPECT_NEAR(maxY, 1 + c.halfUp, 1e-6f) << c.velocity.x << " " << c.velocity.z;
  }
}

TEST(ParticleFillTest, EveryFillLoopWritesWhatTheGeneralOneWrites) {
  const ParticleParameter fade = keyed({{0, 1}, {0.3f, 0.6f}, {0.7f, 0.2f}, {1, 0}});
  const ParticleParameter grow = keyed({{0, 0.5f}, {0.5f, 2}, {1, 1}});
  // A line from 0.2 to 0.9 without keys, set on red and blue in the linear colour cases.
  const ParticleParameter shade{0.2f, 0.9f, {}};
  struct Case {
    std::int32_t variant;
    std::uint32_t kind;
    bool keyedAlpha, keyedSizes, linearColour;
  };
  // Each case pairs the variant setOptimizeType must choose with the kind and curve shapes that
  // lead to it. Together the cases cover variants 1 to 6.
  const Case cases[] = {
      {1, E::kindFacing, false, false, false},   {2, E::kindFacing, false, true, false},
      {3, E::kindFacing, true, false, false},    {5, E::kindFacing, true, false, true},
      {4, E::kindStretched, true, false, false}, {6, E::kindStretched, true, false, true},
  };
  for (const Case& c : cases) {
    // Random spin and mirroring are on, so rotated and mirrored quads are part of the comparison.
    auto e = emitter(300, E::flagLoop | E::flagRandomSpin | E::flagMirrorAcross | c.kind << E::kindShift);
    e->cycleDuration = 1.0f;
    e->parameters[E::curveRate] = constant(200.0f);
    e->parameters[E::curveLifeLower] = constant(0.5f);
    e->parameters[E::curveLifeUpper] = constant(1.5f);
    e->parameters[E::curveSpeedLower] = constant(1.0f);
    e->parameters[E::curveSpeedUpper] = constant(3.0f);
    e->parameters[E::curveSpinUpper] = constant(2.0f);
    e->parameters[E::curveRotation] = ParticleParameter{0.0f, 3.0f, {}};
    e->parameters[E::curveSizeLower] = constant(0.5f);
    e->parameters[E::curveSizeUpper] = constant(2.0f);
    e->startAngleRange[1] = 1.0f;
    e->stretch[1] = 0.25f;
    e->parameters[E::curveSpeedFactor] = ParticleParameter{1.0f, 0.5f, {}};
    if (c.keyedAlpha) e->parameters[E::curveAlpha] = fade;
    if (c.keyedSizes) e->parameters[E::curveSizeAcross] = e->parameters[E::curveSizeUp] = grow;
    if (c.linearColour) e->parameters[E::curveRed] = e->parameters[E::curveBlue] = shade;
    // This runs after every curve is set, because the asserted variant depends on which curves are
    // keyed or linear.
    e->setOptimizeType();
    ASSERT_EQ(e->fillVariant, c.variant);
    // Fifty steps of 1/60 s at 200 a second emit about 166 particles. Lives of 0.5 to 1.5 s keep
    // more than 50 of them alive within the 300 slots.
    for (int i = 0; i < 50; ++i) e->process(1.0f / 60.0f, Matrix_float::identity);
    ASSERT_GT(e->count, 50) << c.variant;

    Matrix_float camera = Matrix_float::identity;
    // A tilted camera means the comparison covers quads that are not aligned with the world axes.
    camera.rotate_float(Vector3_float{0.6f, 0.0f, 0.8f}, 0.7f);
    for (DisplayOrientation o : {0, 3}) {
      // 36 floats per particle: four vertices of nine floats each.
      std::vector<float> general(static_cast<std::size_t>(e->count) * 36);
      std::vector<float> special(general.size());
      // Variant 0 selects the general loop. Both calls fill particles 0 up to count.
      e->fillSpriteVertices(general.data(), Matrix_float::identity, camera, o, 0, 0, e->count);
      e->fillSpriteVertices(special.data(), Matrix_float::identity, camera, o, c.variant, 0, e->count);
      // memcmp needs bit-identical floats, so a specialised loop must repeat the general loop's
      // arithmetic exactly, not just come close.
      EXPECT_EQ(std::memcmp(general.data(), special.data(), general.size() * sizeof(float)), 0)
          << "variant " << c.variant << " orientation " << o;
    }
  }
}

// ---------------------------------------------------------------- drawing

class ParticleDrawTest : public JyTest::GlFixture {
 protected:
  void SetUp() override {
    JyTest::GlFixture::SetUp();
    // If the base fixture failed to set up its context, there is nothing to build on.
    if (HasFatalFailure()) return;
    graphics = std::make_unique<Graphics>(*context);
    graphics->lock();
    material = new SceneTest::VertexColourMaterial;
    ASSERT_TRUE(material->linked());
    // The material's first pass is the one draw hands to every emitter.
    pass = material->beginPass(*context, 0);
  }
  void TearDown() override {
    // The material is released before graphics and before the base fixture's context goes away.
    material = nullptr;
    graphics.reset();
    JyTest::GlFixture::TearDown();
  }

  // Draws one pass of the emitter with identity matrices.
  void draw(const ParticleEmitter& e) {
    // Three 4 x 4 matrices. Indices 0, 5, 10 and 15 of each are the diagonal, so all three become
    // identity.
    float matrices[48] = {};
    for (int m = 0; m < 3; ++m) {
      for (int d = 0; d < 4; ++d) matrices[m * 16 + d * 5] = 1.0f;
    }
    e.render(*graphics, pass, matrices, 0);
  }

  const std::uint32_t* words(const ParticleEmitter& e) {
    // As the buffer test reads it, word 0 holds the buffer count and words 1 and 2 hold the buffer
    // names.
    return context->simpleMeshNodes().items[e.repositorySlot].words;
  }

  std::unique_ptr<Graphics> graphics;
  SharedPointer<SceneTest::VertexColourMaterial> material;
  PassParameters_* pass = nullptr;
};

TEST_F(ParticleDrawTest, BuffersAreMadeOnceAndDrawsAlternateBetweenThem) {
  auto e = emitter(8);
  e->setMaterial(*material);
  {
    GlRecorder recorder;
    // Two uploads create the buffers only once, yet both calls size them: 8 particles x 144 bytes,
    // no data, dynamic draw.
    e->upload(*context, false);
    e->upload(*context, false);
    EXPECT_EQ(recorder.count("glGenBuffers"), 1);
    EXPECT_EQ(recorder.named("glBufferData"),
              std::vector<std::string>(
                  2, GlRecorder::call("glBufferData", GL_ARRAY_BUFFER, 8 * 144, nullptr, GL_DYNAMIC_DRAW)));
  }
  EXPECT_EQ(words(*e)[0], 2u);
  const std::uint32_t names[2] = {words(*e)[1], words(*e)[2]};
  ASSERT_NE(names[0], 0u);
  ASSERT_NE(names[1], 0u);

  spawn(*e, {0, 0, 0});
  spawn(*e, {0.5f, 0, 0});
  // Draw d binds names[d % 2], so the buffers alternate. Two particles give 12 indices in one
  // element draw.
  for (int d = 0; d < 3; ++d) {
    GlRecorder recorder;
    draw(*e);
    ASSERT_FALSE(recorder.calls().empty());
    EXPECT_EQ(recorder.named("glBindBuffer").front(),
              GlRecorder::call("glBindBuffer", GL_ARRAY_BUFFER, names[d % 2]));
    EXPECT_EQ(recorder.named("glDrawElements"),
              std::vector<std::string>{
                  GlRecorder::call("glDrawElements", GL_TRIANGLES, 12, GL_UNSIGNED_SHORT, nullptr)});
    // The fifth buffer binding of each draw is the context's shared quad index buffer, not one of
    // the emitter's own.
    EXPECT_EQ(recorder.named("glBindBuffer").at(4),
              GlRecorder::call("glBindBuffer", GL_ELEMENT_ARRAY_BUFFER, context->quadIndexBuffer()));
  }

  GlRecorder recorder;
  // Two uploads need two removals: the first deletes nothing, and the second deletes the buffers
  // and zeroes both names.
  e->removeFrom(*context);
  EXPECT_EQ(recorder.count("glDeleteBuffers"), 0);
  e->removeFrom(*context);
  EXPECT_EQ(recorder.count("glDeleteBuffers"), 1);
  EXPECT_EQ(words(*e)[1], 0u);
  EXPECT_EQ(words(*e)[2], 0u);
}

TEST_F(ParticleDrawTest, NothingAliveOrNothingUploadedMakesNoGlCall) {
  auto e = emitter(8);
  e->setMaterial(*material);
  EXPECT_EQ(e->bound(OrthoFrustum{}, Matrix_float::identity), 0);
  {
    GlRecorder recorder;
    spawn(*e, {0, 0, 0});
    // This draw comes before any upload. The clear below drops its calls together with the
    // upload's, so only the second draw is checked.
    draw(*e);  // not uploaded
    // Dropping count to zero leaves an uploaded emitter with nothing alive for the checked draw.
    e->count = 0;
    e->upload(*context, false);
    recorder.clear();
    draw(*e);
    EXPECT_TRUE(recorder.calls().empty());
  }
  spawn(*e, {0, 0, 0});
  EXPECT_EQ(e->bound(OrthoFrustum{}, Matrix_float::identity), 3);
  e->removeFrom(*context);
}

TEST_F(ParticleDrawTest, DrawsStopAtTheQuadIndicesAndTheScratchPathWritesInPieces) {
  // More particles than the shared quad indices cover, on both paths.
  for (const bool mapped : {true, false}) {
    // 20000 particles exceed the 16384 quads the shared indices cover, so the draw is capped at 6
    // x 16384 = 98304 indices.
    auto e = emitter(20000);
    e->setMaterial(*material);
    for (int i = 0; i < 20000; ++i) spawn(*e, {0, 0, 0});
    e->upload(*context, false);
    GlRecorder recorder;
    // A null map answer sends the fill through the scratch buffer in place of a mapped one.
    if (!mapped) recorder.answerMapBuffer(nullptr);
    draw(*e);
    EXPECT_EQ(recorder.named("glDrawElements"),
              std::vector<std::string>{
                  GlRecorder::call("glDrawElements", GL_TRIANGLES, 6 * 16384, GL_UNSIGNED_SHORT, nullptr)})
        << mapped;
    if (!mapped) {
      // Each piece holds as many whole 144-byte quads as the scratch buffer fits. Exactly two
      // pieces are expected, which holds while that is at least 8192 quads.
      const int perPiece = GraphicsContext::kScratchBufferBytes / 144;
      EXPECT_EQ(recorder.named("glBufferSubData"),
                (std::vector<std::string>{
                    GlRecorder::call("glBufferSubData", GL_ARRAY_BUFFER, 0, perPiece * 144, "p"),
                    GlRecorder::call("glBufferSubData", GL_ARRAY_BUFFER, perPiece * 144,
                                     (16384 - perPiece) * 144, "p")}));
    }
    e->removeFrom(*context);
  }
}

TEST_F(ParticleDrawTest, MeshParticlesWithoutAStaticMeshDrawNothing) {
  // The mesh kind with no mesh added issues no GL call, even after upload and with a live
  // particle.
  auto e = emitter(4, E::flagLoop | E::kindMesh << E::kindShift);
  e->setMaterial(*material);
  e->upload(*context, false);
  spawn(*e, {0, 0, 0});
  GlRecorder recorder;
  draw(*e);
  EXPECT_TRUE(recorder.calls().empty());
  e->removeFrom(*context);
}

TEST_F(ParticleDrawTest, MeshParticlesDrawTheirStaticMeshOncePerVisibleParticle) {
  ModelMeta meta;
  meta.add(*material);
  const JyTool::RecordBytes record =
      JyTool::writeStaticMesh(JyTool::staticMesh(JyTool::boxGeometry(0.1f, 0.1f, 0.1f), 0));
  MemoryInputStream stream(record.data(), record.size());
  SharedPointer<MultiStreamStaticMesh> mesh(new MultiStreamStaticMesh);
  ASSERT_TRUE(mesh->load_(stream, meta));
  PerspectiveCamera camera;
  graphics->setCamera(camera);

  auto e = emitter(4, E::flagLoop | E::kindMesh << E::kindShift);
  e->setMaterial(*material);
  e->meshes.add(SharedPointer<Mesh>(mesh.get()));
  e->upload(*context, false);
  // Two in front of the camera, one behind it.
  spawn(*e, {0, 0, -10});
  spawn(*e, {1, 0, -20});
  spawn(*e, {0, 0, 10});
  GlRecorder recorder;
  draw(*e);
  // There is one element draw per visible particle; the one at z = 10 lies behind the camera and
  // is not drawn.
  EXPECT_EQ(recorder.count("glDrawElements"), 2);
  e->removeFrom(*context);
}

TEST_F(ParticleDrawTest, ASeededEmitterDrawsTheSamePixelsEveryRun) {
  // Advances 30 frames, clears to opaque black, draws, and reads back 8 x 8 pixels from the
  // origin.
  const auto run = [&](ParticleEmitter& e) {
    for (int i = 0; i < 30; ++i) e.process(1.0f / 60.0f, Matrix_float::identity);
    ::glClearColor(0, 0, 0, 1);
    ::glClear(GL_COLOR_BUFFER_BIT);
    draw(e);
    std::vector<std::uint8_t> pixels(8 * 8 * 4);
    ::glReadPixels(0, 0, 8, 8, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
  };
  const auto build = [&] {
    auto e = emitter(64);
    e->setMaterial(*material);
    e->cycleDuration = 1.0f;
    // The seed is set before reset, and the test expects both builds to start from the same state.
    e->seed = 77;
    e->parameters[E::curveRate] = constant(60.0f);
    // Lives of 2 s outlast the 0.5 s each run covers, so no particle dies during a run.
    e->parameters[E::curveLifeLower] = e->parameters[E::curveLifeUpper] = constant(2.0f);
    e->parameters[E::curveSpeedLower] = constant(0.5f);
    e->parameters[E::curveSpeedUpper] = constant(1.5f);
    e->parameters[E::curveSizeLower] = e->parameters[E::curveSizeUpper] = constant(0.3f);
    // With green at zero, a lit pixel is magenta, which the count below looks for.
    e->parameters[E::curveGreen] = constant(0.0f);
    e->reset();
    e->upload(*context, false);
    return e;
  };
  auto a = build();
  auto b = build();
  ::glBindTexture(GL_TEXTURE_2D, material->whiteTexture());
  const std::vector<std::uint8_t> first = run(*a);
  int lit = 0;
  for (std::size_t i = 0; i < first.size(); i += 4)
    lit += first[i] == 255 && first[i + 1] == 0 && first[i + 2] == 255;
  EXPECT_GT(lit, 0);
  EXPECT_EQ(run(*b), first);
  // After a reset, a must replay the same frames rather than continue from where its first run
  // stopped.
  a->reset();
  EXPECT_EQ(run(*a), first);
  a->removeFrom(*context);
  b->removeFrom(*context);
}

}  // namespace
