#include "vornix/stock/BooleanFields.h"
#include "vornix/stock/MathObjects.h"
#include "vornix/stock/RandomSwitches.h"
#include "vornix/stock/Reporters.h"
#include "vornix/stock/StockObjects.h"
#include "vornix/stock/WeightedChoice.h"

// The third list of stock classes, in registration order; later stock
// classes join it in their place.
VX_DEFINE_TYPE_REGISTRATION(RegisterCommonObjects3, CircularRandomSwitchBase, CircularRandomSwitchVOID,
                            CircularRandomSwitchINT, BooleanFieldBase,
                            SemiAutomaticCircularSwitchControllOverABooleanField, BooleanField,
                            BooleanFieldPassiveInterface, SetupArrayFromSwitchForLooter, WeightedChoice,
                            BaseMathINT, BaseMathFLOAT, ConstMathINT, ConstMathFLOAT, ReportBoxVOID,
                            ReportBoxBOOL, ReportBoxINT, ReportBoxFLOAT, ReportBoxSTRING, ReporterVOID,
                            ReporterBOOL, ReporterINT, ReporterFLOAT, ReporterSTRING)
