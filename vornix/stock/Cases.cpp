/*
 * Registers the collector, diverter and case bases with their slots and signals, and holds two
 * routing steps: DiverterX turns a number into one trigger, and StateCaseBase picks the output
 * from a state holder's state before handing the value to CallSignalSignals.
 */
#include "vornix/stock/Cases.h"

#include <algorithm>

void Collector::DescribeType(VXTypeBuilder<Collector>& type) {
  type.Name("Collector").Sizes(2, 4, 8, 10, 16, 24, 32, 64, 128);
  // The family is numbered from 0 and first is its first slot, so slot first + port is the input
  // for port.
  const std::int32_t first = type.SlotFamily<&Collector::OnSelect>("Select_", kInputs, 0);
  // Its numbers have at least two digits: Select_00 .. Select_09, Select_10.
  for (std::int32_t port = 0; port < 10; ++port)
    type.Desc().slots[first + port].name = VXNumberedName("Select_0", port);
  sOutput = type.Signal<std::int64_t>("Output");
}

void DiverterX::DescribeType(VXTypeBuilder<DiverterX>& type) {
  type.Name("DiverterX").Sizes(2, 4, 8, 10, 16, 32, 64, 128, 256).SizeLimit(kOutputs);
  type.Slot<&DiverterX::Onselect>("select");
  sValue0 = type.SignalFamily<VXVoid>("Value_", kOutputs, 0);
  sElse = type.Signal<VXVoid>("Else");
}

// Negative values and values at or above the size go to Else: with size 4, select 3 fires Value_3
// and select 4 fires Else.
void DiverterX::Onselect(const std::int64_t& value) {
  if (value >= 0 && value < GetSize()) {
    Raise(sValue0 + static_cast<std::int32_t>(value));
  } else {
    Raise(sElse);
  }
}

void CaseBase::DescribeType(VXTypeBuilder<CaseBase>& type) {
  type.Name("Case").BaseType(true);
  type.Property<&CaseBase::currentCase>("Case", VX_PROVIDER(VXIntPVP, 0), 3);
  type.Property<&CaseBase::skipHotseat>("SkipHotseat", VX_PROVIDER(VXBoolPVP, false));
  type.Slot<&CaseBase::Oncase>("case");
}

// An out-of-range value is ignored and the current case kept.
void CaseBase::Oncase(const std::int64_t& value) {
  if (value >= 0 && value < GetSize()) currentCase = static_cast<std::int32_t>(value);
}

void StateCaseBase::DescribeType(VXTypeBuilder<StateCaseBase>& type) {
  type.Name("StateCaseBase").SizeLimit(kOutputs);
  type.Property<&StateCaseBase::stateHolder>("StateHolder", VX_PROVIDER(VXObjectPVPStateHolder, nullptr));
  type.Property<&StateCaseBase::rangeCheck>("RangeCheck", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&StateCaseBase::onlyWarningInRangeCheck>("onlyWarningInRangeCheck",
                                                         VX_PROVIDER(VXBoolPVP, false));
  sOutOfRange = type.Signal<VXVoid>("outOfRange");
}

void StateCaseBase::Select(const void* value) {
  if (stateHolder == nullptr) return;
  const std::int32_t state = stateHolder->GetState();
  // Clamps the state into 0 .. size - 1: with size 4, state 6 gives 3 and state -2 gives 0.
  const std::int32_t index = std::max(std::min(state, static_cast<std::int32_t>(GetSize()) - 1), 0);
  // With the range check a clamped state is refused on outOfRange; without it the value leaves on
  // the nearest edge output.
  if (rangeCheck && index != state) {
    Raise(sOutOfRange);
    return;
  }
  CallSignalSignals(index, value);
}
