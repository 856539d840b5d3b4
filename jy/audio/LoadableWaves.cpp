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

// Reads into a wave of its own and, unless its slot has moved on to another
// generation meanwhile, puts it in place under the guard; the wave it
// replaces (or the stale one) is freed after the lock is let go.
template <class Wave, class Read>
bool loadAndPut(const PureString& path, LoadableWave& loadable, Wave& target, Read read) {
  Wave loaded;
  const char* reason = nullptr;
  if (!read(loaded, reason)) {
    JY_LOG(log_jy, logError, "Sound %n cannot be played: %n", path,
           reason != nullptr ? reason : "unreadable");
    return false;
  }
  bool stale = false;
  underGuard(loadable.guard, [&] {
    stale = !loadable.isCurrent();
    if (!stale) target.swap(loaded);
  });
  if (stale) JY_LOG(log_jy, logNotice, "Sound %n was freed while it loaded; the load is dropped", path);
  return true;
}

template <class Wave>
void empty(Mutex* guard, Wave& target) {
  Wave gone;
  underGuard(guard, [&] { target.swap(gone); });
}

}  // namespace

void LoadableWave::loadableDestroy() {
  bool present = false;
  underGuard(guard, [&] { present = isCurrent(); });
  if (present) clear();
}

bool LoadableSimpleWav::loadableLoad(const PureString& path, InputStream& stream, LoadEvents*) {
  return loadAndPut(path, *this, wav, [&](SimpleWav& into, const char*& reason) {
    return into.load(stream, nullptr, 0, &reason);
  });
}

void LoadableSimpleWav::clear() { empty(guard, wav); }

bool LoadableOggVorbis::loadableLoad(const PureString& path, InputStream& stream, LoadEvents*) {
  return loadAndPut(path, *this, ogg,
                    [&](OggVorbis& into, const char*& reason) { return into.load(stream, &reason); });
}

void LoadableOggVorbis::clear() { empty(guard, ogg); }

}  // namespace Jy
