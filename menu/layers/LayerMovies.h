#pragma once

#include <cstdint>

#include "gui/components/GUIComponent.h"
#include "gui/movie/GUIJYMovie.h"
#include "jy/core/SharedPointer.h"

// What the game's layers with a landscape and a portrait movie share.
namespace LayerMovies {

// The portrait movie for orientations 1 and 3, the landscape one for 0 and
// 2; an orientation outside 0..3 is the fatal stop (the program's own
// data and the GUI root give it).
const Jy::SharedPointer<cGUIJYMovie>& ForOrientation(std::int32_t orientation,
                                                     const Jy::SharedPointer<cGUIJYMovie>& landscape,
                                                     const Jy::SharedPointer<cGUIJYMovie>& portrait);
// Every component of the group that follows movie changes binds to the
// movie.
void GiveToFollowers(GUI::cGUIComponentGroup& group, const Jy::SharedPointer<cGUIJYMovie>& movie);

}  // namespace LayerMovies
