#pragma once

#include "jy/audio/OggVorbis.h"
#include "jy/audio/SimpleWav.h"
#include "jy/load/Loadable.h"

namespace Jy {

class Mutex;

// A WAV file as a resource of a load repository. A file that is not a
// usable wave fails its load (logged with the reason); the repository then
// takes its failure path.
class LoadableSimpleWav : public Loadable {
 public:
  SimpleWav wav;
  // Held while a finished load puts its wave in place, so a reader holding
  // the same lock never sees half a wave (the sound registry's lock); none
  // by default.
  Mutex* guard = nullptr;

  bool loadableLoad(const PureString& path, InputStream& stream, LoadEvents* events) override;
  // Frees the data.
  void loadableDestroy() override;
};

// An Ogg Vorbis file as a resource of a load repository, kept compressed.
class LoadableOggVorbis : public Loadable {
 public:
  OggVorbis ogg;
  Mutex* guard = nullptr;

  bool loadableLoad(const PureString& path, InputStream& stream, LoadEvents* events) override;
  // Frees the file bytes.
  void loadableDestroy() override;
};

}  // namespace Jy
