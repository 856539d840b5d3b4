/*
 * Emitter targets that raise display events on a queued interface (DMInterface). RaiseOn picks one
 * of three paths: forward when Busy reports the interface is occupied, otherwise a top raise or a
 * plain call. EventEmiter raises one key. EventEmiterNG raises up to four keys under the same
 * conditions. EventEmiterInterface only passes its slots on to an EventEmiter. ScoreingForwarder
 * first adds its score to the table, then raises its event with the score's text.
 */
#include "rvn/dotmatrix/EventEmitters.h"

#include "rvn/dotmatrix/DMInterface.h"
#include "vornix/VXInterface.h"

namespace {

// The raise an emitter's conditions ask for.
void RaiseOn(DMInterface* dmi, Event* key, const VXUcs2& data, bool forward, bool top) {
  // A missing interface or key makes every emitter slot a no-op.
  if (dmi == nullptr || key == nullptr) return;
  // Forwarding outranks topEvent. A busy interface gets the Event object, while the other two
  // paths pass only its name.
  if (forward) {
    dmi->ForwardEvent(key, data);
  } else if (top) {
    dmi->TopEvent(key->GetName(), data);
  } else {
    dmi->CallEvent(key->GetName(), data);
  }
}

bool Busy(const DMInterface* dmi, bool onlyIfNoAnim, bool onlyIfNoMessage) {
  // With no interface, or with both flags off, nothing counts as busy. For example,
  // only_if_no_other_anim with Anims.count 2 means busy, so the event is forwarded.
  if (dmi == nullptr) return false;
  return (onlyIfNoAnim && dmi->Anims.count != 0) || (onlyIfNoMessage && dmi->Messages.count != 0);
}

}  // namespace

// --- EventEmiter -------------------------------------------------------------

