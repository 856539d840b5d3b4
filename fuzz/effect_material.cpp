// Effect-material records from model files with the shader-program and raw
// tables they name, and the shader-code filter on arbitrary text. A record
// is read or refused, and a read one resolves or fails its model's load;
// neither ever stops the program (its base part comes from the target, so
// every stop would be a fault). What reads is registered, copied, hashed and
// compared; the filter's output is whole lines.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "jy/core/TypeInfo.h"
#include "jy/io/InputStream.h"
#include "jy/scene/EffectMaterial.h"
#include "jy/scene/ModelComponent.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/ShaderProgramCollection.h"
#include "jy/scene/Space.h"

namespace {

// Takes a u16 length and that many bytes (fewer when the input ends) off
// the front of the input.
Jy::PureString part(const std::uint8_t*& data, std::size_t& size) {
  std::size_t n = 0;
  if (size >= 2) {
    n = static_cast<std::size_t>(data[0] | data[1] << 8);
    data += 2;
    size -= 2;
  }
  if (n > size) n = size;
  const Jy::PureString bytes(reinterpret_cast<const char*>(data), static_cast<std::int32_t>(n));
  data += n;
  size -= n;
  return bytes;
}

void filter(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  Jy::EffectMaterial::siOS8HackEnabled = (data[0] & 1) != 0;
  const std::size_t nameLength = size > 1 ? data[1] % 8 : 0;
  const char* text = reinterpret_cast<const char*>(data + 2);
  const std::size_t textSize = size > 2 ? size - 2 : 0;
  const Jy::PureString section(text,
                               static_cast<std::int32_t>(nameLength < textSize ? nameLength : textSize));
  Jy::String out;
  Jy::EffectMaterial::getFilteredShaderCode(Jy::PureString(text, static_cast<std::int32_t>(textSize)),
                                            section, (data[0] & 2) != 0, out);
  if (out.length > 0 && out.data[out.length - 1] != '\n') __builtin_trap();
  if (static_cast<std::size_t>(out.length) > textSize * 2 + 1) __builtin_trap();
  Jy::EffectMaterial::siOS8HackEnabled = false;
}

void material(const std::uint8_t* data, std::size_t size) {
  Jy::ModelMeta meta;
  Jy::Fp::Transformable node;
  meta.addSpace(node);
  const Jy::PureString programBytes = part(data, size);
  const Jy::PureString rawBytes = part(data, size);
  Jy::MemoryInputStream programStream(programBytes.data, programBytes.length);
  Jy::MemoryInputStream rawStream(rawBytes.data, rawBytes.length);
  auto* programs = new Jy::ModelComponentCollection_ShaderProgram;
  meta.components.add(programs);
  programs->load(programStream, meta);
  auto* raw = new Jy::ModelComponentRawCollection;
  meta.components.add(raw);
  raw->load(rawStream, meta);

  // The base part (a one-letter name, priority 0, flags 0), then the input.
  std::string record("\x01\x00\x00\x00m\x00\x00\x00\x00\x00", 10);
  record.append(reinterpret_cast<const char*>(data), size);
  Jy::MemoryInputStream stream(record.data(), static_cast<std::int32_t>(record.size()));
  Jy::Material* read =
      Jy::EffectMaterial::staticTypeInfo().creator<Jy::Material_creator>()->create(stream, meta);
  if (read == nullptr) return;
  Jy::SharedPointer<Jy::EffectMaterial> m(static_cast<Jy::EffectMaterial*>(read));
  m->addTo(meta);
  if (!m->resolveReferences(meta)) return;
  m->resolveBitmapReferences();
  std::unique_ptr<Jy::Material> copy(m->clone());
  auto& twin = static_cast<Jy::EffectMaterial&>(*copy);
  if (!m->prototypeEquals(twin) || twin.calculatePrototypeHash() != m->prototypeHash()) __builtin_trap();
  if (m->calculateInstanceHash() != twin.calculateInstanceHash() || !m->instanceEquals_hashSame(twin)) {
    __builtin_trap();
  }
  for (int slot = -2; slot <= m->parameters.count; ++slot) {
    m->animatableSet(slot, 0.5f);
    m->animatableSet(slot, Jy::Point3_float{1.0f, 2.0f, 3.0f});
  }
  // An animated render priority from the input's last four bytes, any
  // float at all, and the scene key made of it.
  if (size >= 4) {
    float priority = 0.0f;
    std::memcpy(&priority, data + size - 4, 4);
    m->animatableSet(-1, priority);
    (void)m->sceneRenderPriority();
  }
  m->findParameterIndexByName("alpha");
  m->changeReferences(meta, meta);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The registry numbers its classes once at start-up, as the engine does.
  static const bool numbered = (Jy::TypeInfo::update(), true);
  (void)numbered;
  if (size == 0 || size > (1u << 16)) return 0;
  if ((data[0] & 1) != 0) {
    filter(data + 1, size - 1);
  } else {
    material(data + 1, size - 1);
  }
  return 0;
}
