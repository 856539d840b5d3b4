// The frame-animated gadget on the demo table's four window planes: the
// picture sequences, the texture rule, groups taking turns, reset and the
// saved state.

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "jy/io/InputStream.h"
#include "jy/render/BitmapRepository.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/Renderable.h"
#include "jy/scene/Space.h"
#include "table/Bigyo.h"
#include "tests/jy/core/RecordingOutputStream.h"
#include "tests/support/FatalCatcher.h"
#include "tests/table/DemoTableRig.h"
#include "tools/jyt/JytWriter.h"

namespace {

using TableTest::DemoTableRig;

class BigyoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int i = 0; i < 6; ++i) {
      // Shades 0, 40, … 200 give six textures that differ, so comparing pointers tells the
      // pictures apart.
      const auto shade = static_cast<std::uint8_t>(40 * i);
      rig.files.put(std::string(DemoTableRig::gfx) + "w" + std::to_string(i) + ".jyt",
                    JyTool::solidPlaneJyt(2, 2, Jy::PixelFormat::R8G8B8A8, {shade, 0, 0, 255}));
    }
    // The gadget is put on the table before start; a gadget that was never added fails
    // initialize_, as the huge one shows.
    rig.table->add(gadget);
  }
  // Group of `planes` windows with the pictures w<first> ... w<first+count-1>.
  std::int32_t addGroup(std::int32_t planes, float rate, bool loop, int first, int count,
                        float backgroundRate = 0.0f, int backgrounds = 0) {
    // Backgrounds are taken from the top down: w5, then w4.
    const std::int32_t group =
        gadget.addGeometry(Jy::PureString("window"), planes, backgroundRate, rate, loop);
    for (int i = 0; i < count; ++i) gadget.addForeground(Jy::PureString(picture(first + i).c_str()));
    for (int i = 0; i < backgrounds; ++i) gadget.addBackground(Jy::PureString(picture(5 - i).c_str()));
    return group;
  }
  static std::string picture(int i) { return "w" + std::to_string(i) + ".jyt"; }
  static Jy::Texture* texture(int i) {
    const std::string path = std::string(DemoTableRig::gfx) + picture(i);
    // A path the repository does not hold gives null, which also matches a plane that shows no
    // texture.
    const std::int32_t entry = Jy::bitmapRepository.findTexture(Jy::PureString(path.c_str()));
    return entry >= 0 ? Jy::bitmapRepository.texture(entry) : nullptr;
  }
  bool start() {
    // Returns false at the first failing step: loading the table, loading its textures, then
    // initializing.
    if (!rig.load() || !Jy::bitmapRepository.loadTextures_(nullptr, false)) return false;
    return rig.initialize();
  }
  Jy::Texture* shown(int plane, const char* parameter = "textureSampler") const {
    // Reads the texture that a plane's material currently holds in the named sampler.
    Jy::EffectMaterial& m = *gadget.materials[plane];
    return m.parameters[m.getParameterIndexByName(Jy::PureString(parameter))].texture.get();
  }
  const Jy::Fp::Space& window(int plane) const {
    // Planes map to the nodes window_00 to window_03.
    return rig.node(("window_0" + std::to_string(plane)).c_str());
  }

  DemoTableRig rig;
  Bigyo gadget;
};

TEST_F(BigyoTest, PlanesTakeTheirOwnCopyOfTheFirstMaterialAndStartHidden) {
  addGroup(4, 10.0f, true, 0, 4);
  ASSERT_TRUE(start());
  // Four planes get four materials, each its own copy.
  ASSERT_EQ(gadget.materials.count, 4);
  EXPECT_GE(gadget.textureParameter, 0);
  EXPECT_GE(gadget.secondTextureParameter, 0);
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(window(p).renderable->surface(0).material(), gadget.materials[p].get()) << p;
    EXPECT_FALSE(window(p).visible) << p;
  }
  EXPECT_NE(gadget.materials[0].get(), gadget.materials[1].get());
  EXPECT_EQ(gadget.visibleGroup, -1);
  // Planes have two-digit numbers.
  Bigyo huge;
  // 1000 planes are cut down to maxPlanes.
  huge.addGeometry(Jy::PureString("many"), 1000, 0.0f, 10.0f, true);
  EXPECT_EQ(huge.groups[0].planes.count, Bigyo::maxPlanes);
  EXPECT_FALSE(huge.initialize_(rig.uploads));  // it was never added
}

