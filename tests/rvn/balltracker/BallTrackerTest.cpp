// The ball-path recorder on the demo table's running game: the segments it
// cuts, the events it sends and the path they decode back to.

#include "rvn/balltracker/BallTracker.h"

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platformlib/io/ZLibStream.h"
#include "rvn/arm/TestBallShooter.h"
#include "rvn/balls/BallManager.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "table/physics/Arm.h"
#include "telemetry/BallTrackingTelemetry.h"
#include "telemetry/GameServerTelemetry.h"
#include "telemetry/GameplayEvents.h"
#include "tests/rvn/balls/BallHelpersTestTable.h"
#include "tests/telemetry/SentEvents.h"

namespace {

using BallsTest::DemoGame;

using Sent = TelemetryTest::Sent;

// The recorder's events as the telemetry service wrote them.
class Spy {
 public:
  // Field 4 of each sent event is its end reason name, so tests can compare the whole sequence of
  // reasons in the order they were sent.
  std::vector<std::string> Reasons() const {
    std::vector<std::string> reasons;
    for (const Sent& s : events.sent) reasons.push_back(s.Str(4));
    return reasons;
  }
  TelemetryTest::SentEvents events;
  // A reference into events, so tests can index the sent list directly; each test declares the spy
  // before the recording so that it outlives the recorder and still sees anything sent while the
  // recorder is destroyed.
  const std::vector<Sent>& sent = events.sent;
};

// The payload of the event's compressed segment.
std::vector<std::uint8_t> Inflate(const std::string& compressed) {
  // The whole compressed string goes in as one input buffer and is marked finished, so a single
  // Process call drains it into an output of 1 << 17 = 131072 bytes; if the payload does not fit,
  // the stream-end expectation fails.
  PlatformLib::ZLibStream zlib(false, 0, false);
  zlib.AddInputBuffer(PlatformLib::RCOReference<PlatformLib::DataBuffer>(
      PlatformLib::DataBuffer::Copy(compressed.data(), static_cast<std::int32_t>(compressed.size())).Get()));
  zlib.mFinish = true;
  PlatformLib::DataBuffer out(1 << 17);
  zlib.Process(out, false);
  EXPECT_TRUE(zlib.IsStreamEnd());
  return std::vector<std::uint8_t>(out.GetData(), out.GetData() + out.GetLength());
}

// Field 9 holds the compressed payload and field 5 the frame count, and the reader needs both, so
// the two fields must agree for the read to succeed.
Jy::DynamicArray<BallTrackingFrame> Decode(const Sent& event) {
  const std::vector<std::uint8_t> payload = Inflate(event.Str(9));
  Jy::DynamicArray<BallTrackingFrame> frames;
  EXPECT_TRUE(BallTrackingStream::ReadPayload(payload.data(), static_cast<std::int32_t>(payload.size()),
                                              static_cast<std::int32_t>(event.Int(5)), frames));
  return frames;
}

// The demo game with two flippers, table id 42, which the server lists,
// and the recorder the server's switch installs with that frame limit.
struct Recording {
  std::unique_ptr<DemoGame> game;
  BallTracker* tracker = nullptr;

