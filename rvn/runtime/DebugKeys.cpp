/*
 * Gives the script its debug keys and its development slots. A DebugKeys object upper-cases its
 * Key once, registers itself with the running table when it initialises, and fires its signals on
 * a press. TableDebugInterface finds the running table in Initialize and forwards each slot to it,
 * so before that call, or under an engine that is not a VXTable, every slot does nothing. The save
 * slot is one buffer that a save replaces and a load reads from the start.
 */
#include "rvn/runtime/DebugKeys.h"

#include "vornix/DataBufferIOHandler.h"

// ---------------------------------------------------------------- DebugKeys

void DebugKeys::DescribeType(VXTypeBuilder<DebugKeys>& type) {
  type.Name("DebugKeys");
  type.Property<&DebugKeys::Key>("Key", VX_PROVIDER(VXStringPVP, ""), 0);
  type.Property<&DebugKeys::xbox36_key_sequence_ABXYUDLR>("xbox36_key_sequence_ABXYUDLR",
                                                          VX_PROVIDER(VXStringPVP, ""), 0);
  // The signal numbers are static, so every DebugKeys object raises the same pair.
  sPressed = type.Signal<VXVoid>("pressed");
  sReleased = type.Signal<VXVoid>("released");
}

void DebugKeys::Initialize() {
  RegisterProcessable();
  // The key's own copy, upper-cased: a-z only.
  if (Key.length > 0) {
    // For example "f5" becomes "F5"; any character outside a to z is kept as it is.
    Jy::String upper(Key.view());
    for (std::int32_t i = 0; i < upper.length; ++i) {
      char& c = upper.writableData()[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    // The copy lives in the engine's storage, so Key stays valid after the local string goes away.
    Key = VXStorageOf(GetEngine()).Allocate(upper.data, static_cast<std::uint32_t>(upper.length));
  }
  auto* table = dynamic_cast<VXTable*>(GetEngine());
  if (table == nullptr) return;
  table->RegisterDebugKey(this, this, xbox36_key_sequence_ABXYUDLR.view());
  // Key "7" is registered under both the controller sequence and "7"; "F5" only under the
  // controller sequence.
  if (Key.length > 0 && (Key.data[0] == ' ' || (Key.data[0] >= '0' && Key.data[0] <= '9')))
    table->RegisterDebugKey(this, this, Key.view());
}

void DebugKeys::Press() {
  if (!IsActive()) return;
  Raise(sPressed);
  // Both signals fire in the same call, so one press is a whole press and release.
  if (GetConnection(static_cast<std::uint32_t>(sReleased)).target != nullptr) Raise(sReleased);
}

// ---------------------------------------------------------------- TableDebugInterface

void TableDebugInterface::DescribeType(VXTypeBuilder<TableDebugInterface>& type) {
  using T = TableDebugInterface;
  type.Name("TableDebugInterface");
  type.Slot<&T::Ondump>("dump");
  type.Slot<&T::Onom>("om");
  type.Slot<&T::OnsetPause>("setPause");
  type.Slot<&T::OnsetGodMode>("setGodMode");
  type.Slot<&T::OnpauseToggle>("pauseToggle");
  type.Slot<&T::OntoggleGodMode>("toggleGodMode");
  type.Slot<&T::OnsetSpeed>("setSpeed");
  type.Slot<&T::OndebugSave>("debugSave");
  type.Slot<&T::OndebugLoad>("debugLoad");
  type.Slot<&T::OnOMG>("OMG");
  type.Slot<&T::OnreloadGL>("reloadGL");
  type.Slot<&T::OnreloadGLAndLoadLastSave>("reloadGL_and_LoadLastSave");
  sSaveTheBall = type.Signal<std::int64_t>("GOD_SaveTheBall");
  sNotSaveTheBall = type.Signal<std::int64_t>("GOD_NotSaveTheBall");
}

void TableDebugInterface::Initialize() { mTable = dynamic_cast<VXTable*>(GetEngine()); }

void TableDebugInterface::Onom() {
  if (mTable != nullptr) mTable->StartOpMenu();
}

void TableDebugInterface::OnsetPause(const bool& on) {
  if (mTable != nullptr) mTable->SetDebugPause(on);
}

void TableDebugInterface::OnsetGodMode(const bool& on) {
  if (mTable != nullptr) mTable->SetGodMode(on);
}

void TableDebugInterface::OnpauseToggle() {
  if (mTable == nullptr) return;
  // The state is dumped only when the pause starts, not when it ends.
  const bool pause = !mTable->GetDebugPause();
  mTable->SetDebugPause(pause);
  if (pause) mTable->DumpState();
}

void TableDebugInterface::OntoggleGodMode() {
  if (mTable != nullptr) mTable->SetGodMode(!mTable->GetGodMode());
}

void TableDebugInterface::OnsetSpeed(const float& scale) {
  if (mTable != nullptr) mTable->SetTimeScale(scale);
}

void TableDebugInterface::OndebugSave() {
  if (mTable == nullptr) return;
  PlatformLib::PPtr<PlatformLib::DataBuffer> slot(new PlatformLib::DataBuffer(kSlotBytes));
  DataBufferIOHandler out(slot);
  if (!mTable->GetStoredState(out, true)) return;
  // Trimmed to the bytes written, so a load reads only the state.
  slot->SetLength(static_cast<std::int32_t>(out.GetPosition()));
  mHeld = slot;
}

void TableDebugInterface::OndebugLoad() {
  if (mTable == nullptr || mHeld.Get() == nullptr) return;
  DataBufferIOHandler in(mHeld);
  mTable->SetStoredState(in, true);
}
