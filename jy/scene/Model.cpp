#include "jy/scene/Model.h"

#include "jy/base/Fatal.h"
#include "jy/scene/Animatable.h"
#include "jy/scene/Animation.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/Space.h"

namespace Jy {

template <class C, unsigned int Kind>
tModel<C, Kind>::~tModel() {
  destroy();
}

template <class C, unsigned int Kind>
void tModel<C, Kind>::destroy() {
  for (std::int32_t i = 0; i < spaces.count; ++i) delete spaces.items[i];
  spaces.destroy();
  animatables.destroy();
  transformables.destroy();
  root = nullptr;
}

template <class C, unsigned int Kind>
Fp::Space& tModel<C, Kind>::addSpace(Fp::Space* node, Fp::Space* parent) {
  spaces.add(node);
  if (parent != nullptr) parent->appendChild(*node);
  if (root == nullptr) root = node;
  return *node;
}

template <class C, unsigned int Kind>
void tModel<C, Kind>::registerNodes() {
  ModelMeta meta;
  for (std::int32_t i = 0; i < spaces.count; ++i) spaces.items[i]->addTo(meta);
  animatables = meta.animatables;
  transformables = meta.transformables;
}

template <class C, unsigned int Kind>
Fp::Space* tModel<C, Kind>::findSpaceByName(const PureString& name) const {
  for (std::int32_t i = 0; i < spaces.count; ++i) {
    Fp::Space* node = spaces.items[i];
    if (node->name == name) return node;
  }
  return nullptr;
}

template <class C, unsigned int Kind>
Fp::Space& tModel<C, Kind>::getSpaceByName(const PureString& name) const {
  Fp::Space* node = findSpaceByName(name);
  if (node == nullptr) JY_FATAL("model has no node of that name");
  return *node;
}

template <class C, unsigned int Kind>
void tModel<C, Kind>::createAnimationInstance(const Fp::Animation& animation,
                                              Fp::AnimationInstance& instance) {
  instance.releaseBindings();
  instance.length = animation.length;
  instance.rate = animation.rate;
  instance.loop = animation.loop;
  addToAnimationInstance(animation, instance);
}

namespace {

void bindForwarded(Fp::AnimationInstance& instance, Animatable& match, int slot,
                   AnimationChannel_float* channel) {
  int forwardedSlot = slot;
  Animatable* target = match.animatableForward(forwardedSlot);
  instance.add(target, forwardedSlot, channel);
}

}  // namespace

template <class C, unsigned int Kind>
void tModel<C, Kind>::addToAnimationInstance(const Fp::Animation& animation,
                                             Fp::AnimationInstance& instance) {
  instance.reserveFor(animation.nodes.count);
  for (std::int32_t i = 0; i < animation.nodes.count; ++i) {
    const Fp::Animation::Node& node = animation.nodes.items[i];
    // A node the file gave no channel has nothing to drive.
    if (!node.channel) continue;
    if (node.target < Animatable::maxIndexTarget) {
      // The index comes from the file: one outside the table is not ours to follow.
      if (node.target < 0 || node.target >= animatables.count) JY_FATAL("animation target outside the model");
      instance.add(animatables.items[node.target], node.slot, node.channel.get());
      continue;
    }
    const auto category = static_cast<std::uint32_t>(node.target);
    for (std::int32_t a = 0; a < animatables.count; ++a) {
      Animatable& candidate = *animatables.items[a];
      if (candidate.animatableCategory() == category && *candidate.animatableName() == node.name) {
        bindForwarded(instance, candidate, node.slot, node.channel.get());
      }
    }
    for (std::int32_t s = 0; s < spaces.count; ++s) {
      Fp::Space& candidate = *spaces.items[s];
      if (candidate.typeInfo().id() != jointTypeId) continue;
      if (candidate.animatableCategory() == category && *candidate.animatableName() == node.name) {
        bindForwarded(instance, candidate, node.slot, node.channel.get());
      }
    }
  }
}

template class tModel<Fp::Tc, 32u>;

}  // namespace Jy
