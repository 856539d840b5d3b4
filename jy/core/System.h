#pragma once

#include <pthread.h>

namespace Jy {

// The thread that started the engine system.
extern pthread_t mainThread;

// First and last engine calls of the process: the process entry starts the
// engine system before its main loop and shuts it down after.
void initializeSystem(int argc, char** argv);
void shutdownSystem();

// The program's arguments as the engine system recorded them.
int argumentCount();
const char* argument(int index);

}  // namespace Jy
