/*
 * Defines the single applet and sets it up. Init resets the per-run state, then builds the
 * presence handler and game object through the makers installed by SetMakers, so SetMakers must be
 * called first or both are left empty.
 */
#include "shell/Applet.h"

#include "shell/PlatformHelpers.h"

cApplet gApplet;

cApplet::cApplet() {
  mLanguage.set(Jy::PureString("eng"));
  mFallbackLanguage.set(Jy::PureString("eng"));
}

cApplet::~cApplet() = default;

void cApplet::Init() {
  mMainMenuReached = false;
  mLanguage.set(Jy::PureString("eng"));
  mFallbackLanguage.set(Jy::PureString("eng"));
  mDeviceIdentifier = getDeviceUID();
  mCursorCount = 0;
  mProfileSavesRunning = 0;
  mPresenceHandler =
      mMakers.presenceHandler != nullptr ? mMakers.presenceHandler() : PlatformLib::PPtr<cPresenceHandler>();
  mLimitedDevice = GetTotalMemory() < kLimitedMemoryMegabytes;
  // The old game object goes before the new one is made.
  mGame.reset();
  if (mMakers.game != nullptr) mGame = mMakers.game();
  if (mGame) mGame->Init();
}

void cApplet::SetPresence(const Jy::PureString& key) {
  if (mPresenceHandler) mPresenceHandler->SetPresence(key);
}

bool cApplet::IsEFIGS() const {
  static const char* const kCodes[] = {"eng", "us_en", "fr", "us_fr", "ita", "ger", "spa", "us_spa"};
  for (const char* code : kCodes) {
    // The whole code must match, so "eng_x" does not count.
    if (mLanguage.view() == Jy::PureString(code)) return true;
  }
  return false;
}

void cApplet::HideCursor() {
  if (mCursorCount > 0) --mCursorCount;
}
