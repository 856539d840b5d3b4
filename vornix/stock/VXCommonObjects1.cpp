#include "vornix/stock/Constants.h"
#include "vornix/stock/Numbers.h"
#include "vornix/stock/StateHolder.h"
#include "vornix/stock/StockObjects.h"
#include "vornix/stock/Timer.h"
#include "vornix/stock/ValueTests.h"
#include "vornix/stock/VariableTesters.h"

// The first list of stock classes, in registration order; later stock
// classes join it in their place.
VX_DEFINE_TYPE_REGISTRATION(RegisterCommonObjects1, Timer, Stopper, StateHolder, StateGetter, ConstBOOL,
                            ConstINT, ConstFLOAT, ConstSTRING, IntConst, NumberBase, NumberBaseINT,
                            NumberBaseFLOAT, TestINT, TestINT_VOID, TestFLOAT, TestFLOAT_VOID, TestSTR_BASE,
                            TestSTR_VOID_BASE, TestSTR, TestSTR_VOID, IntNumber, FloatNumber, IntRangedNumber,
                            FloatRangedNumber, VariableTesterINT_INT, VariableTesterINT_VOID,
                            VariableTesterFLOAT_INT, VariableTesterFLOAT_VOID)

void RegisterStockTypes() {
  RegisterCommonObjects1();
  RegisterCommonObjects2();
}
