#pragma once

#include <cstdint>

#include "jy/core/String.h"

// A string-table key held in place: at most 64 characters. A longer key is
// refused whole, since a cut key could name another text.
class cMenuTextKey {
 public:
  static constexpr std::int32_t kCapacity = 64;

  bool Set(const Jy::PureString& key);
  void Clear() { mLength = 0; }
  bool IsEmpty() const { return mLength == 0; }
  Jy::PureString View() const { return Jy::PureString(mText, mLength); }

 private:
  char mText[kCapacity] = {};
  std::int32_t mLength = 0;
};
