#pragma once

#include <cstdint>

class cGUIJYMovieNodeOwner;

// The delayed tooltip of the menu buttons: shown 0.5 s after a touch comes
// over the button (its animation's clip 0, with the "popup" sound), hidden
// by clip 1 when the touch leaves, each half turned back midway when the
// touch changes its mind.
//
// States: 0 hidden, 1 waiting, 2 appearing, 3 shown, 4 disappearing; any
// other is a fatal stop.
namespace ButtonTooltip {

inline constexpr float kDelay = 0.5f;

void Start(std::int8_t& state, float& countdown, const cGUIJYMovieNodeOwner& anim);
void Update(std::int8_t& state, float& countdown, const cGUIJYMovieNodeOwner& tooltip,
            const cGUIJYMovieNodeOwner& anim, float dt);
void Finish(std::int8_t& state, const cGUIJYMovieNodeOwner& anim);

}  // namespace ButtonTooltip
