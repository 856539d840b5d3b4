/*
 * Tests DotmatrixAnimation: how platform rate overrides set the movie speed, how the hold and loop
 * settings set lengths and frame sequences, when the sound starts, the interface list, the manual
 * controller's signals, and the providers' save format. AnimTable loads a skeleton, reads the
 * queued files from the load repository and then runs the table's life cycle, so an animation's
 * movie is loaded before a test looks at it. SetUp puts the two fake movies in place before any
 * table is built and clears the probe logs. PlayThrough and several tests drive the movie directly
 * with update() rather than through the display layer, so each step's time is exact.
 */
#include "rvn/dotmatrix/DotmatrixAnimation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dmd/DotMatrixMovie.h"
#include "dmd/GameServices.h"
#include "jy/load/LoadRepository.h"
#include "rvn/dotmatrix/RuntimeMessages.h"
#include "rvn/sound/SampleBase.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tests/rvn/dotmatrix/DotMatrixTestTable.h"

using DotMatrixTest::Skeleton;
using StockTest::Call;

namespace {

// Logs the frame-count and frame-index signals of a controller.
class AnimProbe : public VXTargetClass<AnimProbe, VXTarget> {
 public:
  // Values from the "int" slot, in arrival order. They are static, so every probe feeds the same
  // list, and Animation::SetUp clears it.
  static inline std::vector<std::int64_t> sInts;
  static inline std::vector<bool> sBools;
  static void DescribeType(VXTypeBuilder<AnimProbe>& type) {
    type.Name("AnimProbe");
    // These slot names are the ones the skeleton's connect lines use, for example
    // c.connect("numFrames", p, "int").
    type.Slot<&AnimProbe::OnInt>("int");
    type.Slot<&AnimProbe::OnBool>("bool");
  }
  void OnInt(const std::int64_t& v) { sInts.push_back(v); }
  void OnBool(const bool& v) { sBools.push_back(v); }
};

// A movie of n frames of 4 x 1 dots.
std::vector<std::uint8_t> MovieBytes(std::int32_t frames) {
  // Frame i's first dot is i % 3, so frames next to each other differ.
  JyTool::DotMatrixMovieArt art;
  for (std::int32_t i = 0; i < frames; ++i) {
    JyTool::DotMatrixPicture picture;
    picture.width = 4;
    picture.height = 1;
    picture.dots = {static_cast<std::uint8_t>(i % 3), 0, 0, 0};
    art.frames.push_back(picture);
  }
  // The encoded bytes are put into the fake file system under a path inside the device folder.
  return JyTool::encodeMovie(art);
}

// A running table on a platform, its animations' movies read.
struct AnimTable {
  DotMatrixDevice device;
  std::unique_ptr<VXTable> table;

