// The native lamp eases its level toward its power, writes it into the
// first driven parameter of its materials, hides its node when asked and
// keeps its level as a big-endian float.

#include "light/Light1.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "jy/io/InputStream.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Space.h"
#include "tests/jy/core/RecordingOutputStream.h"
#include "tests/light/LampMaterial.h"
#include "tests/support/FatalCatcher.h"

namespace {

using LightTest::materialWith;
using LightTest::valueOf;

// Each case lists the material's parameter names; the expected index shows the preference:
// additiveAmount over amount over alpha, and a material with none of them is fatal.
TEST(Light1, TheDrivenParameterIsTheFirstOfItsNamesTheMaterialHas) {
  struct Case {
    std::vector<const char*> names;
    std::int32_t expected;
  };
  const Case cases[] = {
      {{"alpha", "amount", "additiveAmount"}, 2},
      {{"alpha", "amount"}, 1},
      {{"colour", "alpha"}, 1},
  };
  for (const Case& c : cases) {
    auto material = materialWith(c.names);
    ASSERT_NE(material, nullptr);
    Light1 lamp;
    lamp.setMaterial(*material);
    EXPECT_EQ(lamp.parameter, c.expected);
  }
  auto none = materialWith({"colour"});
  Light1 lamp;
  EXPECT_FATAL(lamp.setMaterial(*none));
}

// The level moves toward power at riseSpeed or fallSpeed per second and clamps there: 0.25 s at 2
// gives 0.5, another 0.5 s reaches 1, and 0.1 s more stays at 1. Both materials receive onValue
// times the level, here 3 times it.
TEST(Light1, TheLevelRisesAndFallsAtItsSpeedsIntoBothMaterials) {
  auto first = materialWith({"amount"});
  auto second = materialWith({"alpha"});
  Light1 lamp;
  lamp.setMaterial(*first, *second);
  lamp.onValue = 3.0f;
  lamp.riseSpeed = 2.0f;
  lamp.fallSpeed = 4.0f;
  lamp.power = 1.0f;
  const float steps[][2] = {{0.25f, 0.5f}, {0.5f, 1.0f}, {0.1f, 1.0f}};
  for (const auto& step : steps) {
    lamp.process(step[0]);
    EXPECT_FLOAT_EQ(lamp.level, step[1]);
    EXPECT_FLOAT_EQ(valueOf(*first, 0), 3.0f * step[1]);
    EXPECT_FLOAT_EQ(valueOf(*second, 0), 3.0f * step[1]);
  }
  // Falling at 4 per second: 0.1 s drops 0.4 to 0.6, then a full second clamps at 0 rather than
  // going negative.
  lamp.power = 0.0f;
  lamp.process(0.1f);
  EXPECT_FLOAT_EQ(lamp.level, 0.6f);
  lamp.process(1.0f);
  EXPECT_EQ(lamp.level, 0.0f);
  EXPECT_EQ(valueOf(*first, 0), 0.0f);
}

TEST(Light1, AutoHideShowsTheNodeExactlyWhileLit) {
  auto material = materialWith({"amount"});
  Jy::Fp::Transformable node;
  Light1 lamp;
  lamp.setMaterial(*material);
  lamp.node = &node;
  lamp.autoHide = true;
  // At level 0 the node is hidden; an infinite rise speed reaches power 1 in one step and shows
  // it.
  lamp.process(0.1f);
  EXPECT_FALSE(node.visible);
  lamp.power = 1.0f;
  lamp.riseSpeed = std::numeric_limits<float>::infinity();
  lamp.process(0.1f);
  EXPECT_TRUE(node.visible);
}

TEST(Light1, TheSavedLevelComesBackAndIsWrittenAtOnce) {
  auto material = materialWith({"amount"});
  Light1 lamp;
  lamp.setMaterial(*material);
  lamp.level = 0.75f;
  JyTest::RecordingOutputStream out;
  lamp.saveState(out);
  // 0.75 is written as its four IEEE bytes, most significant first.
  ASSERT_EQ(out.bytes, std::string("\x3F\x40\x00\x00", 4));
  Light1 restored;
  restored.setMaterial(*material);
  Jy::MemoryInputStream in(reinterpret_cast<const std::uint8_t*>(out.bytes.data()), 4);
  ASSERT_TRUE(restored.loadState(in));
  EXPECT_EQ(restored.level, 0.75f);
  // loadState writes the restored level into the material at once, without a process call.
  EXPECT_EQ(valueOf(*material, 0), 0.75f);

  const std::uint8_t nan[] = {0x7F, 0xC0, 0, 0};
  Jy::MemoryInputStream bad(nan, 4);
  // A NaN level and a stream one byte short are both refused, and the level from the earlier load
  // stays.
  EXPECT_FALSE(restored.loadState(bad));
  Jy::MemoryInputStream shortRecord(nan, 3);
  EXPECT_FALSE(restored.loadState(shortRecord));
  EXPECT_EQ(restored.level, 0.75f);
}

}  // namespace
