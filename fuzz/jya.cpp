// The animation loader on hostile bytes, then everything a loaded animation
// can be asked: binding to a small model, playing forward and afresh
// (looping included), snapshot states, blending, copies and cuts of every
// channel body (scalar, point, three-channel, Euler, rotation, transform,
// quantised, TCB and noise). Loading and binding never stop the program (a
// damaged file fails its load, a target outside the model its binding); a
// fatal stop while playing is a designed answer (an operation a kind does
// not provide). Memory errors, hangs and leaks are findings. Each phase has
// its own guard so that a kind without states or blending still lets the
// others run.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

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
  if (!model.createAnimationInstance(animation, instance)) return;

  JyFuzz::guard([&] {
    Jy::Fp::AnimationIterator iterator;
    iterator.initialize(instance);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float times[] = {0.0f, 0.25f, 0.25f, 1.0f, 7.5f, 3.0f, -2.0f, 1e30f, nan, 2.0f};
    for (float t : times) iterator.forwardToAndApply(t);
    iterator.setToAndApply(0.5f);
  });

  JyFuzz::guard([&] {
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
  });

  Jy::Fp::AnimationBlender blender;
  for (std::int32_t i = 0; i < instance.nodes.count; ++i) {
    const Jy::Fp::AnimationInstance::Node& node = instance.nodes.items[i];
    const int cacheSize = node.channel->cacheSize();
    if (cacheSize < 0) __builtin_trap();
    std::vector<unsigned char> cache(static_cast<std::size_t>(cacheSize) + 1, 0xA5);
    JyFuzz::guard([&] {
      const int entry = node.channel->regTo(blender, *node.animatable, node.slot);
      Jy::Pointer p(cache.data());
      node.channel->setToAndBlend(1.0f, blender, entry, 0.5f, p);
      if (p.p != cache.data() + cacheSize) __builtin_trap();
      Jy::Pointer q(cache.data());
      node.channel->forwardToAndBlend(2.0f, blender, entry, 0.5f, q);
    });
    // Every channel writes exactly its own cache bytes.
    if (cache[static_cast<std::size_t>(cacheSize)] != 0xA5) __builtin_trap();
    JyFuzz::guard([&] {
      std::unique_ptr<Jy::AnimationChannel_float> copy(node.channel->clone());
      Jy::Pointer p(cache.data());
      copy->setToAndApply(0.75f, *node.animatable, node.slot, p);
    });
  }
  (void)root->worldMatrix();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = setUp();
  (void)ready;
  if (size > (1u << 24)) return 0;
  Jy::Fp::Animation animation;
  bool loaded = false;
  JyFuzz::mustNotStop([&] {
    Jy::MemoryInputStream stream(data, static_cast<std::int32_t>(size));
    loaded = animation.loadableLoad(Jy::PureString("fuzz.jya"), stream, nullptr);
    if (stream.getPosition() > static_cast<std::int64_t>(size)) __builtin_trap();
  });
  if (!loaded) return 0;
  JyFuzz::mustNotStop([&] { play(animation); });
  // Cuts change the channels in place: last.
  JyFuzz::guard([&] {
    for (std::int32_t i = 0; i < animation.nodes.count; ++i)
      if (animation.nodes.items[i].channel) animation.nodes.items[i].channel->cut(0.5f, 2.0f);
  });
  return 0;
}
