// The model loader on hostile model files (seeded with files of the jym
// writer), with an application loader that reads a varying amount of each
// block, then everything a loaded model can be asked: world matrices (look-at
// constraints included), visibility, name lookups, segment tests of meshes
// and rectangles, splines, the rebuilt index tables, copies under the copy
// flags, scene membership, the upload walks, the steps, resets and
// emission switch of particle emitters, skeleton and morph slot writes
// with the surface modifiers run after them, and the bounds, model matrix
// and CPU skinning of skinned meshes. A failed load is a designed
// answer; a fatal stop is one only where a lookup or a precondition says
// so. Memory errors, hangs and leaks are not.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "fuzz/support/FuzzGuard.h"
#include "host/HeadlessSurface.h"
#include "jy/core/Log.h"
#include "jy/core/TypeInfo.h"
#include "jy/io/InputStream.h"
#include "jy/render/Display.h"
#include "jy/render/GlView.h"
#include "jy/render/Graphics.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/BezierSpline.h"
#include "jy/scene/Camera.h"
#include "jy/scene/EffectElementParticleEmitter.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/GuideShapes.h"
#include "jy/scene/MeshSurfaceModifier.h"
#include "jy/scene/Model.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/MultiStreamSkeletalMesh.h"
#include "jy/scene/MultiStreamStaticMesh.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Skeleton.h"
#include "jy/scene/TransformableSpline.h"
#include "tests/support/PlainMaterial.h"

namespace {

class FuzzMaterial_creator : public Jy::Material_creator {
 public:
  Jy::Material* create(Jy::InputStream& stream, Jy::ModelMeta& meta) const override;
};

// A material kind with an empty record, so that surfaces have materials to
// name.
class FuzzMaterial
    : public Jy::TypeInfoableDerived<0x5FF1, JyTest::PlainMaterial, FuzzMaterial, FuzzMaterial_creator> {
 public:
  static constexpr const char* typeInfoName = "Fuzz::Material";
  FuzzMaterial() = default;
};

Jy::Material* FuzzMaterial_creator::create(Jy::InputStream&, Jy::ModelMeta&) const {
  return new FuzzMaterial;
}

[[maybe_unused]] const Jy::TypeInfo* const registered[] = {&FuzzMaterial::staticTypeInfo()};

// Reads each block's length plus a varying offset, as far as the data goes.
class VaryingLoader : public Jy::Fp::ModelAppLoader {
 public:
  explicit VaryingLoader(std::uint8_t seed) : seed_(seed) {}
  void load(Jy::Fp::Space&, int length, Jy::InputStream& stream) override {
    seed_ = static_cast<std::uint8_t>(seed_ * 33 + 7);
    int n = length + static_cast<int>(seed_ % 9) - 4;
    if (n < 0) n = 0;
    if (!stream.mayHold_(n)) n = 0;
    std::uint8_t sink[64];
    while (n > 0) {
      const int chunk = n < 64 ? n : 64;
      stream.fread_(sink, chunk);
      n -= chunk;
    }
  }

