#pragma once

// The ball-path recorder: samples the tracked ball once per table step with
// its flipper contacts, the flippers' strokes and the vacuums' corrections,
// cuts the samples into segments at the moments that matter, and has a
// worker thread pack, compress and send each segment as a "BT_BallTracking"
// telemetry event: the main thread never waits for zlib or the telemetry
// service's lock. The service writes the event's record under its own lock
// and stamps it with the server clock, which guards itself.
//
//     if (IsBallTrackerEnabled(info.pltId))
//       table.SetBallTracker(std::make_unique<BallTracker>(frameLimit));
//
// or InstallBallTracker(table), which reads both from the server.

#include <atomic>
#include <cstdint>
#include <memory>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"
#include "jy/core/Thread.h"
#include "platformlib/core/PLock.h"
#include "platformlib/core/PPtr.h"
#include "rvn/balltracker/BallTrackingStream.h"
#include "rvn/runtime/BallTrackerInterface.h"

namespace Physics {
class Arm;
class Ball;
}  // namespace Physics
namespace PlatformLib {
class WriteBuffer;
}  // namespace PlatformLib

// The values of one "BT_BallTracking" event, packed and sent by the worker.
struct BallTrackingRecord {
  std::int64_t pitId = -1;
  std::int64_t gameTimeStamp = 0;
  std::int64_t ballsPlayed = 0;
  std::int64_t gained = 0;
  Jy::String endReason;
  std::int64_t frameCount = 0;
  std::int64_t startTime = 0;
  float duration = 0.0f;
  // The compressed empty stream and the compressed segment.
  Jy::String empty;
  Jy::String compressed;
};

// One segment of the tracked ball's path.
struct BallTrackingBuffer {
  // The ball manager's BallsLeft when the segment began; -1 for the first
  // segment after the recorder is made.
  std::int32_t ballsLeftAtStart = -1;
  // The player's score when it ended.
  std::int64_t score = 0;
  // The game-server clock when it began (engine time bits).
  std::int64_t startTime = 0;
  double duration = 0.0;
  eBallTrackingEndReason endReason = kBallTrackingExit;
  // What the worker reports, taken on the main thread at the hand-over.
  std::int32_t pitId = -1;
  std::int64_t noBalls = 0;
  std::int64_t gameTimeStamp = 0;
  // The game ended with this segment: the next one counts its score from 0.
  bool gameEnded = false;
  Jy::DynamicArray<BallTrackingFrame> frames;
};

class BallTracker : public BallTrackerInterface {
 public:
  static constexpr std::int32_t kMaxFrameLimit = 1600;
  // Segments handed over and not yet packed; a hand-over that finds all of
  // them in flight waits for the worker.
  static constexpr std::int32_t kBufferCount = 4;
  static constexpr std::int32_t kRawCapacity = 65536;
  static constexpr std::int32_t kOutputCapacity = 16384;
  // The reference points of the left and right main flippers (metres).
  static constexpr float kFlipperX = 0.08f;
  static constexpr float kFlipperZ = 0.45f;
  static constexpr std::int32_t kMaxFlippers = 100;

  // The limit is kept within 1..1600, so every segment fits the output
  // buffer even when it does not compress.
  explicit BallTracker(std::int64_t frameLimit);
  // Stops the worker once it has packed and sent every segment handed over.
  ~BallTracker() override;
  BallTracker(const BallTracker&) = delete;
  BallTracker& operator=(const BallTracker&) = delete;

  // Picks the flippers and tracks ball 0. Before the table's bodies and
  // balls exist (the installation's call) it leaves them unset; a table
  // without flippers records contact 0 and strokes 0.
  void Initialize(VXTable* table) override;
  // Reports segments that did not compress, then takes one sample.
  void Process() override;
  void OnPorszivoActivated(std::int32_t vacuum, std::int32_t ball) override;
  void OnActiveBallChanged(VXBall* ball) override;
  void OnBallTeleported(VXBall* ball) override;
  void OnMultiballStarted() override;
  void OnMultiballFinished(std::int32_t ball) override;
  void OnBallout(VXBall* ball) override;
  void OnGameEnd() override;

  // Waits until the worker has packed and sent every segment handed over.
  void Flush();

  std::int32_t GetFrameLimit() const { return mFrameLimit; }
  std::int32_t GetTrackedBall() const { return mTrackedBall; }
  const BallTrackingBuffer& GetFrontBuffer() const { return mBuffers[mFront]; }
  Physics::Arm* GetLeftFlipper() const { return mLeftFlipper; }
  Physics::Arm* GetRightFlipper() const { return mRightFlipper; }
  // Hand-overs that had to wait for a free buffer.
  std::int32_t GetRingFullCount() const { return mRingFullCount; }

 private:
  static void ThreadEntry(void* self);
  void ThreadWork();
  // Hands the front segment to the worker and starts the next one.
  void Swap(eBallTrackingEndReason reason);
  // Packs and compresses one segment into its event's values; false when
  // zlib did not finish the stream.
  bool CompressBackBuffer(BallTrackingBuffer& buffer, BallTrackingRecord& record);
  // Worker: the record as its telemetry event.
  static void Send(const BallTrackingRecord& record);
  // Main thread: logs segments that did not compress since the last call.
  void ReportUnfinished();
  void Track(std::int32_t ball);
  // The ball of that index on the table, or -1 for none.
  std::int32_t IndexOf(const VXBall* ball) const;
  void StartSegment(BallTrackingBuffer& buffer);

  VXTable* mTable = nullptr;
  std::int32_t mPitId = -1;
  std::int32_t mFrameLimit;
  Jy::Thread mThread;
  std::atomic<bool> mStop{false};
  Physics::Arm* mLeftFlipper = nullptr;
  Physics::Arm* mRightFlipper = nullptr;
  std::int32_t mTrackedBall = -1;
  std::int32_t mPendingVacuum = -1;
  Physics::Ball* mTrackedPhysicsBall = nullptr;

  // Main thread: the front buffer. Under the lock: the queue of handed-over
  // buffers, the free ones and the worker's busy flag.
  BallTrackingBuffer mBuffers[kBufferCount];
  std::int32_t mFront = 0;
  std::int32_t mQueue[kBufferCount] = {};
  std::int32_t mQueueHead = 0;
  std::int32_t mQueueCount = 0;
  std::int32_t mFree[kBufferCount] = {};
  std::int32_t mFreeCount = 0;
  bool mWorkerBusy = false;
  std::int32_t mRingFullCount = 0;
  // Segments zlib did not finish (none within the frame limit), and how
  // many of them the main thread has logged.
  std::atomic<std::int32_t> mUnfinished{0};
  std::int32_t mUnfinishedReported = 0;
  PlatformLib::PLock mLock;
  PlatformLib::ThreadEvent mWake;
  PlatformLib::ThreadEvent mFreed;

  // Worker only.
  std::int64_t mScoreBaseline = 0;
  PlatformLib::PPtr<PlatformLib::WriteBuffer> mRaw;
  std::uint8_t mOutput[2][kOutputCapacity];
};

// Whether the server's "BT_BallTrackinEnabled2" lists the table id.
bool IsBallTrackerEnabled(std::int32_t pitId);
// Gives the table a recorder with the server's frame limit when the server
// lists its table; answers whether it did.
bool InstallBallTracker(VXTable& table);
