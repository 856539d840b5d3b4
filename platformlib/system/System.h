#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "platformlib/core/Event.h"
#include "platformlib/core/Singleton.h"

namespace PlatformLib {

// The platform library's facts about the device and the application: the
// device's identity towards the game server, system and hardware texts, the
// application's version, the screen size, and where cache and game-data
// files go. It also owns the application's background and foreground events.
// Reached as Singleton<System>::Get(); main thread only.
class System : public Singleton<System> {
 public:
  // The secret-store item that keeps the device's identity: a UUID in the
  // canonical 36-character upper-case form.
  static constexpr const char* kDeviceIDService = "local.pinball.device";
  static constexpr const char* kDeviceIDAccount = "user";

  // What became of the device identity at the last GetDeviceID.
  enum eDeviceIDState {
    DeviceIDNotAsked,
    DeviceIDStored,       // read from the store
    DeviceIDCreated,      // none was stored: a new one was made and kept
    DeviceIDNotKept,      // a new one was made but could not be kept; this run only
    DeviceIDUnreadable,   // one is stored but cannot be read: none is used, none replaces it
    DeviceIDUnavailable,  // none stored and none could be made
  };

  Event<void()> OnBackground;
  Event<void()> OnForeground;

  // Public so that tests can make their own; the game uses the singleton.
  System();
  virtual ~System();
  System(const System&) = delete;
  System& operator=(const System&) = delete;

  // The device's identity as a number: PlatformLib::ParseHex of the stored
  // UUID text, so only its last sixteen characters count and each "-" counts
  // as the digit 253. Read from the store on every call; when there is none a
  // new one is made and stored. 0 when the stored one cannot be read (see
  // GetDeviceIDState): the device must then not sign in as itself.
  std::uint64_t GetDeviceID();
  // The same number as unsigned decimal text, in one static text that each
  // call rewrites.
  Jy::String& GetDeviceID_str();
  eDeviceIDState GetDeviceIDState() const { return mDeviceIDState; }
  // True when GetDeviceID gave a real identity.
  bool HasDeviceID() const {
    return mDeviceIDState == DeviceIDStored || mDeviceIDState == DeviceIDCreated ||
           mDeviceIDState == DeviceIDNotKept;
  }

  // The platform player's identifier, or "default" when there is none (this
  // platform has no player accounts unless the player bridge names one).
  Jy::String GetUserName();
  void SetLocalPlayerID(const Jy::PureString& id) { mLocalPlayerID = id; }

  // The device's language as the game server is told it: the user's first
  // preferred language without encoding or modifier ("de_DE" of
  // "de_DE.UTF-8"), "en" when none is set.
  Jy::String GetDeviceLanguage();

  // The cached device texts, filled together by GetDeviceInfo the first time
  // one of them is asked for while empty.
  Jy::String& GetOSVersion();
  Jy::String& GetDeviceName();
  Jy::String& GetDeviceDetailedInfo();
  Jy::String& GetGameVersionCode();
  Jy::String& GetScreenDiagonalSizeInInches();
  void GetDeviceInfo();

  // "%n/%n" of the cache directory and the name (the name alone without a
  // cache directory). A path that does not fit the result is refused as the
  // empty text rather than cut into the name of some other file.
  Jy::EmbeddedString<1024> GetExternalCacheFilePath(const Jy::PureString& name) const;
  // "./" followed by the name; refused the same way.
  Jy::EmbeddedString<1024> GetGameDataFilePath(const Jy::PureString& name) const;

  const Jy::String& GetCacheDirectory() const { return mCacheDirectory; }

 private:
  Jy::String mOSVersion;
  Jy::String mDeviceName;
  Jy::String mGameVersionCode;
  Jy::String mDeviceDetailedInfo;
  Jy::String mScreenDiagonal;
  Jy::String mCacheDirectory;
  Jy::String mLocalPlayerID;
  eDeviceIDState mDeviceIDState = DeviceIDNotAsked;
};

}  // namespace PlatformLib
