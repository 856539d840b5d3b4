// The balls' sounds: the requests the contact resolution raised in a frame
// are played once after the physics step. Each ball has three voices for
// its hits, the loudest hit of the frame taking one, and a fourth voice for
// its rolling that fades toward the requested volume.

#include "table/physics/Scene.h"

namespace Physics {

namespace {

// The fade speed the rolling voice is given each time a rolling sound is requested.
constexpr float rollingFadeSpeed = 25.0f;

// An empty handle counts as not playing.
bool playing(const SfxInstance& voice) { return !voice.isEmpty() && voice->voice.isPlaying(); }

// The handle is released even when it was empty.
void stopAndRelease(SfxInstance& voice) {
  if (!voice.isEmpty()) voice->stop();
  voice.release();
}

bool validRow(std::int32_t m) { return m >= 0 && m < ballMaterialCount; }

// The caller has checked there is room.
void appendSound(BallPairProperties& entry, Sfx sound) { entry.sounds[entry.soundCount++] = sound; }

// Removes only the first matching sound, shifting later ones down so their order is kept; false
// when the entry lacks it.
bool removeSound(BallPairProperties& entry, Sfx sound) {
  for (std::int32_t i = 0; i < entry.soundCount; ++i) {
    if (entry.sounds[i] != sound) continue;
    for (std::int32_t j = i + 1; j < entry.soundCount; ++j) entry.sounds[j - 1] = entry.sounds[j];
    --entry.soundCount;
    return true;
  }
  return false;
}

// A free voice is taken first. The volume is kept so a later hit can pick the quietest voice to
// replace.
void playCollision(Ball& ball) {
  const Ball::CollisionRequest& request = ball.collisionRequest;
  Ball::CollisionVoice* slot = nullptr;
  for (Ball::CollisionVoice& v : ball.collisionVoices) {
    if (v.voice.isEmpty()) {
      slot = &v;
      break;
    }
  }
  if (slot == nullptr) {
    // All three play: the one started quietest gives way.
    slot = &ball.collisionVoices[0];
    for (Ball::CollisionVoice& v : ball.collisionVoices) {
      if (v.volume < slot->volume) slot = &v;
    }
    stopAndRelease(slot->voice);
  }
  slot->voice = sfxManager.play(request.sound, request.volume, SfxManager::typePhysicalEffects, false,
                                request.position);
  slot->volume = request.volume;
}

// A request for the same sound keeps the running voice and only retargets its volume and pitch; a
// different sound restarts it at volume 0 so it fades in. When play returns an empty handle, the
// request is dropped.
void playRolling(Ball& ball) {
  const Ball::RollingRequest& request = ball.rollingRequest;
  if (ball.rollingVoice.isEmpty() || ball.rollingVoice->sfx != request.sound) {
    stopAndRelease(ball.rollingVoice);
    ball.rollingVoice =
        sfxManager.play(request.sound, 0.0f, SfxManager::typePhysicalEffects, false, ball.position);
    if (ball.rollingVoice.isEmpty()) return;
  }
  SfxManager::SourceVoiceNode& node = *ball.rollingVoice.get();
  node.targetVolume = request.volume;
  node.fadeSpeed = rollingFadeSpeed;
  node.stopAtTarget = false;
  node.pitch = request.pitch;
}

}  // namespace

// Only balls with physics on are cleared; postSfx never plays requests of the others.
void Scene::preSfx() {
  for (Ball* ball : balls) {
    if (!ball->physicsOn) continue;
    ball->collisionRequest.sound = noSfx;
    ball->collisionRequest.volume = 0.0f;
    ball->rollingRequest.sound = noSfx;
    ball->rollingRequest.pressure = 0.0f;
    ball->rollingRequest.volume = 0.0f;
  }
}

void Scene::postSfx() {
  for (Ball* ball : balls) {
    for (Ball::CollisionVoice& v : ball->collisionVoices) {
      // Finished hit voices are released so playCollision finds their slots free.
      if (!playing(v.voice)) v.voice.release();
    }
    if (!ball->physicsOn) {
      stopAndRelease(ball->rollingVoice);
      continue;
    }
    if (ball->collisionRequest.sound != noSfx) playCollision(*ball);
    if (ball->rollingRequest.sound != noSfx) {
      playRolling(*ball);
    } else if (ball->rollingHoldCounter <= 0) {
      stopAndRelease(ball->rollingVoice);
    }
  }
}

bool Scene::addBallSfx(std::int32_t m0, std::int32_t m1, Sfx sound) {
  if (!validRow(m0) || !validRow(m1)) return false;
  // Both orders of the pair are written. With N as ballMaterialCount, m0 1 and m1 2 touch entries
  // 2 + N and 1 + 2N. For equal materials both names are one entry, so the sound is appended once.
  BallPairProperties& first = ballPairs[m1 + ballMaterialCount * m0];
  BallPairProperties& second = ballPairs[m0 + ballMaterialCount * m1];
  if (first.soundCount >= maxContactSounds || second.soundCount >= maxContactSounds) return false;
  appendSound(first, sound);
  if (m0 != m1) appendSound(second, sound);
  return true;
}

bool Scene::removeBallSfx(std::int32_t m0, std::int32_t m1, Sfx sound) {
  if (!validRow(m0) || !validRow(m1)) return false;
  // The result reflects only the first entry; for equal materials the mirrored entry is the same
  // one and is not searched again.
  const bool removed = removeSound(ballPairs[m1 + ballMaterialCount * m0], sound);
  if (m0 != m1) removeSound(ballPairs[m0 + ballMaterialCount * m1], sound);
  return removed;
}

}  // namespace Physics
