#pragma once

#include "gui/ClassRTI.h"
#include "gui/movie/GUIJYMovie.h"
#include "jy/core/SharedPointer.h"
#include "menu/LOMGUILayerInterface.h"

namespace Jy::Fp {
class Transformable;
}

// What a menu host asks of a screen layer: whether it is the host's main
// screen layer, its 3-D camera node and its background movies. The plain
// interface answers no, none and null movies and ignores its owner; a
// screen layer offers its own view.
class cLOMScreenLayerInterface : public cLOMGUILayerInterface {
  RTI_DECLARE_CLASS(cLOMScreenLayerInterface)

 public:
  void SetOwner(cLOMMenuObject* owner) override { (void)owner; }
  void SetResolution() override {}
  virtual bool IsMainScreenLayer() const { return false; }
  virtual Jy::Fp::Transformable* Get3DCameraSpace() const { return nullptr; }
  virtual Jy::SharedPointer<cGUIJYMovie> GetBackgroundMovie() { return {}; }
  virtual Jy::SharedPointer<cGUIJYMovie> GetLandscapeMovie() { return {}; }
  virtual Jy::SharedPointer<cGUIJYMovie> GetPortraitMovie() { return {}; }
};

// The view a screen layer embeds: its owner and movies, and true for the
// main screen layer.
template <class L>
class tLOMScreenLayerInterface : public cLOMScreenLayerInterface {
 public:
  explicit tLOMScreenLayerInterface(L* layer) : mLayer(layer) {}
  void SetOwner(cLOMMenuObject* owner) override { mLayer->SetOwner(owner); }
  bool IsMainScreenLayer() const override { return true; }
  Jy::Fp::Transformable* Get3DCameraSpace() const override { return mLayer->Get3DCameraSpace(); }
  Jy::SharedPointer<cGUIJYMovie> GetBackgroundMovie() override { return mLayer->GetBackgroundMovie(); }
  Jy::SharedPointer<cGUIJYMovie> GetLandscapeMovie() override { return mLayer->GetLandscapeMovie(); }
  Jy::SharedPointer<cGUIJYMovie> GetPortraitMovie() override { return mLayer->GetPortraitMovie(); }

 private:
  L* mLayer;
};
