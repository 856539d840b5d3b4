/*
 * Keeps a list of nations that is unique by code, together with one selected index. The index
 * stays -1 until Select accepts an index inside the list, and Clear sets it back to -1.
 */
#include "shell/NationList.h"

#include "jy/base/Fatal.h"

cLOMNationList gNationList;

const cLOMNationList::sNation& cLOMNationList::Get(std::int32_t index) const {
  if (index < 0 || index >= mNations.count) JY_FATAL("cLOMNationList::Get: index outside the list");
  return mNations.items[index];
}

std::int32_t cLOMNationList::Add(const Jy::PureString& code, const Jy::PureString& nameKey) {
  const std::int32_t known = Find(code);
  // Adding "de" a second time answers the first index and keeps the first name key.
  if (known >= 0) return known;
  sNation& nation = mNations.add();
  nation.code = code;
  nation.nameKey = nameKey;
  return mNations.count - 1;
}

std::int32_t cLOMNationList::Find(const Jy::PureString& code) const {
  for (std::int32_t i = 0; i < mNations.count; ++i) {
    if (mNations.items[i].code == code) return i;
  }
  return -1;
}

bool cLOMNationList::Select(std::int32_t index) {
  if (index < 0 || index >= mNations.count) return false;
  mSelected = index;
  return true;
}

void cLOMNationList::Clear() {
  mNations.destroy();
  mSelected = -1;
}
