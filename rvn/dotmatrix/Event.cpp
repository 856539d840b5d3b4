/*
 * Implements display events and their helpers: comparing, describing, saving and loading pending
 * end-report entries, the map orders for animations and runtime messages, and the Event's own
 * setup. DescribeType registers the editable properties, the emit_on_this slot and seven signals,
 * whose indices go into statics shared by every Event. At setup, InitializeGeometry checks the
 * score node name against the table, and Initialize registers the event with the display layer.
 * Later, emit_on_this hands the event's name and the caller's data to the referenced queued
 * interface.
 */
#include "rvn/dotmatrix/Event.h"

#include "jy/core/Log.h"
#include "rvn/dotmatrix/DMInterface.h"
#include "rvn/dotmatrix/DotMatrix.h"
#include "rvn/dotmatrix/ScriptMessages.h"
#include "rvn/dotmatrix/VXFont.h"
#include "rvn/lights/LightControllers.h"
#include "rvn/sound/SampleBase.h"
#include "vornix/VXEngine.h"
#include "vornix/VXInterface.h"

extern Jy::Log log_dotmatrix;

namespace {

// Events match by name, not by pointer. Two null events match each other; a null event never
// matches a non-null one.
bool SameName(const Event* a, const Event* b) {
  if (a == nullptr || b == nullptr) return a == b;
  return VXCompareStr(a->GetName(), b->GetName()) == 0;
}

// Compares length first, then every UCS-2 unit, so two empty texts are equal.
bool SameText(const VXUcs2& a, const VXUcs2& b) {
  if (a.length != b.length) return false;
  for (std::int32_t i = 0; i < a.length; ++i) {
    if (a.data[i] != b.data[i]) return false;
  }
  return true;
}

// Function-local statics are built on first use and shared by every entry provider call.
VXObjectPVPEvent& EventProvider() {
  static VXObjectPVPEvent provider;
  return provider;
}

VXUcs2PVP& TextProvider() {
  static VXUcs2PVP provider;
  return provider;
}

}  // namespace

// --- DMIEventEntry -----------------------------------------------------------

bool DMIEventEntry::operator==(const DMIEventEntry& other) const {
  // Both the event name and the data text must match; see SameName and SameText.
  return SameName(event, other.event) && SameText(data, other.data);
}

VXStr VXDMIEventEntryPVP::ToStringValue(VXEngine* engine, const DMIEventEntry& value) {
  // The empty entry prints as "None" rather than as braces.
  if (value.event == nullptr) return VXStr::Ref("None");
  Jy::String text;
  const VXStr data = TextProvider().ToString(engine, &value.data);
  // For example, event "Bonus" with data "5" gives "{Bonus,5}".
  text.format("{%n,%n}", value.event->GetName(), data);
  // The text is copied into engine storage, so the returned VXStr outlives the local buffer.
  return VXStorageOf(engine).Allocate(text.data, static_cast<std::uint32_t>(text.length));
}

void VXDMIEventEntryPVP::SaveTyped(DataBufferIOHandler& handler, const DMIEventEntry& value,
                                   std::uint32_t version) {
  // The event goes first and the text second. LoadTyped reads them in the same order, and the two
  // must stay in step.
  EventProvider().SaveTyped(handler, value.event, version);
  TextProvider().SaveTyped(handler, value.data, version);
}

void VXDMIEventEntryPVP::LoadTyped(VXEngine* engine, DataBufferIOHandler& handler, DMIEventEntry& value,
                                   std::uint32_t version) {
  EventProvider().LoadTyped(engine, handler, value.event, version);
  TextProvider().LoadTyped(engine, handler, value.data, version);
}

std::int32_t VXDMIEventEntryPVP::CompareValues(const DMIEventEntry& a, const DMIEventEntry& b) {
  // Entries are ordered by their event alone; the data text takes no part in the comparison.
  return EventProvider().Compare(&a.event, &b.event);
}

// --- map orders --------------------------------------------------------------

std::int32_t VXAnimationIndexOrder::compare(DotmatrixAnimation* const& a, DotmatrixAnimation* const& b) {
  // A null animation gets 0x10000, one past any 16-bit index, so it sorts after every indexed
  // animation. For example, index 3 against null gives -1.
  const std::uint32_t x = a != nullptr ? a->GetObjectIndex() : 0x10000u;
  const std::uint32_t y = b != nullptr ? b->GetObjectIndex() : 0x10000u;
  return x == y ? 0 : (x < y ? -1 : 1);
}

std::int32_t VXMsgSerialOrder::compare(const VXPtr<MsgBase>& a, const VXPtr<MsgBase>& b) {
  // A null message counts as serial 0, so it sorts before any message with a positive serial.
  const std::uint64_t x = a ? a->Serial : 0;
  const std::uint64_t y = b ? b->Serial : 0;
  return x == y ? 0 : (x < y ? -1 : 1);
}

// --- Event -------------------------------------------------------------------

