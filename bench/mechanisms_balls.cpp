// The ball helpers' per-frame work on the demo game: a ball vacuum's pass
// over three balls beside the same test written with angles (std::acos in
// double, the obvious way), a speed keeper's pass beside a bare loop over
// the same velocities, and one recorded segment of 1000 frames (delta bytes,
// then deflate) beside deflating the raw frames.

#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "content/TableInfo.h"
#include "jy/core/Log.h"
#include "jy/core/TypeInfo.h"
#include "jy/io/FileSystem_General.h"
#include "jy/load/UploadRepository.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/io/ZLibStream.h"
#include "rvn/balls/BallTypes.h"
#include "rvn/balls/Porszivo.h"
#include "rvn/balls/SpeedKeepers.h"
#include "rvn/balls/VXBall.h"
#include "rvn/balltracker/BallTrackingStream.h"
#include "rvn/runtime/PhysicsDescriptors.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "rvn/sensor/VXSensor.h"
#include "rvn/tilt/NudgeManager.h"
#include "shell/Applet.h"
#include "shell/GameFlow.h"
#include "table/PlayTable.h"
#include "table/physics/Ball.h"
#include "tests/jy/load/FakeFileSystem.h"
#include "tools/demotable/DemoTable.h"
#include "vornix/stock/StockObjects.h"

namespace {

// The demo game with a vacuum up the middle and a speed keeper.
class HelperWorld {
 public:
  // Registers the type sets, writes a game script and fake model files under a temporary
  // directory, and then builds and initialises the table; ok ends up true only if loading and
  // InitializeTable both succeed.
  HelperWorld() {
    RegisterStockTypes();
    RegisterDotMatrixTypes();
    RegisterRuntimeTypes();
    RegisterTiltTypes();
    RegisterScoreBoardTypes();
    RegisterSensorTypes();
    RegisterBallsTypes();
    RegisterBallHelperTypes();
    Jy::TypeInfo::update();
    Jy::Log::update();
    // Removing the directory first keeps files from an earlier run out of this one.
    root_ = std::filesystem::temp_directory_path() / "bench_mechanisms_balls";
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "game" / "VX");
    std::string script = DemoTable::gameScript();
    // The script must contain "])\n", since the two type names go just ahead of it; otherwise find
    // returns npos and insert throws std::out_of_range.
    const std::size_t types = script.find("])\n");
    script.insert(types, "    \"Porszivo\",\n    \"WackySpeedKeeper\",\n");
    // types still marks where the insertion began, so only the commas ahead of the two new names
    // are counted; that count becomes vac's index and count + 1 becomes keeper's, matching the
    // order in which the names were inserted.
    const std::size_t count =
        static_cast<std::size_t>(std::count(script.begin(), script.begin() + types, ','));
    script += "vac = obj(" + std::to_string(count) + ", \"Table.vac\")\nkeeper = obj(" +
              std::to_string(count + 1) +
              ", \"Table.keeper\")\nvac.Head = \"vacuum_head\"\nvac.Tail = \"vacuum_tail\"\n"
              "vac.processEnabled = True\n";
    std::ofstream(root_ / "game" / "VX" / "skeleton_00.py", std::ios::binary) << script;
    // Both paths end in a slash because file names are appended to them directly.
    info_.dataPath = (root_.string() + "/").c_str();
    info_.gfxPath = (root_.string() + "/gfx/").c_str();
    info_.name = "demo";
    info_.appVersion = 63;
    gApplet.mGameDataPath = "data/";
    const std::string gfx = root_.string() + "/gfx/";
    models_.put(gfx + "table.jym", JyTool::writeModel(DemoTable::tableModel()));
    // The first directory is stripped from each path, so a path "a/b.png" is stored as gfx +
    // "b.png".
    for (const DemoTable::ContentFile& file : DemoTable::lookFiles())
      models_.put(gfx + file.path.substr(file.path.find('/') + 1), file.bytes);
    models_.put(gfx + "score.jym", JyTool::writeModel(DemoTable::scoreModel()));
    models_.put(gfx + "ball.jym", JyTool::writeModel(DemoTable::ballModel(1)));
    models_.put("data/gui.jyp|gui_achievement/trophy.jym", JyTool::writeModel(DemoTable::trophyModel(3, 2)));
    models_.put("data/gui.jyp|gui_achievement/trophy.jya", JyaWriter::write(DemoTable::trophyAnimation()));
    table = std::make_unique<VXTable>(&info_, kMultiplayerSingle, 43, 2, -1, &disk_);
    // If the table does not load, ok stays false and the game flow's repository is never loaded.
    if (!table->IsLoaded()) return;
    table->GetHost()->recoverable = true;
    table->AddToLoadRepository(Jy::PureString("table.jym"), Jy::PureString("score.jym"));
    // && short-circuits here, so InitializeTable runs only after the repository load succeeds.
    ok = gameFlow.flowManager().loadRepository().load_(nullptr, false) && table->InitializeTable(&uploads_);
  }
  ~HelperWorld() {
    if (table != nullptr) table->ShutdownTable();
    // Resetting here destroys the table while info_ and disk_, whose addresses it was given, still
    // exist; those members are declared after table, so by default they would be destroyed before
    // it.
    table.reset();
    std::filesystem::remove_all(root_);
  }
  template <class T>
  T* Get(const char* name) {
    return static_cast<T*>(table->FindObjectByShortID(VXStr::Ref(name)));
  }
  Physics::Ball& Ball(std::int64_t i) { return *table->GetBall(i)->GetPhysicsBall(); }
  Jy::Point3_float Node(const char* name) {
    return table->GetHost()->tableModel.getSpaceByName(Jy::PureString(name)).worldMatrix().translation();
  }

