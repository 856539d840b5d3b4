#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"

// What a menu host asks of a layer it draws in its flagged render passes:
// the layer draws itself in the pass whose flags it answers to. A layer
// offers it as an RTI interface; the host has the GUI root call it on every
// active layer that does (GUI::cGUI::RenderSpecific).
//
// Pass flags: 0x04 menu screens cover the primary display, 0x08 the
// secondary one, 0x80 the primary pass, 0x100 the secondary pass, 0x800
// the pass after the post effect.
class cLOMGUIFlaggedRenderableLayerInterface {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cLOMGUIFlaggedRenderableLayerInterface)

 public:
  static constexpr std::int32_t kMenuOnPrimary = 0x04;
  static constexpr std::int32_t kMenuOnSecondary = 0x08;
  static constexpr std::int32_t kPrimaryPass = 0x80;
  static constexpr std::int32_t kSecondaryPass = 0x100;
  static constexpr std::int32_t kAfterPostEffect = 0x800;

  virtual ~cLOMGUIFlaggedRenderableLayerInterface() = default;
  virtual void Render(std::int32_t flags) = 0;
};

// The interface object a layer embeds: it draws through the owner layer's
// Render(flags). The layer's RTI interface getter hands out this member.
template <class L>
class tLOMGUIFlaggedRenderableLayerInterface : public cLOMGUIFlaggedRenderableLayerInterface {
 public:
  explicit tLOMGUIFlaggedRenderableLayerInterface(L* owner) : mOwner(owner) {}
  void Render(std::int32_t flags) override { mOwner->Render(flags); }

 private:
  L* mOwner;
};
