#pragma once

#include "gui/components/Selectors.h"

class cGUIJYMovieNodeOwner;

// How the leaderboard lists (the screen's panels and the info pane's list)
// scroll: a button step kicks by 9 rows a second, a flick dies out at 4.5
// per second, and a finger drags them vertically over the screen's scroll
// area rather than over the list's own node.
cAbstractSelector::sDescriptor LeaderboardListSelector(const cGUIJYMovieNodeOwner* scrollArea);
