#pragma once

#include <cstdint>

#include "platformlib/core/PPtr.h"
#include "platformlib/io/DataBuffer.h"

class VXTarget;

// An object's saved properties as they stood at one moment, to return it to
// that moment later: the second-generation display objects take one at
// initialisation and go back to it on reset. Every saved property is kept,
// whatever the table's save version.
//
//     mSnapshot.Take(*this);     // Initialize
//     mSnapshot.Restore(*this);  // Reset
class PropertySnapshot {
 public:
  // The buffer's first size; it grows to what an object saves.
  static constexpr std::int32_t kInitialBytes = 128;
  // The save version that takes every saved property.
  static constexpr std::uint32_t kEveryVersion = 0xFFFFFFFFu;

  void Take(VXTarget& object);
  // Nothing before the first Take.
  void Restore(VXTarget& object) const;
  std::int32_t GetLength() const { return mLength; }

 private:
  PlatformLib::PPtr<PlatformLib::DataBuffer> mBuffer;
  std::int32_t mLength = 0;
};
