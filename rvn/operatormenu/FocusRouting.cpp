/*
 * Registers the focus-routing script types with the type system.
 */
#include "rvn/operatormenu/FocusRouting.h"

void RegisterFocusRoutingTypes() {
  VXRegisterTypes<ReplicatorFocus, CaseFOCUS, VersionCheckerNG_Focus, Cast_Focus_VOID, GUIDebugGate>();
}
