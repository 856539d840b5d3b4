#pragma once

#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "shell/Applet.h"

// The game object: the product's hub that the generic start-up, menu and
// table code call at fixed moments. The applet creates the one instance with
// Create, keeps it for the whole run and calls Init at once. Main thread only.
class cDeviceGuestAccountProcess;

class cLOMGame : public cAppletGame {
 public:
  // A new game object; the caller owns it.
  static cLOMGame* Create();

  cLOMGame() = default;
  ~cLOMGame() override;

  // Brings up the long-lived services the game object stands for (the
  // notification manager). Later calls do nothing.
  void Init() override;
  // Takes over the game configuration (gGameConfig, read just before): the
  // title and the address the game-server connection uses.
  void InitGameConfig() override;
  // The game data has loaded: from now on the game server may be reached, so
  // a connection that is not yet up (disconnected or connecting) is asked to
  // start, to the address of the "GameServerAddress" setting or else the
  // catalogue's, under the configured title, trusting the authorities of
  // the "GameServerCAFile" setting when one is named; and the device-guest
  // account step starts. Later calls do nothing.
  void OnGameDataLoaded() override;

  bool IsInitialised() const { return mInitialised; }
  bool IsGameDataLoaded() const { return mGameDataLoaded; }
  // What InitGameConfig took over; empty before.
  const Jy::String& GetTitleID() const { return mTitleID; }
  const Jy::String& GetServerAddress() const { return mServerAddress; }

  // What the connection is asked for: the server's address, the title, the
  // metric version and the connection type.
  static constexpr std::int32_t kMetricVersion = 3676;
  static constexpr std::int32_t kConnectionType = 3;
  struct sConnectRequest {
    bool made = false;
    Jy::String address;
    Jy::String titleID;
    std::int32_t metricVersion = kMetricVersion;
    std::int32_t connectionType = kConnectionType;
  };
  const sConnectRequest& GetConnectRequest() const { return mConnectRequest; }
  // The device-guest account step started with the connection, or null.
  cDeviceGuestAccountProcess* GetAccountStep() const { return mAccountStep.Get(); }

  // The longest address or file name the settings may give.
  static constexpr std::int32_t kMaxSettingLength = 4096;

 private:
  bool mInitialised = false;
  bool mGameDataLoaded = false;
  sConnectRequest mConnectRequest;
  PlatformLib::PPtr<cDeviceGuestAccountProcess> mAccountStep;
  Jy::String mTitleID;
  Jy::String mServerAddress;
};
