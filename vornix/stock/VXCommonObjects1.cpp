#include "vornix/stock/Constants.h"
#include "vornix/stock/Interpolator.h"
#include "vornix/stock/InterpolatorNG.h"
#include "vornix/stock/SinusBox.h"
#include "vornix/stock/StateHolder.h"
#include "vornix/stock/StockObjects.h"
#include "vornix/stock/Timer.h"

// The first list of stock classes, in registration order; later stock
// classes join it in their place.
VX_DEFINE_TYPE_REGISTRATION(RegisterCommonObjects1, Timer, Stopper, StateHolder, StateGetter, ConstBOOL,
                            ConstINT, ConstFLOAT, ConstSTRING, IntConst, NumberBase, NumberBaseINT,
                            NumberBaseFLOAT, SinusBox, Interpolator, InterpolatorNG)

void RegisterStockTypes() {
  RegisterCommonObjects1();
  RegisterCommonObjects3();
}
