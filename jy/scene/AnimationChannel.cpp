/*
 * Supplies the default behaviour of the float-time channel family and the shared code of
 * single-float and flag kinds. The base class routes the cached apply calls to plain apply, and
 * stops the program for cloning and blending. Float kinds turn value(t) into state bytes, slot
 * values and blender sums. Flag kinds store an s32 0 or 1 and blend as 1.0 or 0.0. For these
 * kinds, each state pass moves the shared cursor by four bytes per channel, which keeps later
 * channels aligned.
 */
#include "jy/scene/AnimationChannel.h"

#include "jy/base/Fatal.h"
#include "jy/scene/Animatable.h"
#include "jy/scene/AnimationBlender.h"

namespace Jy {

// The abstract kinds have no record of their own.
AnimationChannel* AnimationChannel_creator::create(InputStream&) const { return nullptr; }

AnimationChannel::~AnimationChannel() = default;

// ---------------------------------------------------------------- AnimationChannel_float

AnimationChannel_float* AnimationChannel_float::clone() const {
  JY_FATAL("animation channel kind cannot be cloned");
}

void AnimationChannel_float::cut(float, float) {}

// The cache cursor is not moved, so the next channel reads from the same position.
void AnimationChannel_float::setToAndApply(float t, Animatable& animatable, int slot, Pointer&) const {
  apply(t, animatable, slot);
}

void AnimationChannel_float::forwardToAndApply(float t, Animatable& animatable, int slot, Pointer&) const {
  apply(t, animatable, slot);
}

// Kinds that reach this base cannot be blended; the two blend calls below stop in the same way.
int AnimationChannel_float::regTo(Fp::AnimationBlender&, Animatable&, int) const {
  JY_FATAL("animation channel kind cannot be blended");
}

void AnimationChannel_float::setToAndBlend(float, Fp::AnimationBlender&, int, float, Pointer&) const {
  JY_FATAL("animation channel kind cannot be blended");
}

void AnimationChannel_float::forwardToAndBlend(float, Fp::AnimationBlender&, int, float, Pointer&) const {
  JY_FATAL("animation channel kind cannot be blended");
}

// ---------------------------------------------------------------- AnimationChannel_float_float

float AnimationChannel_float_float::setToAndValue(float t, Pointer&) const { return value(t); }
// Without a search cache, the value is recomputed and the cursor is left in place.
float AnimationChannel_float_float::forwardToAndValue(float t, Pointer&) const { return value(t); }
// Reads the 4 bytes that getState wrote, moving the cursor past them.
float AnimationChannel_float_float::valueState(ConstPointer& state) const { return state.readFloat(); }

void AnimationChannel_float_float::getState(float t, Pointer& state) const { state.writeFloat(value(t)); }

void AnimationChannel_float_float::interpolateState(Pointer& out, float weight, ConstPointer& a,
                                                    ConstPointer& b) const {
  const float va = a.readFloat();
  const float vb = b.readFloat();
  // Linear mix: va 2, vb 6 and weight 0.25 give 0.75×2 + 0.25×6 = 3.
  out.writeFloat((1.0f - weight) * va + weight * vb);
}

void AnimationChannel_float_float::applyState(ConstPointer& state, Animatable& animatable, int slot) const {
  animatable.animatableSet(slot, state.readFloat());
}

void AnimationChannel_float_float::apply(float t, Animatable& animatable, int slot) const {
  animatable.animatableSet(slot, value(t));
}

void AnimationChannel_float_float::setToAndApply(float t, Animatable& animatable, int slot,
                                                 Pointer& cache) const {
  animatable.animatableSet(slot, setToAndValue(t, cache));
}

void AnimationChannel_float_float::forwardToAndApply(float t, Animatable& animatable, int slot,
                                                     Pointer& cache) const {
  animatable.animatableSet(slot, forwardToAndValue(t, cache));
}

int AnimationChannel_float_float::regTo(Fp::AnimationBlender& blender, Animatable& animatable,
                                        int slot) const {
  return blender.add_float(&animatable, slot);
}

void AnimationChannel_float_float::setToAndBlend(float t, Fp::AnimationBlender& blender, int entry,
                                                 float weight, Pointer& cache) const {
  // The value from the cached search is added into the float entry that regTo returned.
  blender.blend_float(entry, weight, setToAndValue(t, cache));
}

void AnimationChannel_float_float::forwardToAndBlend(float t, Fp::AnimationBlender& blender, int entry,
                                                     float weight, Pointer& cache) const {
  blender.blend_float(entry, weight, forwardToAndValue(t, cache));
}

// ---------------------------------------------------------------- AnimationChannel_float_bool

void AnimationChannel_float_bool::getState(float t, Pointer& state) const {
  state.writeS32(value(t) ? 1 : 0);
}

void AnimationChannel_float_bool::interpolateState(Pointer& out, float, ConstPointer& a,
                                                   ConstPointer& b) const {
  // a's 4 bytes are skipped so that its cursor stays level with b and out for the next channel.
  a.skip(4);
  out.writeS32(b.readS32());
}

void AnimationChannel_float_bool::applyState(ConstPointer& state, Animatable& animatable, int slot) const {
  // Any nonzero s32 reads as true.
  animatable.animatableSet(slot, state.readS32() != 0);
}

void AnimationChannel_float_bool::apply(float t, Animatable& animatable, int slot) const {
  animatable.animatableSet(slot, value(t));
}

int AnimationChannel_float_bool::regTo(Fp::AnimationBlender& blender, Animatable& animatable,
                                       int slot) const {
  // A flag uses a float entry, so the sum over the weight sum is the share of weight that was
  // true.
  return blender.add_float(&animatable, slot);
}

void AnimationChannel_float_bool::setToAndBlend(float t, Fp::AnimationBlender& blender, int entry,
                                                float weight, Pointer&) const {
  // Example: true at weight 0.3 and false at 0.7 add 0.3 to a weight sum of 1.0; the cache is not
  // used.
  blender.blend_float(entry, weight, value(t) ? 1.0f : 0.0f);
}

void AnimationChannel_float_bool::forwardToAndBlend(float t, Fp::AnimationBlender& blender, int entry,
                                                    float weight, Pointer&) const {
  blender.blend_float(entry, weight, value(t) ? 1.0f : 0.0f);
}

}  // namespace Jy
