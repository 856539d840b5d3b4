#pragma once

#include "gui/ClassRTI.h"
#include "gui/GUILayer.h"
#include "jy/core/String.h"
#include "menu/LOMGUILayerInterface.h"

class cLOMMenuObject;

// Base of the game's simple layers (HUD, info panes, the button layer): a
// GUI layer that answers a menu host through cLOMGUILayerInterface. A
// resolution change reaches SetResolution.
class cLOMGUILayer : public GUI::cGUILayer {
  RTI_DECLARE_ABSTRACT_CLASS(cLOMGUILayer)

 public:
  cLOMGUILayer();
  explicit cLOMGUILayer(const Jy::PureString& name);

  void OnResolutionChanged() override { SetResolution(); }
  // The host that owns the layer, told before the layer is initialised.
  virtual void SetOwner(cLOMMenuObject* owner) = 0;
  virtual void SetResolution() {}

 private:
  static cObjectPtr OwnerInterfaceOf(cObjectPtr object);

  tLOMGUILayerInterface<cLOMGUILayer> mOwnerInterface;
};
