#pragma once

// Models: a tree of nodes (Fp::Space and its kinds) with the tables that
// index them. tModel holds the data and the animation binding; Fp::Model is
// the engine's model class. Nodes are added by hand here; reading them from
// model files arrives with the model records.

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"

namespace Jy {

class Animatable;

namespace Fp {
class Animation;
class AnimationInstance;
class Space;
class Transformable;

// The engine's model traits (the one configuration of tModel).
struct Tc {};
}  // namespace Fp

template <class C, unsigned int Kind>
class tModel {
 public:
  // Type id of joint nodes, which name-and-category binding also searches.
  static constexpr unsigned int jointTypeId = 0x1030;

  // Every animation target, in registration order: animation files address
  // them by position.
  DynamicArray<Animatable*> animatables;
  // Every node, a parent before its children; the model owns them.
  DynamicArray<Fp::Space*> spaces;
  Fp::Space* root = nullptr;
  DynamicArray<Fp::Transformable*> transformables;

  tModel() = default;
  ~tModel();
  tModel(const tModel&) = delete;
  tModel& operator=(const tModel&) = delete;

  // Deletes every node and empties the tables.
  void destroy();

  // Takes ownership of the node and appends it to the spaces table, as the
  // last child of parent when one is given; the first node becomes the root.
  Fp::Space& addSpace(Fp::Space* node, Fp::Space* parent = nullptr);
  // Rebuilds the animatable and transformable tables from the nodes in table
  // order (each node registers what it registers, Fp::Space::addTo).
  void registerNodes();

  // The first node of that name; a view without text finds the first node
  // without a name. getSpaceByName stops the program when there is none.
  Fp::Space* findSpaceByName(const PureString& name) const;
  Fp::Space& getSpaceByName(const PureString& name) const;

  // Releases the instance's bindings, copies the animation's length, rate
  // and loop flag and binds the animation to this model.
  void createAnimationInstance(const Fp::Animation& animation, Fp::AnimationInstance& instance);
  // Binds without clearing. For each node of the animation, in order: a
  // target below 0x100000 is a position in the animatable table (one outside
  // the table stops the program); otherwise every animatable of the table,
  // then every joint node, whose category is the target and whose name is the
  // node's name handle is asked to forward the slot, and what it answers is
  // bound. Nodes without a channel bind nothing.
  void addToAnimationInstance(const Fp::Animation& animation, Fp::AnimationInstance& instance);
};

extern template class tModel<Fp::Tc, 32u>;

namespace Fp {

class Model : public tModel<Tc, 32u> {};

}  // namespace Fp
}  // namespace Jy
