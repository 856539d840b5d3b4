#pragma once

// Channel kinds built of other channels (three channels, Euler angles,
// transform) read their parts as nested channel records: a u32 type id,
// 0 meaning absent, then the part's body.

#include "jy/core/SharedPointer.h"
#include "jy/core/TypeInfo.h"
#include "jy/scene/AnimationChannel.h"

namespace Jy {

// Deepest nesting of channel records a file may use. Every level costs stack
// while loading and evaluating, so a hostile file must not choose it.
inline constexpr int kMaxSubChannelDepth = 8;

// Reads one part record whose id must lie under `family` (aliases followed)
// and stores the new channel in `into`, releasing what it held; id 0 leaves
// it null. False, with `into` null, for a short record, an unknown id, an
// abstract kind or nesting deeper than kMaxSubChannelDepth.
bool readSubChannel(InputStream& stream, const TypeInfo& family, SharedPointer<AnimationChannel_float>& into);

}  // namespace Jy
