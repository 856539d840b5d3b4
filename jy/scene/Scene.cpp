/*
 * Keeps the scene's lists of nodes, lights and cameras, and draws the listed renderables each
 * frame. A renderables position is also the index of that node's cull code and of its 48-float
 * block of matrices, and holes keep every position stable. Each render_ culls every listed node,
 * then writes its cull code and its matrices. Each surface that has a material becomes a
 * RenderNode keyed by sceneSortKey, and the nodes are sorted with sceneKeyBefore. An optional
 * drawCut then plans, and runs of surfaces that sameMaterialGroup joins are drawn once per
 * material pass. Models join through Fp::Scene, which reserves room before each node adds itself.
 */
#include "jy/scene/Scene.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "jy/base/Fatal.h"
#include "jy/load/UploadRepository.h"
#include "jy/render/GlApi.h"
#include "jy/render/Graphics.h"
#include "jy/render/Material.h"
#include "jy/scene/Camera.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Frustum.h"
#include "jy/scene/Light.h"
#include "jy/scene/Space.h"

namespace Jy {

Log log_scene(log_jy, PureString("scene"), logNotice);

// The flag is set before the warning is written, so each bool yields at most one warning. Callers
// keep one flag per message.
void logOnce(bool& logged, const char* text) {
  if (logged) return;
  logged = true;
  JY_LOG(log_scene, logWarning, "%s", text);
}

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

constexpr std::uint32_t signBit = 0x80000000u;

// Effect materials are equal for drawing when they share the prototype and
// their parameter values are bit-equal.
bool instanceEqual(EffectMaterial& a, EffectMaterial& b) {
  // The prototype check is cheap and comes first. Hashes are then recomputed lazily, and only for
  // a material marked dirty, which is why both arguments are non-const.
  if (a.prototypeIndex != b.prototypeIndex) return false;
  if (a.instanceHashDirty) a.calculateInstanceHash();
  if (b.instanceHashDirty) b.calculateInstanceHash();
  // Equal hashes alone do not prove equal values, so instanceEquals_hashSame settles the case
  // where the hashes match.
  return a.instanceHash == b.instanceHash && a.instanceEquals_hashSame(b);
}

}  // namespace

// Ascending code is ascending z. For example, z = -2 (bits 0xC0000000) gives 0x40000000, and z =
// -1 (0xBF800000) gives 0x40800000, so the farther point sorts first. Non-negative z gets the sign
// bit set and lands above every negative z, and -0 and +0 both give 0x80000000.
std::uint32_t farFirstDepthCode(float z) {
  const auto b = std::bit_cast<std::uint32_t>(z);
  return (b & signBit) == 0 ? b ^ signBit : 0u - b;
}

// Ascending code is descending z. Negative z keeps its raw bits, so -1 (0xBF800000) sorts before
// -2 (0xC0000000). Positive z maps into the range up to 0x80000000, so it sorts before every
// negative z.
std::uint32_t nearFirstDepthCode(float z) {
  const auto b = std::bit_cast<std::uint32_t>(z);
  return (b & signBit) != 0 ? b : 0u - (b ^ signBit);
}

std::uint64_t sceneSortKey(std::int32_t priority, std::uint32_t depthSort, float z, std::int32_t index,
                           std::uint32_t hint, std::int32_t slot) {
  // Adding 0x8000 and keeping 16 bits maps priorities -32768..32767 onto 0..0xFFFF in the same
  // order. For example, -1 becomes 0x7FFF, 0 becomes 0x8000 and 5 becomes 0x8005.
  const std::uint64_t top =
      static_cast<std::uint64_t>((static_cast<std::uint32_t>(priority) + 0x8000u) & 0xFFFFu) << 48;
  const bool backToFront = (priority & 3) != 0;
  const auto position = static_cast<std::uint32_t>(index);
  std::uint64_t low;
  if (depthSort != 0) {
    const std::uint32_t code = backToFront ? farFirstDepthCode(z) : nearFirstDepthCode(z);
    // Only the top 16 bits of the depth code are kept, in bits 32..47. The whole index fills the
    // low 32 bits, so surfaces of near-equal depth keep their list order.
    low = (std::uint64_t{code >> 16} << 32) | position;
  } else if (backToFront) {
    // This keeps the full 32-bit depth code in bits 16..47, which leaves only the low 16 index
    // bits to break ties.
    low = (std::uint64_t{farFirstDepthCode(z)} << 16) | (position & 0xFFFFu);
  } else {
    // The mask keeps the hint and slot below bit 48, clear of the priority field.
    low = ((std::uint64_t{hint} << 16) | static_cast<std::uint32_t>(slot)) & 0xFFFF'FFFF'FFFFull;
  }
  return top | low;
}

