#include "jy/load/Loadable.h"

#include "jy/base/Fatal.h"

namespace Jy {

bool Loadable::loadableLoadUnnamed(LoadEvents*) { JY_FATAL("loadable cannot load without a file"); }

bool Loadable::loadableLoad(const PureString&, InputStream&, LoadEvents*) {
  JY_FATAL("loadable cannot load from a file");
}

void Loadable::setName(const PureString& name) {
  // IString assignment takes the new entry before it lets go of the old one.
  IString next(name);
  name_ = next;
}

}  // namespace Jy
