/*
 * Keeps the noted names in a sorted array searched by bisection, holding the one recursive mutex
 * in every public call, and keeps the name that started the tally apart from the array.
 */
#include "jy/core/NameTally.h"

namespace Jy {

// Lower bound: the first index whose name does not compare below the given one, so with names a,
// c, e, asking for d gives 2.
std::int32_t NameTally::place_(const PureString& name) const {
  std::int32_t low = 0;
  std::int32_t high = names_.count;
  while (low < high) {
    const std::int32_t middle = low + (high - low) / 2;
    if (names_[middle].compare(name) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

bool NameTally::note(const PureString& asked) {
  // A null name is kept as the empty one, so that a counted name is never
  // mistaken for none.
  const PureString name = asked.isNull() ? PureString("", 0) : asked;
  MutexLock lock(mutex_);
  const std::int32_t at = place_(name);
  if (at < names_.count && names_[at] == name) return false;
  names_.addAt(at, String(name));
  // A count of one means the array was empty, so after clear the next new name becomes first_
  // again.
  if (names_.count == 1) first_ = name;
  return true;
}

std::int32_t NameTally::count() const {
  MutexLock lock(mutex_);
  return names_.count;
}

String NameTally::first() const {
  MutexLock lock(mutex_);
  return first_;
}

bool NameTally::contains(const PureString& name) const {
  MutexLock lock(mutex_);
  const std::int32_t at = place_(name);
  return at < names_.count && names_[at] == name;
}

void NameTally::clear() {
  MutexLock lock(mutex_);
  names_.destroy();
  first_ = String();
}

}  // namespace Jy
