#pragma once

#include <cstdint>

#include "jy/core/String.h"
#include "platformlib/core/PPtr.h"
#include "platformlib/process/Process.h"

// The game-server client's error report: a telemetry event, and a JSON
// description of the error and of the connection posted to the makers'
// error-report address. The address is a setting, empty by default: without
// one the report ends at once, without error.

namespace PlatformLib {

class GameServerConnection;

// The settings key of the error-report address.
constexpr const char* kErrorReportAddressSetting = "GameServerErrorReportURL";

// The report's JSON body (17 members, all strings).
Jy::String BuildErrorReport(const Jy::PureString& operation, std::int32_t code, const Jy::PureString& details,
                            GameServerConnection& connection);

// Starts the report for the connection (the game server's own when null)
// and answers its process, which runs by itself; callers may wait for it or
// drop it. It ends with an error when the post failed.
PPtr<Process> ReportError(const Jy::PureString& operation, std::int32_t code, const Jy::PureString& details,
                          GameServerConnection* connection);

}  // namespace PlatformLib
