#pragma once

#include "jy/core/String.h"

// The game object: the product's hub that the generic start-up, menu and
// table code call at fixed moments. The applet creates the one instance with
// Create, keeps it for the whole run and calls Init at once. Main thread only.
class cLOMGame {
 public:
  // A new game object; the caller owns it.
  static cLOMGame* Create();

  cLOMGame() = default;
  virtual ~cLOMGame();
  cLOMGame(const cLOMGame&) = delete;
  cLOMGame& operator=(const cLOMGame&) = delete;

  // Brings up the long-lived services the game object stands for (the
  // notification manager). Later calls do nothing.
  virtual void Init();
  // Takes over the game configuration (gGameConfig, read just before): the
  // title and the address the game-server connection uses.
  virtual void InitGameConfig();
  // The game data has loaded: from now on the game server may be reached, so
  // its connection is asked to start. Later calls do nothing.
  virtual void OnGameDataLoaded();

  bool IsInitialised() const { return mInitialised; }
  bool IsGameDataLoaded() const { return mGameDataLoaded; }
  // What InitGameConfig took over; empty before.
  const Jy::String& GetTitleID() const { return mTitleID; }
  const Jy::String& GetServerAddress() const { return mServerAddress; }
  // The game-server connection has been asked to start.
  bool IsConnectionRequested() const { return mConnectionRequested; }

 private:
  bool mInitialised = false;
  bool mGameDataLoaded = false;
  bool mConnectionRequested = false;
  Jy::String mTitleID;
  Jy::String mServerAddress;
};
