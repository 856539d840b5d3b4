#include "jy/audio/LoadableWaves.h"

#include "jy/core/Log.h"
#include "jy/core/Mutex.h"

namespace Jy {

namespace {

// Runs `put` under the guard when there is one.
template <class F>
void underGuard(Mutex* guard, F put) {
  if (guard == nullptr) {
    put();
    return;
  }
  MutexLock lock(*guard);
  put();
}

void reportBadWave(const PureString& path, const char* reason) {
  JY_LOG(log_jy, logError, "Sound %n cannot be played: %n", path, reason != nullptr ? reason : "unreadable");
}

}  // namespace

bool LoadableSimpleWav::loadableLoad(const PureString& path, InputStream& stream, LoadEvents*) {
  SimpleWav loaded;
  const char* reason = nullptr;
  if (!loaded.load(stream, nullptr, 0, &reason)) {
    reportBadWave(path, reason);
    return false;
  }
  // The wave it replaces, if any, is freed after the lock is let go.
  underGuard(guard, [&] { wav.swap(loaded); });
  return true;
}

void LoadableSimpleWav::loadableDestroy() {
  SimpleWav gone;
  underGuard(guard, [&] { wav.swap(gone); });
}

bool LoadableOggVorbis::loadableLoad(const PureString& path, InputStream& stream, LoadEvents*) {
  OggVorbis loaded;
  const char* reason = nullptr;
  if (!loaded.load(stream, &reason)) {
    reportBadWave(path, reason);
    return false;
  }
  underGuard(guard, [&] { ogg.swap(loaded); });
  return true;
}

void LoadableOggVorbis::loadableDestroy() {
  OggVorbis gone;
  underGuard(guard, [&] { ogg.swap(gone); });
}

}  // namespace Jy
