// The saved records of the table host's animation players and lamps on
// hostile bytes: a record is refused or restores a player with a finite
// time and a known clip, which then plays and blends; a lamp restores only a
// finite level; a gadget restores only pictures and times its groups can
// show, then steps without hanging.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "jy/core/TypeInfo.h"
#include "jy/io/InputStream.h"
#include "jy/scene/Model.h"
#include "jy/scene/Space.h"
#include "light/Light1.h"
#include "table/AnimationPlayer.h"
#include "table/Bigyo.h"
#include "tools/jya/JyaWriter.h"

namespace {

struct Fixture {
  Jy::Fp::Model model;
  Jy::Fp::Animation animation;
  std::int32_t stamps = 0;

  Fixture() {
    Jy::TypeInfo::update();
    model.addSpace(new Jy::Fp::Transformable(Jy::PureString("toy")));
    model.registerNodes();
    JyaWriter::Animation a;
    a.length = 90;
    a.rate = 30;
    a.clips = {{"rest", 0, 15}, {"open", 15, 30}, {"swing", 30, 60}};
    a.nodes.push_back(JyaWriter::Node::byName(JyaWriter::categorySpace, "toy", 0,
                                              JyaWriter::linearFloat({{0, 0}, {90, 1}})));
    const std::vector<std::uint8_t> bytes = JyaWriter::write(a);
    Jy::MemoryInputStream in(bytes.data(), static_cast<std::int32_t>(bytes.size()));
    (void)animation.loadableLoad(Jy::PureString("toy.jya"), in, nullptr);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  AnimationPlayer player;
  player.animation = &fixture.animation;
  player.timeStamps = &fixture.stamps;
  if (!player.initialize(fixture.model)) __builtin_trap();
  Jy::MemoryInputStream in(data, static_cast<std::int32_t>(size > 4096 ? 4096 : size));
  if (player.loadState(in)) {
    if (!std::isfinite(player.time())) __builtin_trap();
    if (player.currentClip != -1 && !player.hasClip(player.currentClip)) __builtin_trap();
    for (int i = 0; i < 8; ++i) player.process(0.05f);
    player.playClip(player.finishedClip >= 0 ? player.finishedClip : 0, 0.2f);
    player.process(0.1f);
  }
  Light1 lamp;
  if (lamp.loadState(in)) {
    if (!std::isfinite(lamp.level)) __builtin_trap();
    lamp.process(0.1f);
  }
  // Two groups without a table: the record alone is checked.
  Bigyo gadget;
  gadget.addGeometry(Jy::PureString("a"), 3, 4.0f, 10.0f, true);
  for (int i = 0; i < 4; ++i) gadget.groups[0].foregrounds.add(-1);
  gadget.groups[0].backgrounds.add(-1);
  gadget.addGeometry(Jy::PureString("b"), 1, 0.0f, 5.0f, false);
  gadget.groups[1].foregrounds.add(-1);
  if (gadget.loadState(in)) {
    const std::int32_t visible = gadget.visibleGroup;
    if (visible < -1 || visible >= gadget.groups.count) __builtin_trap();
    gadget.process(0.25f);
    gadget.process(1.0e30f);
    for (const Bigyo::GeometryNode& group : gadget.groups) {
      for (const Bigyo::Plane& plane : group.planes) {
        if (plane.picture < 0 || (plane.picture > 0 && plane.picture >= group.foregrounds.count))
          __builtin_trap();
      }
    }
  }
  return 0;
}
