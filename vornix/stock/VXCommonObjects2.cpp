#include "vornix/stock/Arrays.h"
#include "vornix/stock/StockObjects.h"

// The second list of stock classes, in registration order; later stock
// classes join it in their place.
VX_DEFINE_TYPE_REGISTRATION(RegisterCommonObjects2, ArrayBase, ArrayINT, ArrayFLOAT, ArraySTRING,
                            StateArrayBase, StateArrayINT, StateArrayFLOAT, StateArraySTRING)
