#pragma once

#include "gui/ClassRTI.h"

class cLOMMenuObject;

// What a menu host asks of a layer before it initialises it: the host that
// owns it, and a hook for display size changes. A layer offers it as an RTI
// interface; a layer that does not simply never learns its host.
class cLOMGUILayerInterface {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cLOMGUILayerInterface)

 public:
  virtual ~cLOMGUILayerInterface() = default;
  virtual void SetOwner(cLOMMenuObject* owner) = 0;
  virtual void SetResolution() = 0;
};

// The interface object a layer embeds: it forwards to the owner layer's
// SetOwner and SetResolution.
template <class L>
class tLOMGUILayerInterface : public cLOMGUILayerInterface {
 public:
  explicit tLOMGUILayerInterface(L* owner) : mOwner(owner) {}
  void SetOwner(cLOMMenuObject* owner) override { mOwner->SetOwner(owner); }
  void SetResolution() override { mOwner->SetResolution(); }

 private:
  L* mOwner;
};
