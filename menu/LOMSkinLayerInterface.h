#pragma once

#include "gui/ClassRTI.h"
#include "gui/movie/GUIJYMovie.h"
#include "jy/core/SharedPointer.h"

namespace Jy::Fp {
class Scene;
}

// What the edition chrome asks of the skin layer ("Skin") drawn behind the
// menu screens: its two movies (the screen layer's movies are shown inside
// them), the scene it draws into, and coming and going with the chrome. A
// program without the layer runs the chrome without it.
class cLOMSkinLayerInterface {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cLOMSkinLayerInterface)

 public:
  cLOMSkinLayerInterface() = default;
  virtual ~cLOMSkinLayerInterface() = default;
  cLOMSkinLayerInterface(const cLOMSkinLayerInterface&) = delete;
  cLOMSkinLayerInterface& operator=(const cLOMSkinLayerInterface&) = delete;

  virtual Jy::SharedPointer<cGUIJYMovie> GetLandscapeMovie() = 0;
  virtual Jy::SharedPointer<cGUIJYMovie> GetPortraitMovie() = 0;
  virtual void SetScene(Jy::Fp::Scene* scene) = 0;
  virtual bool IsSkinActive() const = 0;
  virtual void ActivateSkin() = 0;
  virtual void DeactivateSkin() = 0;

  // The interface of the GUI root's layer "Skin", or null.
  static cLOMSkinLayerInterface* Find();
};
