// The table script's sounds on the running table, heard through the capture
// device: samples, sample interfaces, sound groups and the positioned-sound
// slot with its queue.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/audio/CaptureAudioDevice.h"
#include "jy/io/FileSystem_General.h"
#include "jy/io/InputStream.h"
#include "jy/scene/Space.h"
#include "platformlib/io/DataBuffer.h"
#include "rvn/runtime/VXTable.h"
#include "rvn/sound/PositionedSound.h"
#include "rvn/sound/SampleInterface.h"
#include "tests/sound/support/Loudness.h"
#include "tests/sound/support/TestWaves.h"
#include "tests/support/MemoryFileSystem.h"
#include "tests/vornix/stock/StockTestSupport.h"
#include "vornix/DataBufferIOHandler.h"

using StockTest::Call;
using StockTest::Skeleton;

namespace {

// Logs "<probe> <slot>" for each signal it receives.
class SoundProbe : public VXTargetClass<SoundProbe, VXTarget> {
 public:
  // Shared by every probe and cleared in SetUp, so one log holds the order of signals across
  // objects.
  static inline std::vector<std::string> sLog;
  static void DescribeType(VXTypeBuilder<SoundProbe>& type) {
    type.Name("SoundProbe");
    type.Slot<&SoundProbe::OnVoid>("void");
    type.Slot<&SoundProbe::OnBool>("bool");
  }
  void OnVoid() { sLog.push_back(Name()); }
  void OnBool(const bool& value) { sLog.push_back(Name() + (value ? " true" : " false")); }
  std::string Name() const {
    const std::string name(GetName().data, static_cast<std::size_t>(GetName().length));
    // Keeps the part after the last dot; with no dot, rfind returns npos and npos + 1 wraps to 0,
    // so the whole name is kept.
    return name.substr(name.rfind('.') + 1);
  }
};

class SoundScript : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterDotMatrixTypes();  // the running table's display layer and the sounds
    VXRegisterTypes<SoundProbe>();
    // The global file system is swapped for the in-memory files for the test's duration and
    // restored in TearDown.
    saved = Jy::fileSystem;
    Jy::fileSystem = &files;
    // The sound manager is global and initialized only once, so every test shares it; Silence
    // frees voices between tests.
    if (!sfxManager.isInitialized()) sfxManager.initialize(44, 6, 4);
    // The capture runs at 44100 frames per second, so the two voice waves of 4410 frames last 0.1
    // s each.
    files.files["hit.wav"] = SoundTest::wavBytes(300);
    files.files["voice.wav"] = SoundTest::wavBytes(4410);
    files.files["voice2.wav"] = SoundTest::wavBytes(4410);
    SoundProbe::sLog.clear();
  }
  void TearDown() override {
    // The table goes first, then its voices are stopped and freed and the queued waves dropped,
    // and only then is the file system handed back.
    table.reset();
    Silence();
    SoundTest::dropQueuedWaves();
    Jy::fileSystem = saved;
  }

  // Every voice stopped and, unheld, freed: tests share the manager.
  static void Silence() {
    for (std::int32_t i = 0; i < sfxManager.voiceCount(); ++i) {
      // Voices held by a node that is still playing are stopped; process(0) then frees the nodes
      // that nothing holds.
      if (sfxManager.node(i).type != SfxManager::typeFree) sfxManager.node(i).stop();
    }
    sfxManager.process(0.0f);
  }
  // A running table of the skeleton, its waves read, reset, at clock 0.
  void Start(const std::string& skeleton, std::int32_t frameworkVersion = 20) {
    table = std::make_unique<VXTable>(10000, frameworkVersion, 0, nullptr);
    Jy::MemoryInputStream stream(skeleton.data(), static_cast<std::int32_t>(skeleton.size()));
    // The script must load before the save version and repository are set; the queued waves are
    // then read before initialization runs.
    ASSERT_TRUE(table->LoadScriptText(stream));
    table->SetSaveVersion(44);
    table->AddToLoadRepository(Jy::PureString(""), Jy::PureString(""));
    SoundTest::loadQueuedWaves();
    table->PreInitialize();
    table->InitializeGeometry();
    table->Initialize();
    table->PostInitialize();
    // Ends with Reset, so Sample objects start with LastPlayed at kLongAgo and the clock at 0.
    table->Reset();
  }
  template <class T>
  T* Find(const char* name) {
    return static_cast<T*>(table->FindObjectByShortID(VXStr::Ref(name)));
  }
  // One frame of the table, the mixer keeping pace with it.
  void Frame(float dt) {
    table->ProcessCoreVX(dt);
    // The capture mixes only when pulled, so each frame pulls dt seconds rounded to whole frames:
    // 1/60 s gives 735 frames.
    capture.pull(static_cast<std::int32_t>(dt * 44100.0f + 0.5f));
  }
  // The largest sample magnitude of the next frames mixed.
  std::int32_t Loudness(std::int32_t frames) { return SoundTest::loudness(capture, frames); }
  // Counts nodes in use whose voice is still sounding; a stopped but held node does not count.
  std::int32_t PlayingVoices() const {
    std::int32_t n = 0;
    for (std::int32_t i = 0; i < sfxManager.voiceCount(); ++i) {
      if (sfxManager.node(i).type != SfxManager::typeFree && sfxManager.node(i).voice.isPlaying()) ++n;
    }
    return n;
  }

  AppTest::MemoryFileSystem files;
  Jy::FileSystem* saved = nullptr;
  // With a pulled capture, voices advance only through Frame, Loudness or a direct pull, which
  // lets tests end a wave at a known moment.
  Host::CaptureAudioDevice capture{Host::CaptureAudioDevice::Pace::pulled};
  std::unique_ptr<VXTable> table;
};