TEST_F(BigyoTest, ALoopShowsItsOpeningPictureOnce) {
  addGroup(4, 10.0f, true, 0, 4);
  ASSERT_TRUE(start());
  gadget.setVisibleGeometry(0);
  EXPECT_TRUE(window(3).visible);
  gadget.play(2);
  // Only plane 2 plays; at rate 10 each picture lasts 0.1 s.
  std::vector<std::int32_t> seen{gadget.groups[0].planes[2].picture};
  for (int i = 0; i < 7; ++i) {
    gadget.process(0.1f);
    seen.push_back(gadget.groups[0].planes[2].picture);
    // Without backgrounds both samplers show the plane's picture.
    EXPECT_EQ(shown(2), texture(seen.back())) << i;
    EXPECT_EQ(shown(2, "texture2Sampler"), texture(seen.back())) << i;
  }
  // After picture 3 the loop goes back to picture 1, so picture 0 is shown only at the start.
  EXPECT_EQ(seen, (std::vector<std::int32_t>{0, 1, 2, 3, 1, 2, 3, 1}));
  // The other planes did not play.
  EXPECT_EQ(gadget.groups[0].planes[1].picture, 0);
  EXPECT_EQ(shown(1), texture(0));
}

TEST_F(BigyoTest, ALongStepAdvancesSeveralPicturesAndKeepsTheRest) {
  addGroup(1, 10.0f, true, 0, 5);
  ASSERT_TRUE(start());
  gadget.setVisibleGeometry(0);
  gadget.play(0);
  // 0.35 s at 0.1 s a picture is three steps with 0.05 s left over, so the plane shows picture 3.
  gadget.process(0.35f);
  EXPECT_EQ(gadget.groups[0].planes[0].picture, 3);
  EXPECT_NEAR(gadget.groups[0].planes[0].time, 0.05f, 1e-6f);
  // Far past the end it still lands inside the loop, at once.
  gadget.process(1.0e6f);
  EXPECT_GE(gadget.groups[0].planes[0].picture, 1);
  EXPECT_LE(gadget.groups[0].planes[0].picture, 4);
}

TEST_F(BigyoTest, WithoutALoopOrWithOnePictureAPlaneStopsOnTheLast) {
  struct Case {
    bool loop;
    int pictures;
    std::int32_t last;
  };
  // Ten periods in 1 s take a three-picture group without a loop to picture 2, while a looping
  // group of one picture stays on 0.
  for (const Case c : {Case{false, 3, 2}, Case{true, 1, 0}}) {
    Bigyo other;
    // Each case uses a fresh gadget, so the table's gadgets are replaced; the table itself is
    // started only the first time.
    rig.table->gadgets.removeAll();
    rig.table->add(other);
    other.addGeometry(Jy::PureString("window"), 1, 0.0f, 10.0f, c.loop);
    for (int i = 0; i < c.pictures; ++i) other.addForeground(Jy::PureString(picture(i).c_str()));
    if (rig.table->tableModel.root == nullptr) {
      ASSERT_TRUE(start());
    }
    // On a table already started, only the new gadget's own initialization runs.
    ASSERT_TRUE(other.initialize_(rig.uploads));
    other.setVisibleGeometry(0);
    other.play(0);
    other.process(1.0f);
    EXPECT_EQ(other.groups[0].planes[0].picture, c.last) << c.loop;
    EXPECT_FALSE(other.groups[0].planes[0].playing) << c.loop;
    // Playing again starts from there unless the group is reset.
    other.play(0);
    other.process(0.1f);
    EXPECT_EQ(other.groups[0].planes[0].picture, c.last) << c.loop;
    other.reset(0);
    EXPECT_EQ(other.groups[0].planes[0].picture, 0);
    other.reset();
    other.materials.removeAll();
  }
}

