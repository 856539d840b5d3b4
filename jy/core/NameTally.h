#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/Mutex.h"
#include "jy/core/String.h"

namespace Jy {

// The distinct names of things a run asked for and did not get (texts,
// textures): each name counts once however often it is asked for, and the
// first one is kept, so a run's closing lines can name a gap at once. Any
// thread may note a name.
class NameTally {
 public:
  NameTally() = default;
  NameTally(const NameTally&) = delete;
  NameTally& operator=(const NameTally&) = delete;

  // Counts the name unless it was noted before; true when it is new.
  bool note(const PureString& name);
  std::int32_t count() const;
  // The first name noted; the null text while none was.
  String first() const;
  bool contains(const PureString& name) const;
  // Forgets every name.
  void clear();

 private:
  // Where the name is or would go in the ordered names.
  std::int32_t place_(const PureString& name) const;

  mutable Mutex mutex_;
  DynamicArray<String> names_;  // in order, for the search
  String first_;
};

}  // namespace Jy
