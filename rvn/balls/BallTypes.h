#pragma once

// Registers the script classes of the balls and the game, in their fixed
// order.
void RegisterBallsTypes();