TEST_F(BigyoTest, BackgroundsTakeTheFirstSamplerAndARateOfZeroStandsStill) {
  // Group 0 changes background every 0.2 s, group 1 never, and group 2 has no pictures at all.
  addGroup(2, 10.0f, true, 0, 2, 5.0f, 2);
  addGroup(2, 10.0f, true, 0, 2, 0.0f, 2);
  addGroup(2, 10.0f, true, 0, 0);
  ASSERT_TRUE(start());
  gadget.setVisibleGeometry(0);
  // The first sampler shows the background, w5, and the second shows the foreground, w0.
  EXPECT_EQ(shown(0), texture(5));
  EXPECT_EQ(shown(0, "texture2Sampler"), texture(0));
  gadget.process(0.2f);
  EXPECT_EQ(shown(1), texture(4));
  gadget.process(0.2f);
  // After two background periods plane 1 is back on w5, the first background.
  EXPECT_EQ(shown(1), texture(5));

  gadget.setVisibleGeometry(1);
  gadget.process(10.0f);
  // A background rate of 0 keeps picture 0 however long the step.
  EXPECT_EQ(gadget.groups[1].backgroundPicture, 0);
  EXPECT_EQ(shown(0), texture(5));

  // A group without pictures shows none.
  gadget.setVisibleGeometry(2);
  gadget.play(0);
  gadget.process(0.5f);
  // With no pictures, the picture index stays 0 and no texture is shown.
  EXPECT_EQ(gadget.groups[2].planes[0].picture, 0);
  EXPECT_EQ(shown(0), nullptr);
}

TEST_F(BigyoTest, AnotherGroupHidesTheFirstAndResetBringsTheFirstTexturesBack) {
  addGroup(4, 10.0f, true, 0, 2);
  // Both groups use the "window" planes, so group 1 takes windows 0 and 1 out of group 0's four.
  addGroup(2, 10.0f, true, 2, 2);
  ASSERT_TRUE(start());
  Jy::Texture* const before = shown(0);
  gadget.setVisibleGeometry(0);
  gadget.setVisibleGeometry(1);
  EXPECT_TRUE(window(0).visible);
  EXPECT_TRUE(window(1).visible);
  EXPECT_FALSE(window(2).visible);
  EXPECT_FALSE(window(3).visible);
  // Becoming visible puts the group's first picture, w2, on its planes.
  EXPECT_EQ(shown(0), texture(2));
  EXPECT_EQ(shown(1), texture(2));
  // Plane 3 is not one of group 1's.
  gadget.play(3);
  EXPECT_FALSE(gadget.groups[1].planes[0].playing);
  gadget.play(1);
  // reset hides the group, stops its planes and puts back the textures the materials held after
  // initialization.
  gadget.reset();
  EXPECT_EQ(gadget.visibleGroup, -1);
  EXPECT_FALSE(window(0).visible);
  EXPECT_FALSE(gadget.groups[1].planes[1].playing);
  EXPECT_EQ(shown(0), before);
  EXPECT_EQ(shown(1), before);
}

