/*
 * Each contact searches the held balls linearly, so a step costs up to contacts times kMax
 * comparisons.
 */
#include "rvn/button/ContactReduction.h"

void ContactReduction::Reduce(const Jy::DynamicArray<Physics::Contact>& contacts) {
  mCount = 0;
  for (std::int32_t c = 0; c < contacts.count; ++c) {
    const Physics::Contact& contact = contacts[c];
    std::int32_t i = 0;
    while (i < mCount && contacts[mHeld[i]].ball != contact.ball) ++i;
    if (i == mCount) {
      // Further distinct balls are dropped.
      if (mCount < kMax) mHeld[mCount++] = c;
    } else if (contact.normalSpeed > contacts[mHeld[i]].normalSpeed) {
      mHeld[i] = c;
    }
  }
}
