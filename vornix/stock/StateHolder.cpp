/*
 * Registers StateGetter and answers "getState" by raising its holder's whole-number state.
 */
#include "vornix/stock/StateHolder.h"

void StateGetter::DescribeType(VXTypeBuilder<StateGetter>& type) {
  type.Name("StateGetter");
  type.Property<&StateGetter::stateHolder>("stateHolder", VX_PROVIDER(VXObjectPVPStateHolder, nullptr));
  type.Slot<&StateGetter::OngetState>("getState");
  sState = type.Signal<std::int64_t>("state");
}

void StateGetter::OngetState() {
  if (stateHolder == nullptr) return;
  // GetState returns 32 bits, widened here for the 64-bit signal.
  const std::int64_t state = stateHolder->GetState();
  Raise(sState, state);
}
