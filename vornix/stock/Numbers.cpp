#include "vornix/stock/Numbers.h"

#include "jy/core/Log.h"

extern Jy::Log vornixLog;

void IntNumber::DescribeType(VXTypeBuilder<IntNumber>& type) {
  Describe(type, "IntNumber", VX_PROVIDER(VXInt64PVP, kUnset));
}

void FloatNumber::DescribeType(VXTypeBuilder<FloatNumber>& type) {
  Describe(type, "FloatNumber", VX_PROVIDER(VXFloatPVP, kUnset));
}

template <class C, class Base, class T>
void VXRangedNumber<C, Base, T>::Initialize() {
  // Table data can give bounds that cross; the clamp needs Min <= Max, so
  // the upper bound is raised as "setMinValue" would drag it.
  if (min > max) {
    JY_LOG(vornixLog, Jy::logWarning, "%n: Min is above Max; Max is raised to Min", this->GetName());
    max = min;
  }
  Base::Initialize();
  initialMin = min;
  initialMax = max;
}

template class VXRangedNumber<IntRangedNumber, IntNumber, std::int64_t>;
template class VXRangedNumber<FloatRangedNumber, FloatNumber, float>;

void IntRangedNumber::DescribeType(VXTypeBuilder<IntRangedNumber>& type) {
  DescribeRange(type, "IntRangedNumber", VX_PROVIDER(VXInt64PVP, 0), VX_PROVIDER(VXInt64PVP, 0));
}

void FloatRangedNumber::DescribeType(VXTypeBuilder<FloatRangedNumber>& type) {
  DescribeRange(type, "FloatRangedNumber", VX_PROVIDER(VXFloatPVP, 0.0f), VX_PROVIDER(VXFloatPVP, 0.0f));
}
