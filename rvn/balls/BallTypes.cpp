#include "rvn/balls/BallTypes.h"

#include "rvn/balls/VXBall.h"

void RegisterBallsTypes() { RegisterBallTypes(); }
