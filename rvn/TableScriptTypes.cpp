/*
 * Registers every script type a table may name by calling each family's registration in one fixed
 * sequence. The framework's stock objects, resources and function calls come first, and the
 * table's own display, runtime, lamp, tilt, sensor and playfield families follow.
 */
#include "rvn/TableScriptTypes.h"

#include "rvn/arm/TestBallShooter.h"
#include "rvn/balls/BallTypes.h"
#include "rvn/barrier/StickBarrier.h"
#include "rvn/bumper/SlingShot.h"
#include "rvn/button/Button.h"
#include "rvn/cameras/Cameras.h"
#include "rvn/chain/VXChain.h"
#include "rvn/controller/ControllerInterfaces.h"
#include "rvn/diverter/VXDiverter.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/gadgets/Gadgets.h"
#include "rvn/lights/LampTypes.h"
#include "rvn/mechanics/Mechanics.h"
#include "rvn/mechanics/VXAnimatedSpring.h"
#include "rvn/operatormenu/OperatorMenu.h"
#include "rvn/runtime/PhysicsDescriptors.h"
#include "rvn/runtime/TableSystemTypes.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "rvn/sensor/VXSensor.h"
#include "rvn/spinner/VXSpinner.h"
#include "rvn/system/SystemTypes.h"
#include "rvn/tilt/NudgeManager.h"
#include "vornix/VXFunctionCall.h"
#include "vornix/VXResource.h"
#include "vornix/stock/StockObjects.h"

void RegisterTableScriptTypes() {
  // The framework's own types are registered before any of the table's families.
  RegisterStockTypes();
  VXRegisterResourceTypes();
  RegisterFunctionCallTypes();
  RegisterDotMatrixTypes();  // with the sounds its animations and events play
  RegisterRuntimeTypes();
  RegisterLampTypes();
  RegisterTiltTypes();
  RegisterSensorTypes();
  RegisterScoreBoardTypes();
  RegisterBallsTypes();
  RegisterSystemTypes();
  RegisterCameraTypes();
  RegisterControllerTypes();
  RegisterBarrierTypes();
  // Registers Arm and then TestBallShooter, whose arm property selects an object of type Arm.
  RegisterArmTypes();
  RegisterBumperTypes();
  // The playfield mechanisms' sources, each registering its own types.
  RegisterMechanicsTypes();
  RegisterButtonTypes();
  RegisterSpinnerTypes();
  RegisterChainTypes();
  RegisterBallHelperTypes();
  RegisterTableSystemTypes();
  RegisterDiverterTypes();
  RegisterAnimatedSpringTypes();
  RegisterGadgetTypes();
  RegisterOperatorMenuTypes();
}