TEST(SampleNames, TheWaveNameGainsXmaOnlyWithoutADotAndTheOwnerIsTheBareName) {
  struct Case {
    const char* text;
    const char* wave;
    const char* owner;
  };
  // ".xma" is added only when there is no dot anywhere in the text, folders included. The owner is
  // the last path part without its final extension: "a.b.c" gives "a.b", and an empty text gives
  // ".xma" and "".
  const Case cases[] = {
      {"hit", "hit.xma", "hit"},
      {"hit.wav", "hit.wav", "hit"},
      {"sfx/ramps/left.ogg", "sfx/ramps/left.ogg", "left"},
      {"sfx\\v1.2\\call", "sfx\\v1.2\\call", "call"},  // a dot in a folder counts
      {"a.b.c", "a.b.c", "a.b"},
      {"", ".xma", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SampleBase::WaveName(Jy::PureString(c.text)), Jy::String(c.wave));
    EXPECT_EQ(Jy::String(SampleBase::OwnerName(Jy::PureString(c.text))), Jy::String(c.owner));
  }
}

TEST_F(SoundScript, SamplesFindTheirWavesWithAndWithoutAnExtension) {
  Start(Skeleton({{"bare", "Sample"}, {"wav", "Sample"}, {"none", "Sample"}},
                 {"bare.sample = \"hit\"", "wav.sample = \"voice.wav\"", "none.sample = \"missing\""}));
  // The bare name "hit" resolves to the "hit.wav" file held in memory.
  EXPECT_EQ(Find<Sample>("bare")->GetSfx(), sfxManager.findWave(Jy::PureString("hit.wav")));
  EXPECT_GE(Find<Sample>("bare")->GetSfx(), 0);
  EXPECT_EQ(Find<Sample>("wav")->GetSfx(), sfxManager.findWave(Jy::PureString("voice.wav")));
  // A name with no wave gives sfx -1, and playing it returns an empty instance.
  EXPECT_EQ(Find<Sample>("none")->GetSfx(), -1);
  EXPECT_TRUE(Find<Sample>("none")->Play().isEmpty());
}

