#pragma once

#include "vornix/VXPropertyValueProvider.h"

// Property texts that name a table animation and one of its clips; the
// editor offers the table's animations and the clips of the object's
// "Animation".
class VXAnimationPVP : public VXStringPVP {
 public:
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("AnimationSelector()"); }
};
class VXClipSelectorPVPAnimation : public VXStringPVP {
 public:
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ClipSelector(\"Animation\")"); }
};