 private:
  std::uint8_t seed_;
};

// One headless GL context for the whole run: the upload walks need a
// graphics context, and making one per input would be slow.
struct Gl {
  std::unique_ptr<Host::HeadlessSurface> surface;
  Jy::Display display{Jy::DisplayConfig{4, 4}};
  std::unique_ptr<Jy::GraphicsContext> context;
};
Gl gl;

bool setUp() {
  std::string error;
  // No llvmpipe worker threads: a 4x4 surface has no use for them, and the
  // leak check after each input stops every thread of the process, which
  // now and then crashes its tracer while Mesa's workers sleep.
  setenv("LP_NUM_THREADS", "0", 0);
  gl.surface = Host::HeadlessSurface::create({4, 4}, error);
  if (!gl.surface || !gl.surface->makeCurrent()) __builtin_trap();
  Jy::gWindow = gl.surface.get();
  gl.context = std::make_unique<Jy::GraphicsContext>(gl.display);
  Jy::TypeInfo::update();
  Jy::Log::update();
  // The failure messages of hostile files are expected; keep them quiet.
  Jy::log_scene.setLevel(Jy::logSilent);
  return true;
}

// Steps every emitter of the model: short steps, a long one, the emission
// switch and a reset (which pre-warms again).
void stepEmitters(Jy::Fp::Model& model, std::uint8_t flags) {
  for (Jy::Fp::Processable* processable : model.processables) {
    processable->process(1.0f / 60.0f);
    processable->process((flags & 32u) != 0 ? 5.0f : 0.25f);
    if (auto* node = dynamic_cast<Jy::Fp::EffectElement_ParticleEmitter*>(processable)) {
      Jy::Fp::ParticleEmitter* emitter = node->emitter();
      emitter->animatableSet(0, true);
      processable->process(0.1f);
      emitter->animatableSet(0, 0.2f);
    }
    processable->reset();
    processable->process(1.0f / 30.0f);
  }
}

// Writes every slot of every skeleton and morph, then runs the modifiers of
// every general mesh surface: skinning reads joints and ranges the load
// checked.
void deform(Jy::Fp::Model& model) {
  for (Jy::Animatable* animatable : model.animatables) {
    if (auto* skeleton = dynamic_cast<Jy::Fp::Skeleton*>(animatable)) {
      for (int slot = 0; slot < 4 * skeleton->nJoints(); ++slot) skeleton->animatableSet(slot, 0.5f);
    } else if (auto* morph = dynamic_cast<Jy::Fp::MeshSurfaceModifier_Morph*>(animatable)) {
      for (int slot = 0; slot < morph->targets.count; ++slot) morph->animatableSet(slot, 0.5f);
    }
  }
  for (Jy::Fp::Space* node : model.spaces) {
    auto* mesh = dynamic_cast<Jy::Fp::GeneralMesh*>(node->renderable.get());
    if (mesh == nullptr) continue;
    for (Jy::Fp::GeneralMeshSurface* surface : mesh->surfaces) {
      Jy::Fp::GeneralMeshSurface working;
      surface->applyModifiers(working);
    }
  }
}

void exercise(Jy::Fp::Model& model, std::uint8_t flags) {
  deform(model);
  for (Jy::Fp::Space* node : model.spaces) {
    const Jy::Matrix_float& world = node->worldMatrix();
    (void)world;
    (void)node->isVisible();
    (void)model.findSpaceByName(node->name.view());
    if (auto* rect = dynamic_cast<Jy::Fp::Transformable_MaxRectangle*>(node))
      (void)rect->intersectSegmentMin({0.1f, 0.2f, 3.0f}, {0.0f, 0.0f, -6.0f});
    if (auto* splines = dynamic_cast<Jy::Fp::Transformable_Spline3*>(node)) {
      for (Jy::Spline3_float* spline : splines->splines) {
        if (spline != nullptr) (void)spline->getByT_float(0.3f);
      }
    }
    if (node->renderable) {
      const Jy::Fp::RenderableSurface* hit = nullptr;
      (void)node->renderable->intersectSegmentMin(*node, {0.1f, -2.0f, 0.3f}, {0.05f, 4.0f, -0.2f}, hit);
      if (auto* mesh = dynamic_cast<Jy::MultiStreamStaticMesh*>(node->renderable.get())) {
        Jy::Aabb_float box;
        mesh->calculateAabb(box);
      }
      if (auto* skinned = dynamic_cast<Jy::MultiStreamSkeletalMesh*>(node->renderable.get())) {
        Jy::BoundingSphere_float sphere;
        skinned->getBoundingSphere(*node, sphere);
        Jy::Matrix_float matrix;
        (void)skinned->getModelMatrix(*node, matrix);
        Jy::Fp::PerspectiveCamera camera;
        (void)skinned->bound(camera.frustum(), Jy::Matrix_float::identity);
        Jy::DynamicArray<Jy::Point3_float> points;
        for (const Jy::MultiStreamSkeletalMeshSurface* surface : skinned->surfaces)
          surface->getDeformedGeometry(points);
      }
    }
  }
  (void)model.findMaterialByName(Jy::PureString());

  // Drawn from inside the model's sphere, so that static meshes walk their
  // trees; the second upload drops the main-memory bytes, which the
  // geometry queries must then leave alone.
  Jy::Fp::Scene scene;
  scene.add(model);
  Jy::Fp::PerspectiveCamera camera;
  scene.explicitCamera = &camera;
  model.upload(*gl.context, false);
  model.upload(*gl.context, (flags & 64u) != 0);
  {
    Jy::Graphics graphics(*gl.context);
    graphics.lock();
    scene.render(graphics, Jy::RenderFlags{});
  }
  for (Jy::Fp::Space* node : model.spaces) {
    if (!node->renderable) continue;
    const Jy::Fp::RenderableSurface* hit = nullptr;
    (void)node->renderable->intersectSegmentMin(*node, {0.1f, -2.0f, 0.3f}, {0.05f, 4.0f, -0.2f}, hit);
  }
  model.removeFrom(*gl.context);
  model.removeFrom(*gl.context);
  scene.remove(model);

  stepEmitters(model, flags);

  Jy::Fp::Model copy;
  model.copyTo(copy, flags & 7u, (flags & 8u) != 0);
  for (Jy::Fp::Space* node : copy.spaces) (void)node->worldMatrix();
  stepEmitters(copy, flags);
  deform(copy);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = setUp();
  (void)ready;
  // Copies search parents linearly: keep the trees small enough to be quick.
  if (size < 1 || size > (1u << 16)) return 0;
  JyFuzz::guard([&] {
    Jy::MemoryInputStream stream(data + 1, static_cast<std::int32_t>(size - 1));
    VaryingLoader loader(data[0]);
    Jy::Fp::Model model;
    if (model.loadWithHeader(Jy::PureString("fuzz|m.jym"), stream, (data[0] & 16u) != 0 ? &loader : nullptr,
                             nullptr)) {
      exercise(model, data[0]);
    } else if (model.spaces.count != 0 || model.root != nullptr) {
      __builtin_trap();  // a failed load leaves the model empty
    }
  });
  Jy::materialRepository.cleanup();
  return 0;
}
