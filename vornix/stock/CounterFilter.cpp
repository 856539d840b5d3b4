#include "vornix/stock/CounterFilter.h"

VXStr VXExpressionList::GetLabel(std::uint32_t index) {
  static const char* const kLabels[kCount] = {"First Occurrence (=)", "Every Occurrence (mod)",
                                              ">= Occurrence",        "> Occurrence",
                                              "< Occurrence",         "<= Occurrence"};
  return VXStr::Ref(index < kCount ? kLabels[index] : "");
}

void CounterFilterBase::DescribeType(VXTypeBuilder<CounterFilterBase>& type) {
  type.Name("CounterFilterBase").BaseType(true);
  type.Property<&CounterFilterBase::counter>("counter", VX_PROVIDER(VXIntPVP, 0), 3);
  type.Property<&CounterFilterBase::expression>("expression", VX_PROVIDER(VXExpressionPVP, 0), 0);
  type.Property<&CounterFilterBase::limit>("limit", VX_PROVIDER(VXInt64PVP, 1), 2);
  type.Slot<&CounterFilterBase::Onreset>("reset");
  type.Slot<&CounterFilterBase::OnresetCounter>("resetCounter");
  type.Slot<&CounterFilterBase::OnsetLimit>("setLimit");
  sCount = type.Signal<std::int64_t>("count");
}

bool CounterFilterBase::Evaluate() const {
  const std::int64_t count = counter;
  switch (expression) {
    case kFirst:
      return limit == count;
    case kEvery:
      // A negative limit acts as its magnitude; the count is positive here,
      // so the remainder cannot overflow.
      return count >= 1 && limit != 0 && count % limit == 0;
    case kAtMost:
      return limit >= count;
    case kBefore:
      return limit > count;
    case kAfter:
      return limit < count;
    case kFrom:
      return limit <= count;
    default:
      return false;
  }
}

bool CounterFilterBase::Count() {
  // The 32-bit count wraps past its largest value.
  counter = static_cast<std::int32_t>(static_cast<std::uint32_t>(counter) + 1u);
  const std::int64_t count = counter;
  Raise(sCount, count);
  // A receiver of "count" may have changed the counter or the limit.
  return Evaluate();
}
