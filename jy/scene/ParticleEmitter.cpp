/*
 * Reads, copies and classifies particle emitters. load takes one record: the material by index, a
 * capacity bounded by kind, the stored shape, one curve per parameter, then kind-dependent
 * stretch, angle and mesh fields, texture animation, force field positions and a cost check on
 * pre-warm. It then sizes the pool and resets the run state. resolveForceFields must follow load
 * once the meta's transformables exist, and prewarm then runs process in steps. setOptimizeType
 * reduces the curves and kind to the fillVariant code.
 */
#include "jy/scene/ParticleEmitter.h"

#include <cmath>

#include "jy/base/Fatal.h"
#include "jy/io/InputStream.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/ForceField.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"
#include "jy/scene/TransformableMesh.h"

namespace Jy::Fp {

namespace {

// The keys a curve may hold: a sprite particle keeps its segment on the
// alpha and size curves in a byte; other curves are bounded by the data.
std::int32_t maxKeysOf(int curve, bool sprite) {
  // The alpha and two size curves are the ones whose segment a sprite particle stores in its
  // segments bytes.
  const bool segmented = curve == ParticleEmitter::curveAlpha || curve == ParticleEmitter::curveSizeAcross ||
                         curve == ParticleEmitter::curveSizeUp;
  // A sprite emitter's alpha curve gets maxSegmentKeys. A mesh emitter, or any other curve, gets
  // only the large bound.
  return sprite && segmented ? ParticleEmitter::maxSegmentKeys : 0x7FFFFFFF / 8;
}

// A power of two has one set bit, so v & (v - 1) clears it. For 8, 8 & 7 is 0, true; for 6, 6 & 5
// is 4, false. Zero and negatives fail the v > 0 test.
bool isPowerOfTwo(std::int32_t v) { return v > 0 && (v & (v - 1)) == 0; }

// Frame numbers stay exact in a float.
constexpr std::uint32_t maxFrameCount = 1u << 24;

}  // namespace

// Shared by every emitter and filled once, by the first emitter constructed.
float psSinTable[1024];
bool psSinTableInitialized = false;

// Each emitter takes its own repository slot, released by the destructor.
ParticleEmitter::ParticleEmitter() : repositorySlot(simpleMeshSurfaceRepository.add(*this)) {
  if (psSinTableInitialized) return;
  for (int i = 0; i < 1024; ++i) psSinTable[i] = std::sin(static_cast<float>(i) * 0.0061359233f);
  psSinTableInitialized = true;
}

ParticleEmitter::~ParticleEmitter() { simpleMeshSurfaceRepository.remove(repositorySlot); }

// Replaces the pool and drops every live particle. A capacity of zero or less leaves no pool at
// all.
void ParticleEmitter::allocatePool(std::int32_t newCapacity) {
  pool_.reset(newCapacity > 0 ? new Particle[static_cast<std::size_t>(newCapacity)] : nullptr);
  capacity = newCapacity;
  count = 0;
}

// A false return can leave the fields read before the failure, such as name, material and shape,
// already changed.
bool ParticleEmitter::load(InputStream& stream, ModelMeta& meta) {
  if (!ereadShortName(stream, name)) return false;
  // Three reserved bytes, two reserved words, then the fixed fields up to
  // the shape.
  if (!stream.mayHold_(11 + 28)) return false;
  std::uint8_t reserved[11];
  stream.fread_(reserved, 11);
  prewarmTime = stream.fread_float();
  prewarmStep = stream.fread_float();
  seed = stream.fread_u32();
  const std::int32_t materialIndex = stream.fread_s32();
  cycleDuration = stream.fread_float();
  flags = stream.fread_u32();
  const std::int32_t storedCapacity = stream.fread_s32();

  // Checked against the meta's table before indexing it, and an empty entry is refused as well.
  if (materialIndex < 0 || materialIndex >= meta.materials.count) return false;
  Material* named = meta.materials.items[materialIndex].get();
  if (named == nullptr) return false;
  setMaterial(*named);
  const bool sprite = spriteKind();
  // The pool limit depends on whether the emitter is a sprite or a mesh kind.
  if (storedCapacity < 0 || storedCapacity > (sprite ? maxSpriteCapacity : maxMeshCapacity)) return false;

  ParticleEmitterShape* readShape = nullptr;
  if (!ParticleEmitterShape::ecreateStored(stream, readShape)) return false;
  setShape(readShape);
  for (int i = 0; i < curveCount; ++i) {
    if (!parameters[i].load(stream, maxKeysOf(i, sprite))) return false;
  }

  startAngleRange[0] = startAngleRange[1] = 0.0f;
  // A kind-3 record lists no stretch terms: its quads are as long as their
  // size.
  stretch[0] = 1.0f;
  stretch[1] = 0.0f;
  meshes.destroy();
  if (kind() == kindStretched) {
    if (!stream.mayHold_(8)) return false;
    stretch[0] = stream.fread_float();
    stretch[1] = stream.fread_float();
  } else {
    if (!stream.mayHold_(8)) return false;
    startAngleRange[0] = stream.fread_float();
    startAngleRange[1] = stream.fread_float();
    if (kind() == kindMesh || kind() == kindStretchedWithMeshes) {
      if (!stream.mayHold_(4)) return false;
      const std::uint32_t meshCount = stream.fread_u32();
      // The product is taken in 64 bits, so a count near 2^32 cannot wrap the size check.
      if (!stream.mayHold_(std::int64_t{meshCount} * 4)) return false;
      const auto* collection = static_cast<const ModelComponentCollection_Mesh*>(
          meta.findModelComponentByTypeId(Transformable_Mesh::meshCollectionTypeId));
      // The collection is needed only when a mesh is listed; with a count of zero the loop below
      // never reads it.
      if (meshCount > 0 && collection == nullptr) return false;
      meshes.reserve(static_cast<std::int32_t>(meshCount));
      for (std::uint32_t i = 0; i < meshCount; ++i) {
        const std::int32_t position = stream.fread_s32();
        // A negative position, or one the collection cannot resolve, gives null and fails the
        // record.
        Mesh* mesh = position >= 0 ? collection->at(static_cast<std::uint32_t>(position)) : nullptr;
        if (mesh == nullptr) return false;
        meshes.add(mesh);
      }
    }
  }

  if (!stream.mayHold_(28)) return false;
  const std::uint32_t across = stream.fread_u32();
  const std::uint32_t down = stream.fread_u32();
  const std::uint32_t frames = stream.fread_u32();
  frameRate = stream.fread_float();
  const std::uint32_t loopStart = stream.fread_u32();
  const std::uint32_t runs = stream.fread_u32();
  const std::uint32_t fieldCount = stream.fread_u32();
  // Each value must fit a signed 32-bit field before the casts below.
  if (across > 0x7FFFFFFFu || down > 0x7FFFFFFFu || frames > maxFrameCount || loopStart > 0x7FFFFFFFu ||
      runs > 0x7FFFFFFFu)
    return false;
  tilesAcross = static_cast<std::int32_t>(across);
  tilesDown = static_cast<std::int32_t>(down);
  frameCount = static_cast<std::int32_t>(frames);
  loopStartFrame = static_cast<std::int32_t>(loopStart);
  runsPerLife = static_cast<std::int32_t>(runs);
  // The frame wrap of modes 1 and 2 needs frames to wrap over, and the tile
  // of a frame is found by masking with tiles across.
  const std::uint32_t mode = textureMode();
  if (mode != textureNone && !isPowerOfTwo(tilesAcross)) return false;
  if ((mode == textureFrameRate || mode == textureRunsPerLife) && frameCount == 0) return false;
  // The form !(frameRate >= 0) also rejects NaN, and the isinf test rejects infinity.
  if (mode == textureFrameRate &&
      (loopStartFrame >= frameCount || !(frameRate >= 0.0f) || std::isinf(frameRate)))
    return false;

  // Only the positions are kept here; resolveForceFields turns them into fields once the meta's
  // transformables are known.
  if (!stream.mayHold_(std::int64_t{fieldCount} * 4)) return false;
  forceFieldPositions.destroy();
  forceFields.destroy();
  forceFieldPositions.reserve(static_cast<std::int32_t>(fieldCount));
  for (std::uint32_t i = 0; i < fieldCount; ++i) {
    const std::int32_t position = stream.fread_s32();
    if (position < 0) return false;
    forceFieldPositions.add(position);
  }

  if (prewarmTime > 0.0f) {
    // A step that does not advance would never end; a long pre-warm would
    // stall the load.
    if (!(prewarmStep > 0.0f)) return false;
    // For example, a time of 2 and a step of 0.5 give 4 steps. The work is then 4 × (capacity +
    // min(owed emissions per cycle, maxOwedPerStep) + 1).
    const double steps = std::ceil(static_cast<double>(prewarmTime) / static_cast<double>(prewarmStep));
    const double perCycle = std::fmax(
        0.0, static_cast<double>(cycleDuration) * static_cast<double>(parameters[curveRate].maximumOnUnit()));
    const double work =
        steps * (static_cast<double>(storedCapacity) + std::fmin(perCycle, maxOwedPerStep) + 1.0);
    // Written as !(x <= limit), so a NaN steps or work value is rejected too.
    if (!(steps <= maxPrewarmSteps) || !(work <= maxPrewarmWork)) return false;
  }

  // The run state starts from the seed. fillVariant is cleared, and setOptimizeType then picks it
  // from the curves just read.
  allocatePool(storedCapacity);
  random.state = seed;
  cyclePosition = 0.0f;
  completedCycles = 0;
  emissionRemainder = 0.0f;
  fillVariant = -1;
  setOptimizeType();
  return true;
}

// Every listed position must name a transformable that is a force field, or the whole list fails.
// load has already refused negative positions.
bool ParticleEmitter::resolveForceFields(ModelMeta& meta) {
  forceFields.destroy();
  forceFields.reserve(forceFieldPositions.count);
  for (const std::int32_t position : forceFieldPositions) {
    if (position >= meta.transformables.count) return false;
    auto* field = dynamic_cast<ForceField*>(meta.transformables.items[position]);
    // The quadratic field has no force law: running it would stop the game.
    if (field == nullptr || dynamic_cast<ForceField_PointQuadraticDecay*>(field) != nullptr) return false;
    forceFields.add(field);
  }
  return true;
}

// The pool is kept but emptied, and the generator is reseeded, so the emitter repeats the same
// sequence from the start.
void ParticleEmitter::reset() {
  random.state = seed;
  cyclePosition = 0.0f;
  completedCycles = 0;
  emissionRemainder = 0.0f;
  count = 0;
}

// Steps of prewarmStep, the last one clipped. A time of 1 and a step of 0.4 run process with 0.4,
// 0.4 and then 0.2. load has already refused a step that is not positive.
void ParticleEmitter::prewarm(const Matrix_float& world) {
  if (!(prewarmTime > 0.0f)) return;
  float t = 0.0f;
  for (;;) {
    const float s = std::fmin(t + prewarmStep, prewarmTime);
    process(s - t, world);
    if (s >= prewarmTime) return;
    t = s;
  }
}

void ParticleEmitter::cloneInto(bool deep, ParticleEmitter& target) const {
  // A deep copy clones the material and registers the clone. Otherwise both emitters share one
  // material.
  if (deep && material_) {
    Material* copy = material_->clone();
    target.material_ = copy;
    materialRepository.add(*copy, false);
  } else {
    target.material_ = material_;
  }
  target.name = name;
  target.seed = seed;
  target.cycleDuration = cycleDuration;
  target.cyclePosition = cyclePosition;
  target.flags = flags;
  target.completedCycles = completedCycles;
  target.emissionRemainder = emissionRemainder;
  // On a copy into itself the pool is left alone; allocatePool would empty it before the copy loop
  // read it.
  if (&target != this) {
    target.allocatePool(pool_ ? capacity : 0);
    target.capacity = capacity;
    for (std::int32_t i = 0; i < count; ++i) target.pool_[i] = pool_[i];
    target.count = count;
  }
  // The shape is always cloned, so no two emitters share one shape.
  target.setShape(shape_ ? shape_->clone() : nullptr);
  for (int i = 0; i < curveCount; ++i) target.parameters[i] = parameters[i];
  target.startAngleRange[0] = startAngleRange[0];
  target.startAngleRange[1] = startAngleRange[1];
  target.stretch[0] = stretch[0];
  target.stretch[1] = stretch[1];
  target.prewarmTime = prewarmTime;
  target.prewarmStep = prewarmStep;
  target.tilesAcross = tilesAcross;
  target.tilesDown = tilesDown;
  target.frameCount = frameCount;
  target.frameRate = frameRate;
  target.loopStartFrame = loopStartFrame;
  target.runsPerLife = runsPerLife;
  target.forceFieldPositions = forceFieldPositions;
  target.forceFields = forceFields;
  target.random = random;
  // Meshes and force fields are shared with the source, not copied.
  target.meshes = meshes;
  // The variant is cleared on the copy rather than taken from the source.
  target.fillVariant = -1;
}

// fillVariant 0 is the general fill. The numbered variants need a plain texture and cover only the
// listed mixes of keyed curves. For example, a facing emitter with no keyed curves and equal start
// and end colours gets 1.
void ParticleEmitter::setOptimizeType() {
  const auto keyed = [this](int curve) { return parameters[curve].hasKeys(); };
  const bool linear = !keyed(curveRed) && !keyed(curveGreen) && !keyed(curveBlue);
  const auto constant = [this](int curve) { return parameters[curve].start == parameters[curve].end; };
  const bool constantColour = linear && constant(curveRed) && constant(curveGreen) && constant(curveBlue);
  const bool alpha = keyed(curveAlpha);
  const bool rotation = keyed(curveRotation);
  const bool across = keyed(curveSizeAcross), up = keyed(curveSizeUp);
  const bool speed = keyed(curveSpeedFactor);
  const bool plainTexture = textureMode() == textureNone;
  const bool facing = kind() == kindFacing;

  fillVariant = 0;
  if (!plainTexture) return;
  // A facing emitter with no keyed alpha or rotation and a constant colour gets 1 with no keyed
  // sizes and 2 with both keyed. With one size keyed it stays 0.
  if (!alpha && constantColour && !rotation && facing) {
    if (!across && !up)
      fillVariant = 1;
    else if (across && up)
      fillVariant = 2;
    return;
  }
  if (!alpha) return;
  if (facing) {
    if (rotation || across || up) return;
    if (constantColour)
      fillVariant = 3;
    else if (linear)
      fillVariant = 5;
    return;
  }
  // A non-facing emitter with keyed alpha needs both sizes and speed unkeyed to get a variant.
  if (across || up || speed) return;
  if (constantColour && !rotation)
    fillVariant = 4;
  else if (linear)
    fillVariant = 6;
}

void ParticleEmitter::removeSurface(std::int32_t) { JY_FATAL("an emitter's surface cannot be removed"); }

void ParticleEmitter::getBoundingSphere(const Space&, BoundingSphere_float& sphere) const {
  // The radius is so large that the emitter is never culled by its sphere.
  sphere = BoundingSphere_float{{0.0f, 0.0f, 0.0f}, 1e15f};
}

// 3 while particles are alive, 0 when the pool is empty; the camera is not consulted.
int ParticleEmitter::bound(const Space&, const Camera&) const { return count > 0 ? 3 : 0; }

int ParticleEmitter::bound(const Frustum&, const Matrix_float&) const { return count > 0 ? 3 : 0; }

float ParticleEmitter::intersectSegmentMin(const Space&, const Point3_float&, const Vector3_float&,
                                           const RenderableSurface*&) const {
  return 2.0f;
}

void ParticleEmitter::addTo(Space& node, Scene& scene) {
  // An emitter with no pool capacity never joins or leaves a scene.
  if (capacity != 0) Renderable::addTo(node, scene);
}

void ParticleEmitter::removeFrom(Space& node, Scene& scene) {
  if (capacity != 0) Renderable::removeFrom(node, scene);
}

int ParticleEmitter::getModelMatrix(const Space& node, Matrix_float& out) const {
  // Local-space particles are placed by the node's world matrix; world-space ones are already
  // placed, so they use identity.
  out = (flags & flagLocalSpace) != 0 ? node.worldMatrix() : Matrix_float::identity;
  return 0;
}

void ParticleEmitter::animatableSet(int, bool value) {
  // Any slot toggles only the emission-stopped flag.
  flags = value ? flags | flagEmissionStopped : flags & ~flagEmissionStopped;
}

// A float above 0.5 counts as true.
void ParticleEmitter::animatableSet(int slot, float value) { animatableSet(slot, value > 0.5f); }

void ParticleEmitter::addTo(ModelMeta& meta) {
  Animatable::addTo(meta);
  if (material_) material_->addTo(meta);
  // Only the plain mesh kind registers its meshes, not kindStretchedWithMeshes.
  if (kind() != kindMesh) return;
  auto& collection = static_cast<ModelComponentCollection_Mesh&>(
      meta.addModelComponent(Transformable_Mesh::meshCollectionTypeId));
  for (const SharedPointer<Mesh>& mesh : meshes) collection.add(*mesh);
}

}  // namespace Jy::Fp
