/*
 * Forwards to the meta, which appends this object to its processables.
 */
#include "jy/scene/Processable.h"

#include "jy/scene/ModelMeta.h"

namespace Jy::Fp {

void Processable::addTo(ModelMeta& meta) { meta.addProcessable(*this); }

}  // namespace Jy::Fp
