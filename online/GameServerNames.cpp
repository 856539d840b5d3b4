/*
 * Holds the name tables of the game-server enumerations and the lookups over them. Enumerations
 * numbered from zero index a plain array, with a range check that turns other values into empty
 * text. Error codes skip values, so they are found by a linear search of code and name pairs. The
 * same pair table and the connection-state array also fill the two enumeration descriptors, so
 * reports and descriptors use the same names.
 */
#include "online/GameServerNames.h"

#include <cstddef>
#include <iterator>

namespace PlatformLib {

// Indexed by eGameServerAuthenticationType value 0 to 16. None (-1) falls outside the array and
// gets empty text.
const char* const AuthTypeNames[17] = {
    "Google", "GameCenter", "Facebook", "Xbox",     "Steam",           "Swarm",
    "Debug",  "Velmor",     "Amazon",   "DeviceID", "GooglePlayGames", "FacebookPerPlatf",
    "Free",   "PS4",        "Oculus",   "Arcade",   "Random",
};

// The telemetry slot per account type, in the same order as AuthTypeNames. 19 (kMetricSYSIDNone)
// marks types without a slot, such as DeviceID (9) and Free (12). Facebook (2) and
// FacebookPerPlatf (11) share slot 3.
const std::int32_t MetricSYSIDs[17] = {0, 2, 3, 4, 5, 6, 7, 8, 9, 19, 1, 3, 19, 15, 14, 17, 18};

const char* const PlatformNames[12] = {"Windows", "Xbox", "Steam",   "Linux", "Android", "iOS",
                                       "Amazon",  "OSX",  "AppleTV", "PS4",   "Oculus",  "Switch"};

const char* const ConnectionStateNames[5] = {"Disconnected", "Connecting", "Connected", "SigningIn",
                                             "SignedIn"};

const char* const InternalConnectionStateNames[13] = {"Idle",
                                                      "Connecting",
                                                      "SettingTitleID",
                                                      "SettingTitleIDFinished",
                                                      "Connected",
                                                      "Registering",
                                                      "Registered",
                                                      "Signingin",
                                                      "Signedin",
                                                      "Working",
                                                      "CheckingInternetConnection",
                                                      "Disconnecting",
                                                      "Disconnected"};

namespace {

struct ErrorName {
  std::int32_t code;
  const char* name;
};

// The codes are not contiguous: 37 to 63 and 71 to 95 are absent, and so is GSErrorInternal (208).
// For that reason this table is searched, not indexed.
constexpr ErrorName kErrorNames[] = {
    {0, "OK"},
    {1, "VersionMismatch"},
    {2, "NotConnected"},
    {3, "NotSignedIn"},
    {4, "InvalidPacket"},
    {5, "TypeMismatch"},
    {6, "SQLError"},
    {7, "UnknownOperation"},
    {8, "InvalidTransactionID"},
    {9, "InvalidTransactionNonce"},
    {10, "InvalidParameter"},
    {11, "Overflow"},
    {12, "Deprecated"},
    {13, "Timeout"},
    {14, "Token_AlreadyUsed"},
    {15, "NoChange"},
    {16, "IOError"},
    {17, "InvalidUserID"},
    {18, "HashMismatch"},
    {19, "JSONSyntaxError"},
    {20, "NotFound"},
    {21, "ChildRequestFailed"},
    {22, "ParentRequestFailed"},
    {23, "MoreData"},
    {24, "UnknownScript"},
    {25, "ScriptFailed"},
    {26, "Stream"},
    {27, "Busy"},
    {28, "HTTP_Error"},
    {29, "Canceled"},
    {30, "LimitReached"},
    {31, "NoInternetConnection"},
    {32, "ExtendedError"},
    {33, "ServerOverload"},
    {34, "EndSession"},
    {35, "Expired"},
    {36, "AlreadyExists"},
    {64, "UM_AlreadyRegistered"},
    {65, "UM_NameTaken"},
    {66, "UM_NotRegistered"},
    {67, "UM_AuthenticationFailed"},
    {68, "UM_PlatformMismatch"},
    {69, "UM_TooManyConnections"},
    {70, "UM_Disabled"},
    {96, "SB_InvalidID"},
    {97, "SB_Closed"},
    {112, "EM_EMailMismatch"},
    {113, "EM_CodeMismatch"},
    {114, "EM_UserMismatch"},
    {115, "EM_AlreadyActivated"},
    {255, "Unknown"},
};

// The name at an enumeration's value; empty text for a value without one.
template <std::size_t N>
Jy::PureString NameAt(const char* const (&names)[N], std::int32_t index) {
  // The template size N bounds the index. For example, PlatformNames has N = 12, so index 12 or -1
  // answers empty text instead of reading past the array.
  if (index < 0 || static_cast<std::size_t>(index) >= N) return Jy::PureString("");
  return Jy::PureString(names[index]);
}

}  // namespace

Jy::PureString GetGSErrorName(std::int32_t code) {
  // A linear search where the first match wins. An unlisted code, such as 40 or 208, falls through
  // to empty text.
  for (const ErrorName& entry : kErrorNames) {
    if (entry.code == code) return Jy::PureString(entry.name);
  }
  return Jy::PureString("");
}

// A constant: whatever device runs the build, it announces iOS (5).
eGSPlatform GetGSPlatform() { return eGSPlatform::iOS; }

Jy::PureString GetPlatformName(eGSPlatform platform) {
  return NameAt(PlatformNames, static_cast<std::int32_t>(platform));
}

Jy::PureString GetAuthTypeName(eGameServerAuthenticationType type) {
  return NameAt(AuthTypeNames, static_cast<std::int32_t>(type));
}

std::int32_t MetricSYSIDFromAuthType(eGameServerAuthenticationType type) {
  const std::int32_t index = static_cast<std::int32_t>(type);
  // Checking against the table size makes None (-1), and any other unknown value, map to
  // kMetricSYSIDNone rather than to a slot.
  if (index < 0 || index >= static_cast<std::int32_t>(std::size(MetricSYSIDs))) return kMetricSYSIDNone;
  return MetricSYSIDs[index];
}

Jy::PureString GetConnectionStateName(eGameServerConnectionState state) {
  return NameAt(ConnectionStateNames, static_cast<std::int32_t>(state));
}

Jy::PureString GetInternalConnectionStateName(eInternalConnectionState state) {
  return NameAt(InternalConnectionStateNames, static_cast<std::int32_t>(state));
}

EnumErrorCode::EnumErrorCodeDescriptor::EnumErrorCodeDescriptor() {
  // Each listed code is added with its table name, in table order. The nameless 208 gets no entry.
  for (const ErrorName& entry : kErrorNames) Add(static_cast<eGameServerErrorCode>(entry.code), entry.name);
}

EnumConnectionState::EnumConnectionStateDescriptor::EnumConnectionStateDescriptor() {
  // Only the public states get a descriptor. The internal states have names but no descriptor.
  for (std::int32_t i = 0; i < static_cast<std::int32_t>(std::size(ConnectionStateNames)); ++i)
    Add(static_cast<eGameServerConnectionState>(i), ConnectionStateNames[i]);
}

}  // namespace PlatformLib
