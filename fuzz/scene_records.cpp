// The model record readers of meshes, mesh collections and splines on
// hostile bytes, then what a loaded object is asked: segment hits, bounds,
// cloning, comparison and evaluation. A fatal stop is a designed answer (an
// unknown kind, a short read); memory errors, hangs and leaks are not.
#include <cstddef>
#include <cstdint>
#include <initializer_list>

#include "fuzz/support/FuzzGuard.h"
#include "jy/core/TypeInfo.h"
#include "jy/io/InputStream.h"
#include "jy/scene/BezierSpline.h"
#include "jy/scene/Camera.h"
#include "jy/scene/GeneralMesh.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Space.h"

namespace Jy {
class Material {};
}  // namespace Jy

namespace {

bool setUp() {
  Jy::TypeInfo::update();
  return true;
}

Jy::Material materials[3];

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool ready = setUp();
  (void)ready;
  if (size < 1 || size > (1u << 20)) return 0;
  JyFuzz::guard([&] {
    Jy::ModelMeta meta;
    for (Jy::Material& m : materials) meta.materials.add(&m);
    Jy::MemoryInputStream stream(data + 1, static_cast<std::int32_t>(size - 1));
    switch (data[0] % 3) {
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