TEST_F(SoundScript, MaxRepeatHoldsBackPlaysInsideTheInterval) {
  Start(Skeleton({{"s", "Sample"}}, {"s.sample = \"hit\"", "s.maxRepeat = 0.5"}));
  Sample* s = Find<Sample>("s");
  // Ten seconds pass silently before the first play.
  Frame(10.0f);
  EXPECT_EQ(Loudness(300), 0);
  struct Step {
    float dt;
    bool plays;
  };
  // With maxRepeat 0.5 the plays come at 10.0, 10.25 and 10.5: the second is held back, and the
  // third, exactly 0.5 s after the first, plays.
  const Step steps[] = {{0.0f, true}, {0.25f, false}, {0.25f, true}};
  float clock = 10.0f;
  for (const Step& step : steps) {
    clock += step.dt;
    table->AdvanceGameClock(step.dt);
    SCOPED_TRACE(clock);
    const SfxInstance voice = s->Play();
    EXPECT_EQ(!voice.isEmpty(), step.plays);
    // Each check pulls 300 frames, the length of the "hit" wave, so every step starts with the
    // previous voice ended.
    EXPECT_EQ(Loudness(300) > 0, step.plays) << "the wave sounds from the next mixed frame";
  }
  // Only plays that sound update LastPlayed, so the refused play at 10.25 leaves it untouched.
  EXPECT_FLOAT_EQ(s->LastPlayed, 10.5f);
}

TEST_F(SoundScript, TheFirstPlayAfterAResetIsNeverHeldBack) {
  Start(Skeleton({{"s", "Sample"}}, {"s.sample = \"hit\"", "s.maxRepeat = 100.0"}));
  Sample* s = Find<Sample>("s");
  EXPECT_EQ(s->LastPlayed, SampleBase::kLongAgo);
  // Even with a 100 s interval the first play sounds, because LastPlayed starts at kLongAgo; the
  // second is refused.
  EXPECT_FALSE(s->Play().isEmpty());
  EXPECT_TRUE(s->Play().isEmpty());
  // Before any reset LastPlayed is 0, so the interval counts from clock 0.
  s->LastPlayed = 0.0f;
  EXPECT_FALSE(s->CheckPlayability());
  s->Reset();
  // Reset puts LastPlayed back at kLongAgo, so the sample is playable again.
  EXPECT_TRUE(s->CheckPlayability());
}

TEST_F(SoundScript, EfxOffPlaysAsAPhysicalSound) {
  Start(Skeleton({{"fx", "Sample"}, {"ball", "Sample"}, {"base", "SampleBase"}},
                 {"fx.sample = \"hit\"", "ball.sample = \"hit\"", "ball.efx = False"}));
  const SfxInstance a = Find<Sample>("fx")->Play();
  const SfxInstance b = Find<Sample>("ball")->Play();
  ASSERT_FALSE(a.isEmpty());
  ASSERT_FALSE(b.isEmpty());
  // With efx on, the voice is an effect; with efx False it is a physical effect.
  EXPECT_EQ(a->type, SfxManager::typeEffects);
  EXPECT_EQ(b->type, SfxManager::typePhysicalEffects);
  EXPECT_FALSE(Find<Sample>("fx")->IsPhysicalSound());
  EXPECT_TRUE(Find<Sample>("ball")->IsPhysicalSound());
  EXPECT_FALSE(Find<SampleBase>("base")->IsPhysicalSound());
  // A bare SampleBase is not physical and plays nothing.
  EXPECT_TRUE(Find<SampleBase>("base")->Play().isEmpty());
}

TEST_F(SoundScript, APositionedPlayKeepsTheRepeatRule) {
  Start(Skeleton({{"s", "Sample"}, {"v", "VoiceOver"}},
                 {"s.sample = \"hit\"", "s.maxRepeat = 1.0", "v.sample = \"voice\""}));
  Jy::Fp::Transformable node;
  node.localMatrix.m[12] = 3.0f;
  const SfxInstance first = Find<Sample>("s")->PositionedPlay(&node);
  EXPECT_FALSE(first.isEmpty());
  // The second positioned play within maxRepeat 1.0 is refused, just as Play would be.
  EXPECT_TRUE(Find<Sample>("s")->PositionedPlay(&node).isEmpty());
  EXPECT_GT(Loudness(100), 0);
  EXPECT_TRUE(Find<VoiceOver>("v")->PositionedPlay(&node).isEmpty()) << "positioned sounds answer nothing";
  // The VoiceOver's positioned play leaves the positioned-sound slot empty.
  EXPECT_EQ(table->GetCurrentDPS(), nullptr);
}

