/*
 * Plays clips of one animation instance by moving its iterator, with optional crossfades. Each
 * `playClip` form goes through `playClip_`, which puts the iterator at the clip's first pose,
 * records the clip's bounds and sets `playing`. `process` then advances time by `speed * dt`,
 * stops at `clipEnd` and hands the new time to `updateTimeTo`. While `blendProgress` is below 1,
 * `updateTimeTo` shows a mix of `blendStart` and `blendTarget` instead of the iterator's pose.
 * `iteratorPoseValid` records which of the two poses the model shows, and every change of time
 * takes a number from the host's counter through `stamp`.
 */
#include "table/AnimationPlayer.h"

#include <bit>
#include <cmath>

#include "jy/base/Fatal.h"
#include "jy/core/OutputStream.h"
#include "jy/io/InputStream.h"
#include "jy/scene/Model.h"
#include "table/physics/PhysicsLog.h"

// Post-increment hands each change a distinct, rising number from the shared counter.
void AnimationPlayer::stamp() {
  if (timeStamps == nullptr) JY_FATAL("animation player without its host's time stamps");
  timeStamp = (*timeStamps)++;
}

// The three poses are sized from the instance's bindings, so this must run again whenever
// `instance.nodes` changes.
void AnimationPlayer::initializeStates() {
  iterator.initialize(instance);
  blendTarget.initialize(instance);
  blendedPose.initialize(instance);
  blendStart.initialize(instance);
}

// Binding comes first because the states are sized from it; the states are initialized and the
// player reset even when binding fails.
bool AnimationPlayer::initialize(Jy::Fp::Model& model) {
  if (animation == nullptr) JY_FATAL("animation player without an animation");
  const bool bound = model.createAnimationInstance(*animation, instance);
  initializeStates();
  reset();
  return bound;
}

// `noBlend` (100) is above 1, so `updateTimeTo` skips its blend branch; the iterator's time is
// left where it is.
void AnimationPlayer::reset() {
  playing = false;
  blendRate = 0.0f;
  clipEnd = -1.0f;
  loopTo = -1.0f;
  currentClip = -1;
  finishedClip = -1;
  timeStamp = -1;
  speed = 1.0f;
  blendProgress = noBlend;
  iteratorPoseValid = true;
}

void AnimationPlayer::removeAnimatableIfPossible(Jy::Animatable& animatable) {
  auto& nodes = instance.nodes;
  // Walking backward keeps `removeAt` from skipping the entry shifted into index i, so every
  // binding of the animatable goes, in any slot.
  for (std::int32_t i = nodes.count - 1; i >= 0; --i) {
    if (nodes[i].animatable == &animatable) nodes.removeAt(i);
  }
  initializeStates();
}

bool AnimationPlayer::hasClip(std::int32_t clip) const {
  return animation != nullptr && clip >= 0 && clip < animation->clips.count;
}

// Unchecked: callers test `hasClip` first. The stored start is divided by the animation's rate,
// e.g. start 30 at rate 30 gives time 1.
float AnimationPlayer::clipStartTime(std::int32_t clip) const {
  return animation->clips[clip].start / animation->rate;
}

float AnimationPlayer::clipEndTime(std::int32_t clip) const {
  return animation->clips[clip].end / animation->rate;
}

namespace {

bool refuseClip(std::int32_t clip) {
  JY_LOG(Physics::log_physics, Jy::logError, "animation has no clip %n", clip);
  return false;
}

}  // namespace

// Callers set the blend fields themselves; this only places the iterator and sets the clip bounds,
// and it clears `loopTo`.
void AnimationPlayer::playClip_(std::int32_t clip) {
  currentClip = clip;
  finishedClip = -1;
  iterator.setToAndApply(speed < 0.0f ? clipEndTime(clip) : clipStartTime(clip));
  clipEnd = clipEndTime(clip);
  clipStart = clipStartTime(clip);
  playing = true;
  loopTo = -1.0f;
  stamp();
}

bool AnimationPlayer::playClip(std::int32_t clip) {
  if (!hasClip(clip)) return refuseClip(clip);
  // A cut: with no blend in progress, `updateTimeTo` shows the iterator's pose directly.
  blendProgress = noBlend;
  blendRate = 0.0f;
  playClip_(clip);
  iteratorPoseValid = true;
  return true;
}

bool AnimationPlayer::playClip(std::int32_t clip, float blendTime) {
  if (!hasClip(clip)) return refuseClip(clip);
  // Captures the pose the model shows now: the iterator's when it is valid, otherwise the last
  // blended pose, copied by interpolating at 0.
  if (iteratorPoseValid) {
    blendStart.initialize(instance);
    blendStart.set(iterator.time());
  } else {
    // The model shows the last blended pose: blend on from there.
    blendStart.setInterpolated(0.0f, blendedPose, blendedPose);
  }
  blendProgress = 0.0f;
  // For example, a blendTime of 0.5 gives a rate of 2, so after 0.25 s of `process` the progress
  // is 0.5.
  blendRate = 1.0f / blendTime;
  playClip_(clip);
  // `playClip_` applied the new clip's first pose; putting the start pose back keeps the shown
  // pose continuous until `process` begins mixing.
  blendStart.apply();
  return true;
}