  // Table 42 is in the list "41,42", so installation should succeed; if it does not, or the
  // recorder is not a BallTracker, the game's error is set and each test stops at its Ok check.
  explicit Recording(std::int64_t limit = 1000) {
    RegisterArmTypes();
    game = BallsTest::HelperGame({{"left", "Arm"}, {"right", "Arm"}},
                                 {"left.geometry = \"flipper_left\"", "right.geometry = \"flipper_right\""});
    if (!game->Ok()) return;
    // The id is set before InstallBallTracker because installation compares the table's id against
    // the server list.
    game->table->GetTableInfo()->pltId = 42;
    PlatformLib::ParameterBallTrackingEnabled().Set("41,42");
    PlatformLib::ParameterBallTrackingLength().Set(limit);
    if (InstallBallTracker(*game->table))
      tracker = dynamic_cast<BallTracker*>(&game->table->GetBallTracker());
    if (tracker == nullptr) game->error = "no recorder was installed";
  }
  // Puts the list back to empty and the limit back to 1000, the values the other tests here start
  // from, even when construction stopped early.
  ~Recording() {
    PlatformLib::ParameterBallTrackingEnabled().Set("");
    PlatformLib::ParameterBallTrackingLength().Set(1000);
  }
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;
  // The table's ball with index i, the pointer type the recorder's callbacks take.
  VXBall* Ball(std::int64_t i) const { return game->table->GetBall(i); }
};

TEST(BallTracker, TheServerListsTheTablesThatRecord) {
  struct Case {
    const char* list;
    std::int32_t id;
    bool enabled;
  };
  // An entry must match the id as a whole number: "70" and "x7,7x" do not match 7, the empty entry
  // in "3,,9" matches nothing, a quoted "7" does match, -1 matches itself, and "99999999999" does
  // not match -1.
  const Case cases[] = {{"", 7, false},      {"7", 7, true},       {"3,7,9", 7, true},
                        {"3,,9", 7, false},  {"\"7\",8", 7, true}, {"70", 7, false},
                        {"x7,7x", 7, false}, {"-1", -1, true},     {"99999999999", -1, false}};
  // Saved and restored so that the loop's last list does not carry over into later tests.
  const Jy::String saved = PlatformLib::ParameterBallTrackingEnabled().Get();
  for (const Case& c : cases) {
    PlatformLib::ParameterBallTrackingEnabled().Set(c.list);
    EXPECT_EQ(IsBallTrackerEnabled(c.id), c.enabled) << c.list;
  }
  PlatformLib::ParameterBallTrackingEnabled().Set(saved);
}

TEST(BallTracker, InstallsOnAListedTableWithTheServersLimitKeptWithinRange) {
  struct Case {
    const char* list;
    std::int64_t length;
    std::int32_t limit;  // -1: not installed
  };
  // The limit is kept between 1 and 1600: 5000 becomes 1600, and 0 or -3 become 1; the list "5"
  // leaves out table 42, so nothing is installed, the table's recorder is not a BallTracker, and
  // -1 is expected.
  const Case cases[] = {
      {"5", 1000, -1}, {"42", 1000, 1000}, {"1,42", 5000, 1600}, {"42", 0, 1}, {"42", -3, 1}};
  for (const Case& c : cases) {
    PlatformLib::ParameterBallTrackingEnabled().Set(c.list);
    PlatformLib::ParameterBallTrackingLength().Set(c.length);
    auto g = BallsTest::HelperGame({}, {});
    ASSERT_TRUE(g->Ok()) << g->error;
    g->table->GetTableInfo()->pltId = 42;
    EXPECT_EQ(InstallBallTracker(*g->table), c.limit >= 0) << c.list;
    auto* tracker = dynamic_cast<BallTracker*>(&g->table->GetBallTracker());
    EXPECT_EQ(tracker != nullptr ? tracker->GetFrameLimit() : -1, c.limit) << c.list << " " << c.length;
  }
  PlatformLib::ParameterBallTrackingEnabled().Set("");
  PlatformLib::ParameterBallTrackingLength().Set(1000);
}

TEST(BallTracker, AHeadlessGameSendsItsPathAsEventsThatDecodeBack) {
  Spy spy;
  Recording r;
  ASSERT_TRUE(r.game->Ok()) << r.game->error;
  // The start stamp of the game becomes field 1 of the event.
  gTimeStampForStartOrRestartGame = 777;
  DemoGame& g = *r.game;
  g.Place(0, Jy::Point3_float(0.2f, 0.0135f, 0.3f));
  // The velocity has an X part so that X changes over the 90 frames, which the moved check below
  // depends on.
  g.Ball(0).velocity = Jy::Vector3_float(0.5f, 0.0f, -0.4f);
  std::vector<Jy::Point3_float> path;
  for (int frame = 0; frame < 90; ++frame) {
    // Each frame's position is kept so it can be compared with the decoded path, one recorded
    // frame per Process.
    g.Frame();
    path.push_back(g.Ball(0).position);
  }
  g.Get<ScoreBoard>("score")->Score = 1500;
  // The ballout of the tracked ball ends the segment; Flush waits until handed-over segments are
  // sent, so the event is already in the spy.
  r.tracker->OnBallout(r.Ball(0));
  r.tracker->Flush();
  ASSERT_EQ(spy.sent.size(), 1u);
  const Sent& event = spy.sent[0];
  EXPECT_EQ(event.name, "BT_BallTracking");
  EXPECT_EQ(event.id, 1759);
  ASSERT_TRUE(event.decoded);
  // Ten fields: 0 table id, 1 start stamp, 2 balls left, 3 score gained, 4 reason, 5 frame count,
  // 7 a float, 8 a text, 9 the compressed payload.
  ASSERT_EQ(event.Count(), 10u);
  EXPECT_EQ(event.Int(0), 42);
  EXPECT_EQ(event.Int(1), 777);
  EXPECT_EQ(event.Int(2), g.Get<BallManager>("bm")->noBalls + 1) << "the first segment's balls left is -1";
  EXPECT_EQ(event.Int(3), 1500);
  EXPECT_EQ(event.Str(4), "Ballout");
  EXPECT_EQ(event.Int(5), 90);
  EXPECT_EQ(event.Tag(7), PlatformLib::kGSETagFloat);
  EXPECT_GE(event.Float(7), 0.0f);
  EXPECT_EQ(event.Tag(8), PlatformLib::kGSETagText);
  EXPECT_EQ(event.Str(8), "");
  const Jy::DynamicArray<BallTrackingFrame> frames = Decode(event);
  ASSERT_EQ(frames.count, 90);
  float moved = 0.0f;
  for (std::int32_t i = 0; i < 90; ++i) {
    const Jy::Point3_float& p = path[static_cast<std::size_t>(i)];
    // The decoded path holds positions in 0.1 mm steps, so each decoded value is scaled back to
    // steps and compared with Quantize of the live position; 0.12345 m, for example, gives 1235
    // either way.
    EXPECT_EQ(std::lround(frames[i].x * 10000.0f), BallTrackingStream::Quantize(p.x)) << i;
    EXPECT_EQ(std::lround(frames[i].y * 10000.0f), BallTrackingStream::Quantize(p.y)) << i;
    EXPECT_EQ(std::lround(frames[i].z * 10000.0f), BallTrackingStream::Quantize(p.z)) << i;
    // -1 marks a frame with no vacuum correction.
    EXPECT_EQ(frames[i].vacuum, -1);
    if (i > 0) moved += std::fabs(frames[i].x - frames[i - 1].x);
  }
  EXPECT_GT(moved, 0.05f) << "the ball rolled";
  EXPECT_EQ(r.tracker->GetFrontBuffer().frames.count, 0) << "the next segment starts empty";
}

TEST(BallTracker, EachMomentEndsTheSegmentWithItsReason) {
  Spy spy;
  Recording r;
  ASSERT_TRUE(r.game->Ok()) << r.game->error;
  BallTracker& t = *r.tracker;
  const auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) t.Process();
  };
  // The first segment reaches 5 frames, 3 here and 2 after the calls below, none of which ends it
  // because each names an untracked ball, no ball, or ball 17.
  frames(3);
  t.OnBallout(r.Ball(1));  // not the tracked ball
  t.OnBallTeleported(r.Ball(2));
  t.OnBallout(nullptr);
  t.OnActiveBallChanged(nullptr);
  t.OnMultiballFinished(17);  // names no ball
  frames(2);
  t.OnBallTeleported(r.Ball(0));  // BPC, 5 frames
  frames(1);
  t.OnActiveBallChanged(r.Ball(2));  // NewBall, 1 frame; now ball 2
  EXPECT_EQ(t.GetTrackedBall(), 2);
  frames(4);
  t.OnMultiballStarted();  // Multiball, 4 frames; nothing tracked
  frames(3);
  t.OnBallout(r.Ball(2));  // during the multiball: nothing
  // Nothing is tracked during the multiball, so the 3 frames above are not recorded;
  // OnMultiballFinished(1) makes ball 1 the tracked ball, and its 2 frames become the Ballout
  // segment.
  t.OnMultiballFinished(1);
  frames(2);
  t.OnBallout(r.Ball(1));  // Ballout: the multiball's segment, 2 frames
  frames(1);
  t.OnGameEnd();  // Exit, 1 frame
  t.Flush();
  EXPECT_EQ(spy.Reasons(), (std::vector<std::string>{"BPC", "NewBall", "Multiball", "Ballout", "Exit"}));
  std::vector<std::int64_t> counts;
  for (const Sent& s : spy.sent) counts.push_back(s.Int(5));
  EXPECT_EQ(counts, (std::vector<std::int64_t>{5, 1, 4, 2, 1}));
}

