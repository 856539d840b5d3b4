/*
 * Advances the tooltip state kept by the caller in a state byte and a countdown. Start arms the
 * delay or turns back a tooltip that is disappearing. Update runs the wait, starts the appear clip
 * and waits for each clip to end. Finish cancels the wait or plays the tooltip out.
 */
#include "menu/widgets/ButtonTooltip.h"

#include "gui/graphics/GameGUIJYAnim.h"
#include "gui/movie/GUIJYMovieNodeOwner.h"
#include "jy/base/Fatal.h"
#include "menu/GUISFX.h"

namespace ButtonTooltip {

namespace {
[[noreturn]] void BadState() { JY_FATAL("a button's tooltip state is outside 0..4"); }
}  // namespace

void Start(std::int8_t& state, float& countdown, const cGUIJYMovieNodeOwner& anim) {
  switch (state) {
    case 0:
      countdown = kDelay;
      state = 1;
      break;
    // Inverting clip 1 turns the disappearing tooltip back. The countdown is not reset, so its
    // leftover value decides when Update brings the tooltip up again.
    case 4:
      if (cGameGUIJYAnim* a = anim.AsAnim()) a->InvertClip(1);
      state = 1;
      break;
    case 1:
    case 2:
    case 3:
      break;
    default:
      BadState();
  }
}

void Update(std::int8_t& state, float& countdown, const cGUIJYMovieNodeOwner& tooltip,
            const cGUIJYMovieNodeOwner& anim, float dt) {
  cGameGUIJYAnim* a = anim.AsAnim();
  switch (state) {
    case 0:
    case 3:
      break;
    case 1:
      countdown -= dt;
      if (countdown < 0.0f) {
        state = 2;
        tooltip.Show();
        if (a != nullptr) {
          a->ActivateClip(0);
          a->SetPlaying(true);
        }
        gGUISFX.PlaySFX(gGUISFX.GetSlot(cGUISFX::SlotPopup));
      }
      break;
    case 2:
      // A missing animation counts as finished, so the state moves on in the same call.
      if (a == nullptr || !a->IsPlaying()) state = 3;
      break;
    case 4:
      if (a == nullptr || !a->IsPlaying()) {
        tooltip.Hide();
        state = 0;
      }
      break;
    default:
      BadState();
  }
}

void Finish(std::int8_t& state, const cGUIJYMovieNodeOwner& anim) {
  cGameGUIJYAnim* a = anim.AsAnim();
  switch (state) {
    case 0:
    case 4:
      break;
    // Nothing is shown yet, so dropping back to hidden is enough.
    case 1:
      state = 0;
      break;
    case 2:
      // Half appeared: clip 0 is run backwards from where it stands instead of starting clip 1
      // from its beginning.
      if (a != nullptr) a->InvertClip(0);
      state = 4;
      break;
    case 3:
      if (a != nullptr) {
        a->ActivateClip(1);
        a->SetPlaying(true);
      }
      state = 4;
      break;
    default:
      BadState();
  }
}

}  // namespace ButtonTooltip
