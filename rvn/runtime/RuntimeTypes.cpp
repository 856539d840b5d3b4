#include "rvn/runtime/ArcadeFX.h"
#include "rvn/runtime/PhysicsDescriptors.h"
#include "rvn/runtime/TableNudgeInterface.h"

// The runtime's script classes in their fixed order; the dot-matrix handler,
// the settings, nudge and debug interfaces, the legal-state and high-score
// objects, how-to-play, the checkers, the on-screen buttons and the game
// types take their places after the physics descriptors as they come.
void RegisterRuntimeTypes() {
  VXRegisterTypes<MaterialPhysicsDescriptor, TablePyhicsDescriptor, TableNudgeInterface, ArcadeFX>();
}
