#pragma once

#include <cstdint>
#include <memory>

#include "jy/core/IString.h"
#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"

// The game object the applet owns. It is made above this layer (the content
// catalogue's game); the applet and the start-up reach it through this.
class cAppletGame {
 public:
  cAppletGame() = default;
  virtual ~cAppletGame() = default;
  cAppletGame(const cAppletGame&) = delete;
  cAppletGame& operator=(const cAppletGame&) = delete;

  virtual void Init() = 0;
  virtual void InitGameConfig() = 0;
  virtual void OnGameDataLoaded() = 0;
  // The first menu after start-up is up (or, for runs without menus, the
  // start-up has handed over to its first flow object).
  virtual void OnStartupFinished() {}
};

// The process that tells the platform what the player is doing; the online
// layer's handler implements it.
class cPresenceHandler : public PlatformLib::Process {
 public:
  virtual void SetPresence(const Jy::PureString& key) = 0;

 protected:
  using Process::Process;
};

// How the applet makes the objects it owns; the start-up installs them before
// the applet's Init. A maker left null makes nothing.
struct cAppletMakers {
  std::unique_ptr<cAppletGame> (*game)() = nullptr;
  PlatformLib::PPtr<cPresenceHandler> (*presenceHandler)() = nullptr;
};

// What the whole application needs to know about itself: the language codes,
// the game-data path, a few device facts and application-wide flags and
// counters, the device identifier, the presence handler and the game object.
// One global, gApplet, initialised once at engine start-up. Main thread only.
class cApplet {
 public:
  // Below this many megabytes of memory a device counts as limited.
  static constexpr std::uint64_t kLimitedMemoryMegabytes = 215;

  // While true the running table opens its pause menu.
  bool mTablePausedExternally = false;
  // While false the running table opens its pause menu.
  bool mTableHasFocus = true;
  // Swaps the textures of the confirm and cancel buttons.
  bool mConfirmCancelSwap = false;
  // Set when the main menu first post-initialises; the notification manager
  // waits for it.
  bool mMainMenuReached = false;
  bool mLimitedDevice = false;
  bool mTextLeftToRight = true;
  bool mTVDevice = false;
  // While true no message box opens.
  bool mMessageBoxesHeld = false;
  // Profile saves started and not yet ended.
  std::int32_t mProfileSavesRunning = 0;
  // Made by Init; receives the player's presence keys.
  PlatformLib::PPtr<cPresenceHandler> mPresenceHandler;
  // Prefix of the game's data files.
  Jy::String mGameDataPath;
  // The current language code, and the one whose string tables stand in
  // when a table of the current language is missing.
  Jy::EmbeddedString<16> mLanguage;
  Jy::EmbeddedString<16> mFallbackLanguage;
  std::int32_t mCursorCount = 0;
  Jy::IString mDeviceIdentifier;
  // Made by Init, kept for the whole run.
  std::unique_ptr<cAppletGame> mGame;

  cApplet();
  ~cApplet();
  cApplet(const cApplet&) = delete;
  cApplet& operator=(const cApplet&) = delete;

  // Installs the makers Init uses (the start-up calls it first).
  void SetMakers(const cAppletMakers& makers) { mMakers = makers; }

  // Language and fallback "eng", the device identifier, the counters, a new
  // presence handler, whether the device is limited, and a new initialised
  // game object (replacing one made before).
  void Init();

  cAppletGame* GetGame() const { return mGame.get(); }

  // Hands the player's presence key to the presence handler, if there is one.
  void SetPresence(const Jy::PureString& key);

  // True for the languages "eng", "us_en", "fr", "us_fr", "ita", "ger",
  // "spa" and "us_spa" (the whole code compared).
  bool IsEFIGS() const;
  bool IsTextFromLeftToRight() const { return mTextLeftToRight; }
  // The shipped languages all run left to right; a right-to-left one sets it.
  void SetTextFromLeftToRight(bool leftToRight) { mTextLeftToRight = leftToRight; }
  bool IsLimitedDevice() const { return mLimitedDevice; }
  bool IsTVDevice() const { return mTVDevice; }

  void SetLanguage(const Jy::PureString& code) { mLanguage.set(code); }
  void SetFallbackLanguage(const Jy::PureString& code) { mFallbackLanguage.set(code); }
  Jy::PureString GetLanguage() const { return mLanguage.view(); }
  Jy::PureString GetFallbackLanguage() const { return mFallbackLanguage.view(); }

  void ShowCursor() { ++mCursorCount; }
  // Never below 0.
  void HideCursor();

 private:
  cAppletMakers mMakers;
};

extern cApplet gApplet;
