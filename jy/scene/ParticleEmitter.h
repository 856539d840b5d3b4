#pragma once

// A particle emitter: the renderable of an emitter node. It spawns particles
// from its shape, ages and moves them every step, and is drawn as quads
// facing the camera, quads stretched along the velocity, or small meshes.
// Everything that varies over a cycle or over a particle's life comes from
// 24 curves. The emitter is its own single surface, and an animatable whose
// one switch stops emission.
//
// The simulation is deterministic: every random draw comes from the
// emitter's own generator, which starts from the seed at load and at every
// reset, so the same steps reproduce the same particles bit for bit.

#include <cstdint>
#include <memory>

#include "jy/containers/DynamicArray.h"
#include "jy/core/IString.h"
#include "jy/core/Matrix.h"
#include "jy/core/Random.h"
#include "jy/core/SharedPointer.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/Material.h"
#include "jy/render/SimpleMeshSurfaceRepository.h"
#include "jy/scene/Animatable.h"
#include "jy/scene/Particle.h"
#include "jy/scene/ParticleEmitterShape.h"
#include "jy/scene/ParticleParameter.h"
#include "jy/scene/Renderable.h"

namespace Jy {
class InputStream;
class ModelMeta;
}  // namespace Jy

namespace Jy::Fp {

class ForceField;
class Mesh;

// Sines of i x 2pi/1024 (the step in single precision), by which sprite
// particles are turned; filled by the first emitter made and never changed
// after.
extern float psSinTable[1024];
extern bool psSinTableInitialized;

class ParticleEmitter : public RenderableSurface,
                        public Renderable,
                        public Animatable,
                        private SimpleMeshSurfaceManager {
 public:
  // Flag bits.
  static constexpr std::uint32_t flagMirrorAcross = 0x2;
  static constexpr std::uint32_t flagMirrorUp = 0x4;
  static constexpr std::uint32_t flagLoop = 0x10000;
  // Particles live in the emitter's space and are drawn with the node's
  // world matrix; otherwise in world space.
  static constexpr std::uint32_t flagLocalSpace = 0x20000;
  static constexpr std::uint32_t flagRandomSpin = 0x40000;
  // Public: callers stop and resume emission through it.
  static constexpr std::uint32_t flagEmissionStopped = 0x80000;
  static constexpr std::uint32_t textureModeMask = 0x300000;
  static constexpr int textureModeShift = 20;
  static constexpr std::uint32_t kindMask = 0x6000000;
  static constexpr int kindShift = 25;
  static constexpr std::uint32_t flagInterpolateSpawn = 0x10000000;

  // Texture animation modes.
  static constexpr std::uint32_t textureNone = 0;
  static constexpr std::uint32_t textureFrameRate = 1;
  static constexpr std::uint32_t textureRunsPerLife = 2;
  static constexpr std::uint32_t textureTiled = 3;

  // Particle kinds.
  static constexpr std::uint32_t kindFacing = 0;
  static constexpr std::uint32_t kindStretched = 1;
  static constexpr std::uint32_t kindMesh = 2;
  static constexpr std::uint32_t kindStretchedWithMeshes = 3;

  // Curves.
  enum Curve : int {
    curveRate = 0,
    curveLifeLower = 1,
    curveLifeUpper = 2,
    curveSpeedLower = 3,
    curveSpeedUpper = 4,
    curveSizeLower = 9,
    curveSizeUpper = 10,
    curveSpinLower = 11,
    curveSpinUpper = 12,
    curveSizeAcross = 13,
    curveSizeUp = 14,
    curveRotation = 15,
    curveRed = 16,
    curveGreen = 17,
    curveBlue = 18,
    curveAlpha = 19,
    curveSpeedFactor = 20,
    curveAccelerationX = 21,
    curveAccelerationY = 22,
    curveAccelerationZ = 23,
    curveCount = 24
  };
  // The curves whose key segment a sprite particle keeps, in its order.
  static constexpr int segmentCurves[3] = {curveAlpha, curveSizeAcross, curveSizeUp};

  // Sprite particles share the context's quad index buffer of 16384 quads
  // and keep a key segment in a byte; mesh particles are bounded so that a
  // record cannot ask for an unbounded pool.
  static constexpr std::int32_t maxSpriteCapacity = 16384;
  static constexpr std::int32_t maxMeshCapacity = 65536;
  static constexpr std::int32_t maxSegmentKeys = 256;
  // Spawn attempts of one step; more owed particles are dropped.
  static constexpr std::int32_t maxOwedPerStep = 1 << 20;
  // A pre-warm is refused when it needs more steps, or more particle
  // updates (steps x (capacity + particles of a cycle)).
  static constexpr std::int32_t maxPrewarmSteps = 100000;
  static constexpr double maxPrewarmWork = 16777216.0;

  IString name;
  std::uint32_t seed = 0;
  float cycleDuration = 0.0f;
  // 0 to 1 within the current cycle.
  float cyclePosition = 0.0f;
  std::uint32_t flags = 0;
  std::int32_t completedCycles = 0;
  // The fraction of a particle owed to the next step.
  float emissionRemainder = 0.0f;
  // Live particles are the first count entries of the pool.
  std::int32_t count = 0;
  std::int32_t capacity = 0;
  ParticleParameter parameters[curveCount];
  float startAngleRange[2] = {0.0f, 0.0f};
  // Length and speed terms of velocity-aligned quads.
  float stretch[2] = {1.0f, 0.0f};
  float prewarmTime = 0.0f;
  float prewarmStep = 0.0f;
  std::int32_t tilesAcross = 1;
  std::int32_t tilesDown = 1;
  std::int32_t frameCount = 0;
  float frameRate = 0.0f;
  std::int32_t loopStartFrame = 0;
  std::int32_t runsPerLife = 0;
  // Positions in the model's transformables table, as read; the fields
  // themselves once references are resolved.
  DynamicArray<std::int32_t> forceFieldPositions;
  DynamicArray<ForceField*> forceFields;
  DynamicArray<SharedPointer<Mesh>> meshes;
  FastRandom random;
  Matrix_float previousWorld = Matrix_float::identity;
  const std::int32_t repositorySlot;
  // Which of the two vertex buffers is filled next; every sprite draw
  // switches it.
  mutable std::int32_t currentBuffer = 0;
  // The chosen vertex-fill loop; -1 until chosen.
  std::int32_t fillVariant = -1;

  ParticleEmitter();
  ~ParticleEmitter() override;

  Particle* particles() { return pool_.get(); }
  const Particle* particles() const { return pool_.get(); }
  const ParticleEmitterShape* shape() const { return shape_.get(); }
  void setShape(ParticleEmitterShape* shape) { shape_.reset(shape); }
  std::uint32_t kind() const { return (flags & kindMask) >> kindShift; }
  std::uint32_t textureMode() const { return (flags & textureModeMask) >> textureModeShift; }
  bool spriteKind() const { return kind() != kindMesh; }

  // Reads the emitter's part of its node record. False when the record is
  // shorter than it says or breaks a rule the step relies on (see the
  // source); the emitter is then unusable.
  bool load(InputStream& stream, ModelMeta& meta);
  // A pool for this many particles, empty; what load does for the stored
  // capacity.
  void allocatePool(std::int32_t newCapacity);
  // Binds the stored positions to the model's force fields. False when one
  // names no force field, or a field without a force law.
  bool resolveForceFields(ModelMeta& meta);

  // One simulation step of dt seconds under the node's world matrix.
  void process(float dt, const Matrix_float& world);
  // Back to the start: the generator at the seed, the cycle at 0, no
  // particles. The flags stay.
  void reset();
  // Steps the pre-warm time in steps of the pre-warm step.
  void prewarm(const Matrix_float& world);
  // Copies this emitter into target; deep copies take a clone of the
  // material, registered. The target keeps its own repository slot and
  // chooses its fill loop again.
  void cloneInto(bool deep, ParticleEmitter& target) const;
  // Chooses the vertex-fill loop from the curves, the kind and the texture
  // mode.
  void setOptimizeType();

  // Surface.
  Material* material() const override { return material_.get(); }
  void setMaterial(Material& m) override { material_ = &m; }
  // Draws the live particles for one pass: sprite kinds as quads filled
  // into one of the two vertex buffers, the mesh kind as one mesh per
  // particle. Nothing without live particles.
  void render(Graphics& graphics, PassParameters_* parameters, const float* matrices,
              std::uint32_t passArgument) const override;
  void renderSprite(Graphics& graphics, PassParameters_* parameters, const float* matrices,
                    std::uint32_t passArgument) const;
  // The first mesh of the list, a static multi-stream mesh, once per live
  // particle; any other list draws nothing (logged once).
  void renderMesh(Graphics& graphics, PassParameters_* parameters, const float* matrices,
                  std::uint32_t passArgument) const;

  // Sprite vertices: position (3 floats), texture coordinate (2), colour
  // (4), four vertices per particle.
  static constexpr std::int32_t vertexBytes = 36;
  static constexpr std::int32_t particleBytes = 4 * vertexBytes;
  // Writes the four vertices of every live particle to out (particleBytes
  // each) for a draw under the model matrix, seen by the camera (its world
  // matrix) with the display held in that orientation; answers the index
  // count, 6 per particle. Uses the chosen fill loop.
  std::int32_t fillSpriteVertexBuffer(void* out, const Matrix_float& model, const Matrix_float& camera,
                                      DisplayOrientation orientation) const;
  // The same with a given fill loop (0 the general one), for particles
  // first to last (exclusive).
  void fillSpriteVertices(float* out, const Matrix_float& model, const Matrix_float& camera,
                          DisplayOrientation orientation, std::int32_t variant, std::int32_t first,
                          std::int32_t last) const;
  // The half-axis vectors of particle index's quad: a and b are the view's
  // across and up half axes as the orientation turns them, viewAxis the
  // direction the camera looks along; the sizes are the particle's.
  void calculateXY(Vector3_float a, Vector3_float b, Vector3_float viewAxis, std::int32_t index,
                   Vector3_float& x, Vector3_float& y, float sizeAcross, float sizeUp) const;

  // Per context: the surface base's, the meshes' surfaces, and for sprite
  // kinds two vertex buffers of capacity quads, made by the first upload
  // and deleted by the last removal.
  void upload(GraphicsContext& context, bool flag) override;
  void removeFrom(GraphicsContext& context) override;

  // Renderable: one surface, the emitter itself.
  std::int32_t nSurfaces() const override { return 1; }
  const RenderableSurface& surface(std::int32_t) const override { return *this; }
  RenderableSurface& surface(std::int32_t) override { return *this; }
  // Not supported: a fatal stop.
  void removeSurface(std::int32_t index) override;
  // Particles go anywhere: a sphere that holds everything.
  void getBoundingSphere(const Space& node, BoundingSphere_float& sphere) const override;
  // Drawn whole (3) while particles live, else outside (0).
  int bound(const Space& node, const Camera& camera) const override;
  int bound(const Frustum& frustum, const Matrix_float& worldView) const override;
  // Particles are never hit: 2.
  float intersectSegmentMin(const Space& node, const Point3_float& start, const Vector3_float& vector,
                            const RenderableSurface*& hitSurface) const override;
  // In the scene only with a pool.
  void addTo(Space& node, Scene& scene) override;
  void removeFrom(Space& node, Scene& scene) override;
  using RenderableSurface::removeFrom;
  // The node's world matrix for particles in the emitter's space, else the
  // identity; never mirrored.
  int getModelMatrix(const Space& node, Matrix_float& out) const override;

  // Animatable: category 0x202000 by name; any slot switches emission off
  // where its value is true (a float above 0.5).
  std::uint32_t animatableCategory() const override { return categoryParticleEmitter; }
  const IString* animatableName() const override { return &name; }
  void animatableSet(int slot, bool value) override;
  void animatableSet(int slot, float value) override;
  using Animatable::animatableSet;

  // Registers the animatable, the material and, for the mesh kind, the
  // meshes in the model's mesh collection.
  void addTo(ModelMeta& meta);
  using Animatable::addTo;

 private:
  float range(int lower, int upper, float x) {
    const float a = parameters[lower].evaluate(x);
    return a + random.getUnitFloat() * (parameters[upper].evaluate(x) - a);
  }
  void wrapFrame(Particle& particle, float span) const;
  // The spawn transform of spawn k of n between the previous and the
  // current world matrix.
  Matrix_float spawnTransform(const Matrix_float& world, std::int32_t k, std::int32_t n) const;

  SharedPointer<Material> material_;
  std::unique_ptr<Particle[]> pool_;
  std::unique_ptr<ParticleEmitterShape> shape_;
};

}  // namespace Jy::Fp
