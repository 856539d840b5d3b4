#pragma once

#include <cstdint>

#include "gui/ClassRTI.h"
#include "menu/LOMRenderFlags.h"

// What a menu host asks of a layer it draws in its flagged render passes:
// the layer draws itself in the pass whose flags it answers to. A layer
// offers it as an RTI interface; the host has the GUI root call it on every
// active layer that does (GUI::cGUI::RenderSpecific). The flags are those
// of LOMRenderFlags.
class cLOMGUIFlaggedRenderableLayerInterface {
  RTI_DECLARE_ABSTRACT_ROOT_CLASS(cLOMGUIFlaggedRenderableLayerInterface)

 public:
  static constexpr std::int32_t kMenuOnPrimary = LOMRenderFlags::kMenuOnPrimary;
  static constexpr std::int32_t kMenuOnSecondary = LOMRenderFlags::kMenuOnSecondary;
  static constexpr std::int32_t kPrimaryPass = LOMRenderFlags::kPrimaryPass;
  static constexpr std::int32_t kSecondaryPass = LOMRenderFlags::kSecondaryPass;
  static constexpr std::int32_t kAfterPostEffect = LOMRenderFlags::kAfterPostEffect;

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
