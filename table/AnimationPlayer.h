#pragma once

// Plays the clips of one model animation on one model: the script's animated
// toys start clips, blend between them, jump to a clip's start or end and
// learn when a clip has ended. The host steps every player each frame and
// saves and restores them with the table state.
//
// Every change of a player's time takes the next number of its host's
// counter, so the host can tell which player changed last. The counter is
// the host's, not global: the two hosts of a split-screen game step their
// players on two threads.

#include <cstdint>

#include "jy/scene/Animation.h"

namespace Jy {
class Animatable;
class InputStream;
class OutputStream;
namespace Fp {
class Model;
}
}  // namespace Jy

class AnimationPlayer {
 public:
  // Bytes of the saved record.
  static constexpr std::int32_t stateSize = 33;
  // Blend progress of a player that is not blending.
  static constexpr float noBlend = 100.0f;

  // Set by the host before initialize.
  Jy::Fp::Animation* animation = nullptr;
  std::int32_t* timeStamps = nullptr;

  Jy::Fp::AnimationInstance instance;
  Jy::Fp::AnimationIterator iterator;
  bool playing = false;
  // Carried in the saved record; nothing sets them.
  float loopTo = -1.0f;
  float loopFrom = 0.0f;
  float clipEnd = -1.0f;
  float clipStart = -1.0f;
  float speed = 1.0f;
  float blendProgress = noBlend;
  float blendRate = 0.0f;
  std::int32_t currentClip = -1;
  std::int32_t finishedClip = -1;
  std::int32_t timeStamp = -1;
  Jy::Fp::AnimationState blendTarget;
  Jy::Fp::AnimationState blendedPose;
  Jy::Fp::AnimationState blendStart;
  bool iteratorPoseValid = true;

  AnimationPlayer() = default;
  AnimationPlayer(const AnimationPlayer&) = delete;
  AnimationPlayer& operator=(const AnimationPlayer&) = delete;

  // Binds the animation's channels to the model's nodes of the same names
  // and resets the player; the time stays where the iterator is. False, with
  // nothing bound, for an animation that drives nodes the model does not
  // have.
  [[nodiscard]] bool initialize(Jy::Fp::Model& model);
  void reset();
  // Stops animating that node (a ball's own node and shadow).
  void removeAnimatableIfPossible(Jy::Animatable& animatable);

  // Plays the clip from its start (its end at negative speed), cutting, or
  // blending from the present pose over blendTime seconds. False, with
  // nothing changed, for a clip the animation does not have.
  bool playClip(std::int32_t clip);
  bool playClip(std::int32_t clip, float blendTime);
  // Jumps to the clip's end pose, as if it had played; the caller stops the
  // player. False for a clip the animation does not have.
  bool clipPlayed(std::int32_t clip);
  // Jumps to the named clip's start without playing; false when there is no
  // such clip.
  bool seek(const Jy::PureString& clipName);

  void process(float dt);
  void updateTimeTo(float t);

  float time() const { return iterator.time(); }
  bool hasClip(std::int32_t clip) const;
  float clipStartTime(std::int32_t clip) const;
  float clipEndTime(std::int32_t clip) const;

  // The 33-byte big-endian record.
  void saveState(Jy::OutputStream& stream) const;
  // False, with the player unchanged, when the record is short or holds a
  // value that is not finite or a clip the animation does not have.
  bool loadState(Jy::InputStream& stream);

 private:
  void playClip_(std::int32_t clip);
  void stamp();
  void initializeStates();
};
