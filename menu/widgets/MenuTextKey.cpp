/*
 * Copies a key into the fixed buffer; a negative or over-capacity length leaves the old key.
 */
#include "menu/widgets/MenuTextKey.h"

#include <cstring>

bool cMenuTextKey::Set(const Jy::PureString& key) {
  if (key.length < 0 || key.length > kCapacity) return false;
  if (key.length > 0) std::memcpy(mText, key.data, static_cast<std::size_t>(key.length));
  mLength = key.length;
  return true;
}
