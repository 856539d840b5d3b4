#include "jy/scene/Scene.h"

#include <algorithm>

#include "jy/base/Fatal.h"
#include "jy/load/UploadRepository.h"
#include "jy/scene/Camera.h"
#include "jy/scene/Light.h"
#include "jy/scene/Space.h"

namespace Jy {

Log log_scene(log_jy, PureString("scene"), logNotice);

namespace {

// Calls f on every surface of every listed renderable, holes skipped.
template <class F>
void forEachSurface(const DynamicArray<Fp::Space*>& renderables, F f) {
  for (Fp::Space* node : renderables) {
    if (node == nullptr || !node->renderable) continue;
    Fp::Renderable& renderable = *node->renderable;
    for (std::int32_t j = 0; j < renderable.nSurfaces(); ++j) f(renderable.surface(j));
  }
}

}  // namespace

template <class C>
std::int32_t tScene<C>::addRenderable(Fp::Space& node) {
  Fp::Space** const end = renderables.items + renderables.count;
  Fp::Space** const hole =
      std::find(renderables.items + std::min(firstHole_, renderables.count), end, nullptr);
  if (hole != end) {
    *hole = &node;
    const auto i = static_cast<std::int32_t>(hole - renderables.items);
    firstHole_ = i + 1;
    return i;
  }
  firstHole_ = renderables.count + 1;
  renderables.add(&node);
  cullCodes.add(0);
  renderMatrices.resize(renderMatrices.count + floatsPerEntry);
  return renderables.count - 1;
}

template <class C>
void tScene<C>::removeRenderable(Fp::Space& node) {
  Fp::Space** const end = renderables.items + renderables.count;
  Fp::Space** const entry = std::find(renderables.items, end, &node);
  if (entry == end) return;
  *entry = nullptr;
  firstHole_ = std::min(firstHole_, static_cast<std::int32_t>(entry - renderables.items));
}

template <class C>
std::int32_t tScene<C>::holeCount() const {
  std::int32_t holes = 0;
  for (std::int32_t i = 0; i < renderables.count; ++i) holes += renderables.items[i] == nullptr ? 1 : 0;
  return holes;
}

template <class C>
void tScene<C>::reserveRenderables(std::int32_t n) {
  const std::int32_t more = n - holeCount();
  if (more <= 0) return;
  renderables.reserve(renderables.count + more);
  cullCodes.reserve(cullCodes.count + more);
  renderMatrices.reserve(renderMatrices.count + more * floatsPerEntry);
}

template <class C>
void tScene<C>::add(Fp::Light& light) {
  lights.add(&light);
}

template <class C>
void tScene<C>::remove(Fp::Light& light) {
  for (std::int32_t i = 0; i < lights.count; ++i) {
    if (lights.items[i] == &light) {
      lights.removeAt(i);
      return;
    }
  }
  JY_FATAL("removing a light the scene does not list");
}

template <class C>
std::int32_t tScene<C>::add(Fp::Camera& camera) {
  for (std::int32_t i = 0; i < cameras.count; ++i) {
    if (cameras.items[i] == &camera) return i;
  }
  cameras.add(&camera);
  return cameras.count - 1;
}

template <class C>
void tScene<C>::remove(Fp::Camera& camera) {
  for (std::int32_t i = 0; i < cameras.count; ++i) {
    if (cameras.items[i] == &camera) {
      cameras.removeAt(i);
      return;
    }
  }
  JY_FATAL("removing a camera the scene does not list");
}

template <class C>
void tScene<C>::addTo(UploadRepository& repository) {
  forEachSurface(renderables, [&](Fp::RenderableSurface& surface) { repository.add(surface); });
}

template <class C>
void tScene<C>::upload(GraphicsContext& context, bool flag) {
  forEachSurface(renderables, [&](Fp::RenderableSurface& surface) { surface.upload(context, flag); });
}

template <class C>
void tScene<C>::removeFrom(GraphicsContext& context) {
  forEachSurface(renderables, [&](Fp::RenderableSurface& surface) { surface.removeFrom(context); });
}

template <class C>
Fp::Camera* tScene<C>::currentCamera() const {
  if (explicitCamera != nullptr) return explicitCamera;
  if (cameraIndex >= 0 && cameraIndex < cameras.count) return cameras.items[cameraIndex];
  return nullptr;
}

template class tScene<Fp::Tc>;

namespace Fp {

namespace {

template <class Selected>
void addSelected(Scene& scene, Model& model, Selected selected) {
  std::int32_t drawing = 0;
  for (Space* node : model.spaces) {
    if (node != nullptr && selected(*node) && node->renderable) ++drawing;
  }
  scene.reserveRenderables(drawing);
  for (Space* node : model.spaces) {
    if (node != nullptr && selected(*node)) node->addTo(scene);
  }
}

}  // namespace

void Scene::add(Model& model) {
  addSelected(*this, model, [](const Space&) { return true; });
}

void Scene::add_userFlagContains(Model& model, std::uint32_t mask) {
  addSelected(*this, model, [mask](const Space& node) { return (node.userFlags & mask) != 0; });
}

void Scene::remove(Model& model) {
  for (Space* node : model.spaces) {
    if (node != nullptr) node->removeFrom(*this);
  }
}

}  // namespace Fp
}  // namespace Jy
