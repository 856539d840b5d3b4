/*
 * Wraps a POSIX recursive mutex so that any failure to create, lock or unlock it stops the program
 * through JY_FATAL. Where no static recursive initialiser exists, the constructor builds the mutex
 * from attributes.
 */
#include "jy/core/Mutex.h"

#include "jy/base/Fatal.h"

namespace Jy {

#ifndef PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP
Mutex::Mutex() {
  pthread_mutexattr_t attributes;
  pthread_mutexattr_init(&attributes);
  pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
  if (pthread_mutex_init(&mutex, &attributes) != 0) JY_FATAL("cannot create mutex");
  pthread_mutexattr_destroy(&attributes);
}
#endif

Mutex::~Mutex() { pthread_mutex_destroy(&mutex); }

void Mutex::lock() {
  if (pthread_mutex_lock(&mutex) != 0) JY_FATAL("cannot lock mutex");
}

void Mutex::unlock() {
  if (pthread_mutex_unlock(&mutex) != 0) JY_FATAL("cannot unlock mutex");
}

// A busy mutex and any other failure both answer false.
bool Mutex::tryLock() { return pthread_mutex_trylock(&mutex) == 0; }

}  // namespace Jy
