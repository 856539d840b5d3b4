/*
 * Defines the account log under the application log, at notice level.
 */
#include "app/online/AccountLog.h"

#include "shell/AppLog.h"

Jy::Log log_account(log_app, Jy::PureString("account", 7), Jy::logNotice);
