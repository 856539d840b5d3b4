#pragma once

#include "jy/core/Log.h"

// Registers the table script's sound classes; call before building an
// engine that reads skeletons using them. It may run more than once.
void RegisterSoundTypes();

extern Jy::Log soundScriptLog;
