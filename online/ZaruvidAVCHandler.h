#pragma once

#include <cstdint>

// Counts the reasons the display of outside content (ads, promotions) is held
// back: every shown message box and every screen on its way in adds one,
// and each of them gives it back when it goes. The flag is the profile's
// first flag bit combined with the platform's byte that follows the parental
// restriction, fixed once when the menus start.
class cZaruvidAVCHandler {
 public:
  // The caller reads both values (the profile and the platform account lie
  // above this layer): bit 0 of the profile's first flag word, and the byte.
  void Init(std::uint32_t profileFlagWord, std::uint8_t netByte);
  void DisableDisplay() { ++mDisableCount; }
  // Never below 0: an unmatched call changes nothing.
  void EnableDisplay() {
    if (mDisableCount > 0) --mDisableCount;
  }

  std::int32_t GetDisableCount() const { return mDisableCount; }
  bool IsDisplayDisabled() const { return mDisableCount > 0; }
  bool GetFlag() const { return mFlag; }

 private:
  std::int32_t mDisableCount = 0;
  bool mFlag = false;
};

extern cZaruvidAVCHandler gAVCHandler;
