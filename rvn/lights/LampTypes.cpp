// The lamp script types, registered in their fixed order.

#include "rvn/lights/LampTypes.h"
#include "rvn/lights/GlobalLampOnOffHandler.h"
#include "rvn/lights/LampFx.h"
#include "rvn/lights/LampHandler.h"
#include "rvn/lights/Lamps.h"
#include "rvn/lights/LightControllers.h"

// The order of this list is the registration order: LampFx comes before its effects, and
// LampHandler comes before its four size variants.
VX_DEFINE_TYPE_REGISTRATION(RegisterLampTypes, LampFx, Flash, RunningLight_idx, RunningLight_radial,
                            RunningLight_linear, LampListBase, LampHandler, LampHandlerX1, LampHandlerX2,
                            LampHandlerX4, LampHandlerX8, GlobalLampOnOffHandler, VXLight,
                            VXLightControllerBase, SingleLightController, LampList, VXLightController,
                            ProcessableLightControllerForBetterFXs)
