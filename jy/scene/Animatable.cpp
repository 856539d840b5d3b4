/*
 * Default behaviour for animatables: the category and name lookups and every typed setter stop the
 * program through JY_FATAL, so a subclass overrides just those it supports. Forwarding hands back
 * this object with the slot unchanged, and every slot is accepted.
 */
#include "jy/scene/Animatable.h"

#include "jy/base/Fatal.h"
#include "jy/scene/ModelMeta.h"

namespace Jy {

Animatable::~Animatable() = default;

// Only reached when an object lacking these overrides is looked up by (category, name).
std::uint32_t Animatable::animatableCategory() const { JY_FATAL("animatable without a category"); }
const IString* Animatable::animatableName() const { JY_FATAL("animatable without a name"); }
// The slot reference is left as given, so setters receive the file's own slot number.
Animatable* Animatable::animatableForward(int&) { return this; }
bool Animatable::animatableAccepts(int) const { return true; }

void Animatable::animatableSet(int, bool) { JY_FATAL("animatable does not take a flag"); }
void Animatable::animatableSet(int, float) { JY_FATAL("animatable does not take a float"); }
void Animatable::animatableSet(int, const Point3_float&) { JY_FATAL("animatable does not take a point"); }
void Animatable::animatableSet(int, const Quaternion_float&) {
  JY_FATAL("animatable does not take a quaternion");
}
void Animatable::animatableSet(int, const Scale3_float&) { JY_FATAL("animatable does not take a scale"); }
void Animatable::animatableSet(int, const Matrix_float&) { JY_FATAL("animatable does not take a matrix"); }
void Animatable::animatableSet_3x3(int, const Matrix_float&) {
  JY_FATAL("animatable does not take a 3x3 matrix");
}
void Animatable::animatableSet_3x4(int, const float*) { JY_FATAL("animatable does not take a 3x4 matrix"); }
void Animatable::addTo(MorphemeInstance&) {}

// Because the meta appends, the order of these calls fixes each object's index in animation files.
void Animatable::addTo(ModelMeta& meta) { meta.addAnimatable(*this); }

}  // namespace Jy