TEST_F(SoundScript, PlayCheckAnswersThroughItsSignal) {
  Start(Skeleton(
      {{"s", "Sample"}, {"answer", "SoundProbe"}},
      {"s.sample = \"hit\"", "s.maxRepeat = 1.0", "s.connect(\"playCheckResult\", answer, \"bool\")"}));
  ASSERT_TRUE(Call(Find<Sample>("s"), "playCheck"));
  ASSERT_TRUE(Call(Find<Sample>("s"), "play"));
  ASSERT_TRUE(Call(Find<Sample>("s"), "playCheck"));
  // The check before the play answers true; after the play, inside the 1.0 s interval, it answers
  // false.
  EXPECT_EQ(SoundProbe::sLog, (std::vector<std::string>{"answer true", "answer false"}));
}

TEST_F(SoundScript, SfxInstanceStopKeepsTheNodeHeld) {
  Start(Skeleton({{"s", "Sample"}, {"i", "SfxInstance"}}, {"s.sample = \"voice\""}));
  VXSfxInstance* holder = Find<VXSfxInstance>("i");
  const std::int32_t slot = holder->FindSlot(VXStr::Ref("set"));
  {
    SfxInstance voice = Find<Sample>("s")->Play();
    // The instance is passed through the holder's "set" slot; once the local copy leaves the
    // block, only the holder keeps the node.
    holder->GetSlot(static_cast<std::uint32_t>(slot)).setter.Call(holder, &voice);
  }
  SfxManager::SourceVoiceNode* node = holder->GetInstance().get();
  ASSERT_NE(node, nullptr);
  EXPECT_GT(Loudness(100), 0);
  ASSERT_TRUE(Call(holder, "stop"));
  // "stop" silences the node but keeps it held by the holder.
  EXPECT_EQ(Loudness(100), 0);
  EXPECT_TRUE(node->stopped);
  sfxManager.process(0.1f);
  EXPECT_EQ(holder->GetInstance().get(), node);
  EXPECT_NE(node->type, SfxManager::typeFree) << "a held node is not reused";
  ASSERT_TRUE(Call(holder, "stop"));  // again, on an ended sound: nothing
  // After the repeated stop the holder is still the node's only reference.
  EXPECT_EQ(node->referenceCount, 1);
}

