#pragma once

#include "jy/core/Log.h"

// The log of the player's account and online state, "account" under the
// application's log.
extern Jy::Log log_account;
