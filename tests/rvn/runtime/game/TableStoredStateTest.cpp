// The running table's stored state on the demo game: a table suspended
// mid-ball comes back to the same moment, and records that are not this
// table's, cut or too long are refused with the game untouched.

#include <cstring>
#include <vector>

#include "rvn/balls/BallManager.h"
#include "rvn/balls/LauncherBase.h"
#include "rvn/runtime/TableSystemTypes.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "tests/rvn/balls/DemoGameTable.h"
#include "tests/rvn/runtime/game/TableStateRig.h"
#include "vornix/DataBufferIOHandler.h"
#include "vornix/VXSavedState.h"

namespace {

using BallsTest::DemoGame;
using Bytes = std::vector<std::uint8_t>;

// A table's record read back field by field, as its layout is documented.
struct Record {
  // The version word is the first 4 bytes. AsVersion rewrites it to imitate older records.
  std::uint32_t version = 0;
  // The graphics byte sits at offset 4. A record whose value differs from the host's is refused.
  std::uint8_t gfx = 0;
  // The physics block is prefixed by a 4-byte length at offset 5, so the block starts at offset 9.
  Bytes physics;
  float clock = 0.0f;
  std::uint8_t players = 0;
  std::uint8_t player = 0;
  // There are four player slots, each an 8-byte score followed by a 4-byte length and that many
  // bytes of player state, which Read skips.
  std::uint64_t scores[4] = {};
  std::uint32_t stateLengths[4] = {};
  std::int8_t kind = 0;
  std::uint8_t tablePlayers = 0;
  std::uint8_t buttons = 0;
  // At most 8 buttons are held. r.buttons indexes these arrays directly.
  std::uint8_t buttonFlags[8] = {};
  std::string textures[8];
  // The tests read the ball-save mode at byte 1, its float factor at bytes 2 to 5, and the
  // high-scores flag at byte 11.
  std::uint8_t tweaks[23] = {};
  std::uint64_t total = 0;
  std::uint32_t width = 0;
  std::uint8_t buckets = 0;
  float start = 0.0f;
  // This is the offset just past the start time. It equals the record size when the layout is read
  // correctly.
  std::size_t end = 0;
};

template <class T>
T Take(const Bytes& b, std::size_t& at) {
  // memcpy reads the value at any alignment. The caller must keep at + sizeof(T) within b.
  T value{};
  std::memcpy(&value, b.data() + at, sizeof value);
  at += sizeof value;
  return value;
}

Record Read(const Bytes& b) {
  Record r;
  std::size_t at = 0;
  r.version = Take<std::uint32_t>(b, at);
  r.gfx = Take<std::uint8_t>(b, at);
  const auto length = Take<std::uint32_t>(b, at);
  r.physics.assign(b.begin() + static_cast<std::ptrdiff_t>(at),
                   b.begin() + static_cast<std::ptrdiff_t>(at + length));
  at += length;
  r.clock = Take<float>(b, at);
  r.players = Take<std::uint8_t>(b, at);
  r.player = Take<std::uint8_t>(b, at);
  for (int i = 0; i < 4; ++i) {
    r.scores[i] = Take<std::uint64_t>(b, at);
    r.stateLengths[i] = Take<std::uint32_t>(b, at);
    at += r.stateLengths[i];
  }
  r.kind = Take<std::int8_t>(b, at);
  r.tablePlayers = Take<std::uint8_t>(b, at);
  // 13 reserved bytes lie between the table's player count and the button count.
  at += 13;
  r.buttons = Take<std::uint8_t>(b, at);
  for (int i = 0; i < r.buttons; ++i) {
    r.buttonFlags[i] = Take<std::uint8_t>(b, at);
    const auto n = Take<std::uint8_t>(b, at);
    r.textures[i].assign(reinterpret_cast<const char*>(b.data() + at), n);
    at += n;
    // Skips a second string after the texture: one length byte, then that many bytes.
    at += 1 + b[at];
  }
  std::memcpy(r.tweaks, b.data() + at, 23);
  at += 23;
  r.total = Take<std::uint64_t>(b, at);
  // 4 bytes between the total and the width are skipped.
  at += 4;
  r.width = Take<std::uint32_t>(b, at);
  r.buckets = Take<std::uint8_t>(b, at);
  // Each bucket takes 8 bytes, so 3 buckets skip 24.
  at += 8u * r.buckets;
  r.start = Take<float>(b, at);
  r.end = at;
  return r;
}

std::string EditNone(std::string script) { return script; }

class StoredDemoGame {
 public:
  explicit StoredDemoGame(std::string (*edit)(std::string) = &EditNone)
      : g((RegisterTableSystemTypes(), edit)) {
    // On failure, bm and score stay null; every test asserts Ok before using them.
    if (!g.Ok()) return;
    bm = g.Get<BallManager>("bm");
    score = g.Get<ScoreBoard>("score");
  }
  // The game begins and its ball is shot up the lane.
  void Play() {
    g.Frame();
    StockTest::Call(bm, "startGame", std::int64_t{1});
    auto* launcher = g.Get<LauncherBase>("launcher");
    // The ball is put in the launch lane, prepared, and given -2.5 along z before "ballLaunched".
    // The 20 frames carry it up the table, and the extra 1500 makes the score nonzero.
    g.Place(0, Jy::Point3_float(0.5025f, 0.0135f, 0.93f));
    StockTest::Call(launcher, "launchManual");
    g.Frame();
    g.Frame();
    StockTest::Call(launcher, "ballPrepared");
    g.Ball(0).velocity = Jy::Vector3_float(0.0f, 0.0f, -2.5f);
    StockTest::Call(launcher, "ballLaunched");
    for (int frame = 0; frame < 20; ++frame) g.Frame();
    score->Score += 1500;
  }
  Bytes Store(bool withHash = false) {
    PlatformLib::PPtr<PlatformLib::DataBuffer> buffer(new PlatformLib::DataBuffer(512 * 1024));
    DataBufferIOHandler out(buffer);
    EXPECT_TRUE(g.table->GetStoredState(out, withHash)) << Error();
    // The record's length comes from the writer's position, not from the 512 KiB buffer size.
    return Bytes(buffer->GetData(), buffer->GetData() + out.GetPosition());
  }
  bool Restore(const Bytes& record, bool withHash = false) {
    DataBufferIOHandler in =
        DataBufferIOHandler::ForReading(record.data(), static_cast<std::uint32_t>(record.size()));
    return g.table->SetStoredState(in, withHash);
  }
  // The host's count-down before a restored table plays on, skipped.
  void SkipCountdown() { g.table->GetHost()->resumeCountdown = PlayTable::kCountdownIdle; }
  std::string Error() const {
    const Jy::String& e = g.table->GetStoredStateError();
    return std::string(e.data, static_cast<std::size_t>(e.length));
  }
  // Ball 0, the score and the game clock over the next frames.
  std::vector<std::vector<float>> Trace(int frames) {
    std::vector<std::vector<float>> trace;
    for (int frame = 0; frame < frames; ++frame) {
      // Adding 250 at frame 10 makes the trace also compare score changes made after a restore.
      if (frame == 10) score->Score += 250;
      g.Frame();
      const Physics::Ball& ball = g.Ball(0);
      trace.push_back({ball.position.x, ball.position.y, ball.position.z, ball.velocity.x, ball.velocity.y,
                       ball.velocity.z, static_cast<float>(g.table->GetScore()), g.table->GetGameClock()});
    }
    return trace;
  }

