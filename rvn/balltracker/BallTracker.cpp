/*
 * Records the tracked ball's path one frame per Process call on the main thread, in segments held
 * in a ring of buffers. A worker thread compresses finished segments and sends them as game-server
 * events. A full buffer, a new active ball, a teleport, multiball, ball-out or game end closes the
 * segment through Swap. Swap stamps the buffer's score, duration and reason, queues it and takes a
 * free buffer, waiting when none is free. The worker takes queued indices under mLock, packs and
 * sends each one, then puts it back on the free list and signals mFreed. A table is tracked only
 * when its id appears in a comma-separated parameter list.
 */
#include "rvn/balltracker/BallTracker.h"

#include <cmath>
#include <limits>

#include "content/TableInfo.h"
#include "jy/core/Log.h"
#include "online/GameServerTime.h"
#include "platformlib/core/Utilities.h"
#include "platformlib/io/DataBuffer.h"
#include "platformlib/io/ZLibStream.h"
#include "rvn/arm/VXArm.h"
#include "rvn/balls/BallManager.h"
#include "rvn/balls/VXBall.h"
#include "rvn/runtime/VXTable.h"
#include "table/physics/Arm.h"
#include "table/physics/Ball.h"
#include "telemetry/BallTrackingTelemetry.h"
#include "telemetry/GameplayEvents.h"

namespace {

Jy::Log ballTrackerLog(Jy::log, Jy::PureString("ball tracker", 12), Jy::logNotice);

std::int64_t Now() { return PlatformLib::Singleton<PlatformLib::GameServerTime>::Get()->GetTimeStamp(true); }

// Seconds between two clock stamps, to the millisecond.
double Seconds(std::int64_t from, std::int64_t to) {
  // Stamps of an unsynchronised clock are negated.
  const double span = static_cast<double>(std::llabs(to) - std::llabs(from)) / 16777216.0;
  // Rounded to milliseconds: a span of 25165824 ticks gives 1.5 s, and 1.23456 s becomes 1.235 s.
  return std::round(span * 1000.0) / 1000.0;
}

// Flipper travel as a percentage of maxAngle, clamped to 0..100. Example: angle 0.3 with maxAngle
// 0.6 gives 50. A zero maxAngle, a negative or a NaN percentage gives 0.
std::uint8_t Stroke(const Physics::Arm* arm) {
  if (arm == nullptr || !(arm->maxAngle != 0.0f)) return 0;
  const float percent = arm->angle / arm->maxAngle * 100.0f;
  if (!(percent > 0.0f)) return 0;
  return static_cast<std::uint8_t>(percent < 100.0f ? percent : 100.0f);
}

// Linear scan of the arm's contacts for this exact physics ball; an absent arm never touches.
bool Touches(const Physics::Arm* arm, const Physics::Ball* ball) {
  if (arm == nullptr) return false;
  for (const Physics::Contact& contact : arm->contacts) {
    if (contact.ball == ball) return true;
  }
  return false;
}

// Null for a missing table or a game that is not a BallManager; callers then use 0 for ball
// counts.
BallManager* Manager(VXTable* table) {
  return table != nullptr ? dynamic_cast<BallManager*>(table->GetGame()) : nullptr;
}

}  // namespace

// The limit is clamped to 1..kMaxFrameLimit, so 0 becomes 1. Buffer 0 starts as the front and
// every other buffer goes onto the free list. The worker thread starts only after that state
// exists.
BallTracker::BallTracker(std::int64_t frameLimit)
    : mFrameLimit(static_cast<std::int32_t>(
          frameLimit < 1 ? 1 : (frameLimit > kMaxFrameLimit ? kMaxFrameLimit : frameLimit))) {
  for (BallTrackingBuffer& buffer : mBuffers) buffer.frames.reserve(mFrameLimit);
  mFront = 0;
  for (std::int32_t i = 1; i < kBufferCount; ++i) mFree[mFreeCount++] = i;
  mBuffers[mFront].startTime = Now();
  mThread.create(&BallTracker::ThreadEntry, this);
}

BallTracker::~BallTracker() {
  // The stop flag is set before the wake, so the worker drains the queue and then sees it and
  // returns. join comes before the final report so that every failed compression is counted.
  mStop.store(true);
  mWake.Signal();
  mThread.join();
  ReportUnfinished();
}

void BallTracker::ThreadEntry(void* self) { static_cast<BallTracker*>(self)->ThreadWork(); }

// ---------------------------------------------------------------- main thread