  std::unique_ptr<VXTable> table;
  bool ok = false;

 private:
  std::filesystem::path root_;
  JyTest::FakeFileSystem models_;
  Jy::FileSystem_General disk_;
  TableInfo info_;
  Jy::UploadRepository uploads_;
};

// Three fast balls in the vacuum's band, each just outside its cone: the
// pass looks at all of them and turns none.
void PlaceNearMisses(HelperWorld& world) {
  // Each ball sits at tail + (0.02·i, 0, 0.3) with velocity (0.4, 0, −3): its speed of about 3.03
  // is above 1.5 and its distance of about 0.3 lies between 0.1 and 2, so every test up to the
  // cone angle has to run.
  const Jy::Point3_float tail = world.Node("vacuum_tail");
  for (std::int64_t i = 0; i < 3; ++i) {
    Physics::Ball& ball = world.Ball(i);
    ball.position = Jy::Point3_float(tail.x + 0.02f * static_cast<float>(i), tail.y, tail.z + 0.3f);
    ball.velocity = Jy::Vector3_float(0.4f, 0.0f, -3.0f);
  }
}

void BM_Vacuum_Pass(benchmark::State& state) {
  HelperWorld world;
  if (!world.ok) state.SkipWithError("the demo game did not load");
  PlaceNearMisses(world);
  for (auto _ : state) {
    world.table->ProcessPorszivo();
    // Reading ball 0's velocity after each pass keeps the helper's work observable.
    benchmark::DoNotOptimize(world.Ball(0).velocity);
  }
}

// Reimplements the vacuum test in double. For each ball, it skips speeds ≤ 1.5 and distances from
// the tail outside (0.1, 2), then takes the angle between the velocity and the direction to the
// head. At 1.75° or less the scan stops, at 2.5° or more the ball is skipped, and in between the
// ball counts as turned when its velocity lies within 5° of the tail-to-head axis.
void BM_Vacuum_AnglesInDouble(benchmark::State& state) {
  HelperWorld world;
  if (!world.ok) state.SkipWithError("the demo game did not load");
  PlaceNearMisses(world);
  const Jy::Point3_float head = world.Node("vacuum_head");
  const Jy::Point3_float tail = world.Node("vacuum_tail");
  const double pi = 3.14159265358979;
  for (auto _ : state) {
    bool turned = false;
    for (std::int64_t i = 0; i < world.table->GetBallCount() && !turned; ++i) {
      Physics::Ball& ball = world.Ball(i);
      const double vx = ball.velocity.x, vy = ball.velocity.y, vz = ball.velocity.z;
      const double s = std::sqrt(vx * vx + vy * vy + vz * vz);
      if (s <= 1.5) continue;
      const double dx = ball.position.x - tail.x, dy = ball.position.y - tail.y,
                   dz = ball.position.z - tail.z;
      const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
      if (d <= 0.1 || d >= 2.0) continue;
      const double hx = head.x - ball.position.x, hy = head.y - ball.position.y,
                   hz = head.z - ball.position.z;
      const double h = std::sqrt(hx * hx + hy * hy + hz * hz);
      // The clamp keeps rounding from pushing the cosine past ±1, where acos would return NaN.
      const double toHead =
          std::acos(std::clamp((vx * hx + vy * hy + vz * hz) / (s * h), -1.0, 1.0)) * 180.0 / pi;
      // break ends the scan for this pass with turned still false, so later balls are not
      // examined.
      if (toHead <= 1.75) break;
      if (toHead >= 2.5) continue;
      const double ax = head.x - tail.x, ay = head.y - tail.y, az = head.z - tail.z;
      const double a = std::sqrt(ax * ax + ay * ay + az * az);
      const double toLine =
          std::acos(std::clamp((vx * ax + vy * ay + vz * az) / (s * a), -1.0, 1.0)) * 180.0 / pi;
      turned = toLine < 5.0;
    }
    benchmark::DoNotOptimize(turned);
  }
}