  // The platform defaults to VXTable::kPhone. The framework version is 20, not the 10 that Table
  // uses.
  AnimTable(const std::string& skeleton, std::int32_t platform = VXTable::kPhone) {
    DotMatrixTest::RegisterTestTypes();
    VXRegisterTypes<AnimProbe>();
    device.setFolder("t/dotmatrix/");
    table = std::make_unique<VXTable>(10000, 20, 0, &device);
    table->SetPlatform(platform);
    Jy::MemoryInputStream stream(skeleton.data(), static_cast<std::int32_t>(skeleton.size()));
    EXPECT_TRUE(table->LoadScriptText(stream));
    table->SetSaveVersion(44);
    table->AddToLoadRepository(Jy::PureString(""), Jy::PureString(""));
    // This reads the files the table queued in AddToLoadRepository, so it must come after that
    // call and before PreInitialize. The load is expected to succeed.
    EXPECT_TRUE(dotMatrixLoadRepository().load_(nullptr, true));
    table->PreInitialize();
    table->InitializeGeometry();
    table->Initialize();
    table->PostInitialize();
    table->Reset();
  }
  template <class T = DotmatrixAnimation>
  T* Find(const char* name) {
    return static_cast<T*>(table->FindObjectByShortID(VXStr::Ref(name)));
  }
};

// Starts the animation as an interface does and steps its movie by dt
// until it has run past its last frame; the frames on show after each step.
std::vector<std::int32_t> PlayThrough(DotmatrixAnimation& anim, float dt) {
  // The same four calls start the movie in the VideoTimer and sound tests: ReInit, then rewind,
  // then play forward from frame 0.
  anim.ReInit();
  anim.GetMovie()->reset();
  anim.GetMovie()->playForward(0);
  // The first entry is the frame on show before any update.
  std::vector<std::int32_t> frames{anim.CurrentFrame()};
  // The 10000-step cap ends the loop even for a movie that loops for ever.
  for (int step = 0; step < 10000 && anim.IsPlaying(); ++step) {
    anim.GetMovie()->update(dt);
    // A step that reaches the frame count, within 0.001, has run past the last frame. The frame
    // reported after that step is not recorded, so the result holds only frames that were really
    // shown.
    const bool past = anim.GetMovie()->position() >= static_cast<float>(anim.GetFrameCount()) - 0.001f;
    if (anim.IsPlaying() && !past) frames.push_back(anim.CurrentFrame());
  }
  return frames;
}

// Both ends are included. If first is greater than last, the result is empty.
std::vector<std::int32_t> Range(std::int32_t first, std::int32_t last) {
  std::vector<std::int32_t> out;
  for (std::int32_t i = first; i <= last; ++i) out.push_back(i);
  return out;
}

class Animation : public DotMatrixTest::DotMatrixLayerTest {
 protected:
  void SetUp() override {
    DotMatrixLayerTest::SetUp();
    // The device folder is "t/dotmatrix/", so the script's filename "a40.dmv" resolves to this
    // entry.
    files.put("t/dotmatrix/a40.dmv", MovieBytes(40));
    files.put("t/dotmatrix/a30.dmv", MovieBytes(30));
    AnimProbe::sInts.clear();
    AnimProbe::sBools.clear();
  }
  JyTest::FakeFileSystem files;
};

// Each case checks three things: the movie speed is the rate the platform picks, the script fps
// stays 15, and SoundFrame is the delay index times script fps over the rate, plus 0.5 and
// truncated. For example, the ctr case gives 15 x 3 / 5 = 9, and 9 + 0.5 truncates to 9. In the
// tablet case the rate stays 15, so the frame is 10 x 15 / 15 = 10.
TEST_F(Animation, ThePlatformPicksTheRateAndTheSoundFrameFollowsIt) {
  struct Case {
    const char* overrides;
    std::int32_t platform;
    std::int64_t delay;
    float rate;
    std::int32_t soundFrame;
  };
  const Case cases[] = {
      {"a.apple_fps = 30.0", 6, 10, 30.0f, 5},   // 15 x 10 / 30 + 0.5 = 5.5
      {"a.apple_fps = 30.0", 7, 10, 15.0f, 10},  // the tablet has no override
      {"a.android_fps = 60.0", 5, 8, 60.0f, 2},  // 2.5 truncated
      {"a.ctr_fps = 5.0", 9, 3, 5.0f, 9},
      {"a.ctr_fps = 5.0", 6, 3, 15.0f, 3},    // another platform's rate
      {"a.apple_fps = 0.0", 6, 4, 15.0f, 4},  // an override of 0 is ignored
      {"a.apple_fps = -20.0", 6, 4, 15.0f, 4},
  };
  for (const Case& c : cases) {
    // This labels a failure with the override and the platform number.
    SCOPED_TRACE(std::string(c.overrides) + " on " + std::to_string(c.platform));
    AnimTable t(
        Skeleton({{"a", "DotmatrixAnimation"}}, {"a.filename = \"a40.dmv\"", "a.fps = 15.0", c.overrides,
                                                 "a.sound_delay_idx = " + std::to_string(c.delay)}),
        c.platform);
    DotmatrixAnimation* a = t.Find("a");
    EXPECT_EQ(a->GetMovie()->speed(), c.rate);
    EXPECT_EQ(a->GetScriptFps(), 15.0f);
    EXPECT_EQ(a->SoundFrame(), c.soundFrame);
  }
}

// The first case is 40 frames at 20 fps, which is 2 s, plus a 0.5 s hold, giving 2.5. The second
// plays 30 - 10 = 20 frames from the loop start plus 2 x 10 looped frames, 40 frames at 10 fps,
// giving 4 s. A negative loop count is reported as 1.0e8 s.
TEST_F(Animation, LengthsFollowTheHoldAndTheLoop) {
  struct Case {
    const char* file;
    float fps;
    std::vector<std::string> lines;
    float length;
  };
  const Case cases[] = {
      {"a40.dmv", 20.0f, {"a.more_length = 0.5"}, 2.5f},
      {"a30.dmv", 10.0f, {"a.loop_start = 10", "a.loop_stop = 19", "a.loop_count = 2"}, 4.0f},
      {"a30.dmv", 10.0f, {"a.loop_start = 10", "a.loop_stop = 19", "a.loop_count = -1"}, 1.0e8f},
      {"a30.dmv", 10.0f, {"a.loop_start = 5"}, 1.0e8f},  // the unset count is negative
      // A loop replaces the hold; unset ends count as frame 0: (1 x 1 + 30) / 10.
      {"a30.dmv", 10.0f, {"a.more_length = 7.0", "a.loop_count = 1"}, 3.1f},
      {"a40.dmv", 20.0f, {}, 2.0f},
  };
  for (const Case& c : cases) {
    // std::to_string of a float gives "20.000000", which the script reads as 20.
    std::vector<std::string> lines{std::string("a.filename = \"") + c.file + "\"",
                                   "a.fps = " + std::to_string(c.fps)};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    SCOPED_TRACE(lines.back());
    AnimTable t(Skeleton({{"a", "DotmatrixAnimation"}}, lines), VXTable::kTablet);
    EXPECT_FLOAT_EQ(t.Find("a")->GetLength(), c.length);
  }
}

TEST_F(Animation, TheHoldRepeatsTheLastFrame) {
  AnimTable t(Skeleton({{"a", "DotmatrixAnimation"}},
                       {"a.filename = \"a40.dmv\"", "a.fps = 20.0", "a.more_length = 0.5"}),
              VXTable::kTablet);
  // A 0.5 s hold at 20 fps is 10 more steps, each showing the last frame, 39.
  std::vector<std::int32_t> expected = Range(0, 39);
  for (int i = 0; i < 10; ++i) expected.push_back(39);
  EXPECT_EQ(PlayThrough(*t.Find("a"), 1.0f / 20.0f), expected);
}

TEST_F(Animation, AVideoTimerRunsWhileItsAnimationPlays) {
  AnimTable t(Skeleton({{"a", "DotmatrixAnimation"}}, {"a.filename = \"a40.dmv\"", "a.fps = 20.0"}),
              VXTable::kTablet);
  DotmatrixAnimation* anim = t.Find("a");
  // The timer is created directly on the table under a "Table."-prefixed name. The VXPtr keeps it
  // alive for the test.
  VXPtr<VideoTimer> video(static_cast<VideoTimer*>(
      VXTarget::Create(t.table.get(), Jy::PureString("VideoTimer"), VXStr::Ref("Table.video"), true)));
  ASSERT_TRUE(video);
  EXPECT_TRUE(video->After()) << "no animation";
  EXPECT_EQ(video->Length(), 0.0f);
  // Once it is tied to the animation, the timer's length is the movie's 40 frames / 20 fps.
  video->Anim = anim;
  EXPECT_FLOAT_EQ(video->Length(), 2.0f);
  anim->ReInit();
  anim->GetMovie()->reset();
  anim->GetMovie()->playForward(0);
  int steps = 0;
  // While Before is true, After must stay false. The loop counts the steps until Before ends.
  for (; steps < 1000 && video->Before(); ++steps) {
    EXPECT_FALSE(video->After());
    anim->GetMovie()->update(1.0f / 20.0f);
  }
  EXPECT_TRUE(video->After());
  // The movie's 40 frames, and the step that runs past the last one.
  EXPECT_EQ(steps, 41);
}

TEST_F(Animation, ALoopRangePlaysItsFramesInOrder) {
  AnimTable t(
      Skeleton({{"a", "DotmatrixAnimation"}}, {"a.filename = \"a30.dmv\"", "a.fps = 10.0",
                                               "a.loop_start = 10", "a.loop_stop = 19", "a.loop_count = 2"}),
      VXTable::kTablet);
  // The first pass runs 0..19, the loop 10..19 plays twice more, then 20..29 follows: 50 frames,
  // which is 5 s at 10 fps.
  std::vector<std::int32_t> expected = Range(0, 19);
  for (int i = 0; i < 2; ++i) {
    const std::vector<std::int32_t> loop = Range(10, 19);
    expected.insert(expected.end(), loop.begin(), loop.end());
  }
  const std::vector<std::int32_t> tail = Range(20, 29);
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(PlayThrough(*t.Find("a"), 0.1f), expected);
  // The reported length counts from the loop's start: 4 s of the 5 s played.
  EXPECT_FLOAT_EQ(t.Find("a")->GetLength(), 4.0f);
}

TEST_F(Animation, ALoopStartAloneDoesNotLoopAndOutOfRangeEndsTakeTheLastFrame) {
  AnimTable t(
      Skeleton({{"a", "DotmatrixAnimation"}, {"b", "DotmatrixAnimation"}},
               {"a.filename = \"a30.dmv\"", "a.fps = 10.0", "a.loop_start = 5", "b.filename = \"a30.dmv\"",
                "b.fps = 10.0", "b.loop_start = 40", "b.loop_stop = -3", "b.loop_count = 4"}),
      VXTable::kTablet);
  // Without a loop stop or count, a start of 5 plays 0..29 once. For b, both the start of 40 (past
  // frame 29) and the stop of -3 (before frame 0) become frame 29, and the count of 4 is kept.
  EXPECT_EQ(PlayThrough(*t.Find("a"), 0.1f), Range(0, 29));
  DotmatrixAnimation* b = t.Find("b");
  b->ReInit();
  EXPECT_EQ(b->GetMovie()->loopFirst(), 29);
  EXPECT_EQ(b->GetMovie()->loopLast(), 29);
  EXPECT_EQ(b->GetMovie()->loopsLeft(), 4);
}

TEST_F(Animation, AZeroRateHasNoLengthAndEndsAtTheNextStep) {
  AnimTable t(Skeleton({{"a", "DotmatrixAnimation"}, {"s", "Sample"}},
                       {"a.filename = \"a40.dmv\"", "a.fps = 0.0", "a.sound = s", "a.sound_delay_idx = 0"}),
              VXTable::kTablet);
  // With a rate of 0, the sound has no frame (-1) even with a delay of 0. ProcessOnInterface
  // reports no sound start, and PlayThrough records only the starting frame.
  DotmatrixAnimation* a = t.Find("a");
  EXPECT_EQ(a->GetLength(), 0.0f);
  EXPECT_EQ(a->SoundFrame(), -1);
  EXPECT_FALSE(a->ProcessOnInterface(false));
  EXPECT_EQ(PlayThrough(*a, 1.0f / 60.0f).size(), 1u);
}

TEST_F(Animation, AbsurdScriptValuesStayWithinTheMovie) {
  AnimTable t(Skeleton({{"a", "DotmatrixAnimation"}, {"b", "DotmatrixAnimation"}},
                       {"a.filename = \"a30.dmv\"", "a.fps = 10.0", "a.more_length = 1e30",
                        "a.sound_delay_idx = 9000000000000000000", "b.filename = \"a30.dmv\"", "b.fps = 10.0",
                        "b.loop_start = 10", "b.loop_stop = 19", "b.loop_count = 9223372036854775807"}),
              VXTable::kTablet);
  // The hold of 1e30 s shows up as INT32_MAX loops left, and the huge sound delay becomes
  // INT32_MAX.
  DotmatrixAnimation* a = t.Find("a");
  a->ReInit();
  EXPECT_EQ(a->GetMovie()->loopsLeft(), INT32_MAX);
  EXPECT_EQ(a->SoundFrame(), INT32_MAX);
  DotmatrixAnimation* b = t.Find("b");
  b->ReInit();
  // The count 2^63 - 1 keeps its low 32 bits, all ones, which read as -1.
  EXPECT_EQ(b->GetMovie()->loopsLeft(), -1) << "the low 32 bits: for ever";
  // This comparison is false only for NaN, so the length must be a number.
  EXPECT_TRUE(b->GetLength() == b->GetLength());
}

TEST_F(Animation, TheSoundStartsOnceOnItsFrame) {
  AnimTable t(Skeleton({{"a", "DotmatrixAnimation"}, {"s", "Sample"}},
                       {"a.filename = \"a40.dmv\"", "a.fps = 15.0", "a.apple_fps = 30.0", "a.sound = s",
                        "a.sound_delay_idx = 10"}));
  // On the default platform the apple_fps of 30 applies, as in the first rate case, so delay 10
  // falls on frame 5 and each 1/30 s update moves one frame.
  DotmatrixAnimation* a = t.Find("a");
  a->ReInit();
  a->GetMovie()->reset();
  a->GetMovie()->playForward(0);
  std::vector<std::int32_t> soundFrames;
  bool played = false;
  while (a->IsPlaying()) {
    // Passing played back in tells the animation that the sound has already started. A true result
    // is recorded only once.
    if (a->ProcessOnInterface(played)) {
      played = true;
      soundFrames.push_back(a->CurrentFrame());
    }
    a->GetMovie()->update(1.0f / 30.0f);
  }
  EXPECT_EQ(soundFrames, std::vector<std::int32_t>{5});
  // A step that jumps over the sound frame never starts the sound.
  a->ReInit();
  a->GetMovie()->reset();
  a->GetMovie()->playForward(0);
  // 0.2 s at 30 fps is six frames, so frame 5 is never the current frame when ProcessOnInterface
  // runs.
  a->GetMovie()->update(0.2f);  // frame 6
  EXPECT_FALSE(a->ProcessOnInterface(false));
}

TEST_F(Animation, TheInterfaceListHoldsEachInterfaceOnceInOrder) {
  AnimTable t(Skeleton({{"a", "DotmatrixAnimation"}, {"i", "TestDMI"}, {"j", "TestDMI"}},
                       {"a.filename = \"a40.dmv\""}));
  DotmatrixAnimation* a = t.Find("a");
  auto* i = t.Find<DMInterfaceBase>("i");
  auto* j = t.Find<DMInterfaceBase>("j");
  // A second AddDMI of i is ignored, and the list keeps insertion order. Removing i twice leaves j
  // alone, so removing an absent interface changes nothing.
  a->AddDMI(i);
  a->AddDMI(j);
  a->AddDMI(i);
  ASSERT_EQ(a->GetInterfaces().count, 2);
  EXPECT_EQ(a->GetInterfaces()[0], i);
  a->RemoveDMI(i);
  a->RemoveDMI(i);
  ASSERT_EQ(a->GetInterfaces().count, 1);
  EXPECT_EQ(a->GetInterfaces()[0], j);
}

TEST_F(Animation, TheManualControllerCountsSeeksAndLocks) {
  AnimTable t(
      Skeleton(
          {{"a", "DotmatrixAnimation"}, {"c", "DotmatrixAnimationManualController"}, {"p", "AnimProbe"}},
          {"a.filename = \"a40.dmv\"", "a.fps = 20.0", "c.anim = a", "c.connect(\"numFrames\", p, \"int\")",
           "c.connect(\"curFrameIdx\", p, \"int\")", "c.connect(\"rolls\", p, \"bool\")"}),
      VXTable::kTablet);
  DotmatrixAnimation* a = t.Find("a");
  auto* c = t.Find<DotmatrixAnimationManualController>("c");
  // Each getter emits a signal. getNumFrames sends 40 and getCurrFrameIdx sends 3 after playAt(3).
  // isRolls sends true while the movie plays.
  ASSERT_TRUE(Call(c, "getNumFrames"));
  ASSERT_TRUE(Call(c, "playAt", std::int64_t{3}));
  ASSERT_TRUE(Call(c, "getCurrFrameIdx"));
  ASSERT_TRUE(Call(c, "isRolls"));
  ASSERT_TRUE(Call(c, "lockFrame_onCurrentDMI", std::int64_t{7}));
  // The lock holds frame 7 through 60 updates of 0.05 s, 3 s in all, with ProcessOnInterface
  // called after each update.
  for (int step = 0; step < 60; ++step) {
    a->GetMovie()->update(0.05f);
    a->ProcessOnInterface(false);
    ASSERT_EQ(a->CurrentFrame(), 7) << step;
  }
  ASSERT_TRUE(Call(c, "unLockCurrentFrame_onCurrentDMI"));
  // After the unlock, 0.1 s at 20 fps moves two frames, from 7 to 9.
  a->GetMovie()->update(0.1f);
  EXPECT_EQ(a->CurrentFrame(), 9);
  ASSERT_TRUE(Call(c, "lockCurrentFrame_onCurrentDMI"));
  EXPECT_EQ(a->LockedFrame, 9);
  // After stop, this second isRolls sends false, which is the second entry in sBools.
  ASSERT_TRUE(Call(c, "stop"));
  ASSERT_TRUE(Call(c, "isRolls"));
  EXPECT_FALSE(a->IsPlaying());
  // Reset clears the lock to -1 and rewinds to frame 0.
  ASSERT_TRUE(Call(c, "Reset"));
  EXPECT_EQ(a->LockedFrame, -1);
  EXPECT_EQ(a->CurrentFrame(), 0);
  EXPECT_FALSE(a->IsPlaying()) << "Reset rewinds without starting";
  EXPECT_EQ(AnimProbe::sInts, (std::vector<std::int64_t>{40, 3}));
  EXPECT_EQ(AnimProbe::sBools, (std::vector<bool>{true, false}));
}

TEST_F(Animation, ProvidersNameTheirTypesAndSaveObjectIndices) {
  // Each of the three providers reports its script signature and an editor definition string for
  // the animation type.
  VXObjectPVPDotmatrixAnimation object;
  VXArrayPVPDotmatrixAnimation array;
  VXDotmatrixAnimationPVP file;
  EXPECT_EQ(Jy::String(object.GetSignature().view()), Jy::String("DotmatrixAnimation"));
  EXPECT_EQ(Jy::String(object.GetDefinition(0).view()),
            Jy::String("ObjectSelector(DotmatrixAnimation,True)"));
  EXPECT_EQ(Jy::String(array.GetSignature().view()), Jy::String("[DotmatrixAnimation]"));
  EXPECT_EQ(Jy::String(array.GetDefinition(0).view()), Jy::String("DotmatrixAnimation[]"));
  EXPECT_EQ(Jy::String(file.GetDefinition(0).view()), Jy::String("DotmatrixAnimationSelector()"));
  // The anim reference travels with the state as the object's index.
  AnimTable t(Skeleton(
      {{"a", "DotmatrixAnimation"}, {"b", "DotmatrixAnimation"}, {"c", "DotmatrixAnimationManualController"}},
      {"a.filename = \"a40.dmv\"", "b.filename = \"a30.dmv\"", "c.anim = b"}));
  auto* c = t.Find<DotmatrixAnimationManualController>("c");
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(4096));
  DataBufferIOHandler out(buffer);
  // The state is saved while c.anim is b. c.anim is then changed to a, and loading that state must
  // bring b back.
  t.table->Save(out);
  const std::vector<std::uint8_t> saved(buffer->GetData(), buffer->GetData() + out.GetPosition());
  c->anim = t.Find("a");
  DataBufferIOHandler in =
      DataBufferIOHandler::ForReading(saved.data(), static_cast<std::uint32_t>(saved.size()));
  ASSERT_TRUE(t.table->LoadState(in, true));
  EXPECT_EQ(c->anim, t.Find("b"));

