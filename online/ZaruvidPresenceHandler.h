#pragma once

#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "shell/Applet.h"

// Where the game tells the platform what the player is doing ("RP_MAINMENU",
// "RP_TABLE", ...). This platform has no rich presence to show it in: the
// handler is a plain process that starts and finishes on its first frames
// and only keeps the last key it was given, for a platform layer that can
// show it. The applet holds the one instance for the whole run.
class cZaruvidPresenceHandler : public cPresenceHandler {
 public:
  static constexpr const char* kProcessName = "cZaruvidPresenceHandler";

  // A new handler, registered with the process manager.
  static PlatformLib::PPtr<cZaruvidPresenceHandler> Create();

  // Hands over the player's presence key.
  void SetPresence(const Jy::PureString& key) override;
  // The last key handed over; empty before the first.
  const Jy::String& GetPresence() const { return mPresence; }

 protected:
  cZaruvidPresenceHandler();
  ~cZaruvidPresenceHandler() override;

 private:
  Jy::String mPresence;
};
