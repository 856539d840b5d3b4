/*
 * Defines the "host" log under the engine's root log, at notice level.
 */
#include "host/HostLog.h"

Jy::Log log_host(Jy::log, Jy::PureString("host", 4), Jy::logNotice);
