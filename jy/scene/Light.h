#pragma once

// Light nodes. A directional light's direction is its world z axis and its
// position the world translation; effect materials read those with its
// colour and multiplier. The ambient light only keeps its stored value.

#include <cstdint>

#include "jy/io/InputStream.h"
#include "jy/scene/Space.h"

namespace Jy {
class Graphics;
}

namespace Jy::Fp {

class Light : public TypeInfoableDerived<0x1100, Transformable, Light> {
 public:
  static constexpr const char* typeInfoName = "Fp::Light";

  // Set to 1 when the light is created or cloned.
  std::uint8_t flag = 1;

  Light() = default;

  // Makes the light current for drawing and counts it.
  virtual void setOn(int& counter, Graphics* graphics) = 0;

  // Lights join and leave the scene's light list.
  void addTo(Scene& scene) override;
  void removeFrom(Scene& scene) override;
  using Transformable::addTo;
};

class DirectionalLight
    : public TypeInfoableDerived<0x1101, Light, DirectionalLight, Node_creator<DirectionalLight>> {
 public:
  static constexpr const char* typeInfoName = "Fp::DirectionalLight";
  static constexpr int slotMultiplier = 1040;  // float
  static constexpr int slotColour = 1024;      // point: red, green, blue

  float unused[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  float colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float secondColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float multiplier = 1.0f;

  DirectionalLight() = default;

  // The thirteen stored floats in field order.
  void load_(InputStream& stream);
  // The kind's fields; false when the record is shorter.
  bool loadOwn_(InputStream& stream, ModelMeta&) {
    if (!stream.mayHold_(52)) return false;
    load_(stream);
    return true;
  }
  DirectionalLight* clone(std::uint32_t flags = cloneShareName) const;
  Space* clone(std::uint32_t flags, const ModelMeta&, ModelMeta&) const override { return clone(flags); }

  // Brings the world matrix up to date, makes it the graphics interface's
  // model matrix (when one is given) and counts the light.
  void setOn(int& counter, Graphics* graphics) override;

  void animatableSet(int slot, float value) override;
  void animatableSet(int slot, const Point3_float& value) override;
  using Transformable::animatableSet;
};

class AmbientLight : public TypeInfoableDerived<0x1102, Light, AmbientLight, Node_creator<AmbientLight>> {
 public:
  static constexpr const char* typeInfoName = "Fp::AmbientLight";

  std::uint32_t value = 0;

  AmbientLight() = default;

  void load_(InputStream& stream);
  // The kind's fields; false when the record is shorter.
  bool loadOwn_(InputStream& stream, ModelMeta&) {
    if (!stream.mayHold_(4)) return false;
    load_(stream);
    return true;
  }
  // Keeps the kind and its value, unlike a plain transform-node copy.
  AmbientLight* clone(std::uint32_t flags = cloneShareName) const;
  Space* clone(std::uint32_t flags, const ModelMeta&, ModelMeta&) const override { return clone(flags); }

  // Does nothing; the counter stays.
  void setOn(int& counter, Graphics* graphics) override;
};

}  // namespace Jy::Fp