void BallTracker::Initialize(VXTable* table) {
  mTable = table;
  mPitId = table != nullptr && table->GetTableInfo() != nullptr ? table->GetTableInfo()->pltId : -1;
  mLeftFlipper = nullptr;
  mRightFlipper = nullptr;
  // Among the first kMaxFlippers arms, the one nearest each fixed flipper point wins, judged by
  // the translation in pose elements 9 to 11. With a single arm, both sides get the same body.
  if (table != nullptr) {
    const Jy::Point3_float left(-kFlipperX, 0.0f, kFlipperZ);
    const Jy::Point3_float right(kFlipperX, 0.0f, kFlipperZ);
    float leftDistance = std::numeric_limits<float>::infinity();
    float rightDistance = std::numeric_limits<float>::infinity();
    VXTypeManager::VXMultiMapIterator arms = table->GetTypeManager().GetIterator(VXStr::Ref("Arm"));
    VXTarget* object = nullptr;
    for (std::int32_t seen = 0; seen < kMaxFlippers && arms.GetNext(object); ++seen) {
      Physics::Arm* body = static_cast<VXArm*>(object)->GetBody();
      if (body == nullptr) continue;
      const Jy::Point3_float at(body->pose.c[9], body->pose.c[10], body->pose.c[11]);
      const float toLeft = (at - left).lengthSquared();
      const float toRight = (at - right).lengthSquared();
      if (toLeft < leftDistance) {
        leftDistance = toLeft;
        mLeftFlipper = body;
      }
      if (toRight < rightDistance) {
        rightDistance = toRight;
        mRightFlipper = body;
      }
    }
  }
  // Tracking starts on ball 0, which stays untracked until its physics ball exists and Track is
  // called again.
  Track(0);
}

void BallTracker::Track(std::int32_t ball) {
  mTrackedBall = ball;
  // Resolved again on every call, so a physics ball made after an earlier Track is picked up at
  // the next Swap.
  mTrackedPhysicsBall = ball >= 0 ? TablePhysicsBall(mTable, ball) : nullptr;
}

std::int32_t BallTracker::IndexOf(const VXBall* ball) const {
  // Gives -1 unless the table's ball at that index is this very object, so stale or foreign balls
  // are ignored.
  if (ball == nullptr || mTable == nullptr || mTable->GetBall(ball->index) != ball) return -1;
  return static_cast<std::int32_t>(ball->index);
}

void BallTracker::Process() {
  ReportUnfinished();
  // While no ball is tracked, for example during multiball, no frame is recorded.
  if (mTrackedPhysicsBall == nullptr) return;
  BallTrackingBuffer& front = mBuffers[mFront];
  BallTrackingFrame& frame = front.frames.add();
  const Jy::Point3_float& p = mTrackedPhysicsBall->position;
  frame.x = p.x;
  frame.y = p.y;
  frame.z = p.z;
  // Bit 1 means the left flipper touches the ball and bit 2 the right, so 3 means both.
  frame.contact = static_cast<std::uint8_t>((Touches(mLeftFlipper, mTrackedPhysicsBall) ? 1 : 0) |
                                            (Touches(mRightFlipper, mTrackedPhysicsBall) ? 2 : 0));
  frame.leftStroke = Stroke(mLeftFlipper);
  frame.rightStroke = Stroke(mRightFlipper);
  frame.vacuum = static_cast<std::int8_t>(mPendingVacuum);
  // A vacuum is written into one frame only.
  mPendingVacuum = -1;
  // A full segment closes with the length reason, and recording goes on in the new front buffer.
  if (front.frames.count >= mFrameLimit) Swap(kBallTrackingLength);
}

void BallTracker::OnPorszivoActivated(std::int32_t vacuum, std::int32_t ball) {
  // Kept for the next frame, and only for the tracked ball.
  if (ball == mTrackedBall && ball >= 0) mPendingVacuum = vacuum;
}

void BallTracker::OnActiveBallChanged(VXBall* ball) {
  const std::int32_t index = IndexOf(ball);
  if (index < 0) return;
  Swap(kBallTrackingNewBall);
  Track(index);
}

void BallTracker::OnBallTeleported(VXBall* ball) {
  const std::int32_t index = IndexOf(ball);
  if (index >= 0 && index == mTrackedBall) Swap(kBallTrackingBPC);
}

void BallTracker::OnMultiballStarted() {
  Swap(kBallTrackingMultiball);
  // Process records nothing until OnMultiballFinished or a new active ball names a ball to track.
  Track(-1);
}

void BallTracker::OnMultiballFinished(std::int32_t ball) {
  if (mTable == nullptr || mTable->GetBall(ball) == nullptr) return;
  Track(ball);
}

void BallTracker::OnBallout(VXBall* ball) {
  const std::int32_t index = IndexOf(ball);
  if (index >= 0 && index == mTrackedBall) Swap(kBallTrackingBallout);
}