TEST(BallTracker, ASegmentEndsAtTheFrameLimitAndAGameEndInAMultiballSendsAnEmptyOne) {
  Spy spy;
  Recording r(1000);
  ASSERT_TRUE(r.game->Ok()) << r.game->error;
  // 999 frames stay under the limit of 1000, and Flush sends only segments that were handed over,
  // so nothing is sent yet.
  for (int i = 0; i < 999; ++i) r.tracker->Process();
  r.tracker->Flush();
  EXPECT_TRUE(spy.sent.empty());
  // The 1000th frame fills the segment, which is sent with reason Length, and the next segment
  // starts empty.
  r.tracker->Process();
  EXPECT_EQ(r.tracker->GetFrontBuffer().frames.count, 0);
  // A multiball that starts on an empty buffer still sends a Multiball segment; nothing is tracked
  // after it, so the game end sends an Exit segment of 0 frames and no ball stays tracked.
  r.tracker->OnMultiballStarted();
  r.tracker->Process();
  r.tracker->OnGameEnd();
  r.tracker->Flush();
  ASSERT_EQ(spy.Reasons(), (std::vector<std::string>{"Length", "Multiball", "Exit"}));
  EXPECT_EQ(spy.sent[0].Int(5), 1000);
  EXPECT_EQ(spy.sent[2].Int(5), 0);
  EXPECT_TRUE(Inflate(spy.sent[2].Str(9)).empty()) << "the zlib stream of an empty payload";
  EXPECT_EQ(r.tracker->GetTrackedBall(), -1);
}