void BM_SpeedKeeper_Pass(benchmark::State& state) {
  HelperWorld world;
  if (!world.ok) state.SkipWithError("the demo game did not load");
  // keeper is attached to balls 0 to 2, the same three whose velocities each pass sets.
  auto* keeper = world.Get<WackySpeedKeeper>("keeper");
  for (std::int64_t i = 0; i < 3; ++i) keeper->Onattach(i);
  bool fast = false;
  for (auto _ : state) {
    // Alternately above the band and inside it.
    fast = !fast;
    for (std::int64_t i = 0; i < 3; ++i)
      world.Ball(i).velocity = Jy::Vector3_float(fast ? 6.0f : 1.0f, 0.0f, 0.5f);
    keeper->Process(0.0f);
    benchmark::DoNotOptimize(world.Ball(2).velocity);
  }
}

void BM_SpeedKeeper_BareLoop(benchmark::State& state) {
  std::vector<Jy::Vector3_float> velocities(3);
  bool fast = false;
  for (auto _ : state) {
    fast = !fast;
    for (Jy::Vector3_float& v : velocities) v = Jy::Vector3_float(fast ? 6.0f : 1.0f, 0.0f, 0.5f);
    for (Jy::Vector3_float& v : velocities) {
      const float s = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
      // Speeds in [0.2, 5] are kept. Any other speed is rescaled to magnitude 0.3: 6.02 is
      // multiplied by about 0.0498, giving about (0.299, 0, 0.025). The next pass overwrites the
      // vector anyway.
      if (s >= 0.2f && s <= 5.0f) continue;
      v = v * (0.3f / s);
    }
    benchmark::DoNotOptimize(velocities.data());
  }
}

// 1000 samples of a ball rolling round the playfield.
std::vector<BallTrackingFrame> Segment() {
  std::vector<BallTrackingFrame> frames(1000);
  for (std::size_t i = 0; i < frames.size(); ++i) {
    const float t = static_cast<float>(i) / 60.0f;
    // Sample i is taken at t = i/60, giving x = 0.26 + 0.2·sin 2t and z = 0.5 + 0.4·cos 1.3t at a
    // fixed height of 0.0135.
    frames[i] = {0.26f + 0.2f * std::sin(t * 2.0f), 0.0135f, 0.5f + 0.4f * std::cos(t * 1.3f), 0, 0, 0, -1};
  }
  return frames;
}

void BM_TrackerSegment_DeltasAndDeflate(benchmark::State& state) {
  const std::vector<BallTrackingFrame> frames = Segment();
  PlatformLib::PPtr<PlatformLib::WriteBuffer> raw(new PlatformLib::WriteBuffer(65536));
  // A new WriteBuffer is attached to this array on every pass, and its length after Process gives
  // the compressed size.
  static std::uint8_t output[16384];
  std::int32_t bytes = 0;
  for (auto _ : state) {
    // Rewinding and truncating the 64 KB buffer lets every pass write the payload from empty
    // without reallocating.
    raw->SetWritePosition(0);
    raw->SetLength(0);
    BallTrackingStream::WritePayload(frames.data(), 1000, *raw);
    PlatformLib::PPtr<PlatformLib::WriteBuffer> out = PlatformLib::WriteBuffer::Attach(output, sizeof output);
    PlatformLib::ZLibCompressStream zlib(9);
    zlib.AddInputBuffer(PlatformLib::RCOReference<PlatformLib::DataBuffer>(raw.Get()));
    zlib.mFinish = true;
    zlib.Process(*out, false);
    bytes = out->GetLength();
    benchmark::DoNotOptimize(bytes);
  }
  // Reports the compressed size from the last pass, which is the same on every pass because the
  // input never changes.
  state.counters["bytes"] = bytes;
}

void BM_TrackerSegment_DeflateRawFrames(benchmark::State& state) {
  const std::vector<BallTrackingFrame> frames = Segment();
  // compressBound sizes the output for the worst case, so level-9 compression of the raw frames
  // always fits.
  std::vector<std::uint8_t> out(compressBound(sizeof(BallTrackingFrame) * frames.size()));
  uLongf bytes = 0;
  for (auto _ : state) {
    // compress2 reads bytes as the output capacity and overwrites it with the compressed length,
    // so it has to be reset before every call.
    bytes = out.size();
    compress2(out.data(), &bytes, reinterpret_cast<const Bytef*>(frames.data()),
              sizeof(BallTrackingFrame) * frames.size(), 9);
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}

BENCHMARK(BM_Vacuum_Pass);
BENCHMARK(BM_Vacuum_AnglesInDouble);
BENCHMARK(BM_SpeedKeeper_Pass);
BENCHMARK(BM_SpeedKeeper_BareLoop);
BENCHMARK(BM_TrackerSegment_DeltasAndDeflate);
BENCHMARK(BM_TrackerSegment_DeflateRawFrames);

}  // namespace