void BallTracker::OnGameEnd() {
  // Makes CompressBackBuffer reset the score baseline, so the next game's gain starts from 0.
  mBuffers[mFront].gameEnded = true;
  Swap(kBallTrackingExit);
}

void BallTracker::StartSegment(BallTrackingBuffer& buffer) {
  buffer.frames.removeAll();
  buffer.score = 0;
  buffer.duration = 0.0;
  buffer.gameEnded = false;
  buffer.startTime = Now();
  const BallManager* manager = Manager(mTable);
  buffer.ballsLeftAtStart = manager != nullptr ? manager->BallsLeft : 0;
}

void BallTracker::Swap(eBallTrackingEndReason reason) {
  BallTrackingBuffer& front = mBuffers[mFront];
  // Every field is stamped before the buffer is queued, because from then on only the worker reads
  // it.
  front.score = mTable != nullptr ? static_cast<std::int64_t>(mTable->GetScore()) : 0;
  front.duration = Seconds(front.startTime, Now());
  front.endReason = reason;
  const BallManager* manager = Manager(mTable);
  front.pitId = mPitId;
  front.noBalls = manager != nullptr ? manager->noBalls : 0;
  front.gameTimeStamp = gTimeStampForStartOrRestartGame;

  mLock.Lock();
  while (mFreeCount == 0) {
    // Every buffer is in flight: wait for the worker rather than lose one.
    ++mRingFullCount;
    JY_LOG(ballTrackerLog, Jy::logWarning, "all %n segment buffers in flight, waiting (%n times so far)",
           kBufferCount, mRingFullCount);
    mLock.Unlock();
    // The lock is released while waiting, so the worker can return a buffer; the loop checks
    // mFreeCount again after each wake.
    mFreed.Wait();
    mLock.Lock();
  }
  // The queue is a ring: the tail slot is head plus count, modulo kBufferCount.
  mQueue[(mQueueHead + mQueueCount) % kBufferCount] = mFront;
  ++mQueueCount;
  mFront = mFree[--mFreeCount];
  mLock.Unlock();
  mWake.Signal();

  StartSegment(mBuffers[mFront]);
  // Keeps the same ball index and fetches its physics ball again.
  Track(mTrackedBall);
}

void BallTracker::ReportUnfinished() {
  const std::int32_t unfinished = mUnfinished.load();
  // The counter only ever grows, so each new total is logged once on the main thread.
  if (unfinished != mUnfinishedReported) {
    mUnfinishedReported = unfinished;
    JY_LOG(ballTrackerLog, Jy::logError, "%n segments did not compress into %n bytes and were not sent",
           unfinished, kOutputCapacity);
  }
}

void BallTracker::Flush() {
  for (;;) {
    {
      PlatformLib::ScopeLock guard(mLock);
      // Done only when nothing is queued and nothing is being packed. mFreed wakes this loop after
      // each buffer comes back.
      if (mQueueCount == 0 && !mWorkerBusy) break;
    }
    mFreed.Wait();
  }
  ReportUnfinished();
}

// ---------------------------------------------------------------- worker

void BallTracker::ThreadWork() {
  for (;;) {
    mWake.Wait();
    for (;;) {
      std::int32_t index = -1;
      {
        PlatformLib::ScopeLock guard(mLock);
        if (mQueueCount == 0) break;
        index = mQueue[mQueueHead];
        mQueueHead = (mQueueHead + 1) % kBufferCount;
        --mQueueCount;
        // Set in the same locked step as the dequeue, so Flush never sees an empty queue and an
        // idle worker while a buffer is being packed.
        mWorkerBusy = true;
      }
      BallTrackingRecord record;
      // Sent here, before the buffer is free again: a Flush that sees the
      // worker idle sees every event sent.
      if (CompressBackBuffer(mBuffers[index], record)) Send(record);
      {
        PlatformLib::ScopeLock guard(mLock);
        // Returning the buffer and then signalling mFreed wakes both a Swap waiting for a free
        // buffer and Flush.
        mFree[mFreeCount++] = index;
        mWorkerBusy = false;
      }
      mFreed.Signal();
    }
    // Every segment handed over before the stop is packed first.
    if (mStop.load()) return;
  }
}

void BallTracker::Send(const BallTrackingRecord& r) {
  using PlatformLib::GSEParam;
  PlatformLib::GameServerEvent(PlatformLib::GameServerBT_BallTrackingEvent::GetType(), GSEParam(r.pitId),
                               GSEParam(r.gameTimeStamp), GSEParam(r.ballsPlayed), GSEParam(r.gained),
                               GSEParam(r.endReason), GSEParam(r.frameCount), GSEParam(r.startTime),
                               GSEParam(r.duration), GSEParam(r.empty), GSEParam(r.compressed));
}