TEST(BallTracker, EachGameCountsItsScoreFromZero) {
  Spy spy;
  Recording r;
  ASSERT_TRUE(r.game->Ok()) << r.game->error;
  ScoreBoard& score = *r.game->Get<ScoreBoard>("score");
  // Each segment's score is the gain since that segment began, and it counts from zero again after
  // a game end: 400, then 1000 - 400 = 600, then 250, then 300 - 250 = 50.
  const std::pair<std::int64_t, bool> steps[] = {{400, false}, {1000, true}, {250, false}, {300, true}};
  for (const auto& [points, gameEnd] : steps) {
    score.Score = points;
    r.tracker->Process();
    if (gameEnd) {
      r.tracker->OnGameEnd();
    } else {
      r.tracker->OnBallTeleported(r.Ball(0));
    }
  }
  r.tracker->Flush();
  std::vector<std::int64_t> gained;
  for (const Sent& s : spy.sent) gained.push_back(s.Int(3));
  EXPECT_EQ(gained, (std::vector<std::int64_t>{400, 600, 250, 50}));
}

TEST(BallTracker, AVacuumCorrectionOfTheTrackedBallIsInExactlyOneFrame) {
  Recording r;
  ASSERT_TRUE(r.game->Ok()) << r.game->error;
  BallTracker& t = *r.tracker;
  // Within one step the later correction for the tracked ball 0 wins, 6 over 5; the correction for
  // ball 1 is not recorded.
  t.OnPorszivoActivated(5, 0);
  t.OnPorszivoActivated(6, 0);  // the later one in a step wins
  t.OnPorszivoActivated(9, 1);  // another ball
  t.Process();
  // A correction appears only in the next recorded frame, so the second frame is -1 again.
  t.Process();
  // Ball 2 is not the tracked ball, so the third frame stays -1 as well.
  t.OnPorszivoActivated(7, 2);
  t.Process();
  const auto& frames = t.GetFrontBuffer().frames;
  ASSERT_EQ(frames.count, 3);
  EXPECT_EQ(frames[0].vacuum, 6);
  EXPECT_EQ(frames[1].vacuum, -1);
  EXPECT_EQ(frames[2].vacuum, -1);
}