TEST_F(SoundScript, GroupsPlayTheirHighestEarliestRequestOnce) {
  struct Request {
    const char* name;
    std::int32_t group;
    const char* priority;  // empty: the default
  };
  struct Case {
    std::vector<Request> requests;
    std::vector<std::string> played;
    std::int32_t entries;
  };
  // "entries" is the highest group used plus one. In group 2, priorities 5, 9 and 9 play only "b",
  // the earliest of the highest. Separate groups each play. A default priority fills an empty
  // group, loses to an explicit 4 and even to -7.
  const Case cases[] = {
      {{{"a", 2, "5"}, {"b", 2, "9"}, {"c", 2, "9"}}, {"b"}, 3},
      {{{"a", 3, "1"}, {"b", 0, "1"}}, {"b", "a"}, 4},
      {{{"a", 1, ""}, {"b", 1, ""}}, {"a"}, 2},  // the default fills but never replaces
      {{{"a", 1, "4"}, {"b", 1, ""}}, {"a"}, 2},
      {{{"a", 1, ""}, {"b", 1, "-7"}}, {"b"}, 2},
  };
  for (const Case& c : cases) {
    std::vector<std::pair<std::string, std::string>> objects;
    std::vector<std::string> lines;
    for (const Request& r : c.requests) {
      const std::string n = r.name;
      objects.emplace_back(n, "GrouppedSampleInterface");
      objects.emplace_back(n + "s", "Sample");
      lines.push_back(n + "s.sample = \"hit\"");
      lines.push_back(n + ".sample = " + n + "s");
      lines.push_back(n + ".soundGroup = " + std::to_string(r.group));
      if (*r.priority != '\0') lines.push_back(n + ".priority = " + r.priority);
    }
    Start(Skeleton(objects, lines));
    SCOPED_TRACE(c.requests.front().name + std::string(" case with ") + std::to_string(c.entries));
    // The clock is at 1.0 when the requests are processed, so exactly the winners end with
    // LastPlayed equal to 1.0.
    table->AdvanceGameClock(1.0f);
    for (const Request& r : c.requests) ASSERT_TRUE(Call(Find<VXTarget>(r.name), "play"));
    ASSERT_EQ(GrouppedSampleInterface::GetRequests(table.get())->count, c.entries);
    // One core pass plays each group's winner and empties the request list.
    table->ProcessCoreVX(0.0f);
    EXPECT_EQ(GrouppedSampleInterface::GetRequests(table.get())->count, 0);
    std::vector<std::string> played;
    for (const Request& r : c.requests) {
      // The names are collected in request order, which is alphabetical here, so sorting the
      // expected names makes the lists comparable.
      if (Find<Sample>((std::string(r.name) + "s").c_str())->LastPlayed == 1.0f) played.push_back(r.name);
    }
    std::vector<std::string> expected = c.played;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(played, expected);
    EXPECT_EQ(PlayingVoices(), static_cast<std::int32_t>(expected.size()));
    // Each case builds its own table, so the old one is dropped and its voices freed before the
    // next Start.
    table.reset();
    Silence();
  }
}

TEST_F(SoundScript, AGroupRequestRefusedByMaxRepeatGetsNotPlay) {
  Start(Skeleton({{"g", "GrouppedSampleInterface"}, {"s", "Sample"}, {"refused", "SoundProbe"}},
                 {"s.sample = \"hit\"", "s.maxRepeat = 1.0", "g.sample = s", "g.soundGroup = 0",
                  "g.connect(\"notPlay\", refused, \"void\")"}));
  auto* g = Find<GrouppedSampleInterface>("g");
  ASSERT_TRUE(Call(g, "play"));
  // The first pass plays the sound and moves the clock to 1/60 s.
  table->ProcessCoreVX(1.0f / 60.0f);
  EXPECT_EQ(PlayingVoices(), 1);
  EXPECT_GT(Loudness(100), 0);
  ASSERT_TRUE(Call(g, "play"));
  table->ProcessCoreVX(1.0f / 60.0f);
  // The second request falls inside the 1.0 s interval, so it sends "notPlay", its entry is
  // removed anyway, and LastPlayed keeps the first play's time.
  EXPECT_EQ(SoundProbe::sLog, std::vector<std::string>{"refused"});
  EXPECT_EQ(GrouppedSampleInterface::GetRequests(table.get())->count, 0);
  EXPECT_FLOAT_EQ(Find<Sample>("s")->LastPlayed, 1.0f / 60.0f);
}

TEST_F(SoundScript, GroupNumbersOutsideTheTableAreIgnored) {
  // The default group (the lowest integer) used to grow the array without bound.
  Start(Skeleton(
      {{"d", "GrouppedSampleInterface"},
       {"neg", "GrouppedSampleInterface"},
       {"huge", "GrouppedSampleInterface"},
       {"top", "GrouppedSampleInterface"},
       {"s", "Sample"}},
      {"s.sample = \"hit\"", "d.sample = s", "neg.sample = s", "neg.soundGroup = -1", "huge.sample = s",
       "huge.soundGroup = 4000000000000", "top.sample = s", "top.soundGroup = 1023"}));
  // A default group, group -1 and a group past the table's range add no entries.
  for (const char* name : {"d", "neg", "huge", "d"}) ASSERT_TRUE(Call(Find<VXTarget>(name), "play"));
  EXPECT_EQ(GrouppedSampleInterface::GetRequests(table.get())->count, 0);
  ASSERT_TRUE(Call(Find<VXTarget>("top"), "play"));
  // Group 1023 is accepted and sizes the list to 1024 entries.
  EXPECT_EQ(GrouppedSampleInterface::GetRequests(table.get())->count, 1024);
}

