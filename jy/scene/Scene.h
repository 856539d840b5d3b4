#pragma once

// A scene lists what is drawn from one or more models: the nodes that carry
// a renderable, the lights and the cameras. It owns none of them; models are
// added after they load and removed before they go.
//
// The renderables list keeps holes: removing a node leaves a null entry that
// the next addition takes over, with the per-entry cull code and the three
// render matrices (world, world x view, world x view x projection) that live
// in arrays parallel to it.

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Log.h"
#include "jy/scene/Model.h"
#include "jy/scene/SceneDrawCut.h"

namespace Jy {

class Graphics;
class GraphicsContext;
class Material;
class PassParameters_;
class UpdateableGraphicsResource;
class UploadRepository;
struct RenderFlags;

// The scene's log ("scene"): model loading reports unusable files here.
extern Log log_scene;
// A warning on the scene's log the first time only (logged remembers).
void logOnce(bool& logged, const char* text);

namespace Fp {
class Camera;
class Light;
class RenderableSurface;
class Space;
}  // namespace Fp

// Depth codes of a view-space depth z (the camera looks along -z): unsigned
// order of farFirstDepthCode is ascending z (farthest first), that of
// nearFirstDepthCode descending z (nearest first).
std::uint32_t farFirstDepthCode(float z);
std::uint32_t nearFirstDepthCode(float z);

// The 64-bit order of one surface in a frame: the render priority on top,
// then for back-to-front priorities (either of the two low bits set) the
// depth and the renderables index, for opaque ones the material's sort hint
// and repository slot; with depthSort every priority sorts by depth
// (nearest first when opaque). hint and slot are read only for the hinted
// form.
std::uint64_t sceneSortKey(std::int32_t priority, std::uint32_t depthSort, float z, std::int32_t index,
                           std::uint32_t hint, std::int32_t slot);
// The scene's order: a before b when a - b, modulo 2^64, is negative.
inline bool sceneKeyBefore(std::uint64_t a, std::uint64_t b) { return static_cast<std::int64_t>(a - b) < 0; }
// Whether the scene draws surfaces of b in one material group with a.
bool sameMaterialGroup(Material& a, Material& b);

template <class C>
class tScene {
 public:
  static constexpr std::int32_t floatsPerEntry = 48;

  // One surface to draw this frame.
  struct RenderNode {
    std::uint64_t key = 0;
    std::int32_t index = 0;
    Fp::RenderableSurface* surface = nullptr;
  };

  bool frustumCulling = true;
  std::uint32_t depthSort = 0;
  DynamicArray<Fp::Camera*> cameras;
  DynamicArray<Fp::Space*> renderables;
  DynamicArray<std::uint8_t> cullCodes;
  DynamicArray<float> renderMatrices;
  // Scratch of the last render_: one per surface drawn, sorted.
  DynamicArray<RenderNode> renderNodes;
  // Kept for the scene's users; drawing does not read it.
  DynamicArray<Fp::Light*> lights;
  // Refreshed by updateOn every frame (skeleton palettes, say).
  DynamicArray<UpdateableGraphicsResource*> perFrameResources;
  // When set, rendering uses it; otherwise the camera at cameraIndex, if any.
  Fp::Camera* explicitCamera = nullptr;
  // When set, asked each frame which draws are left out where later ones
  // hide them (not owned).
  SceneDrawCut* drawCut = nullptr;
  std::int32_t cameraIndex = -1;

  tScene() = default;
  tScene(const tScene&) = delete;
  tScene& operator=(const tScene&) = delete;

  // Fills the first hole, or appends with a fresh cull code and matrices; the
  // position is returned. No duplicate check.
  std::int32_t addRenderable(Fp::Space& node);
  // Turns the first entry of the node into a hole; an absent node changes
  // nothing.
  void removeRenderable(Fp::Space& node);
  // Room for n more renderables beyond the holes.
  void reserveRenderables(std::int32_t n);
  std::int32_t holeCount() const;

  // Appends the light (no duplicate check).
  void add(Fp::Light& light);
  // Removes the first entry, moving later ones down; an absent light is a
  // fatal stop.
  void remove(Fp::Light& light);
  // The camera's position, appending it when absent.
  std::int32_t add(Fp::Camera& camera);
  // Removes it, moving later cameras down; an absent camera is a fatal stop.
  void remove(Fp::Camera& camera);

  // Every per-frame resource refreshes its data on the context, in order.
  void updateOn(GraphicsContext& context);

  // Every surface of every listed renderable (holes skipped), then every
  // per-frame resource: queued for a later upload, uploaded (the flag passed
  // on) or removed.
  void addTo(UploadRepository& repository);
  void upload(GraphicsContext& context, bool flag);
  void removeFrom(GraphicsContext& context);

  // The fixed states of scene drawing: depth test and writes on, back faces
  // culled.
  void preRender(Graphics& graphics, const RenderFlags& flags);
  // Draws with the current camera (setting it on the graphics first), or,
  // without one, with whatever camera the graphics holds.
  void render(Graphics& graphics, const RenderFlags& flags);
  // Culls, keys, sorts and draws the listed renderables, material group by
  // material group and pass by pass, with the graphics' camera.
  void render_(Graphics& graphics, const RenderFlags& flags);

  // The camera render() would use: the explicit one, else the one at
  // cameraIndex, else null (the graphics interface keeps its own).
  Fp::Camera* currentCamera() const;

  // The three render matrices of a renderables entry.
  const float* renderMatricesOf(std::int32_t index) const {
    return renderMatrices.items + std::int64_t{floatsPerEntry} * index;
  }

 private:
  // The draws of the current frame when a cut is installed, for it.
  void planCut(Graphics& graphics, std::uint32_t drawCode);
  // Draws node n of the sorted list for one pass, whole or as the cut says.
  void drawNode(Graphics& graphics, std::int32_t n, PassParameters_* parameters, std::uint32_t pass);

  DynamicArray<SceneDrawCut::Draw> cutDraws_;
  // No hole lies below this position (the renderables list is changed only
  // through the operations above), so an addition need not scan the front.
  std::int32_t firstHole_ = 0;
};

extern template class tScene<Fp::Tc>;

namespace Fp {

class Scene : public tScene<Tc> {
 public:
  Scene() = default;

  // Reserves room for the model's nodes that draw, then asks every node of
  // the model to join (cameras and lights join their lists).
  void add(Model& model);
  // Every node of the model leaves.
  void remove(Model& model);
  // As add, for the nodes whose user flags share a bit with the mask.
  void add_userFlagContains(Model& model, std::uint32_t mask);

  using tScene<Tc>::add;
  using tScene<Tc>::remove;
};

}  // namespace Fp
}  // namespace Jy
