#include "jy/scene/Light.h"

#include "jy/io/InputStream.h"

namespace Jy::Fp {

namespace {

[[maybe_unused]] const TypeInfo* const registered[] = {&DirectionalLight::staticTypeInfo(),
                                                       &AmbientLight::staticTypeInfo()};

}  // namespace

namespace {

void copyNode(const Transformable& source, Transformable& target) {
  target.name = source.name;
  target.localMatrix = source.localMatrix;
  target.visible = source.visible;
  target.renderEnabled = source.renderEnabled;
  target.setDirty(Space::dirtyAll);
}

}  // namespace

void DirectionalLight::load_(InputStream& stream) {
  for (float& v : unused) v = stream.fread_float();
  for (float& v : colour) v = stream.fread_float();
  for (float& v : secondColour) v = stream.fread_float();
  multiplier = stream.fread_float();
  flag = 1;
}

DirectionalLight* DirectionalLight::clone() const {
  auto* copy = new DirectionalLight;
  copyNode(*this, *copy);
  for (int i = 0; i < 4; ++i) {
    copy->unused[i] = unused[i];
    copy->colour[i] = colour[i];
    copy->secondColour[i] = secondColour[i];
  }
  copy->multiplier = multiplier;
  copy->flag = 1;
  return copy;
}

void DirectionalLight::setOn(int& counter, Graphics*) {
  (void)worldMatrix();
  ++counter;
}

void DirectionalLight::animatableSet(int slot, float v) {
  if (slot == slotMultiplier) {
    multiplier = v;
    return;
  }
  Transformable::animatableSet(slot, v);
}

void DirectionalLight::animatableSet(int slot, const Point3_float& v) {
  if (slot == slotColour) {
    colour[0] = secondColour[0] = v.x;
    colour[1] = secondColour[1] = v.y;
    colour[2] = secondColour[2] = v.z;
    return;
  }
  Transformable::animatableSet(slot, v);
}

void AmbientLight::load_(InputStream& stream) {
  value = stream.fread_u32();
  flag = 1;
}

AmbientLight* AmbientLight::clone() const {
  auto* copy = new AmbientLight;
  copyNode(*this, *copy);
  copy->value = value;
  copy->flag = 1;
  return copy;
}

void AmbientLight::setOn(int&, Graphics*) {}

}  // namespace Jy::Fp