TEST_F(SoundScript, APendingRequestLeavesWithItsObject) {
  Start(Skeleton({{"g", "GrouppedSampleInterface"}, {"s", "Sample"}},
                 {"s.sample = \"hit\"", "g.sample = s", "g.soundGroup = 2"}));
  ASSERT_TRUE(Call(Find<VXTarget>("g"), "play"));
  VXEngine* engine = table.get();
  const GrouppedSampleInterface::Requests* requests = GrouppedSampleInterface::GetRequests(engine);
  // Group 2 sizes the list to three entries.
  ASSERT_EQ(requests->count, 3);
  table.reset();  // a later engine at this address must not meet the request
  EXPECT_EQ(requests->count, 0);
}

TEST_F(SoundScript, SampleInterfaceKeepsRestartsAndStops) {
  Start(Skeleton({{"i", "SampleInterface"}, {"j", "SampleInterface"}, {"s", "Sample"}},
                 {"s.sample = \"hit\"", "i.sample = s", "j.sample = s", "j.forceInstance = True"}));
  auto* i = Find<SampleInterface>("i");
  auto* j = Find<SampleInterface>("j");
  ASSERT_TRUE(Call(i, "play"));
  // Without forceInstance the interface plays but keeps no instance.
  EXPECT_TRUE(i->GetInstance().isEmpty()) << "without forceInstance nothing is kept";
  ASSERT_TRUE(Call(j, "play"));
  EXPECT_FALSE(j->GetInstance().isEmpty());
  ASSERT_TRUE(Call(j, "stop"));
  EXPECT_TRUE(j->GetInstance().isEmpty());
  // The one voice still sounding is the one "i" started, since "j" stopped its own.
  EXPECT_EQ(PlayingVoices(), 1);

  // playLooped keeps its sound; with processing on, the ended sound starts
  // again once, since the restart turns processing off.
  ASSERT_TRUE(Call(i, "playLooped"));
  ASSERT_TRUE(Call(i, "enableProcess"));
  std::int32_t starts = 0;
  SfxManager::SourceVoiceNode* last = i->GetInstance().get();
  for (int frame = 0; frame < 30; ++frame) {
    Frame(1.0f / 60.0f);
    // A restart counts when the kept instance changes, or once, on a frame after the first, when
    // the kept voice sounds with processing already off.
    if (i->GetInstance().get() != last || (last != nullptr && i->GetInstance()->voice.isPlaying() &&
                                           frame > 0 && !i->processEnabled && starts == 0)) {
      ++starts;
      last = i->GetInstance().get();
    }
  }
  EXPECT_EQ(starts, 1);
  EXPECT_FALSE(i->processEnabled);
  EXPECT_FALSE(i->GetInstance().isEmpty());
  // Reset drops the kept instance.
  i->Reset();
  EXPECT_TRUE(i->GetInstance().isEmpty());
}

class PositionedSounds : public SoundScript {
 protected:
  // Voice-overs a and b (and more) with probes on their start and stop.
  void StartVoices(const std::vector<std::string>& names, std::int32_t version = 20,
                   std::vector<std::string> extra = {}) {
    // Extra lines come first; each voice-over then gets probes on its start and stop signals.
    std::vector<std::pair<std::string, std::string>> objects;
    std::vector<std::string> lines = std::move(extra);
    for (const std::string& n : names) {
      objects.emplace_back(n, "VoiceOver");
      objects.emplace_back(n + "_start", "SoundProbe");
      objects.emplace_back(n + "_stop", "SoundProbe");
      lines.push_back(n + ".sample = \"voice\"");
      lines.push_back(n + ".connect(\"startPlaying\", " + n + "_start, \"void\")");
      lines.push_back(n + ".connect(\"stopPlaying\", " + n + "_stop, \"void\")");
    }
    Start(Skeleton(objects, lines), version);
  }
  VoiceOver* Voice(const std::string& name) { return Find<VoiceOver>(name.c_str()); }
  // Frames of 1/60 s until the current voice has ended and the slot moved on.
  void RunFrames(std::int32_t frames) {
    for (std::int32_t i = 0; i < frames; ++i) Frame(1.0f / 60.0f);
  }
};

