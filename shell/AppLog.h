#pragma once

#include "jy/core/Log.h"

// The application shell's log, "app" under the engine's root log.
extern Jy::Log log_app;
