// The saved records of the table host's animation players and lamps on
// hostile bytes: a record is refused or restores a player with a finite
// time and a known clip, which then plays and blends; a lamp restores only a
// finite level.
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
  player.initialize(fixture.model);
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
  return 0;
}
