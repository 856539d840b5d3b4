/*
 * Forwards values one way, from an ExternalSlot to its paired ExternalSignal. Each slot raises the
 * matching signal id on the partner, and those ids are filled in by ExternalSignal::DescribeType
 * and stay -1 until it runs. The pairing is held as two reciprocal raw pointers, which Pair and
 * both destructors keep consistent.
 */
#include "rvn/system/ExternalSignals.h"

void ExternalSlot::DescribeType(VXTypeBuilder<ExternalSlot>& type) {
  type.Name("ExternalSlot").SaveVersions(34, 0xFFFFFFFF);
  type.Slot<&ExternalSlot::OnVoid>("Void");
  type.Slot<&ExternalSlot::OnBoolean>("Boolean");
  type.Slot<&ExternalSlot::OnInt>("Int");
  type.Slot<&ExternalSlot::OnFloat>("Float");
  type.Slot<&ExternalSlot::OnString>("String");
}

void ExternalSignal::DescribeType(VXTypeBuilder<ExternalSignal>& type) {
  type.Name("ExternalSignal").SaveVersions(34, 0xFFFFFFFF);
  sVoid = type.Signal<VXVoid>("Void");
  sBoolean = type.Signal<bool>("Boolean");
  sInt = type.Signal<std::int64_t>("Int");
  sFloat = type.Signal<float>("Float");
  sString = type.Signal<VXUcs2>("String");
}

ExternalSlot::~ExternalSlot() {
  // The partner's pointer is cleared only if it still points back here, so a partner already
  // paired elsewhere keeps its new link.
  if (mPartner != nullptr && mPartner->mPartner == this) mPartner->mPartner = nullptr;
}

ExternalSignal::~ExternalSignal() {
  if (mPartner != nullptr && mPartner->mPartner == this) mPartner->mPartner = nullptr;
}

void ExternalSlot::Pair(ExternalSlot* slot, ExternalSignal* signal) {
  // Each end's old partner loses its back-pointer first; passing null for one end just unpairs the
  // other, as in Pair(slot, nullptr).
  if (slot != nullptr && slot->mPartner != nullptr && slot->mPartner->mPartner == slot)
    slot->mPartner->mPartner = nullptr;
  if (signal != nullptr && signal->mPartner != nullptr && signal->mPartner->mPartner == signal)
    signal->mPartner->mPartner = nullptr;
  if (slot != nullptr) slot->mPartner = signal;
  if (signal != nullptr) signal->mPartner = slot;
}

void ExternalSlot::OnVoid() {
  if (mPartner != nullptr) mPartner->Raise(ExternalSignal::sVoid);
}

void ExternalSlot::OnBoolean(const bool& value) {
  if (mPartner != nullptr) mPartner->Raise(ExternalSignal::sBoolean, value);
}

void ExternalSlot::OnInt(const std::int64_t& value) {
  if (mPartner != nullptr) mPartner->Raise(ExternalSignal::sInt, value);
}

void ExternalSlot::OnFloat(const float& value) {
  if (mPartner != nullptr) mPartner->Raise(ExternalSignal::sFloat, value);
}

void ExternalSlot::OnString(const VXUcs2& value) {
  if (mPartner != nullptr) mPartner->Raise(ExternalSignal::sString, value);
}
