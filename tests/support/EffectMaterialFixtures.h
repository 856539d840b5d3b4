#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "jy/io/InputStream.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/ModelMeta.h"
#include "tools/jym/EffectMaterialWriter.h"

namespace JyTest {

// An effect material read from the writer's record the way a model's
// material table reads it (type id included); null when the record is
// refused. Reading registers the texture files it names.
inline Jy::EffectMaterial* readEffectMaterial(const JyTool::EffectMaterialRecord& record,
                                              Jy::ModelMeta& meta) {
  const JyTool::TypedRecord typed = JyTool::writeEffectMaterial(record);
  Jy::MemoryInputStream stream(typed.body.data(), static_cast<std::int32_t>(typed.body.size()));
  return static_cast<Jy::EffectMaterial*>(
      Jy::EffectMaterial::staticTypeInfo().creator<Jy::Material_creator>()->create(stream, meta));
}

// A material that samples the files, one texture parameter each ("t0",
// "t1", ...), with one technique of no passes: it uploads without a GL
// program and draws nothing.
inline JyTool::EffectMaterialRecord texturingMaterial(const std::string& name,
                                                      const std::vector<std::string>& files) {
  JyTool::EffectMaterialRecord record;
  record.name = name;
  record.techniques.emplace_back().name = "T";
  for (std::size_t i = 0; i < files.size(); ++i)
    record.parameters.push_back(JyTool::EffectParameter::textureFile("t" + std::to_string(i), files[i]));
  return record;
}

}  // namespace JyTest
