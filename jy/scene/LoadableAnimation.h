#pragma once

#include "jy/load/Loadable.h"
#include "jy/scene/Animation.h"

namespace Jy::Fp {

// An animation file as a loadable of a load repository: a file of another
// kind, or a short or damaged one, fails its load.
class LoadableAnimation : public Loadable {
 public:
  bool loadableLoad(const PureString& path, InputStream& stream, LoadEvents* events) override {
    return animation.loadableLoad(path, stream, events);
  }
  using Loadable::loadableLoad;
  // Empties the clips and channels; the name stays for a later load.
  void loadableDestroy() override { animation.destroy(); }

  Animation animation;
};

}  // namespace Jy::Fp
