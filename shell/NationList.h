#pragma once

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "jy/core/String.h"

// The nations the player can choose from, and the one chosen. One global,
// gNationList: empty, nothing selected, at start; freed at exit. Main thread
// only.
class cLOMNationList {
 public:
  struct sNation {
    // The nation's code ("de", "us") and the string-table key of its name.
    Jy::String code;
    Jy::String nameKey;
  };

  std::int32_t GetCount() const { return mNations.count; }
  // The nation at an index; an index outside the list is a fatal stop.
  const sNation& Get(std::int32_t index) const;
  // Appends a nation and answers its index; a code already listed is not
  // added twice (its index is answered).
  std::int32_t Add(const Jy::PureString& code, const Jy::PureString& nameKey);
  // The index of a code, or -1.
  std::int32_t Find(const Jy::PureString& code) const;

  // Selects a listed nation; false (the selection stays) for any other index.
  bool Select(std::int32_t index);
  // -1 while none is selected.
  std::int32_t GetSelectedIndex() const { return mSelected; }
  // The selected nation, or null.
  const sNation* GetSelected() const { return mSelected >= 0 ? &mNations.items[mSelected] : nullptr; }

  // Empties the list and the selection.
  void Clear();

 private:
  Jy::DynamicArray<sNation> mNations;
  std::int32_t mSelected = -1;
};

extern cLOMNationList gNationList;
