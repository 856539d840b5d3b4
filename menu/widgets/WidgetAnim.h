#pragma once

// The clip moves the menu widgets share: clips addressed by name or index,
// started, held at a point, or jumped to an end.

#include <cstdint>

#include "gui/graphics/GameGUIJYAnim.h"
#include "jy/scene/Animation.h"

namespace WidgetAnim {

// The whole animation's length in seconds; 0 without one.
inline float Length(const cGameGUIJYAnim& anim) {
  const Jy::Fp::Animation* a = anim.GetAnimation();
  return a != nullptr && a->rate > 0.0f ? a->length / a->rate : 0.0f;
}

// From the clip's start, playing once or looping; a clip the animation
// lacks changes nothing.
inline void Start(cGameGUIJYAnim* anim, std::int32_t clip, bool loop = false) {
  if (anim == nullptr || clip < 0) return;
  anim->ActivateClip(clip);
  anim->SetLoop(loop);
  anim->SetPlaying(true);
}

// The clip of that name started once; nothing without it.
inline void Play(cGameGUIJYAnim* anim, const char* name) {
  if (anim != nullptr) Start(anim, anim->FindClip(name));
}

// No animation, or one that has come to its end.
inline bool Stopped(const cGameGUIJYAnim* anim) { return anim == nullptr || !anim->IsPlaying(); }

// The clip held (not playing) at a fraction of its length.
inline void Hold(cGameGUIJYAnim* anim, std::int32_t clip, float fraction) {
  if (anim == nullptr || clip < 0) return;
  anim->ActivateClip(clip);
  anim->SetPlaying(false);
  anim->SetTime(anim->GetFromTime() + (anim->GetToTime() - anim->GetFromTime()) * fraction);
}

// The clip of that name at its start, not playing; -1 (and nothing done)
// without it.
inline std::int32_t Rewind(cGameGUIJYAnim* anim, const char* name) {
  const std::int32_t clip = anim != nullptr ? anim->FindClip(name) : -1;
  if (clip >= 0) {
    anim->ActivateClip(clip);
    anim->SetPlaying(false);
  }
  return clip;
}

// The animation held at a time of its own, outside any clip.
inline void HoldAt(cGameGUIJYAnim* anim, float seconds) {
  if (anim == nullptr) return;
  anim->SetPlaying(false);
  anim->SetTime(seconds);
}

}  // namespace WidgetAnim
