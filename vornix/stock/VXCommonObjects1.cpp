/*
 * Registers the first group of stock classes through the registration macro, from Timer and
 * Stopper through casts, constants, tests and counter filters to number and variable tester
 * classes. It also defines RegisterStockTypes, the single entry that registers every stock group.
 */
#include "vornix/stock/Casts.h"
#include "vornix/stock/Constants.h"
#include "vornix/stock/CounterFilter.h"
#include "vornix/stock/Interpolator.h"
#include "vornix/stock/InterpolatorNG.h"
#include "vornix/stock/Numbers.h"
#include "vornix/stock/SinusBox.h"
#include "vornix/stock/StateHolder.h"
#include "vornix/stock/StockObjects.h"
#include "vornix/stock/StringObject.h"
#include "vornix/stock/Timer.h"
#include "vornix/stock/ValueTests.h"
#include "vornix/stock/VariableTesters.h"

// The first list of stock classes, in registration order; later stock
// classes join it in their place.
VX_DEFINE_TYPE_REGISTRATION(RegisterCommonObjects1, Timer, Stopper, StateHolder, StateGetter, VOID2BOOL,
                            BOOL2VOID, FLOAT2INT, Cast_VOID_BOOL, Cast_VOID_INT, Cast_VOID_FLOAT,
                            Cast_VOID_STRING, Cast_BOOL_VOID, Cast_INT_VOID, Cast_FLOAT_VOID,
                            Cast_STRING_VOID, Cast_FLOAT_INT, Cast_INT_FLOAT, Cast_INT_STRING,
                            Cast_FLOAT_STRING, Point2String, ConstBOOL, ConstINT, ConstFLOAT, ConstSTRING,
                            IntConst, NumberBase, NumberBaseINT, NumberBaseFLOAT, SinusBox, Interpolator,
                            InterpolatorNG, TestINT, TestINT_VOID, TestFLOAT, TestFLOAT_VOID, TestSTR_BASE,
                            TestSTR_VOID_BASE, TestSTR, TestSTR_VOID, CounterFilterBase, CounterFilterVOID,
                            CounterFilterBOOL, CounterFilterINT, CounterFilterFLOAT, CounterFilterSTRING,
                            VXStringBase, VXString, IntNumber, FloatNumber, IntRangedNumber,
                            FloatRangedNumber, VariableTesterINT_INT, VariableTesterINT_VOID,
                            VariableTesterFLOAT_INT, VariableTesterFLOAT_VOID)

void RegisterStockTypes() {
  // The groups are registered in this fixed order; RegisterCommonObjects2 comes from the second
  // list's macro and RegisterCommonObjects3 is written out by hand.
  RegisterCommonObjects1();
  RegisterCommonObjects2();
  RegisterCommonObjects3();
}