void EventEmiter::DescribeType(VXTypeBuilder<EventEmiter>& type) {
  using E = EventEmiter;
  type.Name("EventEmiter");
  type.Property<&E::key>("key", VX_PROVIDER(VXObjectPVPEvent, nullptr), 0);
  type.Property<&E::topEvent>("topEvent", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&E::only_if_no_other_message>("only_if_no_other_message", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&E::only_if_no_other_anim>("only_if_no_other_anim", VX_PROVIDER(VXBoolPVP, false), 0);
  type.Property<&E::data>("data", VX_PROVIDER(VXUcs2PVP, ""));
  type.Property<&E::DMI>("DMI", VX_PROVIDER(VXObjectPVPDMInterface, nullptr), 0);
  type.Slot<&E::Onemit>("emit");
  type.Slot<&E::OnemitWithData>("emitWithData");
  type.Slot<&E::OnsetData>("setData");
  type.Slot<&E::OnclearDMI>("clearDMI");
}

void EventEmiter::Onemit() {
  // When busy, the event is forwarded even if topEvent is set.
  RaiseOn(DMI, key, data, Busy(DMI, only_if_no_other_anim, only_if_no_other_message), topEvent);
}

void EventEmiter::OnemitWithData(const VXUcs2& text) {
  // The text replaces data until the next setData or Reset, so later plain emits reuse it.
  data = text;
  Onemit();
}

void EventEmiter::OnclearDMI() {
  if (DMI != nullptr) DMI->Clear();
}

// --- EventEmiterInterface ----------------------------------------------------

void EventEmiterInterface::DescribeType(VXTypeBuilder<EventEmiterInterface>& type) {
  using E = EventEmiterInterface;
  type.Name("EventEmiterInterface");
  type.Property<&E::key>("key", VX_PROVIDER(VXObjectPVPEvent, nullptr));
  type.Property<&E::emitter>("emitter", VX_PROVIDER(VXObjectPVPEventEmiter, nullptr));
  type.Slot<&E::Onemit>("emit");
  type.Slot<&E::OnemitWithData>("emitWithData");
  type.Slot<&E::OnsetData>("setData");
  type.Slot<&E::OnclearDMI>("clearDMI");
}

void EventEmiterInterface::Onemit() {
  // Each slot of this class does nothing while no emitter is set.
  if (emitter != nullptr) emitter->Onemit();
}

void EventEmiterInterface::OnemitWithData(const VXUcs2& text) {
  if (emitter != nullptr) emitter->OnemitWithData(text);
}

void EventEmiterInterface::OnsetData(const VXUcs2& text) {
  if (emitter != nullptr) emitter->OnsetData(text);
}

void EventEmiterInterface::OnclearDMI() {
  if (emitter != nullptr) emitter->OnclearDMI();
}

// --- EventEmiterNG -----------------------------------------------------------

void EventEmiterNG::DescribeType(VXTypeBuilder<EventEmiterNG>& type) {
  using E = EventEmiterNG;
  type.Name("EventEmiterNG").Sizes(1, 2, 3, 4);
  type.Property<&E::topEvent>("topEvent", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&E::only_if_no_other_message>("only_if_no_other_message", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&E::only_if_no_other_anim>("only_if_no_other_anim", VX_PROVIDER(VXBoolPVP, false));
  type.Property<&E::data>("data", VX_PROVIDER(VXUcs2PVP, ""));
  type.Property<&E::DMI>("DMI", VX_PROVIDER(VXObjectPVPDMInterface, nullptr));
  // "key_00" ... "key_03".
  type.PropertyFamily<&E::keys>("key_0", 0, VX_PROVIDER(VXObjectPVPEvent, nullptr));
  type.Slot<&E::Onemit>("emit");
  type.Slot<&E::OnemitWithData>("emitWithData");
  type.Slot<&E::OnsetData>("setData");
  type.Slot<&E::OnclearDMI>("clearDMI");
}

void EventEmiterNG::Onemit() {
  // Busy is evaluated once, before any key is raised. Raises of earlier keys therefore cannot
  // change how later keys are sent.
  const bool forward = Busy(DMI, only_if_no_other_anim, only_if_no_other_message);
  // The size comes from Sizes(1, 2, 3, 4) and is also capped at the array's four entries.
  const std::int32_t size = GetSize() < kMaxKeys ? GetSize() : kMaxKeys;
  // Null keys are skipped inside RaiseOn. Only key 0 can be a top raise. For example, size 3 with
  // topEvent set gives a top raise, then two calls.
  for (std::int32_t i = 0; i < size; ++i) RaiseOn(DMI, keys[i], data, forward, i == 0 && topEvent);
}

void EventEmiterNG::OnemitWithData(const VXUcs2& text) {
  data = text;
  Onemit();
}

void EventEmiterNG::OnclearDMI() {
  if (DMI != nullptr) DMI->Clear();
}

// --- ScoreingForwarder -------------------------------------------------------

void ScoreingForwarder::DescribeType(VXTypeBuilder<ScoreingForwarder>& type) {
  using F = ScoreingForwarder;
  type.Name("ScoreingForwarder");
  type.Property<&F::event>("event", VX_PROVIDER(VXObjectPVPEvent, nullptr));
  type.Property<&F::score>("score", VX_PROVIDER(VXInt64PVP, 100));
  type.Property<&F::scoreGeometry>("scoreGeometry", VX_PROVIDER(VXStringPVP, ""));
  type.Slot<&F::Onemit_on_this>("emit_on_this");
}

void ScoreingForwarder::InitializeGeometry() {
  // The node is cleared first, so a re-initialisation without geometry drops a node found earlier.
  mNode = nullptr;
  // Any non-zero score, negative included, looks up a node here.
  if (scoreGeometry.length == 0 || score == 0 || Event::IsBall(scoreGeometry)) return;
  DotMatrix* layer = DotMatrix::Find(GetEngine());
  DotMatrixTable* table = layer != nullptr ? layer->GetTable() : nullptr;
  if (table != nullptr) mNode = table->FindScoreNode(scoreGeometry.view(), true);
}

void ScoreingForwarder::Onemit_on_this(const DMI_AND_Data_Ref& ref) {
  DotMatrix* layer = DotMatrix::Find(GetEngine());
  DotMatrixTable* table = layer != nullptr ? layer->GetTable() : nullptr;
  // The score is added before the interface and event checks, so it counts even when nothing is
  // raised. mNode may be null.
  if (table != nullptr) table->AddScore(score, mNode, true);
  // The data text is the signed score, for example 100 by default.
  const VXUcs2 text = SignedPoint2Str(GetEngine(), score, true);
  DMInterface* dmi = ref.interface;
  if (dmi == nullptr || event == nullptr) return;
  // Any queued animation or message makes the interface busy, with no flags consulted.
  if (dmi->Anims.count != 0 || dmi->Messages.count != 0) {
    dmi->ForwardEvent(event, text);
  } else {
    dmi->CallEvent(event->GetName(), text);
  }
}
