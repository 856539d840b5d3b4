#pragma once

#include "jy/core/Log.h"

// The host layer's log, "host" under the engine's root log: what the
// surfaces and the window system have to say goes here, never to standard
// output, which belongs to the program's closing lines.
extern Jy::Log log_host;
