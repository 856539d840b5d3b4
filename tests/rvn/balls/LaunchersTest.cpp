/*
 * Drives the launcher types on a small test table through script calls and frames. LauncherTable
 * builds one launcher type with a ball house sensor, a lane sensor and a ball saver, and watches
 * their signals into a log that TakeLog drains. Each test then reads the sequence state in
 * LaunchSequenceInitiated, the request count launchReq, AutoLaunch and the logged signals. The
 * last tests check the refusal message a table without the game's pieces gets, and the number
 * DebugLastLaunched objects share.
 */
#include "rvn/balls/LauncherBase.h"

#include "rvn/balls/BallSavers.h"
#include "rvn/sensor/VXSensor.h"
#include "tests/rvn/balls/BallsTestTable.h"
#include "vornix/stock/Timer.h"

namespace {

using BallsTest::FakeSensor;
using BallsTest::Table;
using BallsTest::TakeLog;
using Log = std::vector<std::string>;
using Objects = std::vector<std::pair<std::string, std::string>>;
using Lines = std::vector<std::string>;

// A launcher of the type with its ball house, lane and saver (defaultTime
// 10), every signal watched.
struct LauncherTable {
  // Declared first on purpose: members are initialised in declaration order, and the four pointers
  // below are looked up in t.
  Table t;
  LauncherBase* launcher;
  FakeSensor* house;
  FakeSensor* lane;
  BallSaverBase* saver;

