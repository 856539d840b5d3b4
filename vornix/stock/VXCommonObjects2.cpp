/*
 * Registers the second group of stock classes, from variable interfaces, replicators and arrays
 * through cases and assert boxes to diverters and switches. It also gives StartSignal a helper
 * that starts every instance the engine knows.
 */
#include "vornix/stock/Arrays.h"
#include "vornix/stock/Cases.h"
#include "vornix/stock/Replicators.h"
#include "vornix/stock/Reporters.h"
#include "vornix/stock/StockObjects.h"
#include "vornix/stock/Switches.h"
#include "vornix/stock/VariableInterfaces.h"

void StartSignal::StartAll(VXEngine& engine) {
  // Walks every object the type manager lists under StartSignal and calls Start on each, in the
  // iterator's order; the cast relies on the iterator yielding objects of that type.
  auto iterator = engine.GetTypeManager().GetIterator(VXStr::Ref("StartSignal"));
  VXTarget* object = nullptr;
  while (iterator.GetNext(object)) static_cast<StartSignal*>(object)->Start();
}

// The second list of stock classes, in registration order; later stock
// classes join it in their place.
VX_DEFINE_TYPE_REGISTRATION(RegisterCommonObjects2, VariableInterfaceInt, VariableInterfaceFloat,
                            VariableInterface, ReplicatorVOID, ReplicatorBOOL, ReplicatorINT, ReplicatorFLOAT,
                            ReplicatorSTRING, StartSignal, ArrayBase, ArrayINT, ArrayFLOAT, ArraySTRING,
                            StateArrayBase, StateArrayINT, StateArrayFLOAT, StateArraySTRING, Collector,
                            DiverterX, CaseBase, CaseVOID, CaseINT, CaseFLOAT, CaseSTRING, AssertBoxBase,
                            AssertBoxVOID, AssertBoxINT, AssertBoxFLOAT, AssertBoxSTRING, StateCaseBase,
                            StateCaseVOID, StateCaseINT, StateCaseFLOAT, StateCaseSTRING, ConstSwitchINT,
                            ConstSwitchFLOAT, ConstDiverterVOID, ConstDiverterINT, StateDiverterBase,
                            StateDiverterVOID, StateDiverterINT, StateDiverterFLOAT, StateDiverterSTRING,
                            StateDiverterInt, StateSwitchBase, StateSwitchVOID, StateSwitchINT,
                            StateSwitchFLOAT, StateSwitchSTRING, StateSwitchInt, SwitchBase, SwitchVOID,
                            SwitchINT, SwitchFLOAT, SwitchSTRING, SwitchInt, SwitchFloat, SwitchString)
