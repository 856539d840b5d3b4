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

// Reads into a wave of its own and puts it in place under the guard; the
// wave it replaces, if any, is freed after the lock is let go.
template <class Wave, class Read>
bool loadAndPut(const PureString& path, Mutex* guard, Wave& target, Read read) {
  Wave loaded;
  const char* reason = nullptr;
  if (!read(loaded, reason)) {
    JY_LOG(log_jy, logError, "Sound %n cannot be played: %n", path,
           reason != nullptr ? reason : "unreadable");
    return false;
  }
  underGuard(guard, [&] { target.swap(loaded); });
  return true;
}

template <class Wave>
void empty(Mutex* guard, Wave& target) {
  Wave gone;
  underGuard(guard, [&] { target.swap(gone); });
}

}  // namespace

bool LoadableSimpleWav::loadableLoad(const PureString& path, InputStream& stream, LoadEvents*) {
  return loadAndPut(path, guard, wav, [&](SimpleWav& into, const char*& reason) {
    return into.load(stream, nullptr, 0, &reason);
  });
}

void LoadableSimpleWav::loadableDestroy() { empty(guard, wav); }

bool LoadableOggVorbis::loadableLoad(const PureString& path, InputStream& stream, LoadEvents*) {
  return loadAndPut(path, guard, ogg,
                    [&](OggVorbis& into, const char*& reason) { return into.load(stream, &reason); });
}

void LoadableOggVorbis::loadableDestroy() { empty(guard, ogg); }

}  // namespace Jy
