/*
 * Loads and drives a dot-matrix movie for script animations, and lets scripts control one
 * directly. At load, AddToLoadRepository picks the platform's rate and asks the device for the
 * movie. PostInitialize then derives the frame count and play length, and ReInit, run on every
 * play, pushes the hold and loop properties into the movie. Interfaces holding an animation call
 * ProcessOnInterface each frame to keep its frame lock and to start its sound at the sound frame.
 * The manual controller forwards its slots to one animation and reports on its movie through
 * signals.
 */
#include "rvn/dotmatrix/DotmatrixAnimation.h"

#include "dmd/DotMatrixDevice.h"
#include "dmd/DotMatrixMovie.h"
#include "jy/core/Log.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/sound/SampleBase.h"

extern Jy::Log log_dotmatrix;

namespace {

// Toward zero, held within 32 bits (NaN gives 0): script values may be any
// float.
std::int32_t TruncatedFrames(float value) {
  if (!(value == value)) return 0;
  // Clamping before the cast keeps out-of-range floats from an undefined conversion; for example,
  // 3e9 gives INT32_MAX and -7.9 gives -7.
  if (value >= 2147483647.0f) return INT32_MAX;
  if (value <= -2147483648.0f) return INT32_MIN;
  return static_cast<std::int32_t>(value);
}

}  // namespace

