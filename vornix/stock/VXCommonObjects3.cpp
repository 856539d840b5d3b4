/*
 * Registers the third group of stock classes, including delayers, delayed calls, reporters, far
 * senders and receivers, and the task classes. They go in two batches, with
 * DelayedCallBase::SetUpQueue called between them.
 */
#include "vornix/stock/BooleanFields.h"
#include "vornix/stock/DelayedCalls.h"
#include "vornix/stock/Delayers.h"
#include "vornix/stock/FarSend.h"
#include "vornix/stock/MathObjects.h"
#include "vornix/stock/RandomSwitches.h"
#include "vornix/stock/Reporters.h"
#include "vornix/stock/StockObjects.h"
#include "vornix/stock/Tasks.h"
#include "vornix/stock/WeightedChoice.h"

// The third list of stock classes, in registration order; later stock
// classes join it in their place. The delayed-call queue is set up before
// its classes.
void RegisterCommonObjects3() {
  VXRegisterTypes<CircularRandomSwitchBase, CircularRandomSwitchVOID, CircularRandomSwitchINT,
                  BooleanFieldBase, SemiAutomaticCircularSwitchControllOverABooleanField, BooleanField,
                  BooleanFieldPassiveInterface, SetupArrayFromSwitchForLooter, WeightedChoice, DelayerBase,
                  DelayerVOID, DelayerINT, DelayerFLOAT, BaseMathINT, BaseMathFLOAT, ConstMathINT,
                  ConstMathFLOAT, MathINT, MathFLOAT>();
  // Runs after the first batch, so random switches, boolean fields, delayers and math classes are
  // registered before the queue is set up.
  DelayedCallBase::SetUpQueue();
  // The task classes close the list, TaskBase and TaskManager ahead of the three concrete task
  // kinds.
  VXRegisterTypes<DelayedCallBase, DelayedCallVOID, DelayedCallINT, DelayedCallFLOAT, ReportBoxVOID,
                  ReportBoxBOOL, ReportBoxINT, ReportBoxFLOAT, ReportBoxSTRING, ReporterVOID, ReporterBOOL,
                  ReporterINT, ReporterFLOAT, ReporterSTRING, FarSendBase, FarSendVOID, FarSendBOOL,
                  FarSendINT, FarSendFLOAT, FarSendSTRING, FarReceiverBase, FarReceiverVOID, FarReceiverBOOL,
                  FarReceiverINT, FarReceiverFLOAT, FarReceiverSTRING, TaskBase, TaskManager,
                  TaskManagerInterface, Task, TaskPausable, TaskUnInterruptable>();
}
