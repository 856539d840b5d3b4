/*
 * Registers the eight system object types with the script framework in a single VXRegisterTypes
 * call.
 */
#include "rvn/runtime/TableSystemTypes.h"

#include "rvn/runtime/DebugKeys.h"
#include "rvn/runtime/GameTypes.h"
#include "rvn/runtime/HowToPlay.h"
#include "rvn/runtime/OnScreenButtons.h"

void RegisterTableSystemTypes() {
  VXRegisterTypes<GameType, SpecialGameEndTimer, TableModeChecker, OnScreenButtons, SysEvent,
                  HowToPlayInterface, DebugKeys, TableDebugInterface>();
}