  // g is declared before bm and score, so the game exists when the constructor body looks them up.
  DemoGame g;
  BallManager* bm = nullptr;
  ScoreBoard* score = nullptr;
};

TEST(TableStoredState, ADemoGameStoredMidBallGoesOnAsIfNeverInterrupted) {
  StoredDemoGame a;
  ASSERT_TRUE(a.g.Ok()) << a.g.error;
  a.Play();
  const Bytes record = a.Store();
  // The next 90 frames of the original run are the reference that both restores must reproduce.
  const std::vector<std::vector<float>> uninterrupted = a.Trace(90);

  // The same table brought back, and a fresh table that never ran a frame
  // (its first frame would start a new game).
  ASSERT_NE(uninterrupted.front(), uninterrupted.back()) << "the ball moves, the clock runs";
  ASSERT_TRUE(a.Restore(record)) << a.Error();
  EXPECT_GE(a.g.table->GetHost()->resumeCountdown, 0) << "the host counts down first";
  a.SkipCountdown();
  EXPECT_EQ(a.Trace(90), uninterrupted);
  // Restoring onto a fresh table that never ran a frame must not start a new game, because
  // BallsLeft is checked afterwards.
  StoredDemoGame b;
  ASSERT_TRUE(b.g.Ok()) << b.g.error;
  ASSERT_TRUE(b.Restore(record)) << b.Error();
  b.SkipCountdown();
  EXPECT_TRUE(b.bm->Run);
  const std::int64_t ballsLeft = b.bm->BallsLeft;
  EXPECT_EQ(b.Trace(90), uninterrupted);
  EXPECT_EQ(b.bm->BallsLeft, ballsLeft) << "no new game started";
}

TEST(TableStoredState, TheRecordHoldsItsFieldsInTheirDocumentedPlaces) {
  StoredDemoGame a;
  ASSERT_TRUE(a.g.Ok()) << a.g.error;
  a.Play();
  a.g.table->SetOSBState(kOSBLaunch, true, true, 3, Jy::PureString("plunger"), Jy::PureString("plunger_off"));
  a.g.table->GetTweaks().ballSave = {1, 0.5f};
  const Bytes record = a.Store();
  const Record r = Read(record);
  EXPECT_EQ(r.version, 44u);
  EXPECT_EQ(r.clock, a.g.table->GetGameClock());
  EXPECT_EQ(r.players, 1);
  EXPECT_EQ(r.player, 0);
  EXPECT_EQ(r.scores[0], a.g.table->GetScore());
  EXPECT_GT(r.stateLengths[0], 0u);
  EXPECT_EQ(r.kind, 0);
  EXPECT_EQ(r.tablePlayers, 1);
  EXPECT_EQ(r.buttons, 8);
  // The two true arguments set bits 0x80 and 0x40, and the low bits carry the 3.
  EXPECT_EQ(r.buttonFlags[kOSBLaunch], 0x80 | 0x40 | 3);
  EXPECT_EQ(r.textures[kOSBLaunch], "plunger");
  EXPECT_EQ(r.tweaks[1], 1) << "ball-save mode";
  float factor = 0.0f;
  std::memcpy(&factor, r.tweaks + 2, 4);
  EXPECT_EQ(factor, 0.5f);
  EXPECT_EQ(r.tweaks[11], 1) << "high scores allowed";
  EXPECT_EQ(r.width, 1u);
  EXPECT_EQ(r.start, a.g.table->GetGameStartTime());
  // Read ends exactly at the record's end, so no field is missing or left over.
  EXPECT_EQ(r.end, record.size());
}

// A record of another version: the header's version word rewritten, the
// fields that version lacks taken out.
Bytes AsVersion(const Bytes& record, std::uint32_t version) {
  const Record r = Read(record);
  Bytes b = record;
  std::memcpy(b.data(), &version, 4);
  // The statistics, the tweaks' newer fields and the start time go as the
  // version asks; the older tweak blocks are rebuilt.
  const std::size_t statsAt = r.end - 4 - (17 + 8u * r.buckets);
  const std::size_t tweaksAt = statsAt - 23;
  const Bytes t(b.begin() + static_cast<std::ptrdiff_t>(tweaksAt),
                b.begin() + static_cast<std::ptrdiff_t>(statsAt));
  Bytes tail;
  // From version 20, tweak bytes 0 to 7 and byte 10 are kept; version 34 adds bytes 8 and 9, and
  // version 22 adds bytes 11 to 22. Below version 16 no tweak bytes remain.
  if (version >= 20) {
    tail.assign(t.begin(), t.begin() + 8);
    if (version >= 34) tail.insert(tail.end(), t.begin() + 8, t.begin() + 10);
    tail.push_back(t[10]);
    if (version >= 22) tail.insert(tail.end(), t.begin() + 11, t.end());
  } else if (version >= 16) {
    // Two balls added, saves at three quarters, one extra ball per ball.
    tail = {2, 0, 0, 0, 0, 1};
    const float f = 0.75f;
    std::memcpy(tail.data() + 1, &f, 4);
  }
  // The statistics exist only from version 23 and the start time from version 18. A version 17
  // record therefore ends with the 6 rebuilt tweak bytes.
  if (version >= 23)
    tail.insert(tail.end(), b.begin() + static_cast<std::ptrdiff_t>(statsAt),
                b.begin() + static_cast<std::ptrdiff_t>(r.end - 4));
  if (version >= 18) tail.insert(tail.end(), b.begin() + static_cast<std::ptrdiff_t>(r.end - 4), b.end());
  b.resize(tweaksAt);
  b.insert(b.end(), tail.begin(), tail.end());
  return b;
}

TEST(TableStoredState, OlderVersionsAreReadFieldByFieldAndNewerOnesRefused) {
  StoredDemoGame a;
  ASSERT_TRUE(a.g.Ok()) << a.g.error;
  a.Play();
  a.g.table->GetTweaks().extraBallsPerBall = 3;
  const Bytes record = a.Store();
  const float start = a.g.table->GetGameStartTime();
  struct Case {
    std::uint32_t version;
    bool accepted;
    std::int32_t extraBalls;  // what the tweaks hold afterwards
    bool startRestored;
  };
  for (const Case c : {Case{45, false, 3, true}, Case{44, true, 3, true}, Case{36, true, 3, true},
                       Case{17, true, 1, false}}) {
    SCOPED_TRACE(c.version);
    // Resetting this to 3 before each restore means its value afterwards shows whether the record
    // set it. Only version 17's rebuilt tail sets 1.
    a.g.table->GetTweaks().extraBallsPerBall = 3;
    EXPECT_EQ(a.Restore(AsVersion(record, c.version)), c.accepted) << a.Error();
    if (!c.accepted) continue;
    EXPECT_EQ(a.g.table->GetTweaks().extraBallsPerBall, c.extraBalls);
    // Version 17 predates the start time, so the game start time is not brought back.
    EXPECT_EQ(a.g.table->GetGameStartTime() == start, c.startRestored);
    EXPECT_EQ(a.bm->Player, 0);
  }
  // Version 17 carries the older tweaks: add-mode balls and scale-mode saves.
  EXPECT_EQ(a.g.table->GetTweaks().ballNumber.mode, 1);
  EXPECT_EQ(a.g.table->GetTweaks().ballNumber.value, 2);
  EXPECT_EQ(a.g.table->GetTweaks().ballSave.mode, 1);
  EXPECT_EQ(a.g.table->GetTweaks().ballSave.factor, 0.75f);
}

TEST(TableStoredState, AVersion16RecordHasFiveButtonsAndHidesTheRest) {
  StoredDemoGame a;
  ASSERT_TRUE(a.g.Ok()) << a.g.error;
  a.Play();
  for (std::int32_t i = 0; i < 8; ++i)
    a.g.table->SetOSBState(i, true, true, 1, Jy::PureString("tex"), Jy::PureString("off"));
  Bytes record = AsVersion(a.Store(), 16);
  // The count byte goes: five records follow the reserved fields directly.
  const Record r = Read(AsVersion(a.Store(), 44));
  // The offset adds version 4, graphics 1, physics length 4, the physics, clock 4, and player
  // count and current player 2.
  std::size_t countAt = 4 + 1 + 4 + r.physics.size() + 4 + 2;
  // Each of the four slots adds 12 fixed bytes plus its state.
  for (std::uint32_t length : r.stateLengths) countAt += 12 + length;
  countAt += 2 + 13;
  ASSERT_EQ(record[countAt], 8);
  record.erase(record.begin() + static_cast<std::ptrdiff_t>(countAt));
  std::size_t fifth = countAt;
  // Each button takes 9 bytes: a flag byte, "tex" with its length byte, and "off" with its length
  // byte. After five buttons, the three remaining buttons' 27 bytes are cut.
  for (int i = 0; i < 5; ++i) fifth += 1 + (1 + 3) + (1 + 3);
  record.erase(record.begin() + static_cast<std::ptrdiff_t>(fifth),
               record.begin() + static_cast<std::ptrdiff_t>(fifth + 3 * 9));
  // Clearing every button first proves that the visibility seen after the restore came from the
  // record.
  for (std::int32_t i = 0; i < 8; ++i) a.g.table->SetOSBState(i, false, false, 0, {}, {});
  ASSERT_TRUE(a.Restore(record)) << a.Error();
  for (std::int32_t i = 0; i < 8; ++i) {
    SCOPED_TRACE(i);
    const OSBState& button = a.g.table->GetOSBState(i);
    EXPECT_EQ(button.visible, i < 5);
    EXPECT_EQ(std::string(button.texture.data, static_cast<std::size_t>(button.texture.length)),
              i < 5 ? "tex" : "");
  }
}

// One more saving object: the script's saved layout changes.
std::string WithExtraObject(std::string script) {
  return TableStateTest::WithObjects(script, {{"extra", "Timer"}});
}

TEST(TableStoredState, WithTheHashARecordOfAnotherScriptIsRefused) {
  StoredDemoGame a;
  ASSERT_TRUE(a.g.Ok()) << a.g.error;
  a.Play();
  const Bytes hashed = a.Store(true);
  const Bytes plain = a.Store(false);
  EXPECT_TRUE(a.Restore(hashed, true)) << a.Error();
  StoredDemoGame changed(&WithExtraObject);
  ASSERT_TRUE(changed.g.Ok()) << changed.g.error;
  ASSERT_NE(changed.g.table->FindObjectByShortID(VXStr::Ref("extra")), nullptr);
  // A Timer in the script changes the saved layout, so its hash no longer matches the hashed
  // record.
  EXPECT_FALSE(changed.Restore(hashed, true));
  EXPECT_EQ(changed.Error(), "the stored state was made by another script");
}

TEST(TableStoredState, RefusedRecordsLeaveTheGameUntouched) {
  StoredDemoGame a;
  ASSERT_TRUE(a.g.Ok()) << a.g.error;
  a.Play();
  const Bytes record = a.Store();
  const Record r = Read(record);
  // This offset points to the player count, right after the 4-byte clock.
  const std::size_t playersAt = 4 + 1 + 4 + r.physics.size() + 4;
  struct Case {
    const char* what;
    Bytes bytes;
  };
  std::vector<Case> cases;
  cases.push_back({"cut after the header", Bytes(record.begin(), record.begin() + 5)});
  // Cutting 60 bytes from the end lands inside the buttons' area.
  cases.push_back({"cut in the buttons", Bytes(record.begin(), record.end() - 60)});
  cases.push_back({"one byte short", Bytes(record.begin(), record.end() - 1)});
  Bytes longer = record;
  longer.push_back(0);
  cases.push_back({"over-long", longer});
  Bytes gfx = record;
  gfx[4] = 1;
  cases.push_back({"other graphics", gfx});
  Bytes physics = record;
  // The physics length is set to 1 MiB plus one byte.
  const std::uint32_t huge = (1u << 20) + 1;
  std::memcpy(physics.data() + 5, &huge, 4);
  cases.push_back({"physics past 1 MiB", physics});
  Bytes shorter = record;
  const std::uint32_t less = static_cast<std::uint32_t>(r.physics.size()) - 1;
  std::memcpy(shorter.data() + 5, &less, 4);
  // The last physics byte is removed along with the shortened length, so the record stays
  // self-consistent but carries less physics than the host has.
  shorter.erase(shorter.begin() + 9 + less);
  cases.push_back({"physics one byte short of the host's", shorter});
  Bytes players = record;
  players[playersAt] = 5;
  cases.push_back({"five players", players});
  Bytes current = record;
  current[playersAt + 1] = 4;
  cases.push_back({"current player 4", current});
  Bytes state = record;
  const std::uint32_t big = 262145;
  // The first player slot's state length sits after its 8-byte score. 262145 is 256 KiB plus one
  // byte.
  std::memcpy(state.data() + playersAt + 2 + 8, &big, 4);
  cases.push_back({"player state past 256 KiB", state});

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Clock and ball are taken fresh each time, because the frame at the end of each case moves
    // the game on.
    const float clock = a.g.table->GetGameClock();
    const Jy::Point3_float at = a.g.Ball(0).position;
    EXPECT_FALSE(a.Restore(c.bytes));
    EXPECT_FALSE(a.Error().empty());
    EXPECT_EQ(a.g.table->GetGameClock(), clock);
    EXPECT_EQ(a.g.Ball(0).position.z, at.z);
    EXPECT_TRUE(a.bm->Run);
    a.g.Frame();
  }
}

}  // namespace
