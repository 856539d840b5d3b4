/*
 * Defines the application log and the separate data-warning log root.
 */
#include "shell/AppLog.h"

Jy::Log log_app(Jy::log, Jy::PureString("app", 3), Jy::logNotice);
constinit Jy::LogRoot log_data;
