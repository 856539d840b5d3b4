// Reading animation files: header, version differences, the exporter block,
// clips, node targets and channel records; broken files (foreign headers,
// counts and lengths beyond the data or the clip name field, unknown kinds,
// truncation anywhere) fail the load, leave the animation empty and never
// stop the program: a downloaded table's animation may be damaged.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "jy/io/InputStream.h"
#include "jy/scene/Animation.h"
#include "jy/scene/ScalarChannels.h"
#include "tests/jy/io/ScriptedSource.h"
#include "tests/jy/scene/SceneTestSupport.h"
#include "tests/support/FatalCatcher.h"
#include "tools/jya/JyaWriter.h"

namespace {

using Jy::Fp::Animation;
using JyaWriter::Node;

// One node of each form: by index, by name with the space category, a category without a name, no
// channel, and an index with its top bit set. The third clip name fills its 24-byte field exactly.
JyaWriter::Animation sample() {
  JyaWriter::Animation a;
  a.length = 60.0f;
  a.rate = 30.0f;
  a.loop = true;
  a.clips = {{"open", 0.0f, 20.0f}, {"close", 20.0f, 40.0f}, {"twentyfour_bytes_exactly", 1.0f, 2.0f}};
  a.nodes = {
      Node::byIndex(3, 1, JyaWriter::linearFloat({{0, 0}, {60, 6}})),
      Node::byName(JyaWriter::categorySpace, "flap", 16, JyaWriter::listBool({{0, 1}, {30, 0}})),
      Node::byName(JyaWriter::categoryEffectMaterial, std::nullopt, 2, JyaWriter::constantFloat(0.5f)),
      Node::byIndex(0, 0, JyaWriter::noChannel()),
      Node::byIndex(0xFFFFFFFFu, 7, JyaWriter::bezierFloat({{0, 1, 0, 0, 1, 1, 0, 0}})),
  };
  return a;
}

TEST(AnimationFile, ReadsEveryField) {
  Animation animation(Jy::PureString("anim/flap.jya"));
  SceneTest::loadAnimation(animation, sample());
  EXPECT_EQ(animation.loadableName, "anim/flap.jya");
  EXPECT_EQ(animation.length, 60.0f);
  EXPECT_EQ(animation.rate, 30.0f);
  EXPECT_EQ(animation.loop, 1);

  ASSERT_EQ(animation.clips.count, 3);
  EXPECT_EQ(animation.clips.items[1].nameView(), "close");
  EXPECT_EQ(animation.clips.items[1].start, 20.0f);
  EXPECT_EQ(animation.clips.items[1].end, 40.0f);
  EXPECT_EQ(animation.clips.items[2].nameLength, 24);

  ASSERT_EQ(animation.nodes.count, 5);
  const Animation::Node* n = animation.nodes.items;
  EXPECT_EQ(n[0].target, 3);
  EXPECT_TRUE(n[0].name.isNull());
  EXPECT_EQ(n[0].slot, 1);
  ASSERT_TRUE(n[0].channel);
  EXPECT_EQ(n[0].channel->typeInfo().id(), 0x3003u);
  // The loaded node holds the only reference to its channel.
  EXPECT_EQ(n[0].channel->referenceCount, 1);

  // A named node keeps its category as its target, alongside the name.
  EXPECT_EQ(n[1].target, 0x200000);
  EXPECT_EQ(n[1].name, "flap");
  EXPECT_EQ(n[1].slot, 16);
  EXPECT_EQ(n[1].channel->typeInfo().id(), 0x3061u);

  // A category node written without a name keeps the category as target with a null name.
  EXPECT_EQ(n[2].target, 0x201000);
  EXPECT_TRUE(n[2].name.isNull());
  EXPECT_EQ(n[2].channel->typeInfo().id(), 0x3006u);

  EXPECT_FALSE(n[3].channel);
  // A target whose top bit is set is a (negative) index, so no name follows.
  EXPECT_EQ(n[4].target, -1);
  EXPECT_TRUE(n[4].name.isNull());
  EXPECT_EQ(n[4].slot, 7);
  EXPECT_EQ(n[4].channel->typeInfo().id(), 0x3004u);
}

// Version 6 files omit the rate, so the load falls back to 1.0. Loop and all five nodes still
// read, so the fields after the missing rate stay aligned.
TEST(AnimationFile, VersionSixHasNoRate) {
  JyaWriter::Animation a = sample();
  a.version = 6;
  a.rate = 99.0f;  // not written
  Animation animation;
  SceneTest::loadAnimation(animation, a);
  EXPECT_EQ(animation.rate, 1.0f);
  EXPECT_EQ(animation.loop, 1);
  EXPECT_EQ(animation.nodes.count, 5);
}

TEST(AnimationFile, OtherFlagBitsAndTheReservedWordMeanNothing) {
  JyaWriter::Animation a = sample();
  a.loop = false;
  // Every flag bit but the two lowest is set, and loop still reads 0, so none of those bits feed
  // it.
  a.otherFlags = 0xFFFFFFFCu;
  a.reserved = 0xDEADBEEF;
  Animation animation;
  SceneTest::loadAnimation(animation, a);
  EXPECT_EQ(animation.loop, 0);
  EXPECT_EQ(animation.clips.count, 3);
}

TEST(AnimationFile, TheExporterBlockIsSkippedByteForByte) {
  JyaWriter::Animation a = sample();
  JyaWriter::ExporterBlock block;
  block.head[0] = 0xFFFFFFFF;
  block.first = std::vector<std::uint8_t>(300, 0xEE);  // longer than one skip step
  block.second = {1, 2, 3};
  block.tail[2] = 7;
  a.exporter = block;
  Animation animation;
  SceneTest::loadAnimation(animation, a);
  EXPECT_EQ(animation.clips.items[0].nameView(), "open");
  EXPECT_EQ(animation.nodes.count, 5);
  // Also through a slow source that delivers a few bytes per read.
  const std::vector<std::uint8_t> bytes = JyaWriter::write(a);
  // Three bytes per read into a 16-byte buffer, so skipping the 300-byte run must continue across
  // many reads.
  JyTest::ScriptedSource source(std::string(bytes.begin(), bytes.end()), 3);
  source.allocateBuffer_(16);
  Animation again;
  EXPECT_TRUE(again.loadableLoad(Jy::PureString("slow.jya"), source, nullptr));
  EXPECT_EQ(again.nodes.count, 5);
  EXPECT_EQ(again.nodes.items[1].name, "flap");
}

// True when the bytes fail their load without a stop and leave the
// animation empty; the reason is logged.
bool failsTheLoad(const std::vector<std::uint8_t>& bytes) {
  Jy::MemoryInputStream stream(bytes.data(), static_cast<std::int32_t>(bytes.size()));
  JyTest::CountingErrorHandler handler;
  stream.errorHandler = &handler;
  Animation animation;
  // Loading the sample first means an empty result proves the failed load cleared earlier content.
  SceneTest::loadAnimation(animation, sample());
  bool loaded = true;
  bool stopped = false;
  {
    // Turns a fatal stop into a FatalStopped exception, so a stop counts as a failure of this
    // check instead of ending the test run.
    JyTest::ScopedFatalThrow guard;
    try {
      loaded = animation.loadableLoad(Jy::PureString("x.jya"), stream, nullptr);
    } catch (const JyTest::FatalStopped&) {
      stopped = true;
    }
  }
  // The stream's error handler must never be called: a broken file fails quietly through the
  // return value.
  return !stopped && !loaded && handler.calls == 0 && animation.clips.count == 0 &&
         animation.nodes.count == 0;
}

TEST(AnimationFile, AForeignHeaderFailsTheLoad) {
  // Changed magic, changed kind, and an all-zero header each fail.
  for (auto [magic, kind] : {std::pair{0xCD1A594Bu, 64u}, std::pair{0xCD1A594Au, 32u}, std::pair{0u, 0u}}) {
    JyaWriter::Animation a = sample();
    a.magic = magic;
    a.kind = kind;
    EXPECT_TRUE(failsTheLoad(JyaWriter::write(a)));
  }
}

TEST(AnimationFile, UnknownAndAbstractChannelKindsFailTheLoad) {
  // 0x1001 is the id a Transformable reports, not a channel kind at all.
  for (std::uint32_t id : {0x3000u, 0x3001u, 0x3002u, 0x3060u, 0x3222u, 0x1001u}) {
    SCOPED_TRACE(id);
    JyaWriter::Animation a = sample();
    a.nodes.push_back(Node::byIndex(0, 0, JyaWriter::raw(id, {0, 0, 0, 0})));
    EXPECT_TRUE(failsTheLoad(JyaWriter::write(a)));
  }
}

TEST(AnimationFile, CountsAndLengthsBeyondTheDataFailTheLoad) {
  struct Case {
    const char* name;
    void (*spoil)(JyaWriter::Animation&);
  };
  const Case cases[] = {
      {"clip count far beyond the data", [](JyaWriter::Animation& a) { a.clipCountOverride = 0xFFFFFFFFu; }},
      {"node count far beyond the data", [](JyaWriter::Animation& a) { a.nodeCountOverride = 0x7FFFFFFFu; }},
      {"node count just beyond the data", [](JyaWriter::Animation& a) { a.nodeCountOverride = 6; }},
      {"clip name longer than its field",
       [](JyaWriter::Animation& a) {
         // Twenty-five bytes is one more than the field that the 24-byte name in the sample fills.
         a.clips.push_back({"twenty_five_bytes_exactly", 0, 1});
       }},
      {"clip name of 255 bytes",
       [](JyaWriter::Animation& a) {
         a.clips.push_back({std::string(255, 'x'), 0, 1});
       }},
      {"exporter run beyond the data",
       [](JyaWriter::Animation& a) {
         JyaWriter::ExporterBlock block;
         block.first = std::vector<std::uint8_t>(8, 0);
         a.exporter = block;
         // Clearing clips and nodes leaves little data after the run, so the enlarged run length
         // passes the end of the file.
         a.clips.clear();
         a.nodes.clear();
       }},
      {"key count beyond the data",
       [](JyaWriter::Animation& a) {
         a.nodes.push_back(Node::byIndex(0, 0, JyaWriter::linearFloatWithCount(1000, {{0, 1}})));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    JyaWriter::Animation a = sample();
    c.spoil(a);
    std::vector<std::uint8_t> bytes = JyaWriter::write(a);
    if (std::string(c.name) == "exporter run beyond the data") {
      // The first run's length says more than the file holds.
      const std::size_t lengthAt = 8 + 4 + 4 + 4 + 4 + 4 + 16;
      bytes[lengthAt + 2] = 0x01;
    }
    EXPECT_TRUE(failsTheLoad(bytes));
  }
}

TEST(AnimationFile, EveryTruncationFailsTheLoad) {
  JyaWriter::Animation a = sample();
  JyaWriter::ExporterBlock block;
  // A short exporter run puts truncation points inside the exporter block as well.
  block.first = {9, 9};
  a.exporter = block;
  const std::vector<std::uint8_t> whole = JyaWriter::write(a);
  // Every prefix from empty up to one byte short must fail.
  for (std::size_t n = 0; n < whole.size(); ++n) {
    SCOPED_TRACE(n);
    const std::vector<std::uint8_t> part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n));
    EXPECT_TRUE(failsTheLoad(part));
  }
}

TEST(AnimationFile, ReloadingReusesTheArraysAndReleasesSurplusNodes) {
  Animation animation;
  SceneTest::loadAnimation(animation, sample());
  Jy::SharedPointer<Jy::AnimationChannel_float> kept = animation.nodes.items[4].channel;
  // The copy raises the count to 2. Reloading a file with fewer nodes must release node 4's
  // reference, leaving only the copy.
  EXPECT_EQ(kept->referenceCount, 2);
  JyaWriter::Animation smaller;
  smaller.clips = {{"only", 0, 1}};
  smaller.nodes = {Node::byName(JyaWriter::categorySpace, "x", 0, JyaWriter::constantFloat(1))};
  SceneTest::loadAnimation(animation, smaller);
  EXPECT_EQ(kept->referenceCount, 1);
  EXPECT_EQ(animation.clips.count, 1);
  ASSERT_EQ(animation.nodes.count, 1);
  EXPECT_EQ(animation.nodes.items[0].name, "x");
  // loadableDestroy empties both arrays and nulls the name.
  animation.loadableDestroy();
  EXPECT_EQ(animation.nodes.count, 0);
  EXPECT_EQ(animation.clips.count, 0);
  EXPECT_TRUE(animation.loadableName.isNull());
}

TEST(AnimationFile, ClipsAreFoundByTheirWholeName) {
  JyaWriter::Animation a;
  a.clips = {{"open", 0, 1}, {"opening", 1, 2}, {"", 2, 3}, {"open", 3, 4}};
  Animation animation;
  SceneTest::loadAnimation(animation, a);
  // The first of two equal names wins: index 0, not 3. Prefixes and extensions never match.
  EXPECT_EQ(animation.findClipIndexByName("open"), 0);
  EXPECT_EQ(animation.findClipIndexByName("opening"), 1);
  EXPECT_EQ(animation.findClipIndexByName("ope"), -1);
  EXPECT_EQ(animation.findClipIndexByName("openingX"), -1);
  EXPECT_EQ(animation.findClipIndexByName(""), 2);
  // A null string matches nothing, not even the empty name at index 2.
  EXPECT_EQ(animation.findClipIndexByName(Jy::PureString()), -1);
  EXPECT_EQ(animation.clipIndexByName("opening"), 1);
  // clipIndexByName stops fatally wherever findClipIndexByName would return -1.
  EXPECT_FATAL(animation.clipIndexByName("closed"));
}

}  // namespace
