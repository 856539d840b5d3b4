#pragma once

#include <cstdint>

#include "jy/core/String.h"

// The settings of the game-server client. Each is read from the platform's
// settings store; one that is absent, empty or unusable gives its default.

namespace PlatformLib {

// "host:port" of the game server; empty: the address of the configuration
// and the catalogue.
constexpr const char* kGameServerAddressSetting = "GameServerAddress";
// A PEM file of the certificate authorities the server's certificate must
// chain to; empty: the system's trust store.
constexpr const char* kGameServerCAFileSetting = "GameServerCAFile";
// The credential sent with a platform player's or a device guest's
// registration, unless the settings name another.
constexpr const char* kSignInCredentialSetting = "GameServerSignInCredential";
constexpr const char* kDefaultSignInCredential = "prukel";
constexpr std::int32_t kMaxSignInCredentialLength = 256;

// The setting's text; empty when absent, unreadable or longer than
// maxLength (the last two are logged).
Jy::String ReadGameServerSetting(const char* key, std::int32_t maxLength);
// An address setting ("host:port"): its text, or empty when its port is not
// from 1 to 65535, which is said once a run as a refusal naming the setting
// (never the address: it may carry a password) before any lookup.
Jy::String ReadAddressSetting(const char* key, std::int32_t maxLength);
// The sign-in credential: the setting, or the default. Never logged.
Jy::String ReadSignInCredential();

}  // namespace PlatformLib
