#pragma once

// A body's recorded contacts of one physics step reduced to one per ball:
// the fastest (a strictly faster contact replaces the held one), balls in
// order of first appearance, at most kMax balls. It keeps positions into the
// body's list, which the script step does not change, and allocates nothing.
//
//     reduction.Reduce(body.contacts);
//     for (std::int32_t i = 0; i < reduction.Count(); ++i) Raise(sContact, reduction.Get(body.contacts, i));

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "table/physics/Contact.h"

class ContactReduction {
 public:
  static constexpr std::int32_t kMax = 128;

  void Reduce(const Jy::DynamicArray<Physics::Contact>& contacts);
  std::int32_t Count() const { return mCount; }
  // The held contact of the i-th ball, from the list that was reduced.
  const Physics::Contact& Get(const Jy::DynamicArray<Physics::Contact>& contacts, std::int32_t i) const {
    return contacts[mHeld[i]];
  }

 private:
  std::int32_t mHeld[kMax] = {};
  std::int32_t mCount = 0;
};