TEST(BallTracker, RecordsFlipperContactsAndStrokes) {
  Recording r;
  ASSERT_TRUE(r.game->Ok()) << r.game->error;
  BallTracker& t = *r.tracker;
  Physics::Arm* left = t.GetLeftFlipper();
  ASSERT_NE(left, nullptr);
  // Both reference points lie left of the demo table's flippers: the left
  // one is nearest to both.
  EXPECT_EQ(t.GetRightFlipper(), left);
  // The stroke is the angle as a percentage of maxAngle: 0.42 gives 42, and twice maxAngle is held
  // at 100.
  left->angle = left->maxAngle * 0.42f;
  Physics::Contact touch;
  touch.ball = &r.game->Ball(0);
  // Ball 0 touches the arm for this frame only; with one arm serving as both flippers the frame's
  // contact is 3, and it falls to 0 once the contacts are cleared.
  left->contacts.add(touch);
  t.Process();
  left->contacts.removeAll();
  left->angle = left->maxAngle * 2.0f;
  t.Process();
  const auto& frames = t.GetFrontBuffer().frames;
  EXPECT_EQ(frames[0].contact, 3);
  EXPECT_EQ(frames[0].leftStroke, 42);
  EXPECT_EQ(frames[0].rightStroke, 42);
  EXPECT_EQ(frames[1].contact, 0);
  EXPECT_EQ(frames[1].leftStroke, 100);
}

TEST(BallTracker, ATableWithoutFlippersRecordsNoContactAndNoStroke) {
  auto g = BallsTest::HelperGame({}, {});
  ASSERT_TRUE(g->Ok()) << g->error;
  // Installed directly with limit 10, without the server list; the table has no Arm, so no flipper
  // is found and both contact and stroke are recorded as 0.
  auto made = std::make_unique<BallTracker>(10);
  BallTracker& t = *made;
  g->table->SetBallTracker(std::move(made));
  t.Process();
  EXPECT_EQ(t.GetLeftFlipper(), nullptr);
  ASSERT_EQ(t.GetFrontBuffer().frames.count, 1);
  EXPECT_EQ(t.GetFrontBuffer().frames[0].contact, 0);
  EXPECT_EQ(t.GetFrontBuffer().frames[0].leftStroke, 0);
}

TEST(BallTracker, RapidHandOversLoseNothingAndDestructionSendsNoMore) {
  Spy spy;
  {
    Recording r;
    ASSERT_TRUE(r.game->Ok()) << r.game->error;
    // Many more hand-overs than buffers, with no pause for the worker.
    for (int i = 0; i < 40; ++i) {
      // Segment i holds i % 5 + 1 frames, so the frame counts run 1 to 5 and repeat eight times.
      for (int f = 0; f <= i % 5; ++f) r.tracker->Process();
      r.tracker->OnBallTeleported(r.Ball(0));
    }
    // A game end still sends a segment, the 41st, with reason Exit.
    r.tracker->OnGameEnd();
    r.tracker->Process();  // frames never handed over are not sent
    // The table drops its recorder: everything handed over is sent first.
    r.game->table->SetBallTracker(std::make_unique<DummyBallTracker>());
    // No Flush was called, so replacing the recorder must have waited for the worker: all 41
    // segments are already in the spy.
    ASSERT_EQ(spy.sent.size(), 41u);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(spy.sent[static_cast<std::size_t>(i)].Int(5), i % 5 + 1) << i;
    EXPECT_EQ(spy.sent[40].Str(4), "Exit");
  }
  // The recorder is gone, so leaving the scope sends nothing more.
  EXPECT_EQ(spy.sent.size(), 41u);
}

// The worker compresses and sends: the thread that plays the table never
// waits for zlib or the telemetry service.
TEST(BallTracker, TheWorkerSendsTheEventsNotThePlayingThread) {
  struct Threads {
    std::vector<std::thread::id> seen;
    void On(const PlatformLib::GameServerEventRecord&) { seen.push_back(std::this_thread::get_id()); }
  } threads;
  // Records the thread of each telemetry send; declared before the recording, so it stays
  // subscribed until after the recorder is destroyed.
  PlatformLib::EventHandler<void(const PlatformLib::GameServerEventRecord&)> handler(
      PlatformLib::GameServerTelemetry::GetSentEvent(),
      PlatformLib::EventDelegate<void(
          const PlatformLib::GameServerEventRecord&)>::create<Threads, &Threads::On>(threads));
  Recording r;
  ASSERT_TRUE(r.game->Ok()) << r.game->error;
  for (int i = 0; i < 3; ++i) {
    r.tracker->Process();
    r.tracker->OnBallTeleported(r.Ball(0));
  }
  r.tracker->Flush();
  // This frame is never handed over, so exactly the three segments above are sent.
  r.tracker->Process();
  ASSERT_EQ(threads.seen.size(), 3u);
  for (const std::thread::id id : threads.seen) EXPECT_NE(id, std::this_thread::get_id());
}

}  // namespace
