/*
 * Registers the script classes of the ball code with the type system in two calls.
 * RegisterBallsTypes covers ball types, savers, launchers, the ball manager, drain handlers,
 * ranking and score display, then the ball movers. RegisterBallHelperTypes covers the measuring,
 * capture, spline, shadow and trail helpers.
 */
#include "rvn/balls/BallTypes.h"

#include "rvn/balls/BallCollisionParameters.h"
#include "rvn/balls/BallManager.h"
#include "rvn/balls/BallManagerInterface.h"
#include "rvn/balls/BallMovers.h"
#include "rvn/balls/BallSavers.h"
#include "rvn/balls/BallUtilities.h"
#include "rvn/balls/DrainHandlers.h"
#include "rvn/balls/LauncherBase.h"
#include "rvn/balls/ScoreDisplaySetup.h"
#include "rvn/balls/Porszivo.h"
#include "rvn/balls/SpeedKeepers.h"
#include "rvn/balls/VXBall.h"

void RegisterBallsTypes() {
  RegisterBallTypes();
  // In each list a base comes ahead of the classes built on it: BallSaverBase before its savers,
  // LauncherBase before its launchers, BalloutBase before its handlers.
  VXRegisterTypes<BallSaverBase, BallSaver, BallSaverNG, ExtraBallHandler, LauncherBase, PlungerLauncher,
                  PlungerLauncer_preNG, Launcher, DebugLastLaunched, BallManager>();
  VXRegisterTypes<BalloutBase, Ballout, OwnedBallout, HotSeatHandler, BallManagerInterface, Ranking,
                  ScoreDisplaySetup>();
  RegisterBallMoverTypes();
}

void RegisterBallHelperTypes() {
  VXRegisterTypes<BallCollisionParameters, WackySpeedKeeper, BallInformator, DirectionalSpeed, Porszivo>();
  VXRegisterTypes<DistanceMeter, BallCaptureInterface, AttachBallToSpline, ShadowBox, VapourTrail>();
}