TEST_F(PositionedSounds, TwoVoiceOversInOneFramePlayOneAfterTheOther) {
  StartVoices({"a", "b"});
  EXPECT_FALSE(Voice("a")->Play().isEmpty());
  EXPECT_TRUE(Voice("b")->Play().isEmpty());
  // "b" is queued behind "a", which holds the slot.
  EXPECT_EQ(table->GetDPSStackSize(), 1);
  EXPECT_EQ(table->GetCurrentDPS(), Voice("a"));
  EXPECT_TRUE(Voice("a")->Playing);
  RunFrames(5);  // 0.083 s of a's 0.1 s
  EXPECT_EQ(table->GetCurrentDPS(), Voice("a"));
  RunFrames(2);
  // Seven frames are about 0.117 s, past a's 0.1 s wave, so "b" has taken the slot and a's stop is
  // logged before b's start.
  EXPECT_EQ(table->GetCurrentDPS(), Voice("b"));
  EXPECT_FALSE(Voice("a")->Playing);
  EXPECT_EQ(SoundProbe::sLog, (std::vector<std::string>{"a_start", "a_stop", "b_start"}));
  RunFrames(8);
  // After eight more frames "b" has also ended and the slot is empty.
  EXPECT_EQ(table->GetCurrentDPS(), nullptr);
  EXPECT_EQ(SoundProbe::sLog.back(), "b_stop");
}

TEST_F(PositionedSounds, AQueuedRequestTimesOut) {
  // b's 0.05 s timeout runs out while "a" still plays its 0.1 s wave, so "b" never starts.
  StartVoices({"a", "b"}, 20, {"b.maxTimeOut = 0.05"});
  Voice("a")->Play();
  Voice("b")->Play();
  RunFrames(10);
  EXPECT_EQ(SoundProbe::sLog, (std::vector<std::string>{"a_start", "a_stop"}));
  EXPECT_EQ(table->GetDPSStackSize(), 0);
}

TEST_F(PositionedSounds, ASixthWaitingRequestIsDropped) {
  StartVoices({"a", "b", "c", "d", "e", "f", "g"});
  // "a" takes the slot and six requests wait, more than the queue holds.
  for (const char* n : {"a", "b", "c", "d", "e", "f", "g"}) Voice(n)->Play();
  EXPECT_EQ(table->GetDPSStackSize(), PositionedSoundTable::kQueueLength);
  DPSEntry entry;
  std::string order;
  while (table->GetNextDPS(entry)) order += Jy::String(entry.sound->GetName().view()).data[6];
  // Five letters in play order, so the last request, "g", is the one dropped.
  EXPECT_EQ(order, "bcdef");
}

TEST_F(PositionedSounds, AVoiceOverPlaysAgainOnlyAfter120Seconds) {
  StartVoices({"a"});
  Voice("a")->Play();
  // After the ten frames, about 0.17 s, the clock moves past 100 s, still short of the 120 s
  // interval.
  RunFrames(10);
  table->AdvanceGameClock(100.0f);
  EXPECT_FALSE(Voice("a")->CheckPlayability());
  EXPECT_TRUE(Voice("a")->Play().isEmpty());
  EXPECT_EQ(table->GetDPSStackSize(), 0) << "refused, not queued";
  table->AdvanceGameClock(20.0f);
  // Now about 120.17 s after the first play, so it sounds again.
  EXPECT_FALSE(Voice("a")->Play().isEmpty());
}

