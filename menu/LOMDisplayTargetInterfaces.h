#pragma once

#include "gui/ClassRTI.h"

namespace GUI {
class cGUILayer;
}

// Links this file (and its registrations) into a program.
void EnsureDisplayTargetInterfacesLinked();

// Views of one layer for display targets this game does not have (a menu
// target, a handheld's upper screen, a tablet controller's screen): each
// draws its layer with the layer's plain Render(). They are registered so
// that data naming them resolves; no layer offers them and nothing asks.
class cLOMLayerTargetView {
 public:
  cLOMLayerTargetView() = default;
  virtual ~cLOMLayerTargetView() = default;
  cLOMLayerTargetView(const cLOMLayerTargetView&) = delete;
  cLOMLayerTargetView& operator=(const cLOMLayerTargetView&) = delete;

  void SetLayer(GUI::cGUILayer* layer) { mLayer = layer; }
  GUI::cGUILayer* GetLayer() const { return mLayer; }
  // The layer's plain Render(); nothing without a layer.
  virtual void Render();

 private:
  GUI::cGUILayer* mLayer = nullptr;
};

class cLOMMenuRenderableLayerInterface : public cLOMLayerTargetView {
  RTI_DECLARE_ROOT_CLASS(cLOMMenuRenderableLayerInterface)
};

class cLOMCTRUpperScreenRenderableLayerInterface : public cLOMLayerTargetView {
  RTI_DECLARE_ROOT_CLASS(cLOMCTRUpperScreenRenderableLayerInterface)
};

class cLOMDRCOnlyRenderableLayerInterface : public cLOMLayerTargetView {
  RTI_DECLARE_ROOT_CLASS(cLOMDRCOnlyRenderableLayerInterface)
};

class cLOMGUIDRCOnlyRenderableLayerInterface : public cLOMLayerTargetView {
  RTI_DECLARE_ROOT_CLASS(cLOMGUIDRCOnlyRenderableLayerInterface)
};
