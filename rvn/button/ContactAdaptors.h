#pragma once

// Stateless script objects that turn one contact (a button's or collider
// interface's `contact`) into a plain value, or fan it out to many
// receivers.

#include <cstdint>

#include "rvn/balls/VXBall.h"  // the contact port type
#include "table/physics/Contact.h"
#include "vornix/VXStrPort.h"
#include "vornix/VXTargetClass.h"

// The index of the contact's ball in the running table's ball array; -1 for
// a ball the table does not hold.
std::int64_t ContactBallIndex(VXTarget* object, const Physics::Contact& contact);

class Cast_Contact_VOID : public VXTargetClass<Cast_Contact_VOID, VXTarget> {
 public:
  static inline std::int32_t sSignal = -1;
  static void DescribeType(VXTypeBuilder<Cast_Contact_VOID>& type);
  void Oncast(const Physics::Contact&) { Raise(sSignal); }
};

class Cast_Contact_INT : public VXTargetClass<Cast_Contact_INT, VXTarget> {
 public:
  static inline std::int32_t sSignal = -1;
  static void DescribeType(VXTypeBuilder<Cast_Contact_INT>& type);
  void Oncast(const Physics::Contact& contact) { Raise(sSignal, ContactBallIndex(this, contact)); }
};

class Cast_Contact_FLOAT : public VXTargetClass<Cast_Contact_FLOAT, VXTarget> {
 public:
  static inline std::int32_t sSignal = -1;
  static void DescribeType(VXTypeBuilder<Cast_Contact_FLOAT>& type);
  void Oncast(const Physics::Contact& contact) { Raise(sSignal, contact.normalSpeed); }
};

// "v: " and the normal velocity with six decimals.
class Cast_Contact_STRING : public VXTargetClass<Cast_Contact_STRING, VXTarget> {
 public:
  static inline std::int32_t sSignal = -1;
  static void DescribeType(VXTypeBuilder<Cast_Contact_STRING>& type);
  void Oncast(const Physics::Contact& contact);
};

class Contact2BallIdx : public VXTargetClass<Contact2BallIdx, VXTarget> {
 public:
  static inline std::int32_t sBallIdx = -1;
  static void DescribeType(VXTypeBuilder<Contact2BallIdx>& type);
  void Oncontact(const Physics::Contact& contact) { Raise(sBallIdx, ContactBallIndex(this, contact)); }
};

class Contact2Velocity : public VXTargetClass<Contact2Velocity, VXTarget> {
 public:
  static inline std::int32_t sVelocity = -1;
  static void DescribeType(VXTypeBuilder<Contact2Velocity>& type);
  void Oncontact(const Physics::Contact& contact) { Raise(sVelocity, contact.normalSpeed); }
};

// How far the ball reaches into the body: its radius minus the distance
// from its centre to the contact point.
class Contact2Depth : public VXTargetClass<Contact2Depth, VXTarget> {
 public:
  static inline std::int32_t sDepth = -1;
  static void DescribeType(VXTypeBuilder<Contact2Depth>& type);
  void Oncontact(const Physics::Contact& contact);
};

// A copy of the contact on "Signal1" .. "Signal32", in that order.
class ReplicatorContact : public VXTargetClass<ReplicatorContact, VXTarget> {
 public:
  static constexpr std::int32_t kOutputs = 32;
  // The first save version whose states hold these objects.
  static constexpr std::uint32_t kFirstSaveVersion = 7;
  static inline std::int32_t sSignal1 = -1;
  static void DescribeType(VXTypeBuilder<ReplicatorContact>& type);
  void Oninput(const Physics::Contact& contact);
};