TEST_F(PositionedSounds, BeforeVersion15AnEndedVoiceFreesTheSlotAtOnce) {
  StartVoices({"a", "b"}, 14);
  Voice("a")->Play();
  // Pulling 4410 frames ends a's wave exactly.
  capture.pull(4410);  // a's voice ends; no CheckStack has run
  EXPECT_FALSE(Voice("b")->Play().isEmpty());
  EXPECT_EQ(table->GetCurrentDPS(), Voice("b"));
  // Before version 15 the ended voice gives up the slot to "b" at once, with no stop signal, and
  // "a" still reads as playing.
  EXPECT_TRUE(Voice("a")->Playing) << "replaced without stopPlaying";
  EXPECT_EQ(SoundProbe::sLog, (std::vector<std::string>{"a_start", "b_start"}));

  // Starting again replaces the table; from version 15 the slot stays taken until checked, so "b"
  // is queued.
  StartVoices({"a", "b"}, 15);
  Voice("a")->Play();
  capture.pull(4410);
  EXPECT_TRUE(Voice("b")->Play().isEmpty());
  EXPECT_EQ(table->GetDPSStackSize(), 1);
}

TEST_F(PositionedSounds, ExpiredEntriesDrainInOneCall) {
  StartVoices({"a", "b", "c", "d"});
  Voice("a")->Play();
  for (const char* n : {"b", "c", "d"}) Voice(n)->Play();
  // Three seconds on and a's wave ended: one CheckStack call ends "a" and drops all three waiting
  // requests without starting any.
  table->AdvanceGameClock(3.0f);
  capture.pull(4410);
  DirectPositionedSoundBase::CheckStack(table.get());
  EXPECT_EQ(table->GetDPSStackSize(), 0);
  EXPECT_EQ(table->GetCurrentDPS(), nullptr);
  EXPECT_EQ(SoundProbe::sLog, (std::vector<std::string>{"a_start", "a_stop"}));
}

TEST_F(PositionedSounds, ALoadedVoiceOverThatWasPlayingEndsWithStopPlaying) {
  StartVoices({"a"});
  Voice("a")->Play();
  PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(4096));
  DataBufferIOHandler out(buffer);
  table->Save(out);
  // Only the bytes written, up to the handler's position, are copied for loading.
  const std::vector<std::uint8_t> state(buffer->GetData(), buffer->GetData() + out.GetPosition());
  SoundProbe::sLog.clear();
  DataBufferIOHandler in =
      DataBufferIOHandler::ForReading(state.data(), static_cast<std::uint32_t>(state.size()));
  ASSERT_TRUE(table->LoadState(in, true));
  // Loading a state in which "a" was playing sends its stop signal and marks it not playing.
  EXPECT_EQ(SoundProbe::sLog, std::vector<std::string>{"a_stop"});
  EXPECT_FALSE(Voice("a")->Playing);
}

TEST_F(PositionedSounds, ADirectPositionedSoundPlaysThroughTheSlotAtFullVolume) {
  Start(Skeleton(
      {{"d", "DirectPositionedSound"}, {"v", "VoiceOver"}},
      {"d.sample = \"voice\"", "d.vol = 0.1", "d.volume_Chanel_RearLeft = 0.5", "v.sample = \"voice2\""}));
  auto* d = Find<DirectPositionedSound>("d");
  EXPECT_EQ(d->GetRepeatInterval(), 0.0f);
  // A DirectPositionedSound has no repeat interval, while a VoiceOver waits 120 s.
  EXPECT_EQ(Find<VoiceOver>("v")->GetRepeatInterval(), 120.0f);
  const SfxInstance voice = d->Play();
  ASSERT_FALSE(voice.isEmpty());
  // The instance plays at volume 1.0 even though vol is set to 0.1.
  EXPECT_EQ(voice->volume, 1.0f);
  EXPECT_TRUE(Find<VoiceOver>("v")->Play().isEmpty());
  // "v" is queued behind "d", which holds the positioned-sound slot.
  EXPECT_EQ(table->GetDPSStackSize(), 1);
}

}  // namespace
