#pragma once

// Registers the script classes of the balls and the game, in their fixed
// order.
void RegisterBallsTypes();

// The ball helpers: the ball pair parameters, the speed keepers, the ball
// vacuum and the ball utilities.
void RegisterBallHelperTypes();
