/*
 * Reads the game-server client's settings from the platform store and turns absent, unreadable or
 * over-long text into an empty string, which the caller replaces with its default. Address
 * settings are also checked by port before they are used.
 */
#include "online/GameServerSettings.h"

#include <string>

#include "platformlib/net/Socket.h"
#include "platformlib/system/PlatformServices.h"
#include "shell/AppLog.h"
#include "shell/DataWarnings.h"

namespace PlatformLib {

Jy::String ReadGameServerSetting(const char* key, std::int32_t maxLength) {
  std::string text;
  switch (platformServices().readSetting(key, text)) {
    case StoredText::found:
      // The limit is inclusive: with maxLength 256, a text of 256 characters is kept and one of
      // 257 gives empty.
      if (text.size() <= static_cast<std::size_t>(maxLength)) {
        return Jy::String(Jy::PureString(text.data(), static_cast<std::int32_t>(text.size())));
      }
      JY_LOG(log_app, Jy::logWarning, "The setting %n is too long; its default is used", Jy::PureString(key));
      break;
    case StoredText::unreadable:
      JY_LOG(log_app, Jy::logWarning, "The setting %n cannot be read; its default is used",
             Jy::PureString(key));
      break;
    case StoredText::absent:
      break;
  }
  return Jy::String();
}

Jy::String ReadAddressSetting(const char* key, std::int32_t maxLength) {
  const Jy::String address = ReadGameServerSetting(key, maxLength);
  // An empty address skips the port check, so the caller falls back to its default without a
  // refusal being logged.
  if (address.length == 0) return address;
  const Jy::String why = SocketBase::PortRefusal(address);
  if (why.length == 0) return address;
  warnRefusal("setting %n ignored: %n", Jy::PureString(key), why);
  return Jy::String();
}

Jy::String ReadSignInCredential() {
  const Jy::String configured = ReadGameServerSetting(kSignInCredentialSetting, kMaxSignInCredentialLength);
  // An empty setting, whether absent or refused, falls back to the built-in credential.
  return configured.length > 0 ? configured : Jy::String(kDefaultSignInCredential);
}

}  // namespace PlatformLib