TEST_F(BigyoTest, SavingAndLoadingRestoresTheGroupAndItsPictures) {
  addGroup(4, 10.0f, true, 0, 4);
  addGroup(2, 10.0f, false, 2, 3, 2.0f, 2);
  ASSERT_TRUE(start());
  gadget.setVisibleGeometry(1);
  gadget.play(1);
  // At rate 10, 0.25 s takes plane 1 of group 1 to picture 2 with 0.05 s left over: its last
  // picture, w4, while still reported as playing.
  gadget.process(0.25f);
  JyTest::RecordingOutputStream sink;
  gadget.saveState(sink);
  ASSERT_EQ(static_cast<std::int32_t>(sink.bytes.size()), gadget.stateSize());
  // The record begins with the visible group, 1, as a big-endian 32-bit number.
  EXPECT_EQ(sink.bytes.substr(0, 4), std::string("\0\0\0\1", 4));

  // The gadget is reset first, so whatever is checked afterwards can only come from the record.
  gadget.reset();
  const auto bytes = reinterpret_cast<const std::uint8_t*>(sink.bytes.data());
  Jy::MemoryInputStream in(bytes, static_cast<std::int32_t>(sink.bytes.size()));
  ASSERT_TRUE(gadget.loadState(in));
  EXPECT_EQ(gadget.visibleGroup, 1);
  EXPECT_TRUE(window(1).visible);
  EXPECT_EQ(gadget.groups[1].planes[1].picture, 2);
  EXPECT_TRUE(gadget.groups[1].planes[1].playing);
  EXPECT_NEAR(gadget.groups[1].planes[1].time, 0.05f, 1e-6f);
  EXPECT_EQ(shown(1, "texture2Sampler"), texture(4));

  // A record that does not fit changes nothing.
  struct Case {
    std::size_t offset;
    std::uint8_t value;
  };
  // Group 2 does not exist, 0x80 in the first byte makes the group negative, and 9 as the second
  // number's low byte is refused as well.
  for (const Case c : {Case{3, 2}, Case{0, 0x80}, Case{4 + 3, 9}}) {
    std::string bad = sink.bytes;
    bad[c.offset] = static_cast<char>(c.value);
    // Each case starts from a reset gadget, so a refused load must leave visibleGroup at −1.
    gadget.reset();
    Jy::MemoryInputStream badIn(reinterpret_cast<const std::uint8_t*>(bad.data()),
                                static_cast<std::int32_t>(bad.size()));
    EXPECT_FALSE(gadget.loadState(badIn)) << c.offset;
    EXPECT_EQ(gadget.visibleGroup, -1) << c.offset;
  }
  // Ten bytes end inside the record.
  Jy::MemoryInputStream shortIn(bytes, 10);
  EXPECT_FALSE(gadget.loadState(shortIn));
}

TEST_F(BigyoTest, RatesOfZeroOrBelowLeaveThePicturesStandingAndTheStateLoads) {
  // Zero, a negative rate, the lowest float and a rate too small to invert (1 / 1e−40 = 1e40 is
  // beyond the largest float) all give period 0.
  for (const float rate : {0.0f, -5.0f, std::numeric_limits<float>::lowest(), 1e-40f}) {
    const std::int32_t group = addGroup(1, rate, true, 0, 3, rate, 2);
    EXPECT_EQ(gadget.groups[group].foregroundPeriod, 0.0f) << rate;
    EXPECT_EQ(gadget.groups[group].backgroundPeriod, 0.0f) << rate;
  }
  ASSERT_TRUE(start());
  // Groups 0 to 3 take one rate each, so group 2 is the one at the lowest float.
  gadget.setVisibleGeometry(2);
  gadget.play(0);
  gadget.process(1.0f);
  // With period 0, neither the foreground nor the background picture moves in 1 s.
  EXPECT_EQ(gadget.groups[2].planes[0].picture, 0);
  EXPECT_EQ(gadget.groups[2].backgroundPicture, 0);
  JyTest::RecordingOutputStream sink;
  gadget.saveState(sink);
  Jy::MemoryInputStream in(reinterpret_cast<const std::uint8_t*>(sink.bytes.data()),
                           static_cast<std::int32_t>(sink.bytes.size()));
  // A record holding such groups still loads.
  EXPECT_TRUE(gadget.loadState(in));
}

TEST_F(BigyoTest, AMissingPlaneStopsABuiltInTableAndFailsADownloadedOne) {
  // Five planes are asked for, but the demo table has only four windows.
  gadget.addGeometry(Jy::PureString("window"), 5, 0.0f, 10.0f, true);
  ASSERT_TRUE(rig.load());
  // For a built-in table the missing plane is fatal.
  EXPECT_FATAL(rig.table->initialize(rig.uploads));
  // A recoverable table instead gets a false result and a load error.
  rig.table->recoverable = true;
  EXPECT_FALSE(gadget.initialize_(rig.uploads));
  EXPECT_NE(rig.table->loadError(), nullptr);
}

}  // namespace
