#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "platformlib/records/EnumProperty.h"

// The small enumerations of the game-server protocol that travel on the wire
// or into reports, with their names.

namespace PlatformLib {

// Results and errors shared by the server and the client (a byte on the
// wire).
// Results and errors shared by the server and the client (a byte on the
// wire). The prefixes group the server's services: UM user management, SB
// scoreboards, EM e-mail activation. MoreData and Stream are reply kinds of
// the transaction channel, not errors.
enum eGameServerErrorCode : std::int32_t {
  GSErrorOK = 0,
  GSErrorVersionMismatch = 1,
  GSErrorNotConnected = 2,
  GSErrorNotSignedIn = 3,
  GSErrorInvalidPacket = 4,
  GSErrorTypeMismatch = 5,
  GSErrorSQLError = 6,
  GSErrorUnknownOperation = 7,
  GSErrorInvalidTransactionID = 8,
  GSErrorInvalidTransactionNonce = 9,
  GSErrorInvalidParameter = 10,
  GSErrorOverflow = 11,
  GSErrorDeprecated = 12,
  GSErrorTimeout = 13,
  GSErrorTokenAlreadyUsed = 14,
  GSErrorNoChange = 15,
  GSErrorIOError = 16,
  GSErrorInvalidUserID = 17,
  GSErrorHashMismatch = 18,
  GSErrorJSONSyntaxError = 19,
  GSErrorNotFound = 20,
  GSErrorChildRequestFailed = 21,
  GSErrorParentRequestFailed = 22,
  GSErrorMoreData = 23,
  GSErrorUnknownScript = 24,
  GSErrorScriptFailed = 25,
  GSErrorStream = 26,
  GSErrorBusy = 27,
  GSErrorHTTPError = 28,
  GSErrorCanceled = 29,
  GSErrorLimitReached = 30,
  GSErrorNoInternetConnection = 31,
  GSErrorExtendedError = 32,
  GSErrorServerOverload = 33,
  GSErrorEndSession = 34,
  GSErrorExpired = 35,
  GSErrorAlreadyExists = 36,
  GSErrorAlreadyRegistered = 64,
  GSErrorUMNameTaken = 65,
  GSErrorNotRegistered = 66,
  GSErrorAuthenticationFailed = 67,
  GSErrorPlatformMismatch = 68,
  GSErrorTooManyConnections = 69,
  GSErrorDisabled = 70,
  GSErrorSBInvalidID = 96,
  GSErrorSBClosed = 97,
  GSErrorEMEMailMismatch = 112,
  GSErrorEMCodeMismatch = 113,
  GSErrorEMUserMismatch = 114,
  GSErrorEMAlreadyActivated = 115,
  GSErrorUnknown = 255,
  // No name: the server's internal failure, treated like a time-out.
  GSErrorInternal = 208,
};

// The code's name; empty text for a code without one.
Jy::PureString GetGSErrorName(std::int32_t code);

// The platform byte sent with the title, the registration and the sign-in.
enum class eGSPlatform : std::int32_t {
  Windows = 0,
  Xbox = 1,
  Steam = 2,
  Linux = 3,
  Android = 4,
  iOS = 5,
  Amazon = 6,
  OSX = 7,
  AppleTV = 8,
  PS4 = 9,
  Oculus = 10,
  Switch = 11,
};

// The platform this game announces itself as: the phone edition's, which
// the server's accounts and tables are kept for.
eGSPlatform GetGSPlatform();
// The name for 0 to 11, else empty text.
Jy::PureString GetPlatformName(eGSPlatform platform);

// The kind of account a user signs in with (a byte on the wire).
enum class eGameServerAuthenticationType : std::int32_t {
  None = -1,
  Google = 0,
  GameCenter = 1,
  Facebook = 2,
  Xbox = 3,
  Steam = 4,
  Swarm = 5,
  Debug = 6,
  Velmor = 7,
  Amazon = 8,
  DeviceID = 9,
  GooglePlayGames = 10,
  FacebookPerPlatf = 11,
  Free = 12,
  PS4 = 13,
  Oculus = 14,
  Arcade = 15,
  Random = 16,
};

// The name of an account type; empty text for a value without one.
Jy::PureString GetAuthTypeName(eGameServerAuthenticationType type);
// The slot of the platform-id telemetry state an account type's id goes to;
// 19 (none) for types without one and for any other value.
std::int32_t MetricSYSIDFromAuthType(eGameServerAuthenticationType type);
constexpr std::int32_t kMetricSYSIDNone = 19;

enum class eGameServerConnectionState : std::int32_t {
  Disconnected = 0,
  Connecting = 1,
  Connected = 2,
  SigningIn = 3,
  SignedIn = 4,
};

// "Disconnected" ... "SignedIn"; empty text for any other value.
Jy::PureString GetConnectionStateName(eGameServerConnectionState state);

// The connection's internal steps.
enum class eInternalConnectionState : std::int32_t {
  Idle = 0,
  Connecting = 1,
  SettingTitleID = 2,
  SettingTitleIDFinished = 3,
  Connected = 4,
  Registering = 5,
  Registered = 6,
  Signingin = 7,
  Signedin = 8,
  Working = 9,
  CheckingInternetConnection = 10,
  Disconnecting = 11,
  Disconnected = 12,
};

// "Idle" ... "Disconnected"; empty text for any other value.
Jy::PureString GetInternalConnectionStateName(eInternalConnectionState state);

// The name tables, indexed by value.
extern const char* const PlatformNames[12];
extern const char* const AuthTypeNames[17];
extern const std::int32_t MetricSYSIDs[17];
extern const char* const ConnectionStateNames[5];
extern const char* const InternalConnectionStateNames[13];

// The enumeration descriptors of the error codes and the public connection
// states, in table order; built once on first use (a function-local static,
// safe against concurrent first calls) and kept until exit.
PL_ENUM_WRAPPER(EnumErrorCode, eGameServerErrorCode, "GameServerErrorCode")
PL_ENUM_WRAPPER(EnumConnectionState, eGameServerConnectionState, "GameServerConnectionState")

}  // namespace PlatformLib
