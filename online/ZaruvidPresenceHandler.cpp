/*
 * Builds the presence handler under its process name and stores each presence key it receives,
 * replacing the one before.
 */
#include "online/ZaruvidPresenceHandler.h"

cZaruvidPresenceHandler::cZaruvidPresenceHandler() : cPresenceHandler(kProcessName, true) {}

cZaruvidPresenceHandler::~cZaruvidPresenceHandler() = default;

PlatformLib::PPtr<cZaruvidPresenceHandler> cZaruvidPresenceHandler::Create() {
  // The constructor is protected, so code outside the class builds handlers only through Create.
  return PlatformLib::PPtr<cZaruvidPresenceHandler>(new cZaruvidPresenceHandler);
}

void cZaruvidPresenceHandler::SetPresence(const Jy::PureString& key) { mPresence = key; }