bool BallTracker::CompressBackBuffer(BallTrackingBuffer& buffer, BallTrackingRecord& record) {
  // Allocated on first use and then reused: it is rewound for every segment.
  if (mRaw.Get() == nullptr)
    mRaw = PlatformLib::PPtr<PlatformLib::WriteBuffer>(new PlatformLib::WriteBuffer(kRawCapacity));
  PlatformLib::WriteBuffer& raw = *mRaw;
  raw.SetWritePosition(0);
  raw.SetLength(0);

  const std::int64_t gained = buffer.score - mScoreBaseline;
  // The gain is relative to the previous segment's score. Example: 3000 before and 5000 now gives
  // 2000. The baseline moves even when compression fails below.
  mScoreBaseline = buffer.gameEnded ? 0 : buffer.score;
  BallTrackingStream::WritePayload(buffer.frames.items, buffer.frames.count, raw);

  PlatformLib::PPtr<PlatformLib::WriteBuffer> compressed =
      PlatformLib::WriteBuffer::Attach(mOutput[0], kOutputCapacity);
  PlatformLib::PPtr<PlatformLib::WriteBuffer> empty =
      PlatformLib::WriteBuffer::Attach(mOutput[1], kOutputCapacity);
  PlatformLib::ZLibCompressStream zlib(9);
  zlib.AddInputBuffer(PlatformLib::RCOReference<PlatformLib::DataBuffer>(mRaw.Get()));
  zlib.mFinish = true;
  // Level 9. A stream that does not end within kOutputCapacity bytes is counted in mUnfinished and
  // not sent.
  zlib.Process(*compressed, false);
  const bool finished = zlib.IsStreamEnd();
  zlib.Close();
  // Counted here, reported by the main thread.
  if (!finished) {
    mUnfinished.fetch_add(1);
    return false;
  }

  record.pitId = buffer.pitId;
  record.gameTimeStamp = buffer.gameTimeStamp;
  // The table's noBalls at the end of the segment, minus the balls left when the segment started.
  record.ballsPlayed = buffer.noBalls - buffer.ballsLeftAtStart;
  record.gained = gained;
  record.endReason = Jy::PureString(TrackingEndReasonName(buffer.endReason));
  record.frameCount = buffer.frames.count;
  record.startTime = buffer.startTime;
  record.duration = static_cast<float>(buffer.duration);
  record.empty = Jy::PureString(reinterpret_cast<const char*>(empty->GetData()), empty->GetLength());
  record.compressed =
      Jy::PureString(reinterpret_cast<const char*>(compressed->GetData()), compressed->GetLength());
  return true;
}

// ---------------------------------------------------------------- switch

namespace {

// A piece names the table when it is wholly its id: an optional minus and
// digits, within 32 bits (a longer number is no id, not one wrapped).
bool IsTableId(const Jy::PureString& piece, std::int32_t pitId) {
  const std::int32_t first = piece.length > 0 && piece.data[0] == '-' ? 1 : 0;
  // An empty piece or a bare minus is rejected, and so is anything over ten digits. A ten-digit
  // value still fits the int64 accumulator, and one beyond 32 bits simply fails to match. Example:
  // "-42" matches pitId -42, while "12a" matches nothing.
  if (piece.length == first || piece.length - first > 10) return false;
  std::int64_t value = 0;
  for (std::int32_t i = first; i < piece.length; ++i) {
    if (piece.data[i] < '0' || piece.data[i] > '9') return false;
    value = value * 10 + (piece.data[i] - '0');
  }
  return (first == 1 ? -value : value) == pitId;
}

}  // namespace

bool IsBallTrackerEnabled(std::int32_t pitId) {
  const Jy::String list = PlatformLib::ParameterBallTrackingEnabled().Get();
  Jy::DynamicArray<Jy::PureString> ids;
  // Pieces are split at commas, with '"' passed as the quote character. The table is enabled if
  // any piece names its id.
  PlatformLib::Tokenize(list, ",", '"', ids);
  for (const Jy::PureString& id : ids) {
    if (IsTableId(id, pitId)) return true;
  }
  return false;
}

bool InstallBallTracker(VXTable& table) {
  const TableInfo* info = table.GetTableInfo();
  // Without table info or a listed id, no tracker is installed. The frame limit comes from a
  // parameter and is clamped by the constructor.
  if (info == nullptr || !IsBallTrackerEnabled(info->pltId)) return false;
  table.SetBallTracker(std::make_unique<BallTracker>(PlatformLib::ParameterBallTrackingLength().Get()));
  return true;
}