bool AnimationPlayer::clipPlayed(std::int32_t clip) {
  if (!hasClip(clip)) return refuseClip(clip);
  currentClip = clip;
  finishedClip = clip;
  // `playing` and the blend fields are untouched.
  iterator.setToAndApply(clipEndTime(clip));
  stamp();
  return true;
}

bool AnimationPlayer::seek(const Jy::PureString& clipName) {
  const std::int32_t clip = animation != nullptr ? animation->findClipIndexByName(clipName) : -1;
  if (clip < 0) {
    JY_LOG(Physics::log_physics, Jy::logError, "animation has no clip \"%n\"", clipName);
    return false;
  }
  // No clip counts as current or finished after a seek.
  currentClip = -1;
  finishedClip = -1;
  iterator.setToAndApply(clipStartTime(clip));
  iteratorPoseValid = true;
  stamp();
  return true;
}

void AnimationPlayer::process(float dt) {
  if (!playing) return;
  // For example, time 1.9, speed 1, dt 0.2 and clipEnd 2 give 2.1, which is clamped to 2, stops
  // the player and marks the clip finished; a clipEnd of -1 means no end.
  float t = iterator.time() + speed * dt;
  if (clipEnd >= 0.0f && t > clipEnd) {
    playing = false;
    t = clipEnd;
    clipEnd = -1.0f;
    finishedClip = currentClip;
  }
  updateTimeTo(t);
  // Progress grows after the pose is shown, so each frame's mix uses the progress reached by the
  // previous frame.
  blendProgress += blendRate * dt;
}

void AnimationPlayer::updateTimeTo(float t) {
  // The iterator's forward call only moves forward, so earlier times go through `setToAndApply`.
  if (iterator.time() > t) {
    iterator.setToAndApply(t);
  } else {
    iterator.forwardToAndApply(t);
  }
  if (blendProgress < 1.0f) {
    // The iterator's pose is captured as the target and then overwritten on the model by the mix.
    blendTarget.set(iterator.time());
    blendedPose.setInterpolated(blendProgress, blendStart, blendTarget);
    blendedPose.apply();
    iteratorPoseValid = false;
  } else {
    iteratorPoseValid = true;
  }
  stamp();
}

namespace {

// Writes the most significant byte first, whatever the host's byte order.
void putBe32(std::uint8_t* p, std::uint32_t v) {
  p[0] = static_cast<std::uint8_t>(v >> 24);
  p[1] = static_cast<std::uint8_t>(v >> 16);
  p[2] = static_cast<std::uint8_t>(v >> 8);
  p[3] = static_cast<std::uint8_t>(v);
}

std::uint32_t getBe32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

}  // namespace

void AnimationPlayer::saveState(Jy::OutputStream& stream) const {
  // Layout: byte 0 playing, bytes 1–20 the five floats, 21 current clip, 25 finished clip, 29
  // time, for 33 bytes in all; the blend fields are not saved.
  std::uint8_t record[stateSize];
  record[0] = playing ? 1 : 0;
  const float floats[5] = {loopTo, loopFrom, clipEnd, clipStart, speed};
  for (int i = 0; i < 5; ++i) putBe32(record + 1 + 4 * i, std::bit_cast<std::uint32_t>(floats[i]));
  putBe32(record + 21, static_cast<std::uint32_t>(currentClip));
  putBe32(record + 25, static_cast<std::uint32_t>(finishedClip));
  putBe32(record + 29, std::bit_cast<std::uint32_t>(iterator.time()));
  stream.writeSafe(record, stateSize);
}

bool AnimationPlayer::loadState(Jy::InputStream& stream) {
  std::uint8_t record[stateSize];
  if (stream.read_(record, stateSize) != stateSize) return false;
  float floats[5];
  // Everything is decoded into locals and checked before any member changes, so a refused record
  // leaves the player as it was.
  for (int i = 0; i < 5; ++i) floats[i] = std::bit_cast<float>(getBe32(record + 1 + 4 * i));
  const auto current = static_cast<std::int32_t>(getBe32(record + 21));
  const auto finished = static_cast<std::int32_t>(getBe32(record + 25));
  const float t = std::bit_cast<float>(getBe32(record + 29));
  for (const float f : floats) {
    if (!std::isfinite(f)) return false;
  }
  if (!std::isfinite(t)) return false;
  // A clip of -1 stands for none and passes.
  if ((current != -1 && !hasClip(current)) || (finished != -1 && !hasClip(finished))) return false;
  playing = record[0] != 0;
  loopTo = floats[0];
  loopFrom = floats[1];
  clipEnd = floats[2];
  clipStart = floats[3];
  speed = floats[4];
  currentClip = current;
  finishedClip = finished;
  iterator.setToAndApply(t);
  iteratorPoseValid = true;
  stamp();
  // No blend is saved, so a loaded player shows the iterator's pose.
  blendProgress = noBlend;
  blendRate = 0.0f;
  return true;
}