void DotmatrixAnimation::DescribeType(VXTypeBuilder<DotmatrixAnimation>& type) {
  type.Name("DotmatrixAnimation");
  type.Property<&DotmatrixAnimation::LockedFrame>("LockedFrame", VX_PROVIDER(VXIntPVP, 0));
  type.Property<&DotmatrixAnimation::filename>("filename", VX_PROVIDER(VXDotmatrixAnimationPVP, ""), 0);
  type.Property<&DotmatrixAnimation::more_length>("more_length", VX_PROVIDER(VXFloatPVP, 0.0f), 0);
  type.Property<&DotmatrixAnimation::top>("top", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&DotmatrixAnimation::loop_start>("loop_start", VX_PROVIDER(VXInt64PVP, kUnset), 0);
  type.Property<&DotmatrixAnimation::loop_stop>("loop_stop", VX_PROVIDER(VXInt64PVP, kUnset), 0);
  type.Property<&DotmatrixAnimation::loop_count>("loop_count", VX_PROVIDER(VXInt64PVP, kUnset), 0);
  type.Property<&DotmatrixAnimation::fps>("fps", VX_PROVIDER(VXFloatPVP, 15.0f), 0);
  type.Property<&DotmatrixAnimation::ctr_fps>("ctr_fps", VX_PROVIDER(VXFloatPVP, kNoRate), 0);
  type.Property<&DotmatrixAnimation::android_fps>("android_fps", VX_PROVIDER(VXFloatPVP, kNoRate), 0);
  type.Property<&DotmatrixAnimation::apple_fps>("apple_fps", VX_PROVIDER(VXFloatPVP, kNoRate), 0);
  type.Property<&DotmatrixAnimation::sound>("sound", VX_PROVIDER(VXObjectPVPSampleBase, nullptr), 0);
  type.Property<&DotmatrixAnimation::subtitle>("subtitle", VX_PROVIDER(VXObjectPVPMessageBase, nullptr), 0);
  type.Property<&DotmatrixAnimation::sound_delay_idx>("sound_delay_idx", VX_PROVIDER(VXInt64PVP, 0), 0);
}

void DotmatrixAnimation::AddToLoadRepository() {
  // Keeps the script's rate from before any platform override, so SoundFrame can rescale the sound
  // delay.
  mScriptFps = fps;
  DotMatrix* layer = DotMatrix::Find(GetEngine());
  if (layer == nullptr || layer->GetDevice() == nullptr) return;
  // Without a table the platform is 0, which matches no override.
  const std::int32_t platform = layer->GetTable() != nullptr ? layer->GetTable()->GetPlatform() : 0;
  float override = kNoRate;
  if (platform == kAndroid) override = android_fps;
  if (platform == kApple) override = apple_fps;
  if (platform == kConsole) override = ctr_fps;
  // Only a positive override replaces the rate; kNoRate or zero keeps the script's fps.
  if (override > 0.0f) fps = override;
  if (!(fps > 0.0f)) {
    JY_LOG(log_dotmatrix, Jy::logWarning, "animation %n: a rate of %n frames per second plays nothing",
           GetName(), fps);
  }
  // A rate of 0 or below still creates the movie, at kEndAtOnceRate.
  mMovie = layer->GetDevice()->createMovie(filename.view(), fps > 0.0f ? fps : kEndAtOnceRate);
}

void DotmatrixAnimation::PostInitialize() {
  // Without a movie, the frame count and length stay at 0.
  if (mMovie == nullptr) return;
  const std::int32_t n = mMovie->frameCount();
  mFrameCount = n;
  if (!(fps > 0.0f)) {
    mLength = 0.0f;
    return;
  }
  // For example, 30 frames at 15 fps gives 2 s; a positive more_length is added to that.
  mLength = static_cast<float>(n) / fps;
  if (more_length > 0.0f) mLength += more_length;
  if (!LoopSet()) return;
  // A negative loop count loops for ever, so the length is kForever.
  if (loop_count < 0) {
    mLength = kForever;
    return;
  }
  // Only the low 32 bits of the start and stop are used; a negative start or stop is taken as the
  // frame count n.
  std::int64_t s = static_cast<std::int32_t>(loop_start);
  std::int64_t e = static_cast<std::int32_t>(loop_stop);
  if (s < 0) s = n;
  if (e < 0) e = n;
  // 64-bit arithmetic that wraps rather than overflows on absurd counts.
  const auto frames = static_cast<std::int64_t>(static_cast<std::uint64_t>(loop_count) *
                                                    static_cast<std::uint64_t>(e - s + 1) +
                                                static_cast<std::uint64_t>(n - s));
  // The assignment replaces the earlier length, so more_length is not part of a looped length. For
  // example, count 2, start 10, stop 19, n 30 gives 2·10+20 = 40 frames, which is about 2.67 s at
  // 15 fps.
  mLength = static_cast<float>(frames) / fps;
}

void DotmatrixAnimation::ReInit() {
  // -1 lifts any frame lock.
  LockedFrame = -1;
  if (mMovie == nullptr) return;
  // A movie without frames gives a last frame of -1.
  const std::int32_t last = mMovie->frameCount() - 1;
  if (more_length != 0.0f) {
    // A negative hold repeats the last frame for ever.
    mMovie->setLoop(last, last, TruncatedFrames(more_length * fps));
  }
  if (LoopSet()) {
    // Keeps the low 32 bits of the frame if they fall within 0..last, else uses last; for example,
    // with last 29, 40 and -1 both give 29.
    const auto inMovie = [last](std::int64_t frame) {
      const auto low = static_cast<std::int32_t>(frame);
      return low >= 0 && low <= last ? low : last;
    };
    mMovie->setLoop(inMovie(loop_start), inMovie(loop_stop), static_cast<std::int32_t>(loop_count));
  }
}

void DotmatrixAnimation::PlayFrom(std::int32_t frame) {
  if (mMovie == nullptr) return;
  // ReInit runs before the reset, so the lock is lifted and the loop set before the play starts.
  ReInit();
  mMovie->reset();
  mMovie->playForward(frame);
}

void DotmatrixAnimation::Stop() {
  if (mMovie == nullptr || !mMovie->isPlaying()) return;
  // Stops by writing the movie's own state back with only the playing flag cleared.
  DotMatrixMovie::State state = mMovie->state();
  state.playing = false;
  mMovie->applyState(state);  // leaves the device's playing list
}

void DotmatrixAnimation::AddDMI(DMInterfaceBase* interface) {
  // The linear check keeps each interface in the list once.
  for (DMInterfaceBase* held : mInterfaces) {
    if (held == interface) return;
  }
  mInterfaces.add(interface);
}

void DotmatrixAnimation::RemoveDMI(DMInterfaceBase* interface) {
  // Removes the first match only, and does nothing when the interface is absent.
  for (std::int32_t i = 0; i < mInterfaces.count; ++i) {
    if (mInterfaces[i] == interface) {
      mInterfaces.removeAt(i);
      return;
    }
  }
}

std::int32_t DotmatrixAnimation::SoundFrame() const {
  if (!(fps > 0.0f)) return -1;
  // Rescales the delay to the movie's rate and rounds it; for example, delay 10 at a script rate
  // of 15 with a movie rate of 30 gives 15·10/30+0.5 = 5.5, so frame 5.
  return TruncatedFrames(mScriptFps * static_cast<float>(sound_delay_idx) / fps + 0.5f);
}

std::int32_t DotmatrixAnimation::CurrentFrame() const {
  return mMovie != nullptr ? mMovie->frameOnShow() : -1;
}

bool DotmatrixAnimation::ProcessOnInterface(bool soundPlayed) {
  if (mMovie == nullptr) return false;
  // While locked, each call puts the movie back on the locked frame.
  if (LockedFrame >= 0) mMovie->playForward(LockedFrame);
  // The sound plays at most once per play, because the caller passes in whether it has already
  // played.
  if (sound == nullptr || soundPlayed || CurrentFrame() != SoundFrame()) return false;
  sound->Play();
  return true;
}

bool DotmatrixAnimation::IsPlaying() const { return mMovie != nullptr && mMovie->isPlaying(); }

void DotmatrixAnimationManualController::DescribeType(
    VXTypeBuilder<DotmatrixAnimationManualController>& type) {
  using C = DotmatrixAnimationManualController;
  type.Name("DotmatrixAnimationManualController");
  type.Property<&C::anim>("anim", VX_PROVIDER(VXObjectPVPDotmatrixAnimation, nullptr));
  type.Slot<&C::OnPlay>("play");
  type.Slot<&C::OnStop>("stop");
  type.Slot<&C::OnIsRolls>("isRolls");
  type.Slot<&C::OnGetNumFrames>("getNumFrames");
  type.Slot<&C::OnGetCurrFrameIdx>("getCurrFrameIdx");
  type.Slot<&C::OnPlayAt>("playAt");
  type.Slot<&C::OnReset>("Reset");
  type.Slot<&C::OnLockCurrentFrame>("lockCurrentFrame_onCurrentDMI");
  type.Slot<&C::OnLockFrame>("lockFrame_onCurrentDMI");
  type.Slot<&C::OnUnlockFrame>("unLockCurrentFrame_onCurrentDMI");
  // The signal ids live in statics shared by all controllers; they are set when the type is
  // described and are -1 before that.
  sRolls = type.Signal<bool>("rolls");
  sNumFrames = type.Signal<std::int64_t>("numFrames");
  sCurFrameIdx = type.Signal<std::int64_t>("curFrameIdx");
}

DotMatrixMovie* DotmatrixAnimationManualController::Movie() const {
  return anim != nullptr ? anim->GetMovie() : nullptr;
}

void DotmatrixAnimationManualController::OnStop() {
  if (anim != nullptr) anim->Stop();
}

void DotmatrixAnimationManualController::OnIsRolls() {
  DotMatrixMovie* movie = Movie();
  // Each query raises its signal only when there is a movie; with no animation or no movie, no
  // signal is raised.
  if (movie != nullptr) Raise<bool>(sRolls, movie->isPlaying());
}

void DotmatrixAnimationManualController::OnGetNumFrames() {
  DotMatrixMovie* movie = Movie();
  if (movie != nullptr) Raise<std::int64_t>(sNumFrames, movie->frameCount());
}

void DotmatrixAnimationManualController::OnGetCurrFrameIdx() {
  // The Movie check also covers a null animation.
  if (Movie() != nullptr) Raise<std::int64_t>(sCurFrameIdx, anim->CurrentFrame());
}

void DotmatrixAnimationManualController::OnPlayAt(const std::int64_t& frame) {
  // The frame is truncated to 32 bits.
  if (anim != nullptr) anim->PlayFrom(static_cast<std::int32_t>(frame));
}

void DotmatrixAnimationManualController::OnReset() {
  DotMatrixMovie* movie = Movie();
  if (movie == nullptr) return;
  // Like PlayFrom, but the movie is only reset, not played.
  anim->ReInit();
  movie->reset();
}

void DotmatrixAnimationManualController::OnLockCurrentFrame() {
  // A movie without frames gives -1, which leaves the animation unlocked.
  if (Movie() != nullptr) anim->LockedFrame = anim->CurrentFrame();
}

void DotmatrixAnimationManualController::OnLockFrame(const std::int64_t& frame) {
  // The frame is not checked against the movie; a negative value unlocks it.
  if (anim != nullptr) anim->LockedFrame = static_cast<std::int32_t>(frame);
}

void DotmatrixAnimationManualController::OnUnlockFrame() {
  if (anim != nullptr) anim->LockedFrame = -1;
}
