// The model record readers of meshes, mesh collections, splines and nodes
// on hostile bytes, then what a loaded object is asked: segment hits, bounds,
// cloning, comparison, evaluation, world matrices and scene membership. A fatal stop is a designed answer (an
// unknown kind, a short read); memory errors, hangs and leaks are not.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "fuzz/support/FuzzGuard.h"
#include "jy/core/TypeInfo.h"
#include "jy/io/InputStream.h"
#include "jy/render/Material.h"
#include "jy/scene/BezierSpline.h"
#include "jy/scene/Camera.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Scene.h"
#include "jy/scene/Space.h"
#include "tests/support/PlainMaterial.h"

namespace {

bool setUp() {
  Jy::TypeInfo::update();
  return true;
}

// Held for the whole run, so the counts the loads take never free them.
Jy::SharedPointer<Jy::Material> materials[3] = {Jy::SharedPointer<Jy::Material>(new JyTest::PlainMaterial),
                                                Jy::SharedPointer<Jy::Material>(new JyTest::PlainMaterial),
                                                Jy::SharedPointer<Jy::Material>(new JyTest::PlainMaterial)};

void exercise(const Jy::Fp::GeneralMesh& mesh, Jy::ModelMeta& meta) {
  Jy::Fp::Transformable node;
  node.localMatrix.m[13] = 0.5f;
  const Jy::Fp::RenderableSurface* hit = nullptr;
  const float t = mesh.intersectSegmentMin(node, {0.1f, -2.0f, 0.3f}, {0.05f, 4.0f, -0.2f}, hit);
  if (!(t <= 2.0f) && t == t) __builtin_trap();
  Jy::Fp::PerspectiveCamera camera;
  (void)mesh.bound(node, camera);
  Jy::Fp::GeneralMesh* copy = mesh.clone(0, meta, meta);
  (void)copy->equals(mesh);
  delete copy;
}

// Reads node records one after another, the first as the root of the rest,
// then copies, places and adds them to a scene and takes them out again.
void readNodes(Jy::InputStream& stream, Jy::ModelMeta& meta) {
  // A collection of two surface-less meshes for mesh nodes to name.
  static const std::uint32_t collectionWords[] = {2,      0xC001, 0, 0, 0,          0x3F800000, 0,
                                                  0xC001, 0,      0, 0, 0x3F800000, 0};
  Jy::MemoryInputStream collectionStream(collectionWords, static_cast<std::int32_t>(sizeof(collectionWords)));
  Jy::Fp::MeshCollection collection;
  if (!collection.load(collectionStream, meta)) __builtin_trap();
  meta.meshCollection = &collection;

  Jy::Fp::Model model;
  for (int i = 0; i < 8; ++i) {
    Jy::Fp::Space* node = nullptr;
    if (!Jy::Fp::Space::ecreateStored(stream, meta, node) || node == nullptr) break;
    model.addSpace(node, model.root);
  }
  Jy::Fp::Scene scene;
  scene.add(model);
  for (Jy::Fp::Space* node : model.spaces) {
    (void)node->worldMatrix();
    (void)node->isVisible();
    Jy::Fp::Space* copy = node->clone(3, meta, meta);
    delete copy;
  }
  scene.remove(model);
  meta.meshCollection = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = setUp();
  (void)ready;
  if (size < 1 || size > (1u << 20)) return 0;
  JyFuzz::guard([&] {
    Jy::ModelMeta meta;
    for (const Jy::SharedPointer<Jy::Material>& m : materials) meta.addMaterial(m.get());
    Jy::MemoryInputStream stream(data + 1, static_cast<std::int32_t>(size - 1));
    switch (data[0] % 4) {
      case 0: {
        Jy::Fp::GeneralMesh mesh;
        if (mesh.load_(stream, meta)) exercise(mesh, meta);
        break;
      }
      case 1: {
        Jy::Fp::MeshCollection collection;
        if (collection.load(stream, meta)) {
          for (std::int32_t i = 0; i < collection.meshes.count; ++i) {
            exercise(static_cast<const Jy::Fp::GeneralMesh&>(*collection.meshes.items[i]), meta);
          }
        }
        break;
      }
      case 3:
        readNodes(stream, meta);
        break;
      default: {
        Jy::Spline3_float* spline = Jy::Spline3_float::createStored(stream, meta);
        if (spline != nullptr) {
          for (float t : {-1.0f, 0.0f, 0.3f, 0.999f, 1.0f, 2.0f}) (void)spline->getByT_float(t);
          delete spline->clone();
          delete spline;
        }
        break;
      }
    }
  });
  return 0;
}
