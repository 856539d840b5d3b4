// Cut and forged animation files, as a downloaded table may hold them. The
// input is a file (the seeds are good ones); it is loaded whole, then cut at
// points spread over it and with bytes the input chooses changed, then, once
// loaded, with every node's target turned into an index outside the model.
// No load and no binding may stop the program: a damaged file fails its load
// and leaves the animation empty, a target outside the model fails the
// binding and binds nothing; what loads and binds plays.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz/support/FuzzGuard.h"
#include "jy/core/TypeInfo.h"
#include "jy/io/InputStream.h"
#include "jy/scene/Animation.h"
#include "jy/scene/Model.h"
#include "jy/scene/Space.h"

namespace {

struct Fixture {
  Jy::Fp::Model model;
  Fixture() {
    Jy::TypeInfo::update();
    auto* root = new Jy::Fp::Transformable(Jy::PureString("root"));
    model.addSpace(root);
    model.addSpace(new Jy::Fp::Transformable(Jy::PureString("a")), root);
    model.addSpace(new Jy::Fp::Transformable(Jy::PureString("b")), root);
    model.registerNodes();
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// Binds and plays an animation that loaded; a refused binding leaves nothing.
void bindAndPlay(const Jy::Fp::Animation& animation) {
  Jy::Fp::AnimationInstance instance;
  if (!fixture().model.createAnimationInstance(animation, instance)) {
    if (instance.nodes.count != 0) __builtin_trap();
    return;
  }
  // A kind may lack an operation (a designed stop): playing is guarded.
  JyFuzz::guard([&] {
    Jy::Fp::AnimationIterator iterator;
    iterator.initialize(instance);
    for (const float t : {0.0f, 0.5f, 2.0f, 1.0f}) iterator.forwardToAndApply(t);
  });
}

// The bytes as an animation file: loaded, bound and played, then bound
// again with each node's target forged outside the model.
void check(const std::uint8_t* data, std::size_t size) {
  JyFuzz::mustNotStop([&] {
    Jy::MemoryInputStream stream(data, static_cast<std::int32_t>(size));
    Jy::Fp::Animation animation;
    if (!animation.loadableLoad(Jy::PureString("damaged.jya"), stream, nullptr)) {
      if (animation.clips.count != 0 || animation.nodes.count != 0) __builtin_trap();
      return;
    }
    if (stream.getPosition() > static_cast<std::int64_t>(size)) __builtin_trap();
    bindAndPlay(animation);
    const std::int32_t outside = fixture().model.animatables.count;
    for (std::int32_t i = 0; i < animation.nodes.count; ++i) {
      Jy::Fp::Animation::Node& node = animation.nodes.items[i];
      if (!node.channel) continue;
      const std::int32_t kept = node.target;
      for (const std::int32_t forged : {outside, outside + 1000, Jy::Animatable::maxIndexTarget - 1, -1}) {
        node.target = forged;
        Jy::Fp::AnimationInstance instance;
        if (fixture().model.createAnimationInstance(animation, instance) || instance.nodes.count != 0)
          __builtin_trap();
      }
      node.target = kept;
    }
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > (1u << 16)) return 0;
  check(data, size);
  // Cut at eight points spread over the file and just before its end.
  for (std::size_t k = 1; k <= 8; ++k) check(data, size * k / 9);
  if (size > 0) check(data, size - 1);
  // The last byte of the input picks a stride: every stride-th byte changes.
  if (size > 1) {
    std::vector<std::uint8_t> forged(data, data + size);
    const std::size_t stride = 2 + data[size - 1] % 61;
    for (std::size_t i = 8; i < forged.size(); i += stride) forged[i] = static_cast<std::uint8_t>(~forged[i]);
    check(forged.data(), forged.size());
  }
  return 0;
}
