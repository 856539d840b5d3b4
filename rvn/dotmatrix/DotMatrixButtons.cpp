/*
 * Describes the buttons class to the script types: its On switch with the two slots that set it,
 * and eight argument-free signals, one per button press and release.
 */
#include "rvn/dotmatrix/DotMatrixButtons.h"

#include <initializer_list>

void DotMatrixButtons::DescribeType(VXTypeBuilder<DotMatrixButtons>& type) {
  type.Name("DotMatrixButtons");
  type.Property<&DotMatrixButtons::On>("On", VX_PROVIDER(VXBoolPVP, false));
  type.Slot<&DotMatrixButtons::OnOn>("On");
  type.Slot<&DotMatrixButtons::OnOff>("Off");
  for (const char* name : {"RightPressed", "LeftPressed", "OkPressed", "CancelPressed", "RightReleased",
                           "LeftReleased", "OkReleased", "CancelReleased"}) {
    type.Signal<VXVoid>(name);
  }
}

VX_DEFINE_TYPE_REGISTRATION(RegisterDotMatrixButtonsTypes, DotMatrixButtons)
