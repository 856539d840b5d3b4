#pragma once

#include <cstdint>

#include "jy/containers/Array.h"
#include "jy/containers/DynamicArray.h"
#include "jy/render/ShaderParameter.h"
#include "jy/scene/ModelComponent.h"

namespace Jy {

class InputStream;
class ModelMeta;

// One effect program block of a model: its code and its parameter table.
struct ModelComponent_ShaderProgram {
  Array<unsigned char> code;
  Array<ShaderParameter> parameters;
};

template <>
struct IsRelocatable<ModelComponent_ShaderProgram> : std::true_type {};

// The model-wide table of effect program blocks that effect materials name by
// position; equal blocks are stored once.
class ModelComponentCollection_ShaderProgram
    : public TypeInfoableDerived<0xB200, Fp::ModelComponent, ModelComponentCollection_ShaderProgram,
                                 Fp::ModelComponent_creatorOf<ModelComponentCollection_ShaderProgram>> {
 public:
  static constexpr const char* typeInfoName = "ModelComponentCollection_ShaderProgram";

  DynamicArray<ModelComponent_ShaderProgram> entries;

  ModelComponentCollection_ShaderProgram() = default;

  // The position of an entry with the same code and the same parameter
  // bindings (sameBinding), appending copies first when none is stored.
  std::int32_t add(const StaticArrayBase<const unsigned char>& code,
                   const StaticArrayBase<ShaderParameter>& parameters);
  // The record: a u32 entry count; per entry a u32 code length and the
  // code, a u32 parameter count and per parameter a short nullable name,
  // six u32 words and two ignored u32 words, then u32 flags, bit 0 telling
  // that eight ignored u32 words follow. False when a count or length
  // cannot fit the data left; the collection is then empty.
  bool load(InputStream& stream, ModelMeta& meta);
  bool load_(InputStream& stream, ModelMeta& meta) { return load(stream, meta); }
};

}  // namespace Jy
