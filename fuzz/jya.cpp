// The animation loader on hostile bytes, then everything a loaded animation
// can be asked: binding to a small model, playing forward and afresh
// (looping included), snapshot states and blending. A fatal stop is a
// designed answer (foreign header, unknown kind, short read, a target outside
// the model); memory errors, hangs and leaks are not.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>

#include "fuzz/support/FuzzGuard.h"
#include "jy/core/TypeInfo.h"
#include "jy/io/InputStream.h"
#include "jy/scene/Animation.h"
#include "jy/scene/AnimationBlender.h"
#include "jy/scene/Model.h"
#include "jy/scene/Space.h"

namespace {

bool setUp() {
  Jy::TypeInfo::update();
  return true;
}

void play(Jy::Fp::Animation& animation) {
  Jy::Fp::Model model;
  auto* root = new Jy::Fp::Transformable(Jy::PureString("root"));
  model.addSpace(root);
  model.addSpace(new Jy::Fp::Transformable(Jy::PureString("a")), root);
  model.addSpace(new Jy::Fp::Transformable(Jy::PureString("b")), root);
  model.addSpace(new Jy::Fp::Transformable(Jy::PureString("a")), root);
  model.registerNodes();

  for (std::int32_t i = 0; i < animation.clips.count; ++i) {
    if (animation.findClipIndexByName(animation.clips.items[i].nameView()) > i) __builtin_trap();
  }

  Jy::Fp::AnimationInstance instance;
  model.createAnimationInstance(animation, instance);

  Jy::Fp::AnimationIterator iterator;
  iterator.initialize(instance);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float times[] = {0.0f, 0.25f, 0.25f, 1.0f, 7.5f, 3.0f, -2.0f, 1e30f, nan, 2.0f};
  for (float t : times) iterator.forwardToAndApply(t);
  iterator.setToAndApply(0.5f);

  Jy::Fp::AnimationState a;
  Jy::Fp::AnimationState b;
  Jy::Fp::AnimationState mix;
  a.initialize(instance);
  b.initialize(instance);
  mix.initialize(instance);
  a.set(0.1f);
  b.set(5.0f);
  mix.setInterpolated(0.3f, a, b);
  mix.apply();

  Jy::Fp::AnimationBlender blender;
  std::int32_t cache[1] = {0};
  for (std::int32_t i = 0; i < instance.nodes.count; ++i) {
    const Jy::Fp::AnimationInstance::Node& node = instance.nodes.items[i];
    // Every kind read from a file here has at most four cache bytes.
    if (node.channel->cacheSize() > 4) __builtin_trap();
    const int entry = node.channel->regTo(blender, *node.animatable, node.slot);
    Jy::Pointer p(cache);
    node.channel->setToAndBlend(1.0f, blender, entry, 0.5f, p);
    Jy::Pointer q(cache);
    node.channel->forwardToAndBlend(2.0f, blender, entry, 0.5f, q);
  }
  (void)root->worldMatrix();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setUp();
  (void)ready;
  if (size > (1u << 24)) return 0;
  JyFuzz::guard([&] {
    Jy::MemoryInputStream stream(data, static_cast<std::int32_t>(size));
    Jy::Fp::Animation animation;
    animation.loadableLoad(Jy::PureString("fuzz.jya"), stream, nullptr);
    if (stream.getPosition() > static_cast<std::int64_t>(size)) __builtin_trap();
    play(animation);
  });
  return 0;
}