  // Which sounds played: a 16-bit count, then each index and a flag byte.
  VXMapPVPDotmatrixAnimationBool played;
  EXPECT_EQ(Jy::String(played.GetSignature().view()), Jy::String("DotmatrixAnimation->bool"));
  EXPECT_EQ(Jy::String(played.GetDefinition(0).view()), Jy::String("Map<DotmatrixAnimation,bool>"));
  VXMap<DotmatrixAnimation*, bool> map;
  map.Add(t.Find("a"), true);
  map.Add(t.Find("b"), false);
  PlatformLib::PPtr<PlatformLib::DataBuffer> mapBuffer(new PlatformLib::DataBuffer(64));
  DataBufferIOHandler mapOut(mapBuffer);
  played.SaveTyped(mapOut, map, 44);
  PlatformLib::PPtr<PlatformLib::DataBuffer> wantBuffer(new PlatformLib::DataBuffer(64));
  DataBufferIOHandler want(wantBuffer);
  // The expected bytes are built by hand: the count as an int16, then for each entry its key's
  // object index as a uint16 and one flag byte, 2 + 2 x (2 + 1) = 8 bytes.
  want.se_write<std::int16_t>(2);
  for (std::int32_t i = 0; i < map.Count(); ++i) {
    want.se_write<std::uint16_t>(map.At(i).key->GetObjectIndex());
    want.WriteByte(map.At(i).value ? 1 : 0);
  }
  ASSERT_EQ(mapOut.GetPosition(), 8u);
  EXPECT_EQ(std::vector<std::uint8_t>(mapBuffer->GetData(), mapBuffer->GetData() + 8),
            std::vector<std::uint8_t>(wantBuffer->GetData(), wantBuffer->GetData() + want.GetPosition()));
  VXMap<DotmatrixAnimation*, bool> back;
  back.Add(t.Find("b"), true);  // loading empties the map first
  DataBufferIOHandler mapIn = DataBufferIOHandler::ForReading(mapBuffer->GetData(), 8);
  played.LoadTyped(t.table.get(), mapIn, back, 44);
  // WasShort stays false when the loader found all the bytes it asked for in the 8 given.
  EXPECT_FALSE(mapIn.WasShort());
  EXPECT_TRUE(VXValueEquals(back, map));
  // CompareValues gives 0 for two maps with equal entries.
  EXPECT_EQ(played.CompareValues(back, map), 0);
}

}  // namespace
