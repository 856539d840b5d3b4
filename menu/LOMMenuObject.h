#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "gui/GUILayer.h"
#include "gui/graphics/GUIDrawCut.h"
#include "jy/core/String.h"

namespace Jy {
class ConfigNode;
class LoadRepository;
class UploadRepository;
namespace Fp {
class Transformable;
class Scene;
}  // namespace Fp
}  // namespace Jy

// Makes sure the host's RTI classes (and the display-target interfaces) are
// linked into a program that only names them in data.
void EnsureMenuHostClassesLinked();

// A menu host: the object through which one game state owns a set of GUI
// layers. It builds them from a GUI config file (or takes them one by one),
// takes them through the engine's resource life cycle with the GUI root's
// graphics library, adds them to the GUI root and removes them again, runs
// the root every frame and draws the GUI scene and the flagged layers.
//
// The owning game-flow object forwards its hooks in the game-state switch's
// order: CreateFrom, addTo and initialize on the loader thread (they touch
// only the host's own list and the locked config cache); upload,
// postInitialize and everything after on the main thread. The layers are
// members of the GUI root only between postInitialize and destroy.
class cLOMMenuObject {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cLOMMenuObject)

 public:
  cLOMMenuObject();
  virtual ~cLOMMenuObject();
  cLOMMenuObject(const cLOMMenuObject&) = delete;
  cLOMMenuObject& operator=(const cLOMMenuObject&) = delete;

  // Appends the layers of "<config path><name>" ("main_menu.cfg"); a file
  // that does not exist adds none (logged).
  void CreateFrom(const Jy::PureString& name);
  // Appends one layer (the host takes a reference); null is ignored.
  void AddGUILayer(GUI::cGUILayer* layer);
  // A structure node of a host's own config is one layer; a node from which
  // no layer can be made adds nothing, other nodes are ignored.
  virtual void SerializeCustom(const Jy::ConfigNode& node, cConfigSerializer* serializer);

  // Owners set on every layer that offers cLOMGUILayerInterface, then each
  // layer loaded, then the graphics library. Returns 0.
  virtual std::int32_t addTo(Jy::LoadRepository& repository);
  virtual void initialize(Jy::UploadRepository& repository);
  // The graphics library's pending uploads.
  virtual void upload();
  // Posts the layers and adds them to the GUI root in list order, then drops
  // the configs nobody holds from the config cache.
  virtual void postInitialize();
  virtual void removeFrom();
  // Out of the GUI root, destroyed, released.
  virtual void destroy();
  virtual void process(float dt);
  // The GUI root's PreRender, then the GUI scene's renderables.
  virtual void prerender();
  // The base draws nothing.
  virtual void render() {}
  virtual void OnResolutionChanged();
  // The 3-D camera node of the host's main screen layer; a host that is
  // asked must provide it (the base stops).
  virtual Jy::Fp::Transformable* Get3DCameraSpace() const;

  // Unless kTargetPrepared: the main frame buffer, the full viewport, glow
  // amount 0. Then with kClearDepth the depth buffer is cleared.
  void PreparePrimaryRender(std::int32_t flags);
  // The GUI scene through its current camera, each surface left out where
  // a later opaque quad covers it (the menus' backdrop under the panels).
  void RenderSceneToPrimary();
  // Unless kTargetPrepared: the display manager's post effect.
  void FinishPrimaryRender(std::int32_t flags);
  // There is no secondary target: these draw nothing.
  void PrepareSecondaryRender(std::int32_t flags) { (void)flags; }
  void RenderSceneToSecondary() {}
  void FinishSecondaryRender(std::int32_t flags) { (void)flags; }
  // Every active layer of the GUI root, in its priority order, that offers
  // cLOMGUIFlaggedRenderableLayerInterface draws with the flags.
  void RenderFlaggedRenderables(std::int32_t flags);
  // The pass after the post effect (message boxes, popups): with
  // kMessageBoxOpen and glow on the depth buffer is cleared first.
  void RenderGUIToPrimaryAfterPost(std::int32_t flags);

  const GUI::tGUILayerList& GetLayers() const { return mLayers; }
  Jy::Fp::Scene* GetScene() const { return mScene; }

 private:
  GUI::tGUILayerList mLayers;
  Jy::Fp::Scene* mScene = nullptr;
  cGUIDrawCut mDrawCut;
};

// The class record of the registered hosts: a host built from a config takes
// its layers from the config through its own SerializeCustom.
template <class T>
using tLOMMenuObjectClassRTI = tForwardingClassRTI<T>;
