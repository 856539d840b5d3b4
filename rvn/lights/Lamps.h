#pragma once

// Script lamps and lamp lists. A LampListBase stands wherever a list of
// lamps is expected: a "Light" is a list of one, a "LampList" concatenates
// other lists. Each list also keeps, sorted by priority, the native
// controllers that script controllers of one priority share on it.

#include <cstdint>

#include "jy/containers/DynamicArray.h"
#include "vornix/VXObjectPVP.h"
#include "vornix/VXTargetClass.h"
#include "vornix/VXUcs2.h"

class Light1;
class SimpleLightController;
class VXLight;

struct VXLightControllerEntry {
  std::int32_t priority = 0;
  SimpleLightController* controller = nullptr;
};

// "LampListBase": no lamps of its own.
class LampListBase : public VXTargetClass<LampListBase, VXTarget> {
 public:
  // Ascending by priority; a repeated priority goes next to its equals.
  Jy::DynamicArray<VXLightControllerEntry> controllers;

  static void DescribeType(VXTypeBuilder<LampListBase>& type) { type.Name("LampListBase"); }

  virtual std::int32_t GetLampNum() { return 0; }
  virtual VXLight* GetLamp(std::uint32_t) { return nullptr; }

  void AddController(std::int32_t priority, SimpleLightController* controller);
  // The controller of an entry of exactly that priority (the first one a
  // bisection meets), or null.
  SimpleLightController* GetController(std::int32_t priority) const;
};

class VXObjectPVPLampListBase : public VXObjectPVP<LampListBase> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("LampListBase"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(LampListBase,True)"); }
};

// "Light": one lamp of the table, bound to its model node in the geometry
// pass; its native light does the per-frame work.
class VXLight : public VXTargetClass<VXLight, LampListBase> {
 public:
  VXStr geometry;
  VXStr Altgeometry;
  float intensity = 1.4f;
  float onTime = 0.05f;
  float offTime = 0.1f;
  bool skipTest = false;
  VXUcs2 nameForTheOpMenu;
  bool isFlasher = false;
  bool autoHide = true;

  static void DescribeType(VXTypeBuilder<VXLight>& type);
  ~VXLight() override;

  void InitializeGeometry() override;
  void DestroyGeometry() override;
  void Initialize() override;
  bool PostLoad() override;
  void Reset() override;
  std::int32_t GetLampNum() override { return 1; }
  VXLight* GetLamp(std::uint32_t) override { return this; }
  Light1* GetLamp() const { return mLight; }

  void OnsetIntensity(const float& value);

 private:
  // Writes the intensity into the native light, forcing the next write.
  void ApplyIntensity();
  Light1* mLight = nullptr;
};

class VXObjectPVPVXLight : public VXObjectPVP<VXLight> {
 public:
  VXStr GetSignature() override { return VXStr::Ref("Light"); }
  VXStr GetDefinition(std::int32_t) override { return VXStr::Ref("ObjectSelector(Light,True)"); }
};

// "LampList": up to 256 lists, flattened once (on first use or in the
// initialisation pass). A list that contains itself is refused.
class LampList : public VXTargetClass<LampList, LampListBase> {
 public:
  static constexpr std::int32_t kSlots = 256;
  LampListBase* slots[kSlots] = {};
  Jy::DynamicArray<VXLight*> lamps;

  static void DescribeType(VXTypeBuilder<LampList>& type);
  void Initialize() override;
  std::int32_t GetLampNum() override;
  VXLight* GetLamp(std::uint32_t i) override;

 private:
  bool mFlattening = false;
};