  static Table Make(const std::string& type) {
    Objects objects;
    // The saver's defaultTime of 10 is what the save timer's Remaining is checked against after a
    // launch by the player.
    Lines lines = {"saver.defaultTime = 10.0"};
    BallsTest::Watch("launcher", {{"prepareBall", "v"}, {"AutoLaunch", "b"}}, objects, lines);
    // Only the class named Launcher emits launch, ballLaunchedManualy and startBallCam, and only
    // PlungerLauncer_preNG emits startBallSaverAfterLaunch, so only those are watched for each.
    if (type == "Launcher") {
      BallsTest::Watch("launcher", {{"launch", "v"}, {"ballLaunchedManualy", "v"}, {"startBallCam", "v"}},
                       objects, lines);
    }
    if (type == "PlungerLauncer_preNG") {
      BallsTest::Watch("launcher", {{"startBallSaverAfterLaunch", "v"}}, objects, lines);
    }
    BallsTest::Watch("saver", {{"on", "v"}}, objects, lines);
    BallsTest::Game game;
    game.launcher = type;
    return Table(objects, lines, nullptr, game);
  }
  explicit LauncherTable(const std::string& type)
      : t(Make(type)),
        launcher(t.Get<LauncherBase>("launcher")),
        house(t.Get<FakeSensor>("house")),
        lane(t.Get<FakeSensor>("lane")),
        saver(t.Get<BallSaverBase>("saver")) {
    EXPECT_TRUE(t.Ok()) << t.error;
    // Drains what building the table logged, so each test's first log check sees only its own
    // signals.
    TakeLog();
  }
  // One frame: the timers, then the launcher as the ball manager steps it.
  void Frame(float dt = 0.1f) { t.Frame(dt); }
  std::int32_t State() const { return launcher->LaunchSequenceInitiated; }
};

TEST(Launchers, RequestsStopAtFiveAndSetHowTheBallGoes) {
  for (const char* type : {"PlungerLauncher", "PlungerLauncer_preNG", "Launcher"}) {
    LauncherTable l(type);
    for (int i = 0; i < 6; ++i) StockTest::Call(l.launcher, "launchAuto");
    EXPECT_EQ(l.launcher->launchReq, 5) << type;
    EXPECT_TRUE(l.launcher->AutoLaunch);
    // From 2, launchManual makes 3 and IncLaunchReq makes 4, so both add one request, and
    // launchManual also clears AutoLaunch.
    l.launcher->launchReq = 2;
    StockTest::Call(l.launcher, "launchManual");
    EXPECT_FALSE(l.launcher->AutoLaunch);
    l.launcher->IncLaunchReq();
    EXPECT_EQ(l.launcher->launchReq, 4);
    EXPECT_FALSE(l.launcher->AutoLaunch) << "IncLaunchReq leaves the kind";
    StockTest::Call(l.launcher, "getAutoLaunch");
    EXPECT_EQ(TakeLog(), Log{"AutoLaunch false"}) << type;
  }
}

TEST(Launchers, APlungerLauncherAsksForABallOnlyWhenTheHouseHoldsOne) {
  LauncherTable l("PlungerLauncher");
  StockTest::Call(l.launcher, "launchManual");
  l.Frame();
  l.Frame();
  EXPECT_EQ(l.State(), LauncherBase::kNoSequence);
  EXPECT_EQ(TakeLog(), Log{});
  // Bits 0 and 2 are set, and BallsInHouse counts them as two balls.
  l.house->Put(0b101);
  l.Frame();
  EXPECT_EQ(l.launcher->BallsInHouse(), 2);
  EXPECT_EQ(l.State(), LauncherBase::kPreparing);
  l.Frame();
  // The second frame in kPreparing sends no second prepareBall.
  EXPECT_EQ(TakeLog(), Log{"prepareBall"}) << "once per sequence";
  StockTest::Call(l.launcher, "ballPrepared");
  EXPECT_EQ(l.State(), LauncherBase::kReady);
  // Ending a manual launch clears the request, returns to kNoSequence and turns the saver on once
  // with its full default time.
  StockTest::Call(l.launcher, "ballLaunched");
  EXPECT_EQ(l.State(), LauncherBase::kNoSequence);
  EXPECT_EQ(l.launcher->launchReq, 0);
  EXPECT_EQ(TakeLog(), Log{"on"}) << "a launch by the player starts the saver";
  EXPECT_TRUE(l.saver->Once);
  EXPECT_NEAR(l.saver->GetSaveTimer()->Remaining(), 10.0f, 1e-3f);
  StockTest::Call(l.launcher, "ballPrepared");  // no sequence: nothing
  EXPECT_EQ(l.State(), LauncherBase::kNoSequence);
}

TEST(Launchers, TheEndOfALaunchByClass) {
  struct Case {
    const char* type;
    const char* request;  // "" for none pending
    Log log;
    std::int32_t requestsLeft;
  };
  // PlungerLauncher turns the saver on after a manual launch or with no request pending.
  // PlungerLauncer_preNG only emits startBallSaverAfterLaunch after a manual request. An auto
  // request leaves both silent, and every case ends with no requests left.
  const Case cases[] = {
      {"PlungerLauncher", "launchManual", {"on"}, 0},
      {"PlungerLauncher", "launchAuto", {}, 0},
      {"PlungerLauncher", "", {"on"}, 0},
      {"PlungerLauncer_preNG", "launchManual", {"startBallSaverAfterLaunch"}, 0},
      {"PlungerLauncer_preNG", "launchAuto", {}, 0},
      {"PlungerLauncer_preNG", "", {}, 0},
  };
  for (const Case& c : cases) {
    LauncherTable l(c.type);
    // The empty string means no request, so its first character is tested rather than comparing
    // strings.
    if (*c.request != 0) StockTest::Call(l.launcher, c.request);
    StockTest::Call(l.launcher, "ballLaunched");
    EXPECT_EQ(TakeLog(), c.log) << c.type << " " << c.request;
    EXPECT_EQ(l.launcher->launchReq, c.requestsLeft);
  }
}

TEST(Launcher, ABallRestingInTheLaneIsShotAndOneRollingBackIsShotAgain) {
  LauncherTable l("Launcher");
  // A ball arriving in the lane with no sequence moves straight to kReady with one request
  // counted.
  l.lane->Put(1);
  l.Frame();
  EXPECT_EQ(l.State(), LauncherBase::kReady);
  EXPECT_EQ(l.launcher->launchReq, 1);
  // The ball came in this frame: shot by the sequence and as a ball back in the lane.
  EXPECT_EQ(TakeLog(), (Log{"launch", "launch"}));
  l.lane->Put(1);
  l.Frame();
  // A ball that stays in the lane is not shot again.
  EXPECT_EQ(TakeLog(), Log{});
  l.lane->Put(0);  // it leaves the lane
  l.Frame();
  EXPECT_EQ(l.State(), LauncherBase::kLeftLane);
  ASSERT_NE(static_cast<Launcher*>(l.launcher)->GetTimer(), nullptr);
  EXPECT_TRUE(static_cast<Launcher*>(l.launcher)->GetTimer()->IsProcessing());
  l.launcher->AutoLaunch = false;
  l.lane->Put(1);  // and rolls back
  l.Frame();
  // A ball rolling back while in kLeftLane forces AutoLaunch on and is shot once more, without
  // adding a request or leaving kLeftLane.
  EXPECT_TRUE(l.launcher->AutoLaunch);
  EXPECT_EQ(TakeLog(), Log{"launch"});
  EXPECT_EQ(l.launcher->launchReq, 1);
  EXPECT_EQ(l.State(), LauncherBase::kLeftLane);
  Timer* timer = static_cast<Launcher*>(l.launcher)->GetTimer();
  // Twelve frames of the default 0.1 s give 1.2 s with the ball held in the lane, and the timer is
  // still running at the end.
  for (int i = 0; i < 12; ++i) {  // the launch time runs out with the ball in the lane: it starts again
    l.lane->Put(1);
    l.Frame();
  }
  EXPECT_EQ(l.State(), LauncherBase::kLeftLane);
  EXPECT_TRUE(timer->IsProcessing());
  l.lane->Put(0);  // leaving outside state 2 ends the sequence
  l.Frame();
  EXPECT_EQ(l.State(), LauncherBase::kNoSequence);
  EXPECT_FALSE(timer->IsProcessing());

  // Forcing kReady and then pulsing the lane within one frame shows that a ball leaving from
  // kReady moves the sequence to kLeftLane.
  l.launcher->LaunchSequenceInitiated = LauncherBase::kReady;
  l.lane->Put(1);
  l.lane->Put(0);
  l.Frame();
  EXPECT_EQ(l.State(), LauncherBase::kLeftLane);
  for (int i = 0; i < 12; ++i) l.Frame();  // the launch time runs out with the lane empty
  EXPECT_EQ(l.State(), LauncherBase::kNoSequence);
  EXPECT_FALSE(timer->IsProcessing());
  TakeLog();
  // After the timer ends the sequence, ballLaunched still clears the request that was left.
  StockTest::Call(l.launcher, "ballLaunched");
  EXPECT_EQ(l.launcher->launchReq, 0);
}

TEST(Launcher, ABallForThePlayerStartsTheBallCamAndTheButtonShootsIt) {
  LauncherTable l("Launcher");
  StockTest::Call(l.launcher, "launchManual");
  // Even from kLeftLane, a ball in the house starts a new preparing sequence.
  l.launcher->LaunchSequenceInitiated = LauncherBase::kLeftLane;
  l.house->Put(1);
  l.Frame();
  EXPECT_EQ(l.State(), LauncherBase::kPreparing);
  EXPECT_EQ(TakeLog(), Log{"prepareBall"});
  StockTest::Call(l.launcher, "launchButtonPressed");  // not ready: nothing
  EXPECT_EQ(TakeLog(), Log{});
  StockTest::Call(l.launcher, "ballPrepared");
  EXPECT_EQ(l.State(), LauncherBase::kReady);
  EXPECT_EQ(TakeLog(), Log{"startBallCam"});
  // The button in kReady shoots, reports a manual launch and turns the saver on, but leaves the
  // state at kReady until ballLaunched.
  StockTest::Call(l.launcher, "launchButtonPressed");
  EXPECT_EQ(TakeLog(), (Log{"launch", "ballLaunchedManualy", "on"}));
  EXPECT_EQ(l.State(), LauncherBase::kReady);
  StockTest::Call(l.launcher, "ballLaunched");
  EXPECT_EQ(TakeLog(), Log{}) << "the saver is not called again";
  // With AutoLaunch set, ballPrepared shoots at once instead of starting the ball cam.
  l.launcher->AutoLaunch = true;
  l.launcher->LaunchSequenceInitiated = LauncherBase::kPreparing;
  StockTest::Call(l.launcher, "ballPrepared");
  EXPECT_EQ(TakeLog(), Log{"launch"});
}

TEST(Launcher, ItsTimerIsMadeOnceAndCancelledByLaterInitializations) {
  LauncherTable l("Launcher");
  auto* launcher = static_cast<Launcher*>(l.launcher);
  Timer* timer = launcher->GetTimer();
  // The timer is a table object under the launcher's name, and its object count is taken so the
  // next Initialize can be seen to add none.
  ASSERT_EQ(l.t.table->FindObjectByID(VXStr::Ref("Table.launcher._Timer")), timer);
  const std::int32_t objects = l.t.table->GetObjectCount();
  timer->OnsetAlarmDelta(5.0f);
  l.launcher->launchReq = 3;
  // Initialize after a pending alarm and three requests stops the timer and zeroes the requests,
  // but reuses the same timer object.
  launcher->Initialize();
  EXPECT_EQ(launcher->GetTimer(), timer);
  EXPECT_EQ(l.t.table->GetObjectCount(), objects);
  EXPECT_FALSE(timer->IsProcessing());
  EXPECT_EQ(l.launcher->launchReq, 0);
}

TEST(Launchers, ATableWithoutTheGamesPiecesIsRefusedNamingWhatIsMissing) {
  struct Case {
    BallsTest::Game game;
    const char* error;
  };
  const Case cases[] = {
      {{"", "BallSaver", true}, "the table's ball manager \"Table.bm\" has no a launcher"},
      {{"PlungerLauncher", "", true}, "the table has no ball saver for its launcher \"Table.launcher\""},
      {{"PlungerLauncher", "BallSaver", false}, "the launcher \"Table.launcher\" has no ballHouse sensor"},
      {{"Launcher", "BallSaverNG", true}, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(Table({}, {}, nullptr, c.game).error, c.error) << c.game.launcher;
  // Setting ballin_sensor to None in a script line is reported by name.
  EXPECT_EQ(Table({}, {"launcher.ballin_sensor = None"}, nullptr, {"Launcher", "BallSaver", true}).error,
            "the launcher \"Table.launcher\" has no ballin_sensor");
}

TEST(DebugLastLaunched, TheObjectsOfATableShareOneNumberThroughASavedState) {
  Objects objects = {{"a", "DebugLastLaunched"}, {"b", "DebugLastLaunched"}};
  Lines lines;
  BallsTest::Watch("b", {{"ball", "i"}}, objects, lines);
  Table t(objects, lines);
  ASSERT_TRUE(t.Ok()) << t.error;
  // A second table built from the same lists keeps its own number, which reads 0 below.
  Table other(objects, lines);
  StockTest::Call(t.Get<VXTarget>("a"), "setLast", std::int64_t{7});
  StockTest::Call(t.Get<VXTarget>("b"), "get");
  StockTest::Call(other.Get<VXTarget>("b"), "get");
  EXPECT_EQ(TakeLog(), (Log{"ball 7", "ball 0"}));
  const auto saved = t.Save();
  // Changing the number after the save shows Load puts back the saved 7.
  StockTest::Call(t.Get<VXTarget>("a"), "setLast", std::int64_t{-3});
  ASSERT_TRUE(t.Load(saved));
  StockTest::Call(t.Get<VXTarget>("b"), "get");
  EXPECT_EQ(TakeLog(), Log{"ball 7"});
}

}  // namespace
