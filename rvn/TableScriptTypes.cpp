#include "rvn/TableScriptTypes.h"

#include "rvn/balls/BallTypes.h"
#include "rvn/barrier/StickBarrier.h"
#include "rvn/cameras/Cameras.h"
#include "rvn/controller/ControllerInterfaces.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/lights/LampTypes.h"
#include "rvn/runtime/PhysicsDescriptors.h"
#include "rvn/runtime/TableSystemTypes.h"
#include "rvn/scoreboard/ScoreBoard.h"
#include "rvn/sensor/VXSensor.h"
#include "rvn/system/SystemTypes.h"
#include "rvn/tilt/NudgeManager.h"
#include "vornix/VXFunctionCall.h"
#include "vornix/VXResource.h"
#include "vornix/stock/StockObjects.h"

void RegisterTableScriptTypes() {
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
  RegisterTableSystemTypes();
}
