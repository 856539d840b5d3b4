/*
 * Lets the table script drive the host's script-controlled dot-matrix mode. On, Size and Position
 * choices are kept in three properties, and while On is true they are pushed into the host's
 * operatorMenuDisplaySize and operatorMenuDisplayPosition, brought into range by Size and
 * Position. EnterMode switches the host to operatorMenuScriptDisplay and writes the defaults, so
 * every caller writes the recorded choice after it. PostLoad reapplies the saved state after
 * loading, and the palette slot works only while On.
 */
#include "rvn/system/DotMatrixHandler.h"

#include <algorithm>

#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/runtime/VXTable.h"
#include "table/PlayTable.h"

void DotMatrixHandler::DescribeType(VXTypeBuilder<DotMatrixHandler>& type) {
  using H = DotMatrixHandler;
  type.Name("DotMatrixHandler");
  type.Property<&H::On>("On", VX_PROVIDER(VXBoolPVP, false), 3);
  type.Property<&H::last_size>("last_size", VX_PROVIDER(VXInt64PVP, kDefaultSize), 3);
  type.Property<&H::last_pos>("last_pos", VX_PROVIDER(VXInt64PVP, kDefaultPosition), 3);
  type.Slot<&H::OnOn>("On");
  type.Slot<&H::OnOff>("Off");
  type.Slot<&H::OnSize<0>>("DMD_size_OFF");
  type.Slot<&H::OnSize<1>>("DMD_size_Small");
  type.Slot<&H::OnSize<2>>("DMD_size_Medium");
  type.Slot<&H::OnSize<3>>("DMD_size_Large");
  type.Slot<&H::OnPosition<-1>>("DMD_Position_Center");
  type.Slot<&H::OnPosition<0>>("DMD_Position_topLeft");
  type.Slot<&H::OnPosition<1>>("DMD_Position_topCenter");
  type.Slot<&H::OnPosition<2>>("DMD_Position_topRight");
  type.Slot<&H::OnPosition<3>>("DMD_Position_bottomLeft");
  type.Slot<&H::OnPosition<4>>("DMD_Position_bottomRight");
  type.Slot<&H::OnsetDotmatrixColorPreset>("setDotmatrixColorPreset");
}

VXTable* DotMatrixHandler::Table() { return dynamic_cast<VXTable*>(GetEngine()); }

PlayTable* DotMatrixHandler::Host() {
  VXTable* table = Table();
  return table != nullptr ? table->GetHost() : nullptr;
}

std::int32_t DotMatrixHandler::Size() const {
  // Any stored value outside 0..3 reads as kDefaultSize; for example a loaded last_size of 7
  // yields 3.
  return last_size >= 0 && last_size <= 3 ? static_cast<std::int32_t>(last_size)
                                          : static_cast<std::int32_t>(kDefaultSize);
}

std::int32_t DotMatrixHandler::Position() const {
  // Codes outside -1..4 read as kDefaultPosition, so a loaded 9 yields -1.
  return last_pos >= -1 && last_pos <= 4 ? static_cast<std::int32_t>(last_pos)
                                         : static_cast<std::int32_t>(kDefaultPosition);
}

void DotMatrixHandler::EnterMode(PlayTable& host) {
  if (VXTable* table = Table()) table->SetOperatorMenuMode(operatorMenuScriptDisplay);
  host.operatorMenuDisplayPosition = static_cast<std::int32_t>(kDefaultPosition);
  host.operatorMenuDisplaySize = static_cast<std::int32_t>(kDefaultSize);
}

void DotMatrixHandler::Initialize() {
  // One handler per table; a second one is passed over like any singleton.
  GetEngine()->GetTypeManager().GetSingleton(VXStr::Ref("DotMatrixHandler"));
}

void DotMatrixHandler::Reset() {
  On = false;
  last_size = kDefaultSize;
  last_pos = kDefaultPosition;
}

bool DotMatrixHandler::PostLoad() {
  PlayTable* host = Host();
  if (host == nullptr) return false;
  // The mode is changed only when the host shows no operator menu or already shows the script
  // display; any other mode is left as it is.
  if (host->operatorMenuMode == operatorMenuNone || host->operatorMenuMode == operatorMenuScriptDisplay) {
    if (On) {
      EnterMode(*host);
    } else if (VXTable* table = Table()) {
      table->SetOperatorMenuMode(operatorMenuNone);
    }
  }
  // The properties are rewritten in range so later reads and saves see valid codes, and these
  // writes follow EnterMode so they replace its defaults.
  if (On) {
    // A stored state is outside data: a code it does not know is the default.
    last_size = Size();
    last_pos = Position();
    host->operatorMenuDisplaySize = Size();
    host->operatorMenuDisplayPosition = Position();
  }
  return false;
}

void DotMatrixHandler::OnOn() {
  On = true;
  PlayTable* host = Host();
  if (host == nullptr) return;
  EnterMode(*host);
  // Must follow EnterMode, which has just written the defaults.
  host->operatorMenuDisplaySize = Size();
  host->operatorMenuDisplayPosition = Position();
}

void DotMatrixHandler::OnOff() {
  On = false;
  // The recorded size and position stay, so a later On restores them.
  if (VXTable* table = Table()) table->SetOperatorMenuMode(operatorMenuNone);
}

void DotMatrixHandler::SetSize(std::int64_t size) {
  // The raw value is stored and Size maps it to the default only when read; while Off, nothing
  // reaches the host.
  last_size = size;
  PlayTable* host = Host();
  if (On && host != nullptr) host->operatorMenuDisplaySize = Size();
}

void DotMatrixHandler::SetPosition(std::int64_t position) {
  last_pos = position;
  PlayTable* host = Host();
  if (On && host != nullptr) host->operatorMenuDisplayPosition = Position();
}

void DotMatrixHandler::OnsetDotmatrixColorPreset(const std::int64_t& palette) {
  VXTable* table = Table();
  PlayTable* host = Host();
  // Nothing happens while Off, or without a table, host or dot matrix.
  if (!On || table == nullptr || host == nullptr || table->GetDotMatrix() == nullptr) return;
  // Also skipped whenever the host's multiPlayerIndex(-1) is non-negative.
  if (host->multiPlayerIndex(-1) >= 0) return;
  // The palette is clamped to 0..7: 12 becomes 7 and -3 becomes 0.
  table->GetDotMatrix()->SetDMDPalette(static_cast<std::int32_t>(std::clamp<std::int64_t>(palette, 0, 7)));
}
