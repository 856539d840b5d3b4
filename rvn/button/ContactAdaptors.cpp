/*
 * Registers each contact adaptor's input slot and output signals, and implements the conversions
 * that need more than a field read: the ball index by pointer lookup in the running table, the
 * velocity text, the penetration depth and the 32-way copy.
 */
#include "rvn/button/ContactAdaptors.h"

#include <cmath>
#include <cstdio>

#include "rvn/balls/VXBall.h"
#include "rvn/runtime/VXTable.h"
#include "table/physics/Ball.h"
#include "vornix/VXStr.h"

// Scans the table's ball slots in order and returns the first whose physics ball is the contact's;
// empty slots are skipped, and an engine that is not a VXTable gives -1.
std::int64_t ContactBallIndex(VXTarget* object, const Physics::Contact& contact) {
  const VXTable* table = dynamic_cast<VXTable*>(object->GetEngine());
  if (table == nullptr) return -1;
  for (std::int32_t i = 0; i < table->GetBallCount(); ++i) {
    const VXBall* ball = table->GetBall(i);
    if (ball != nullptr && ball->GetPhysicsBall() == contact.ball) return i;
  }
  return -1;
}

void Cast_Contact_VOID::DescribeType(VXTypeBuilder<Cast_Contact_VOID>& type) {
  type.Name("Cast_Contact_VOID");
  type.Slot<&Cast_Contact_VOID::Oncast>("cast");
  sSignal = type.Signal<VXVoid>("signal");
}

void Cast_Contact_INT::DescribeType(VXTypeBuilder<Cast_Contact_INT>& type) {
  type.Name("Cast_Contact_INT");
  type.Slot<&Cast_Contact_INT::Oncast>("cast");
  sSignal = type.Signal<std::int64_t>("signal");
}

void Cast_Contact_FLOAT::DescribeType(VXTypeBuilder<Cast_Contact_FLOAT>& type) {
  type.Name("Cast_Contact_FLOAT");
  type.Slot<&Cast_Contact_FLOAT::Oncast>("cast");
  sSignal = type.Signal<float>("signal");
}

void Cast_Contact_STRING::DescribeType(VXTypeBuilder<Cast_Contact_STRING>& type) {
  type.Name("Cast_Contact_STRING");
  type.Slot<&Cast_Contact_STRING::Oncast>("cast");
  sSignal = type.Signal<VXStr>("signal");
}

void Cast_Contact_STRING::Oncast(const Physics::Contact& contact) {
  // "v: " and at most 39 digits and a sign before the point of a float.
  char text[64];
  const int n = std::snprintf(text, sizeof(text), "v: %.6f", static_cast<double>(contact.normalSpeed));
  // snprintf returns the length it wanted, so a negative result or one of 64 or more gives a
  // zero-length value and the length never exceeds the buffer.
  const VXStr value = VXStr::Ref(text, n > 0 && n < static_cast<int>(sizeof(text)) ? n : 0);
  Raise(sSignal, value);
}

void Contact2BallIdx::DescribeType(VXTypeBuilder<Contact2BallIdx>& type) {
  type.Name("Contact2BallIdx");
  type.Slot<&Contact2BallIdx::Oncontact>("contact");
  sBallIdx = type.Signal<std::int64_t>("ballIdx");
}

void Contact2Velocity::DescribeType(VXTypeBuilder<Contact2Velocity>& type) {
  type.Name("Contact2Velocity");
  type.Slot<&Contact2Velocity::Oncontact>("contact");
  sVelocity = type.Signal<float>("velocity");
}

void Contact2Depth::DescribeType(VXTypeBuilder<Contact2Depth>& type) {
  type.Name("Contact2Depth");
  type.Slot<&Contact2Depth::Oncontact>("contact");
  sDepth = type.Signal<float>("depth");
}

void Contact2Depth::Oncontact(const Physics::Contact& contact) {
  // A contact without a ball counts radius 0, so its depth is minus the distance. Example: radius
  // 0.5 and distanceSq 0.16 give 0.5 - 0.4 = 0.1.
  const float radius = contact.ball != nullptr ? contact.ball->radius : 0.0f;
  Raise(sDepth, radius - std::sqrt(contact.distanceSq));
}

void ReplicatorContact::DescribeType(VXTypeBuilder<ReplicatorContact>& type) {
  // Saved from kFirstSaveVersion up to the largest 32-bit version.
  type.Name("ReplicatorContact").SaveVersions(kFirstSaveVersion, 0xFFFFFFFFu);
  type.Slot<&ReplicatorContact::Oninput>("input");
  // The family's ids are consecutive from sSignal1, so sSignal1 + i is output i + 1.
  sSignal1 = type.SignalFamily<Physics::Contact>("Signal", kOutputs, 1);
}

void ReplicatorContact::Oninput(const Physics::Contact& contact) {
  // Each receiver gets its own copy.
  for (std::int32_t i = 0; i < kOutputs; ++i) {
    const Physics::Contact copy = contact;
    Raise(sSignal1 + i, copy);
  }
}