void Event::DescribeType(VXTypeBuilder<Event>& type) {
  using E = Event;
  // The defaults given here are the same as the member initialisers in the class.
  type.Name("Event");
  type.Property<&E::target>("target", VX_PROVIDER(VXObjectPVPDMInterfaceBase, nullptr), 0);
  type.Property<&E::OnlyShowIfAvailable>("OnlyShowIfAvailable", VX_PROVIDER(VXBoolPVP, true), 0);
  type.Property<&E::messageClip>("messageClip", VX_PROVIDER(VXObjectPVPDotmatrixMessageClip, nullptr), 0);
  type.Property<&E::alwaysPlaySound>("alwaysPlaySound", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&E::disableForward>("disableForward", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&E::endReport_Only_NaturalDeath>("endReport_Only_NaturalDeath", VX_PROVIDER(VXBoolPVP, false),
                                                 0);
  type.Property<&E::msg>("msg", VX_PROVIDER(VXObjectPVPMessageBase, nullptr), 0);
  type.Property<&E::lamp>("lamp", VX_PROVIDER(VXObjectPVPLightControllerBase, nullptr), 0);
  type.Property<&E::animation>("animation", VX_PROVIDER(VXObjectPVPDotmatrixAnimation, nullptr), 0);
  type.Property<&E::sound>("sound", VX_PROVIDER(VXObjectPVPSampleBase, nullptr), 0);
  type.Property<&E::score>("score", VX_PROVIDER(VXInt64PVP, 0), 0);
  type.Property<&E::scoreGeometry>("scoreGeometry", VX_PROVIDER(VXStringPVP, ""), 0);
  type.Slot<&E::Onemit_on_this>("emit_on_this");
  // Signal indices are stored in statics, so every Event raises through the same indices.
  sEventSkipped = type.Signal<VXVoid>("eventSkipped");
  sEmitted = type.Signal<DMI_AND_Data_Ref>("emitted");
  sAnimEnd = type.Signal<DMI_AND_Data_Ref>("anim_end");
  sMsgEnd = type.Signal<DMI_AND_Data_Ref>("msg_end");
  sAnimCleared = type.Signal<DMI_AND_Data_Ref>("anim_cleared");
  sMsgCleared = type.Signal<DMI_AND_Data_Ref>("msg_cleared");
  sLastMessageEnd = type.Signal<DMI_AND_Data_Ref>("last_message_end");
}

bool Event::IsBall(const VXStr& name) {
  // The length is checked first, so "BALLS" or "BAL" fail before any character is compared.
  if (name.length != 4) return false;
  const char* ball = "BALL";
  for (std::int32_t i = 0; i < 4; ++i) {
    char c = name.data[i];
    // Only ASCII lower case is folded, so "Ball" and "bAlL" both match.
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != ball[i]) return false;
  }
  return true;
}

namespace {

DotMatrixTable* TableOf(const VXTarget& object) {
  // Returns null when the engine has no display layer or the layer has no table.
  DotMatrix* layer = DotMatrix::Find(object.GetEngine());
  return layer != nullptr ? layer->GetTable() : nullptr;
}

}  // namespace

void Event::InitializeGeometry() {
  // Skips when the score is zero or negative, or when no node is named.
  if (score < 1 || scoreGeometry.length == 0) return;
  if (IsBall(scoreGeometry)) {
    // A ball name is cleared, so later ScoreNode calls return null at once.
    scoreGeometry = VXStr();
    return;
  }
  DotMatrixTable* table = TableOf(*this);
  // The lookup result is discarded here. ScoreNode repeats the lookup, passing false, on every
  // call.
  if (table != nullptr) table->FindScoreNode(scoreGeometry.view(), true);
}

void Event::Initialize() {
  DotMatrix* layer = DotMatrix::Find(GetEngine());
  if (layer != nullptr) layer->RegisterEvent(this);
}

Jy::Fp::Space* Event::ScoreNode() {
  if (scoreGeometry.length == 0 || IsBall(scoreGeometry)) return nullptr;
  DotMatrixTable* table = TableOf(*this);
  return table != nullptr ? table->FindScoreNode(scoreGeometry.view(), false) : nullptr;
}

VXUcs2 Event::ScoreData(const VXUcs2& data) {
  // Non-empty data always wins. An empty data text with a zero score stays empty.
  if (data.length != 0 || score == 0) return data;
  // Otherwise the score becomes the data text.
  return SignedPoint2Str(GetEngine(), score, true);
}

void Event::Onemit_on_this(const DMI_AND_Data_Ref& ref) {
  if (ref.interface == nullptr) {
    // The warning is logged once per Event. The flag is never cleared in this code, so later
    // raises without an interface return silently.
    if (!mLoggedNoInterface) {
      JY_LOG(log_dotmatrix, Jy::logWarning, "%n: raised on a reference without an interface; ignored",
             GetName());
      mLoggedNoInterface = true;
    }
    return;
  }
  // The event's own name is raised on the interface, together with the caller's data unchanged.
  ref.interface->CallEvent(GetName(), ref.data);
}
