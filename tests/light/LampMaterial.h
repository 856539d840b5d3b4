#pragma once

// Lamp materials for the light tests: an effect material of float
// parameters of the given names, all 0.

#include <cstring>
#include <memory>
#include <vector>

#include "jy/core/TypeInfo.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/ModelMeta.h"
#include "tests/support/EffectMaterialFixtures.h"

namespace LightTest {

inline std::unique_ptr<Jy::EffectMaterial> materialWith(std::vector<const char*> names) {
  static const bool linked = [] {
    Jy::TypeInfo::update();
    return true;
  }();
  (void)linked;
  JyTool::EffectMaterialRecord record;
  record.name = "lamp";
  record.techniques.emplace_back().name = "T";
  for (const char* name : names) record.parameters.push_back(JyTool::EffectParameter::floats(name, {0.0f}));
  Jy::ModelMeta meta;
  return std::unique_ptr<Jy::EffectMaterial>(JyTest::readEffectMaterial(record, meta));
}

inline float valueOf(const Jy::EffectMaterial& material, std::int32_t index) {
  float v = 0.0f;
  std::memcpy(&v, &material.parameters[index].value[0], 4);
  return v;
}

}  // namespace LightTest
