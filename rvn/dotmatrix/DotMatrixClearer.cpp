/*
 * Describes the clearer's two arm states, its ignore flag and its slots to the script types, and
 * walks the display layer's list clearing interfaces once both arms are up, whichever arm rose
 * last starting the walk.
 */
#include "rvn/dotmatrix/DotMatrixClearer.h"

#include "rvn/dotmatrix/DotMatrix.h"

void DotMatrixClearer::DescribeType(VXTypeBuilder<DotMatrixClearer>& type) {
  using C = DotMatrixClearer;
  type.Name("DotMatrixClearer");
  type.Property<&C::State1>("State1", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&C::State2>("State2", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&C::ignore_unclearable_background_interfaces>("ignore_unclearable_background_interfaces",
                                                              VX_PROVIDER(VXBoolPVP, false));
  type.Slot<&C::Onclear>("clear");
  type.Slot<&C::Onarm_1_up>("arm_1_up");
  type.Slot<&C::Onarm_1_down>("arm_1_down");
  type.Slot<&C::Onarm_2_up>("arm_2_up");
  type.Slot<&C::Onarm_2_down>("arm_2_down");
}

void DotMatrixClearer::Onclear() {
  DotMatrix* layer = DotMatrix::Find(GetEngine());
  if (layer == nullptr) return;
  // By position over the live list: a cleared interface leaves it, and the
  // one that followed, now at its place, is passed over.
  for (std::int32_t i = 0; i < layer->GetInterfaceCount(); ++i) {
    DMInterfaceBase* interface = layer->GetInterface(i);
    if (interface->userClearAllowed) {
      interface->Clear();
    } else if (!ignore_unclearable_background_interfaces) {
      // An interface the player may not clear ends the walk, unless the flag lets the walk pass
      // over it.
      return;
    }
    // Checked after the clear, so an interface that stops processing is still cleared, when
    // allowed, before the walk ends.
    if (interface->stopProcess) return;
  }
}

void DotMatrixClearer::Onarm_1_up() {
  State1 = true;
  // Clears only while the other arm is still up; an arm down in between resets its state.
  if (State2) Onclear();
}

void DotMatrixClearer::Onarm_2_up() {
  State2 = true;
  if (State1) Onclear();
}
