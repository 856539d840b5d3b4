/*
 * Describes the script's table-nudge object: two float strengths, X and Y, each defaulting to 0.5,
 * setter slots for them, and a nudge slot that hands both to the owning table.
 */
#include "rvn/runtime/TableNudgeInterface.h"

#include "rvn/runtime/VXTable.h"

void TableNudgeInterface::DescribeType(VXTypeBuilder<TableNudgeInterface>& type) {
  type.Name("TableNudgeInterface");
  type.Property<&TableNudgeInterface::X>("X", VX_PROVIDER(VXFloatPVP, 0.5f));
  type.Property<&TableNudgeInterface::Y>("Y", VX_PROVIDER(VXFloatPVP, 0.5f));
  type.Slot<&TableNudgeInterface::OnsetX>("setX");
  type.Slot<&TableNudgeInterface::OnsetY>("setY");
  type.Slot<&TableNudgeInterface::Onnudge>("nudge");
}

void TableNudgeInterface::Onnudge() {
  // When the object's engine is not a VXTable, the slot does nothing.
  if (auto* table = dynamic_cast<VXTable*>(GetEngine())) table->Nudge(X, Y);
}