bool sameMaterialGroup(Material& a, Material& b) {
  // One object always forms one group, even when it is not an effect material. Two distinct
  // non-effect materials never share a group.
  if (&a == &b) return true;
  const TypeInfo& effect = EffectMaterial::staticTypeInfo();
  if (!a.isInstanceOf(effect) || !b.isInstanceOf(effect)) return false;
  return instanceEqual(static_cast<EffectMaterial&>(a), static_cast<EffectMaterial&>(b));
}

template <class C>
std::int32_t tScene<C>::addRenderable(Fp::Space& node) {
  Fp::Space** const end = renderables.items + renderables.count;
  // The search starts at firstHole_, clamped to count, because no hole lies below it.
  Fp::Space** const hole =
      std::find(renderables.items + std::min(firstHole_, renderables.count), end, nullptr);
  if (hole != end) {
    *hole = &node;
    const auto i = static_cast<std::int32_t>(hole - renderables.items);
    // The hole found was the lowest one and is now filled, so no hole lies below i + 1.
    firstHole_ = i + 1;
    return i;
  }
  // count is still the old length here, so this equals the new length after add, meaning no holes
  // remain. The two parallel arrays grow by one entry each, so the new index is valid in all
  // three.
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
  // firstHole_ can only move down here, never past an existing lower hole.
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
  // Holes are filled before anything is appended. For example, n = 5 with 2 holes reserves 3 more
  // entries in each parallel array.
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
    // A camera that is already listed returns its existing position without being added twice.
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
void tScene<C>::updateOn(GraphicsContext& context) {
  for (UpdateableGraphicsResource* resource : perFrameResources) resource->updateOn(context);
}

template <class C>
void tScene<C>::addTo(UploadRepository& repository) {
  forEachSurface(renderables, [&](Fp::RenderableSurface& surface) { repository.add(surface); });
  for (UpdateableGraphicsResource* resource : perFrameResources) repository.add(*resource);
}

template <class C>
void tScene<C>::upload(GraphicsContext& context, bool flag) {
  forEachSurface(renderables, [&](Fp::RenderableSurface& surface) { surface.upload(context, flag); });
  for (UpdateableGraphicsResource* resource : perFrameResources) resource->upload(context, flag);
}

template <class C>
void tScene<C>::removeFrom(GraphicsContext& context) {
  forEachSurface(renderables, [&](Fp::RenderableSurface& surface) { surface.removeFrom(context); });
  for (UpdateableGraphicsResource* resource : perFrameResources) resource->removeFrom(context);
}

template <class C>
void tScene<C>::preRender(Graphics& graphics, const RenderFlags& flags) {
  GraphicsContext& context = graphics.context();
  // Syncing first makes the cached flags match GL. A GL call is then made only when the cache
  // reads off, and the flag is set with it.
  context.syncCachedStates();
  if (!context.depthTestEnabled) {
    glEnable(GL_DEPTH_TEST);
    context.depthTestEnabled = true;
  }
  graphics.setFaceCulling(FaceCulling::back);
  if (!context.depthWritesEnabled) {
    glDepthMask(GL_TRUE);
    context.depthWritesEnabled = true;
  }
  // A mode above 1 selects fill mode 1, and any other mode selects 0.
  graphics.setFillMode(flags.mode > 1 ? 1 : 0);
}

template <class C>
void tScene<C>::render(Graphics& graphics, const RenderFlags& flags) {
  // Without a current camera, the graphics keeps whatever camera it already holds.
  if (Fp::Camera* camera = currentCamera()) graphics.setCamera(*camera);
  render_(graphics, flags);
}

template <class C>
void tScene<C>::render_(Graphics& graphics, const RenderFlags& flags) {
  preRender(graphics, flags);
  renderNodes.removeAll();
  GraphicsContext& context = graphics.context();
  const Matrix_float& view = graphics.viewMatrix();
  const Matrix_float& projection = graphics.projectionMatrix();
  const Fp::Frustum* frustum = frustumCulling ? graphics.frustum() : nullptr;
  // A view with a negative determinant flips the modelMirrored bit of every cull code written this
  // frame.
  const std::uint8_t viewMirror = Fp::determinant3x3(view) < 0.0f ? Fp::Renderable::modelMirrored : 0;

  for (std::int32_t i = 0; i < renderables.count; ++i) {
    Fp::Space* node = renderables.items[i];
    if (node == nullptr || !node->renderable) continue;
    if (!node->renderEnabled || !node->isVisible()) continue;
    // Mode 1 draws only the nodes whose nodeFlags have bit 0 set.
    if (flags.mode == 1 && (node->nodeFlags & 1u) == 0) continue;
    Fp::Renderable& renderable = *node->renderable;
    Matrix_float matrices[3];
    int bits = renderable.getModelMatrix(*node, matrices[0]);
    multiply(&matrices[1], &view, &matrices[0]);
    // Without a frustum, the 1 lets every node pass the visibility test below.
    bits |= frustum != nullptr ? renderable.bound(*frustum, matrices[1]) : 1;
    // The cull code is stored even for a culled node. Matrices are written only for drawn nodes,
    // so a culled entry keeps its earlier ones.
    cullCodes.items[i] = static_cast<std::uint8_t>(bits ^ viewMirror);
    if ((bits & 3) == 0) continue;
    multiply(&matrices[2], &projection, &matrices[1]);
    static_assert(sizeof matrices == floatsPerEntry * sizeof(float));
    std::memcpy(renderMatrices.items + std::int64_t{floatsPerEntry} * i, matrices, sizeof matrices);
    // Element 14 of the world x view matrix serves as the depth of all of this node's surfaces.
    const float z = matrices[1].m[14];
    for (std::int32_t j = 0; j < renderable.nSurfaces(); ++j) {
      Fp::RenderableSurface& surface = renderable.surface(j);
      Material* material = surface.material();
      if (material == nullptr) continue;
      const std::int32_t priority = material->sceneRenderPriority();
      // sortHint is queried only in the case where sceneSortKey reads it: an opaque priority
      // without depthSort.
      const bool hinted = depthSort == 0 && (priority & 3) == 0;
      const std::uint32_t hint = hinted ? material->sortHint(context, flags.drawCode) : 0;
      renderNodes.add(
          RenderNode{sceneSortKey(priority, depthSort, z, i, hint, material->slotIndex), i, &surface});
    }
  }

  struct ByKey {
    std::int32_t compare(const RenderNode& a, const RenderNode& b) const {
      return sceneKeyBefore(a.key, b.key) ? -1 : (sceneKeyBefore(b.key, a.key) ? 1 : 0);
    }
  };
  // Positions in renderNodes after this sort are the n that planCut and drawNode refer to.
  if (renderNodes.count > 1) renderNodes.quickSort(0, renderNodes.count - 1, ByKey{});
  // Planning happens after the sort, so the cut receives the draws in draw order, and its box
  // lookups use sorted positions.
  if (drawCut != nullptr) planCut(graphics, flags.drawCode);

  const auto drawCode = static_cast<std::int32_t>(flags.drawCode);
  for (std::int32_t start = 0; start < renderNodes.count;) {
    Material& material = *renderNodes.items[start].surface->material();
    // A run grows while each material groups with the run's first one. Only that first material's
    // begin, passes and end are called for the whole run.
    std::int32_t end = start + 1;
    while (end < renderNodes.count &&
           sameMaterialGroup(material, *renderNodes.items[end].surface->material()))
      ++end;
    // For example, drawCode 4 with 2 passes draws passes 4 and 5 and then calls end(6). With 0
    // passes nothing is drawn and end(4) is called.
    const std::int32_t passes = material.begin(context, drawCode);
    for (std::int32_t k = 0; k < passes; ++k) {
      PassParameters_* parameters = material.beginPass(context, drawCode + k);
      for (std::int32_t n = start; n < end; ++n)
        drawNode(graphics, n, parameters, static_cast<std::uint32_t>(drawCode + k));
      material.endPass(context, drawCode + k);
    }
    material.end(context, passes > 0 ? drawCode + passes : drawCode);
    start = end;
  }

  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
}

template <class C>
void tScene<C>::planCut(Graphics& graphics, std::uint32_t drawCode) {
  cutDraws_.removeAll();
  for (const RenderNode& renderNode : renderNodes) {
    // Each draw carries the node, the surface and that node's three matrices, in sorted order.
    cutDraws_.add(SceneDrawCut::Draw{renderables.items[renderNode.index], renderNode.surface,
                                     renderMatricesOf(renderNode.index)});
  }
  drawCut->plan(graphics, cutDraws_.items, cutDraws_.count, drawCode);
}

template <class C>
void tScene<C>::drawNode(Graphics& graphics, std::int32_t n, PassParameters_* parameters, std::uint32_t pass) {
  const RenderNode& renderNode = renderNodes.items[n];
  const float* matrices = renderMatricesOf(renderNode.index);
  const std::uint32_t argument = passArgument(pass, cullCodes.items[renderNode.index]);
  const ScissorBox* boxes = nullptr;
  std::int32_t count = 0;
  // With no cut, or when the cut gives no boxes for n, the surface is drawn once, whole.
  if (drawCut == nullptr || !drawCut->boxesOf(n, boxes, count)) {
    renderNode.surface->render(graphics, parameters, matrices, argument);
    return;
  }
  // A count of zero or less means the cut leaves this draw out entirely.
  if (count <= 0) return;
  glEnable(GL_SCISSOR_TEST);
  // The surface is drawn once per box, each time clipped by a scissor that is set for that box.
  for (std::int32_t b = 0; b < count; ++b) {
    glScissor(boxes[b].x, boxes[b].y, boxes[b].width, boxes[b].height);
    renderNode.surface->render(graphics, parameters, matrices, argument);
  }
  glDisable(GL_SCISSOR_TEST);
}

template <class C>
Fp::Camera* tScene<C>::currentCamera() const {
  if (explicitCamera != nullptr) return explicitCamera;
  // A cameraIndex out of range, including the default -1, yields null.
  if (cameraIndex >= 0 && cameraIndex < cameras.count) return cameras.items[cameraIndex];
  return nullptr;
}

// This explicit instantiation provides the code that the header's extern template declaration
// refers to.
template class tScene<Fp::Tc>;

namespace Fp {

namespace {

template <class Selected>
void addSelected(Scene& scene, Model& model, Selected selected) {
  // Only selected nodes that carry a renderable are counted for the reservation. selected is
  // called twice per node, so it must answer the same both times.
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
  // A mask of 0 selects no node.
  addSelected(*this, model, [mask](const Space& node) { return (node.userFlags & mask) != 0; });
}

void Scene::remove(Model& model) {
  // Every non-null node removes itself, including cameras and lights.
  for (Space* node : model.spaces) {
    if (node != nullptr) node->removeFrom(*this);
  }
}

}  // namespace Fp
}  // namespace Jy
