// Shader-material and exported effect-material records from model files,
// and the pass-directive scanner on arbitrary text. The first byte picks
// the reader. A record is read or refused, never stopping the program (its
// base part comes from the target, so any stop would be a fault); what
// reads is registered, resolved, copied, compared and animated. The scanner
// answers yes or no, and each directive it gives names a parameter or none.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "jy/core/TypeInfo.h"
#include "jy/io/InputStream.h"
#include "jy/render/BitmapRepository.h"
#include "jy/scene/MaxDxEffectMaterial.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/ShaderMaterial.h"
#include "jy/scene/Space.h"

namespace {

// The base part (a one-letter name, priority 0, flags 0), then the input.
Jy::Material* readRecord(const Jy::TypeInfo& kind, const std::uint8_t* data, std::size_t size,
                         Jy::ModelMeta& meta) {
  std::string record("\x01\x00\x00\x00m\x00\x00\x00\x00\x00", 10);
  record.append(reinterpret_cast<const char*>(data), size);
  Jy::MemoryInputStream stream(record.data(), static_cast<std::int32_t>(record.size()));
  return kind.creator<Jy::Material_creator>()->create(stream, meta);
}

void exercise(Jy::Material& m, Jy::ModelMeta& meta) {
  m.addTo(static_cast<Jy::MaterialTable&>(meta));
  if (!m.resolveReferences(meta)) return;
  m.resolveBitmapReferences();
  std::unique_ptr<Jy::Material> copy(m.clone());
  (void)m.equals_(*copy);
  (void)copy->equals_(m);
}

void shaderMaterial(const std::uint8_t* data, std::size_t size) {
  Jy::ModelMeta meta;
  Jy::Material* read = readRecord(Jy::Fp::ShaderMaterial::staticTypeInfo(), data, size, meta);
  if (read == nullptr) return;
  Jy::SharedPointer<Jy::Fp::ShaderMaterial> m(static_cast<Jy::Fp::ShaderMaterial*>(read));
  exercise(*m, meta);
  for (std::int32_t k = 0; k < m->shaderCount(); ++k) {
    auto& shader = const_cast<Jy::Shader&>(m->shader(k));
    if (shader.neededComponents() < 0) __builtin_trap();
    for (const int slot : {-1, 0, 3, 128}) {
      shader.animatableSet(slot, 0.75f);
      shader.animatableSet(slot, Jy::Point3_float{2.0f, -1.0f, 0.5f});
    }
  }
}

void maxDxMaterial(const std::uint8_t* data, std::size_t size) {
  Jy::ModelMeta meta;
  Jy::Fp::Transformable node;
  meta.addSpace(node);
  Jy::Material* read = readRecord(Jy::MaxDxEffectMaterial::staticTypeInfo(), data, size, meta);
  if (read == nullptr) return;
  Jy::SharedPointer<Jy::MaxDxEffectMaterial> m(static_cast<Jy::MaxDxEffectMaterial*>(read));
  exercise(*m, meta);
  for (int slot = -1; slot <= m->parameters.count; ++slot) {
    m->animatableSet(slot, 0.5f);
    m->animatableSet(slot, Jy::Point3_float{1.0f, 2.0f, 3.0f});
  }
}

void directives(const std::uint8_t* data, std::size_t size) {
  Jy::Array<Jy::MaxDxEffectMaterial::Parameter> parameters;
  parameters.allocate(3);
  const char* names[] = {"tint", "alpha", "map"};
  const std::uint8_t types[] = {2, 1, 8};
  for (int k = 0; k < 3; ++k) {
    parameters[k].name = Jy::PureString(names[k]);
    parameters[k].type = types[k];
  }
  Jy::DynamicArray<Jy::MaxDxPassDirective> out;
  const char* why = nullptr;
  const bool read = Jy::MaxDxEffectMaterial::scanPassDirectives(
      Jy::PureString(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(size)), parameters, out,
      why);
  if (!read && why == nullptr) __builtin_trap();
  for (const Jy::MaxDxPassDirective& d : out) {
    for (const std::int32_t k : {d.colorParameter, d.colorAlphaParameter, d.textureParameter}) {
      if (k < -1 || k >= parameters.count) __builtin_trap();
    }
    if (d.blendMode > 2 || d.depthTest > 1) __builtin_trap();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The registry numbers its classes once at start-up, as the engine does.
  static const bool numbered = (Jy::TypeInfo::update(), true);
  (void)numbered;
  if (size == 0 || size > (1u << 16)) return 0;
  switch (data[0] % 3) {
    case 0:
      shaderMaterial(data + 1, size - 1);
      break;
    case 1:
      maxDxMaterial(data + 1, size - 1);
      break;
    default:
      directives(data + 1, size - 1);
      break;
  }
  // The texture names the records asked for go with the input.
  Jy::bitmapRepository.shutdown();
  Jy::bitmapRepository.initialize();
  return 0;
}
