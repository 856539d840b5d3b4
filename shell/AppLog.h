#pragma once

#include "jy/core/Log.h"

// The application shell's log, "app" under the engine's root log.
extern Jy::Log log_app;

// Warnings about the player's files and outside data (a table's description,
// say): a root of its own, so that the start-up's silencing of the engine's
// log tree leaves them heard. The program shows them on standard error.
extern Jy::LogRoot log_data;
