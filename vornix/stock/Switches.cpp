/*
 * Registers the switch, const-switch, diverter and state-router types and implements their
 * routing. Each HandleInput scans the outputs from the highest index down and fires the first
 * whose threshold matches, so when several match, the highest-numbered one wins. The state
 * variants read the value from their StateHolder on every input and fall back to "Else".
 */
#include "vornix/stock/Switches.h"

void SwitchBase::DescribeType(VXTypeBuilder<SwitchBase>& type) {
  type.Name("SwitchBase").SizeLimit(kOutputs);
  type.Property<&SwitchBase::position>("Value", VX_PROVIDER(VXFloatPVP, 0.0f));
  type.Slot<&SwitchBase::OnsetValue>("setValue");
  type.Slot<&SwitchBase::OnintSetValue>("intSetValue");
}

void SwitchBase::HandleInput(const void* value) {
  // By port from the top, not by threshold value.
  for (std::int32_t i = GetSize() - 1; i >= 0; --i) {
    const float limit = GetLimit(static_cast<std::uint32_t>(i));
    // Example: limits 1 and 5 on ports 1 and 2 with position 3. Index 1 fails because 3 < 5, so
    // index 0 fires Signal1. Limits below kSetBound are skipped.
    if (limit >= kSetBound && position >= limit) {
      CallSignal(i, value);
      return;
    }
  }
}

// The const switches' thresholds are saved only in states up to version 8.
constexpr std::uint32_t kConstSwitchLastVersion = 8;

void ConstSwitchINT::DescribeType(VXTypeBuilder<ConstSwitchINT>& type) {
  Describe(type, "ConstSwitchINT", VX_PROVIDER(VXInt64PVP, kUnset), kConstSwitchLastVersion);
}
void ConstSwitchFLOAT::DescribeType(VXTypeBuilder<ConstSwitchFLOAT>& type) {
  Describe(type, "ConstSwitchFLOAT", VX_PROVIDER(VXFloatPVP, kUnset), kConstSwitchLastVersion);
  type.SaveVersions(8, 0xFFFFFFFF);
}
// The diverters pass the largest uint32 as last version, so their thresholds have no upper version
// bound.
void ConstDiverterVOID::DescribeType(VXTypeBuilder<ConstDiverterVOID>& type) {
  Describe(type, "ConstDiverterVOID", VX_PROVIDER(VXInt64PVP, kUnset), 0xFFFFFFFF);
}
void ConstDiverterINT::DescribeType(VXTypeBuilder<ConstDiverterINT>& type) {
  Describe(type, "ConstDiverterINT", VX_PROVIDER(VXInt64PVP, kUnset), 0xFFFFFFFF);
}

void StateDiverterBase::DescribeType(VXTypeBuilder<StateDiverterBase>& type) {
  type.Name("StateDiverterBase").BaseType(true).SizeLimit(kOutputs);
  type.Property<&StateDiverterBase::stateHolder>("StateHolder", VX_PROVIDER(VXObjectPVPStateHolder, nullptr),
                                                 0);
  type.PropertyFamily<&StateDiverterBase::limits>("limit_", 1, VX_PROVIDER(VXFloatPVP, kUnsetThreshold), 0);
}

void StateDiverterBase::HandleInput(const void* value) {
  if (stateHolder == nullptr) return;
  const float state = stateHolder->GetStateF();
  // From engine version 8 on, only the lowest float counts as unset. Older tables also skip any
  // threshold up to -0.000001, so a limit of -1 never matches there, while 0 does.
  const float unset = GetEngine()->GetEngineVersion() > 7 ? kUnsetThreshold : kOldUnsetBound;
  for (std::int32_t k = GetSize(); k >= 1; --k) {
    const float limit = limits[k - 1];
    // Exact float equality: a state of 2 matches a limit of 2.0 but not 2.0001.
    if (limit > unset && state == limit) {
      CallSignalSignals(k - 1, value);
      return;
    }
  }
  CallElseSignal(value);
}

void StateSwitchBase::DescribeType(VXTypeBuilder<StateSwitchBase>& type) {
  type.Name("StateSwitchBase").BaseType(true).SizeLimit(kOutputs);
  type.Property<&StateSwitchBase::stateHolder>("StateHolder", VX_PROVIDER(VXObjectPVPStateHolder, nullptr),
                                               0);
  type.PropertyFamily<&StateSwitchBase::limits>("limit_", 1, VX_PROVIDER(VXFloatPVP, kUnsetThreshold), 0);
}

void StateSwitchBase::HandleInput(const void* value) {
  if (stateHolder == nullptr) return;
  const float state = stateHolder->GetStateF();
  for (std::int32_t k = GetSize(); k >= 1; --k) {
    const float limit = limits[k - 1];
    // Unlike the diverter, every limit other than exactly the lowest float counts, whatever the
    // engine version, and reaching it is enough.
    if (limit != kUnsetThreshold && state >= limit) {
      CallSignal(k - 1, value);
      return;
    }
  }
  CallElse(value);
}
