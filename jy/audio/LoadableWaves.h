#pragma once

#include <cstdint>

#include "jy/audio/OggVorbis.h"
#include "jy/audio/SimpleWav.h"
#include "jy/load/Loadable.h"

namespace Jy {

class Mutex;

// What a loadable wave shares with its owner: the lock and the slot.
class LoadableWave : public Loadable {
 public:
  // Held while a finished load puts its wave in place, so a reader holding
  // the same lock never sees half a wave (the sound registry's lock); none
  // by default.
  Mutex* guard = nullptr;
  // For an owner that frees and reuses the wave's slot while a load of it
  // may still be queued (the sound registry): the slot's generation, read
  // under the guard, and the one the load was queued for. A load that
  // finishes, or is undone, after its slot has moved on is dropped, so it
  // never lands in the slot's next wave. None by default.
  const std::uint32_t* slotGeneration = nullptr;
  std::uint32_t queuedGeneration = 0;

  // Frees the data of a load of the slot's present generation.
  void loadableDestroy() override;
  // Frees the data whatever the generation.
  virtual void clear() = 0;
  // Whether the load is for the slot's present generation (read under the guard).
  bool isCurrent() const { return slotGeneration == nullptr || *slotGeneration == queuedGeneration; }

 protected:
  LoadableWave() = default;
};

// A WAV file as a resource of a load repository. A file that is not a
// usable wave fails its load (logged with the reason); the repository then
// takes its failure path.
class LoadableSimpleWav : public LoadableWave {
 public:
  SimpleWav wav;

  bool loadableLoad(const PureString& path, InputStream& stream, LoadEvents* events) override;
  void clear() override;
};

// An Ogg Vorbis file as a resource of a load repository, kept compressed.
class LoadableOggVorbis : public LoadableWave {
 public:
  OggVorbis ogg;

  bool loadableLoad(const PureString& path, InputStream& stream, LoadEvents* events) override;
  void clear() override;
};

}  // namespace Jy
