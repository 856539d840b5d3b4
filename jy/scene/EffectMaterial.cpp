/*
 * Reads an effect material record, binds it to a model's tables and draws it with GL programs.
 * load_ reads samplers, techniques with their level tables and passes, and parameters.
 * resolveReferences then swaps the pass indices for pool program blocks and state lists, compiles
 * the effect source for shader functions and render states, binds node parameters and hashes the
 * structure. resolveBitmapReferences swaps texture indices for textures. For each graphics
 * context, a counted upload builds a ContextTable of programs and locations. begin, beginPass,
 * setPass, endPass and end then drive a draw, and removeFrom frees the GL objects when the last
 * upload is undone.
 */
#include "jy/scene/EffectMaterial.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "jy/base/Fatal.h"
#include "jy/core/JenkinsHash.h"
#include "jy/core/Log.h"
#include "jy/io/InputStream.h"
#include "jy/render/BitmapRepository.h"
#include "jy/render/EffectMaterialCompiler.h"
#include "jy/render/GlApi.h"
#include "jy/render/Graphics.h"
#include "jy/render/GraphicsContext.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/ForceLink.h"
#include "jy/scene/Light.h"
#include "jy/scene/Model.h"
#include "jy/scene/ModelComponent.h"
#include "jy/scene/ModelMeta.h"
#include "jy/scene/RecordReader.h"
#include "jy/scene/ShaderProgramCollection.h"
#include "jy/scene/Space.h"

namespace Jy::ForceLink {
// The effect material's link flag.
const std::uint8_t effectMaterials = 1;
}  // namespace Jy::ForceLink

namespace Jy {

namespace {

// Both collection ids are used by addTo to create the tables and by resolveReferences to find
// them, so the two must agree.
constexpr unsigned int kShaderProgramCollectionId = ModelComponentCollection_ShaderProgram::typeId;
constexpr unsigned int kRawCollectionId = 0xB0FF;
// Source alpha over the destination, as a pass's blend function holds it.
constexpr std::uint32_t kSourceAlphaOver = std::uint32_t{GL_SRC_ALPHA} << 16 | GL_ONE_MINUS_SRC_ALPHA;

// Words of a parameter's value by type, as the record, the instance hash and
// the instance comparison count them; -1 for the reference types.
constexpr std::int32_t kValueWords[EffectMaterial::typeLast + 1] = {1,  1,  4,  12, 12, 16, 16, 1,
                                                                    -1, -1, -1, -1, -1, 2,  3};

// Parameter types whose value[0] holds a node index in the record; resolveReferences turns that
// index into the node pointer.
bool isNodeType(std::int32_t type) {
  return type >= EffectMaterial::typeNodeDirection && type <= EffectMaterial::typeLightTimesColour;
}
// These two types must name a DirectionalLight, because beginPass casts the node to one to read
// its colour and multiplier.
bool isLightType(std::int32_t type) {
  return type == EffectMaterial::typeLightColour || type == EffectMaterial::typeLightTimesColour;
}

// Every refusal in this file goes through here with one record name, and callers return its result
// directly.
bool fail(const char* why) { return refuseRecord("Effect material", why); }

}  // namespace

// ---- record --------------------------------------------------------------

Material* EffectMaterial_creator::create(InputStream& stream, ModelMeta& meta) const {
  return readMaterialRecord<EffectMaterial>(stream, meta, "Effect material");
}

// Fields are read in record order: one stored byte, skipped bytes, samplers, techniques, the
// technique index, parameters, then the effect source index. Counts and indices are read with
// be32, except the technique index and the parameter section, which use u32. Each count is tested
// with in.count against a minimum size per item before anything is allocated.
bool EffectMaterial::load_(InputStream& stream, ModelMeta& meta) {
  RecordReader in(stream);
  std::uint8_t first = 0;
  // After the stored byte, 3 further bytes and then 16 more are passed over unread.
  if (!in.u8(first) || !in.skip(3 + 16)) return fail("the record is short");
  storedByte = first;

  std::uint32_t n = 0;
  // A sampler is at least a name length and a state count.
  if (!in.be32(n) || !in.count(n, 5)) return fail("the sampler count is beyond the record");
  samplers.allocate(static_cast<std::int32_t>(n));
  for (Sampler& sampler : samplers) {
    std::uint32_t states = 0;
    // A state is two words, so the count test already bounds the reads in the loop below, which
    // are not tested one by one.
    if (!in.shortName(sampler.name, false) || !in.be32(states) || !in.count(states, 8)) {
      return fail("a sampler is beyond the record");
    }
    sampler.states.allocate(static_cast<std::int32_t>(states));
    for (StateEntry& state : sampler.states) {
      std::uint32_t id = 0;
      std::uint32_t value = 0;
      in.be32(id);
      in.be32(value);
      state = StateEntry{static_cast<std::int32_t>(id), static_cast<std::int32_t>(value)};
    }
  }

  if (!in.be32(n) || !in.count(n, 1)) return fail("the technique count is beyond the record");
  techniques.allocate(static_cast<std::int32_t>(n));
  // Indexed by number, because t itself fills the technique's level table.
  for (std::int32_t t = 0; t < techniques.count; ++t) {
    Technique& technique = techniques[t];
    if (!in.shortName(technique.name, true)) return fail("a technique is beyond the record");
    // Every level first names the technique itself, so a nameless technique, which reads no
    // levels, maps each level back to itself.
    std::memset(technique.lod, t, sizeof(technique.lod));
    // A nameless technique has nothing more in the record: no levels, flags or passes.
    if (technique.name.isNull()) continue;
    std::uint8_t levels[16];
    for (std::uint8_t& level : levels) {
      if (!in.u8(level)) return fail("a technique is beyond the record");
    }
    // Entry 0 is the technique itself; the 16th stored level has no place.
    std::memcpy(technique.lod + 1, levels, 15);
    std::uint32_t passes = 0;
    // A pass is at least 13 bytes: a one-byte name length and three index words.
    if (!in.be32(technique.flags) || !in.be32(passes) || !in.count(passes, 13)) {
      return fail("a technique's passes are beyond the record");
    }
    technique.passes.allocate(static_cast<std::int32_t>(passes));
    for (Pass& pass : technique.passes) {
      if (!in.shortName(pass.name, false) || !in.be32(pass.vertexProgramIndex) ||
          !in.be32(pass.pixelProgramIndex) || !in.be32(pass.stateBlobIndex)) {
        return fail("a pass is beyond the record");
      }
    }
  }
  // This waits until all techniques are read, because a level may name a later one.
  // techniqueIndexOf indexes techniques with these entries without a check, so with 3 techniques a
  // level of 3 is refused here.
  for (const Technique& technique : techniques) {
    for (const std::uint8_t level : technique.lod) {
      if (level >= techniques.count) return fail("a technique's level names no technique");
    }
  }

  std::uint32_t index = 0;
  if (!in.u32(index)) return fail("the record is short");
  techniqueIndex = static_cast<std::int32_t>(index);
  // hasTechnique tests the same range again before drawing.
  if (techniqueIndex < 0 || techniqueIndex >= techniques.count)
    return fail("the technique index names no technique");

  // A parameter is at least a name length and a type word.
  if (!in.u32(n) || !in.count(n, 5)) return fail("the parameter count is beyond the record");
  // Every parameter has a location slot in each pass record.
  if (n > static_cast<std::uint32_t>(PassParameters::kMaxParameters)) return fail("more than 128 parameters");
  parameters.allocate(static_cast<std::int32_t>(n));
  // Each parameter depends on itself through bit k % 64; with more than 64 parameters bits repeat,
  // so parameter 70 takes bit 6. All of these are set before any parameter is read, so a colour
  // link set below on a later parameter is kept.
  for (std::int32_t k = 0; k < parameters.count; ++k) parameters[k].dependents = std::uint64_t{1} << (k % 64);
  alphaParameterIndex = -1;
  for (std::int32_t k = 0; k < parameters.count; ++k) {
    Parameter& parameter = parameters[k];
    std::uint32_t typeWord = 0;
    if (!in.shortName(parameter.name, false) || !in.u32(typeWord))
      return fail("a parameter is beyond the record");
    // The high bit says whether a value follows; the low 31 bits give the type. A bool has no
    // stored value: the flag itself is its value.
    const bool hasValue = (typeWord & 0x80000000u) != 0;
    parameter.type = static_cast<std::int32_t>(typeWord & 0x7FFFFFFFu);
    // Because of the mask the type is never negative, so this one test keeps kValueWords in range;
    // a word of 0x8000000F gives type 15 and is refused.
    if (parameter.type > typeLast) return fail("a parameter type above 14");
    switch (parameter.type) {
      case typeBool:
        parameter.value[0] = hasValue ? 1u : 0u;
        break;
      case typeTexture:
        if (hasValue) {
          IString file;
          if (!in.shortName(file, false)) return fail("a texture name is beyond the record");
          // The texture name is resolved against the model's path, and value[0] holds the
          // repository's texture index until resolveBitmapReferences runs.
          const String path = meta.fullPath(file.view());
          parameter.value[0] =
              static_cast<std::uint32_t>(bitmapRepository.addTexture(path, file.view(), false));
        } else {
          // All ones means no texture; resolveBitmapReferences reads it as -1.
          parameter.value[0] = 0xFFFFFFFFu;
        }
        break;
      case typeNodeDirection:
      case typeLightColour:
      case typeNodePosition:
        // All ones means no node, and resolveReferences skips it.
        parameter.value[0] = 0xFFFFFFFFu;
        if (hasValue && !in.u32(parameter.value[0])) return fail("a parameter is beyond the record");
        break;
      case typeLightTimesColour: {
        parameter.value[0] = 0xFFFFFFFFu;
        if (hasValue && !in.u32(parameter.value[0])) return fail("a parameter is beyond the record");
        // The colour parameter is named whether or not the light is.
        if (!in.u32(parameter.value[1])) return fail("a parameter is beyond the record");
        // The index may name a parameter before or after this one, but it must be below the count
        // n.
        if (parameter.value[1] >= n) return fail("a colour parameter index names no parameter");
        // The colour parameter records that this parameter depends on it.
        parameters[static_cast<std::int32_t>(parameter.value[1])].dependents |= std::uint64_t{1} << (k % 64);
        break;
      }
      default:
        if (hasValue) {
          // Value types read as many words as kValueWords gives; a float4, for example, reads 4. A
          // type of -1 reads nothing.
          for (std::int32_t w = 0; w < kValueWords[parameter.type]; ++w) {
            if (!in.u32(parameter.value[w])) return fail("a parameter is beyond the record");
          }
        }
        break;
    }
    parameter.factor = 1.0f;
    // With two parameters named alpha, the later one is kept.
    if (parameter.name == "alpha") alphaParameterIndex = k;
  }
  if (!in.be32(index)) return fail("the record is short");
  // -1 means the material has no effect source; resolveReferences refuses any other negative
  // value.
  effectSourceIndex = static_cast<std::int32_t>(index);
  return true;
}

// Each texture reference held by a parameter is dropped, then the pass program blocks go back to
// the pool.
EffectMaterial::~EffectMaterial() {
  for (Parameter& parameter : parameters) parameter.texture = nullptr;
  releasePoolBlocks();
}

// Both blocks are emptied after removal, so a later call here (from copyTo_, resolveReferences or
// the destructor) passes only empty blocks again.
void EffectMaterial::releasePoolBlocks() {
  for (Technique& technique : techniques) {
    for (Pass& pass : technique.passes) {
      removeFromPool(pass.vertexProgram);
      removeFromPool(pass.pixelProgram);
      pass.vertexProgram = {};
      pass.pixelProgram = {};
    }
  }
}

Material* EffectMaterial::clone() const {
  auto* copy = new EffectMaterial;
  copyTo_(*copy);
  return copy;
}

void EffectMaterial::copyTo_(EffectMaterial& other) const {
  Material::copyTo_(other);
  // The target's own blocks are given back first, because its technique array is overwritten
  // below.
  other.releasePoolBlocks();
  other.storedByte = storedByte;
  other.samplers = samplers;
  other.techniques = techniques;
  other.techniqueIndex = techniqueIndex;
  // Copied texture references count themselves.
  other.parameters = parameters;
  other.alphaParameterIndex = alphaParameterIndex;
  // The copy's passes now name the same program blocks, so each block is added to the pool once
  // more; the copy's own releasePoolBlocks removes that share later.
  for (const Technique& technique : techniques) {
    for (const Pass& pass : technique.passes) {
      addToPool(pass.vertexProgram);
      addToPool(pass.pixelProgram);
    }
  }
  other.effectSource = effectSource;
  other.effectHeader = effectHeader;
  other.effectSourceIndex = effectSourceIndex;
  other.compiledSamplers = compiledSamplers;
  other.prototypeHash_ = prototypeHash_;
}

// ---- lookups -------------------------------------------------------------

std::int32_t EffectMaterial::findParameterIndexByName(const PureString& parameterName) const {
  // A linear search that returns the first parameter with the name, or -1 when there is none.
  for (std::int32_t k = 0; k < parameters.count; ++k) {
    if (parameters[k].name.view() == parameterName) return k;
  }
  return -1;
}

// The same search, but a missing name is fatal.
std::int32_t EffectMaterial::getParameterIndexByName(const PureString& parameterName) const {
  const std::int32_t k = findParameterIndexByName(parameterName);
  if (k < 0) JY_FATAL("an effect material has no parameter of that name");
  return k;
}

// Nameless techniques never match.
std::int32_t EffectMaterial::findTechnique(const PureString& techniqueName) const {
  for (std::int32_t t = 0; t < techniques.count; ++t) {
    if (!techniques[t].name.isNull() && techniques[t].name.view() == techniqueName) return t;
  }
  return -1;
}

// Only a texture parameter takes a texture; any other index is fatal. Setting the texture it
// already holds leaves the instance hash clean. Marking it resolved stops resolveBitmapReferences
// from replacing it later.
void EffectMaterial::setParameterValue(std::int32_t index, Texture* texture) {
  if (index < 0 || index >= parameters.count || parameters[index].type != typeTexture) {
    JY_FATAL("a texture is set on what is not a texture parameter");
  }
  Parameter& parameter = parameters[index];
  if (parameter.texture.get() == texture) return;
  parameter.texture = texture;
  parameter.textureResolved = true;
  instanceHashDirty = true;
}

// ---- animation -----------------------------------------------------------

EffectMaterial::Parameter* EffectMaterial::slot(int index) {
  // Slots come from animation files: one outside the table writes nothing.
  return index >= 0 && index < parameters.count ? &parameters[index] : nullptr;
}

// A bool goes through the float path as 1.0 or 0.0, so a negative index sets the render priority
// here as well.
void EffectMaterial::animatableSet(int index, bool value) { animatableSet(index, value ? 1.0f : 0.0f); }

// A negative index sets the render priority and not a parameter. The value is rounded to the
// nearest integer, so 3.6 gives 4, and 1e10 stops at the largest int32.
void EffectMaterial::animatableSet(int index, float value) {
  if (index < 0) {
    // An animation file's value: one that is no number sets nothing, one
    // beyond the integer range stops at its end.
    if (std::isnan(value)) return;
    // Rounding in double keeps the range tests exact for float values beyond int32.
    const double rounded = std::nearbyint(static_cast<double>(value));
    if (rounded >= 2147483648.0) {
      renderPriority = std::numeric_limits<std::int32_t>::max();
    } else if (rounded < -2147483648.0) {
      renderPriority = std::numeric_limits<std::int32_t>::min();
    } else {
      renderPriority = static_cast<std::int32_t>(rounded);
    }
    return;
  }
  Parameter* parameter = slot(index);
  if (parameter == nullptr) return;
  // value[0] is read as a float; an equal value leaves the instance hash clean. A NaN never
  // compares equal, so it is always written.
  float old = 0.0f;
  std::memcpy(&old, &parameter->value[0], 4);
  if (old == value) return;
  std::memcpy(&parameter->value[0], &value, 4);
  instanceHashDirty = true;
}

// All three words are written and the hash marked dirty even when the value is unchanged.
void EffectMaterial::animatableSet(int index, const Point3_float& value) {
  Parameter* parameter = slot(index);
  if (parameter == nullptr) return;
  const float xyz[3] = {value.x, value.y, value.z};
  std::memcpy(parameter->value, xyz, sizeof(xyz));
  instanceHashDirty = true;
}

// ---- model ---------------------------------------------------------------

void EffectMaterial::addTo(MaterialTable& table) {
  // With a model behind the table, the material is registered in full with that model; otherwise
  // it goes into the table alone.
  if (ModelMeta* meta = table.modelMeta()) {
    addTo(*meta);
  } else {
    table.add(*this);
  }
}

// Besides the material itself, each pass that has programs or states adds its vertex program,
// pixel program and state list, and then the effect source is added as one more raw blob. Textures
// are registered by repository index: an unresolved one by its stored index unless it is all ones,
// a resolved one by its texture's index.
void EffectMaterial::addTo(ModelMeta& meta) {
  Animatable::addTo(meta);
  meta.add(*this);
  auto& programs = static_cast<ModelComponentCollection_ShaderProgram&>(
      meta.addModelComponent(kShaderProgramCollectionId));
  auto& raw = static_cast<ModelComponentRawCollection&>(meta.addModelComponent(kRawCollectionId));
  for (const Technique& technique : techniques) {
    for (const Pass& pass : technique.passes) {
      if (pass.vertexProgram.count == 0 && pass.pixelProgram.count == 0 && pass.states.count == 0) continue;
      programs.add(pass.vertexProgram, pass.vertexParameters);
      programs.add(pass.pixelProgram, pass.pixelParameters);
      // Each state is 8 bytes, id then value in memory order, which is the layout
      // resolveReferences reads back.
      std::string bytes(static_cast<std::size_t>(pass.states.count) * 8, '\0');
      for (std::int32_t i = 0; i < pass.states.count; ++i) {
        std::memcpy(&bytes[static_cast<std::size_t>(i) * 8], &pass.states[i].id, 4);
        std::memcpy(&bytes[static_cast<std::size_t>(i) * 8 + 4], &pass.states[i].value, 4);
      }
      raw.add(reinterpret_cast<const std::uint8_t*>(bytes.data()), static_cast<std::int32_t>(bytes.size()));
    }
  }
  const PureString source = effectSource.view();
  raw.add(reinterpret_cast<const std::uint8_t*>(source.data), source.length);
  for (const Parameter& parameter : parameters) {
    if (parameter.type != typeTexture) continue;
    if (!parameter.textureResolved) {
      if (parameter.value[0] != 0xFFFFFFFFu) meta.addTexture(static_cast<std::int32_t>(parameter.value[0]));
    } else if (parameter.texture) {
      meta.addTexture(parameter.texture->index);
    }
  }
}

// Needs the model's shader-program and raw-data tables. It swaps each pass's indices for pool
// blocks and states, then compiles the source, binds node parameters and hashes the prototype; any
// index out of range refuses the material.
bool EffectMaterial::resolveReferences(ModelMeta& meta) {
  auto* programs = static_cast<ModelComponentCollection_ShaderProgram*>(
      meta.findModelComponentByTypeId(kShaderProgramCollectionId));
  auto* raw = static_cast<ModelComponentRawCollection*>(meta.findModelComponentByTypeId(kRawCollectionId));
  if (programs == nullptr || raw == nullptr) return fail("the model has no shader-program or raw-data table");

  // Old blocks are given back first, so resolving twice does not leave extra pool references.
  releasePoolBlocks();
  for (Technique& technique : techniques) {
    for (Pass& pass : technique.passes) {
      // Compared as unsigned, so an index read as a huge value fails here as well.
      if (pass.vertexProgramIndex >= static_cast<std::uint32_t>(programs->entries.count) ||
          pass.pixelProgramIndex >= static_cast<std::uint32_t>(programs->entries.count)) {
        return fail("a pass names a program block the model does not have");
      }
      if (pass.stateBlobIndex >= static_cast<std::uint32_t>(raw->blobs.count)) {
        return fail("a pass names a state list the model does not have");
      }
      const ModelComponent_ShaderProgram& vertex =
          programs->entries[static_cast<std::int32_t>(pass.vertexProgramIndex)];
      const ModelComponent_ShaderProgram& pixel =
          programs->entries[static_cast<std::int32_t>(pass.pixelProgramIndex)];
      pass.vertexProgram = addToPool(StaticArray<const unsigned char>(vertex.code.items, vertex.code.count));
      pass.vertexParameters = vertex.parameters;
      pass.pixelProgram = addToPool(StaticArray<const unsigned char>(pixel.code.items, pixel.code.count));
      pass.pixelParameters = pixel.parameters;
      const Array<std::uint8_t>& blob = raw->blobs[static_cast<std::int32_t>(pass.stateBlobIndex)];
      // A blob yields count / 8 states, and a tail shorter than 8 bytes is ignored: a 20-byte blob
      // gives 2 states.
      pass.states.allocate(blob.count / 8);
      for (std::int32_t i = 0; i < pass.states.count; ++i) {
        std::memcpy(&pass.states[i].id, blob.items + i * 8, 4);
        std::memcpy(&pass.states[i].value, blob.items + i * 8 + 4, 4);
      }
    }
  }

  if (effectSourceIndex != -1) {
    if (effectSourceIndex < 0 || effectSourceIndex >= raw->blobs.count) {
      return fail("the effect source index names no raw-data blob");
    }
    const Array<std::uint8_t>& source = raw->blobs[effectSourceIndex];
    // An empty source is not compiled, and the passes' functions and compiled states stay as they
    // were.
    if (source.count > 0) {
      ConstString header;
      StaticArray<Sampler> compiledSamplerView;
      StaticArray<Technique> compiledTechniques;
      TextFileMessages messages;
      if (!effectMaterialCompiler.eparse(
              ConstString(reinterpret_cast<const char*>(source.items), source.count), "", header,
              compiledSamplerView, compiledTechniques, messages)) {
        JY_LOG(log_jy, logError, "%n", static_cast<const PureString&>(messages.messages));
        return fail("the effect source does not compile");
      }
      // The compiler's results live only until its next call.
      compiledSamplers.copyFrom(compiledSamplerView.items, compiledSamplerView.count);
      if (header.length > 0) {
        effectHeader = header;
      } else {
        effectHeader = IString();
      }
      // Compiled techniques and passes are matched to the material's by position, up to the
      // shorter count; nameless techniques and compiled techniques without passes are skipped.
      for (std::int32_t t = 0; t < compiledTechniques.count && t < techniques.count; ++t) {
        const Technique& compiled = compiledTechniques[t];
        Technique& own = techniques[t];
        if (compiled.passes.count == 0 || own.name.isNull()) continue;
        for (std::int32_t p = 0; p < compiled.passes.count && p < own.passes.count; ++p) {
          const Pass& from = compiled.passes[p];
          Pass& to = own.passes[p];
          to.vertexFunction = from.vertexFunction;
          to.vertexProfile = from.vertexProfile;
          to.pixelFunction = from.pixelFunction;
          to.pixelProfile = from.pixelProfile;
          // The compiled states are kept apart from the raw-blob states; buildTable reads only
          // these to set cull, depth and blend state.
          to.compiledStates = from.states;
        }
      }
    }
  }

  for (Parameter& parameter : parameters) {
    if (!isNodeType(parameter.type)) continue;
    parameter.node = nullptr;
    const std::uint32_t at = parameter.value[0];
    // value[0] indexes meta.spaces, and all ones leaves the node null.
    if (at == 0xFFFFFFFFu) continue;
    if (at >= static_cast<std::uint32_t>(meta.spaces.count))
      return fail("a parameter names a node the model does not have");
    Fp::Space* node = meta.spaces.items[at];
    if (isLightType(parameter.type) && !node->isInstanceOf(Fp::DirectionalLight::staticTypeInfo())) {
      return fail("a light parameter names a node that is no directional light");
    }
    parameter.node = node;
  }

  // Hashed only now, because the prototype hash covers the program bytes just bound.
  calculatePrototypeHash();
  // Only a material that has a repository slot is given a prototype index.
  if (slotIndex >= 0) materialRepository.setPrototypeIndexOn(*this);
  return true;
}

// Only unresolved texture parameters change. Index -1 takes the specular table when the name is
// jySpecularTableSampler and null otherwise; an index outside the repository gives null. Each is
// then marked resolved and the instance hash dirty.
void EffectMaterial::resolveBitmapReferences() {
  for (Parameter& parameter : parameters) {
    if (parameter.type != typeTexture || parameter.textureResolved) continue;
    const std::int32_t index = static_cast<std::int32_t>(parameter.value[0]);
    if (index == -1) {
      parameter.texture =
          parameter.name == "jySpecularTableSampler" ? bitmapRepository.specularTable : nullptr;
    } else if (index >= 0 && index < bitmapRepository.nTextures()) {
      parameter.texture = bitmapRepository.texture(index);
    } else {
      parameter.texture = nullptr;
    }
    parameter.textureResolved = true;
    instanceHashDirty = true;
  }
}

// Each bound node is swapped for the node at the same index in the target model; a target with
// fewer nodes is fatal.
void EffectMaterial::changeReferences(const ModelMeta& from, const ModelMeta& to) {
  for (Parameter& parameter : parameters) {
    if (!isNodeType(parameter.type) || parameter.node == nullptr) continue;
    // A light taken from another model (a ball's from its table) is that
    // model's, and the copy keeps it.
    const std::int32_t at = from.findIndexOfSpace(*parameter.node);
    if (at < 0) continue;
    if (at >= to.spaces.count) JY_FATAL("a copied model lacks a node its material names");
    parameter.node = to.spaces.items[at];
  }
}

// Nodes are rebound by name in the given model; a name it lacks, or a light name that finds no
// DirectionalLight, keeps the old node.
void EffectMaterial::updateLightParametersFrom(Fp::Model& model) {
  for (Parameter& parameter : parameters) {
    if (!isNodeType(parameter.type) || parameter.node == nullptr) continue;
    Fp::Space* found = model.findSpaceByName(parameter.node->name.view());
    if (found == nullptr) continue;
    if (isLightType(parameter.type) && !found->isInstanceOf(Fp::DirectionalLight::staticTypeInfo())) continue;
    parameter.node = found;
  }
}

// Plain equality is never asked of an effect material.
bool EffectMaterial::equals_(const Material&) const {
  JY_FATAL("effect materials compare by prototype and instance");
}

// ---- prototypes and instances --------------------------------------------

namespace {

// Only the text's bytes are hashed, with no length.
void addText(JenkinsHasher& hasher, const IString& text) {
  const PureString view = text.view();
  hasher.add(view.data, view.length);
}

// memcmp is skipped at count zero, so an empty block's items pointer is never read.
bool sameBytes(StaticArray<const unsigned char> a, StaticArray<const unsigned char> b) {
  return a.count == b.count &&
         (a.count == 0 || std::memcmp(a.items, b.items, static_cast<std::size_t>(a.count)) == 0);
}

bool sameParameters(const Array<ShaderParameter>& a, const Array<ShaderParameter>& b) {
  if (a.count != b.count) return false;
  for (std::int32_t i = 0; i < a.count; ++i) {
    if (!sameBinding(a[i], b[i])) return false;
  }
  return true;
}

bool sameStates(const Array<StateEntry>& a, const Array<StateEntry>& b) {
  if (a.count != b.count) return false;
  for (std::int32_t i = 0; i < a.count; ++i) {
    if (a[i].id != b[i].id || a[i].value != b[i].value) return false;
  }
  return true;
}

// The reference a parameter of types 8 to 12 holds, as one identity.
std::uint64_t referenceOf(const EffectMaterial::Parameter& parameter) {
  const void* object = parameter.type == EffectMaterial::typeTexture
                           ? static_cast<const void*>(parameter.texture.get())
                           : static_cast<const void*>(parameter.node);
  return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(object));
}

}  // namespace

// Hashes the structure and not the values: header, counts, parameter names, technique names, flags
// and levels, and each pass's program bytes, bindings and states. Parameter types are not hashed,
// but prototypeEquals compares them.
std::uint32_t EffectMaterial::calculatePrototypeHash() {
  JenkinsHasher hasher;
  addText(hasher, effectHeader);
  hasher.add_u32(static_cast<std::uint32_t>(techniques.count));
  hasher.add_u32(static_cast<std::uint32_t>(parameters.count));
  for (const Parameter& parameter : parameters) addText(hasher, parameter.name);
  for (const Technique& technique : techniques) {
    addText(hasher, technique.name);
    hasher.add_u32(technique.flags);
    for (const std::uint8_t level : technique.lod) hasher.add_u8(level);
    hasher.add_u32(static_cast<std::uint32_t>(technique.passes.count));
    for (const Pass& pass : technique.passes) {
      addText(hasher, pass.name);
      hasher.add(pass.vertexProgram.items, pass.vertexProgram.count);
      for (const ShaderParameter& p : pass.vertexParameters) add(hasher, p);
      hasher.add(pass.pixelProgram.items, pass.pixelProgram.count);
      for (const ShaderParameter& p : pass.pixelParameters) add(hasher, p);
      hasher.add_u32(static_cast<std::uint32_t>(pass.states.count));
      for (const StateEntry& state : pass.states) {
        hasher.add_u32(static_cast<std::uint32_t>(state.id));
        hasher.add_u32(static_cast<std::uint32_t>(state.value));
      }
    }
  }
  prototypeHash_ = hasher.getValue().c;
  return prototypeHash_;
}

// Anything that is not an EffectMaterial differs. Otherwise it checks what the prototype hash
// covers, plus the parameter types, with program blocks compared by content.
bool EffectMaterial::prototypeEquals(const PrototypedMaterial& base) const {
  if (!base.isInstanceOf(staticTypeInfo())) return false;
  const auto& other = static_cast<const EffectMaterial&>(base);
  if (!(effectHeader == other.effectHeader) || techniques.count != other.techniques.count ||
      parameters.count != other.parameters.count) {
    return false;
  }
  for (std::int32_t k = 0; k < parameters.count; ++k) {
    if (!(parameters[k].name == other.parameters[k].name) || parameters[k].type != other.parameters[k].type)
      return false;
  }
  for (std::int32_t t = 0; t < techniques.count; ++t) {
    const Technique& a = techniques[t];
    const Technique& b = other.techniques[t];
    if (!(a.name == b.name) || a.flags != b.flags || std::memcmp(a.lod, b.lod, sizeof(a.lod)) != 0 ||
        a.passes.count != b.passes.count) {
      return false;
    }
    for (std::int32_t p = 0; p < a.passes.count; ++p) {
      const Pass& x = a.passes[p];
      const Pass& y = b.passes[p];
      if (!(x.name == y.name) || !sameBytes(x.vertexProgram, y.vertexProgram) ||
          !sameParameters(x.vertexParameters, y.vertexParameters) ||
          !sameBytes(x.pixelProgram, y.pixelProgram) ||
          !sameParameters(x.pixelParameters, y.pixelParameters) || !sameStates(x.states, y.states)) {
        return false;
      }
    }
  }
  return true;
}

// Hashes each parameter's value words, or 8 bytes of identity for reference types, in parameter
// order. Nothing marks the type, so a float of one word followed by a float4 hashes as five words
// in a row.
std::uint32_t EffectMaterial::calculateInstanceHash() {
  // The words go into the hasher least significant byte first, as add_u32
  // and add_u64 would put them, but in one run: whole blocks mix at once.
  std::uint8_t bytes[PassParameters::kMaxParameters * 16 * 4];
  std::size_t n = 0;
  const auto put = [&](std::uint64_t value, int byteCount) {
    for (int i = 0; i < byteCount; ++i) bytes[n++] = static_cast<std::uint8_t>(value >> (8 * i));
  };
  JenkinsHasher hasher;
  for (std::int32_t k = 0; k < parameters.count; ++k) {
    const Parameter& parameter = parameters[k];
    // The type indexes kValueWords, so a type out of range is fatal before that read.
    if (parameter.type < 0 || parameter.type > typeLast) JY_FATAL("an effect parameter type above 14");
    // Copies may hold more parameters than a record: hash what is gathered.
    if (n + 16 * 4 > sizeof(bytes)) {
      hasher.add(bytes, static_cast<int>(n));
      n = 0;
    }
    const std::int32_t words = kValueWords[parameter.type];
    if (words < 0) {
      put(referenceOf(parameter), 8);
    } else {
      for (std::int32_t w = 0; w < words; ++w) put(parameter.value[w], 4);
    }
  }
  hasher.add(bytes, static_cast<int>(n));
  instanceHash = hasher.getValue().c;
  instanceHashDirty = false;
  return instanceHash;
}

// Meant for use once the instance hashes match. Parameters are compared by the type on this side:
// references by identity, values only over the words the type has, so unused words past them never
// count.
bool EffectMaterial::instanceEquals_hashSame(const EffectMaterial& other) const {
  if (other.parameters.count != parameters.count) return false;
  for (std::int32_t k = 0; k < parameters.count; ++k) {
    const Parameter& a = parameters[k];
    const Parameter& b = other.parameters[k];
    if (a.type < 0 || a.type > typeLast) JY_FATAL("an effect parameter type above 14");
    const std::int32_t words = kValueWords[a.type];
    if (words < 0) {
      if (referenceOf(a) != referenceOf(b)) return false;
    } else if (std::memcmp(a.value, b.value, static_cast<std::size_t>(words) * 4) != 0) {
      return false;
    }
  }
  return true;
}

// ---- drawing -------------------------------------------------------------

// A context's pass records: per technique, null for a nameless one. A
// material whose programs could not be built, or that asks for what this
// back end cannot send, is unusable there and draws nothing.
struct EffectMaterial::ContextTable {
  // One array of pass records per technique, null for a nameless one; each array has the
  // technique's pass count, or 1 when that is zero.
  Array<PassParameters*> techniques;
  // Set to false by any failure in buildTable and never set back.
  bool usable = true;

  ~ContextTable() {
    // delete[] matches the new[] in buildTable; the GL objects are deleted by removeFrom before
    // the table is.
    for (PassParameters* passes : techniques) delete[] passes;
  }
};

namespace {

// Standard uniforms this back end cannot fill.
constexpr PassParameters_::Uniform kUnsupportedUniforms[] = {
    PassParameters_::uniformWorldInverseTranspose, PassParameters_::uniformWorldView,
    PassParameters_::uniformWorldViewInverse,      PassParameters_::uniformViewInverse,
    PassParameters_::uniformViewProjection,        PassParameters_::uniformWorldViewThirdRow};

// The only parameter types that beginPass can send; a located parameter of any other type makes
// the material unusable.
bool isSupportedType(std::int32_t type) {
  return type == EffectMaterial::typeFloat || type == EffectMaterial::typeFloat4 ||
         (type >= EffectMaterial::typeTexture && type <= EffectMaterial::typeFloat3);
}

// Reads the word's bits as a float, without a conversion.
float floatOf(std::uint32_t word) {
  float f = 0.0f;
  std::memcpy(&f, &word, 4);
  return f;
}

// Logs the reason and returns false, so callers assign the result straight to usable.
bool unusable(const EffectMaterial& material, const char* why) {
  JY_LOG(log_jy, logError, "Effect material %n is not drawn: %n", material.name.view(), why);
  return false;
}

}  // namespace

// Null when the slot lies outside the context's material table, or when nothing was uploaded for
// it.
EffectMaterial::ContextTable* EffectMaterial::tableOn(GraphicsContext& context) const {
  if (slotIndex < 0 || slotIndex >= context.materialManager().count()) return nullptr;
  return static_cast<ContextTable*>(context.materialManager().entry(slotIndex).contextData);
}

EffectMaterial::ContextTable* EffectMaterial::buildTable(GraphicsContext& context) const {
  // The GL calls below need this context to be current.
  context.makeCurrent();
  auto* table = new ContextTable;
  table->techniques.allocate(techniques.count);
  GlslManager& glsl = context.glslManager();
  String source;
  std::string nameZ;
  for (std::int32_t t = 0; t < techniques.count; ++t) {
    const Technique& technique = techniques[t];
    table->techniques[t] = nullptr;
    if (technique.name.isNull()) continue;
    auto* records = new PassParameters[technique.passes.count > 0 ? technique.passes.count : 1];
    table->techniques[t] = records;
    for (std::int32_t p = 0; p < technique.passes.count; ++p) {
      const Pass& pass = technique.passes[p];
      PassParameters& record = records[p];
      // Each byte set to 0xFF makes every int16 slot -1, so attributes, uniforms and parameters
      // that are never found are skipped when drawing.
      std::memset(record.attributes, 0xFF, sizeof(record.attributes));
      std::memset(record.uniforms, 0xFF, sizeof(record.uniforms));
      std::memset(record.parameterLocations, 0xFF, sizeof(record.parameterLocations));
      // With flag bit 0, the last pass builds no program: end applies only its state to restore
      // the context after the draw.
      const bool restorePass = (technique.flags & 1u) != 0 && p == technique.passes.count - 1;
      // Once the material is unusable, later passes build no programs but still take their
      // compiled states.
      if (!restorePass && table->usable) {
        getFilteredShaderCode(effectHeader.view(), pass.vertexFunction.view(), false, source);
        record.vertexShader = static_cast<std::int32_t>(glsl.createVertexShader(source));
        getFilteredShaderCode(effectHeader.view(), pass.pixelFunction.view(), false, source);
        record.fragmentShader = static_cast<std::int32_t>(glsl.createFragmentShader(source));
        // A program is linked only when both shaders compiled.
        if (record.vertexShader != 0 && record.fragmentShader != 0) {
          record.program = static_cast<std::int32_t>(
              glsl.createProgram(static_cast<std::uint32_t>(record.vertexShader),
                                 static_cast<std::uint32_t>(record.fragmentShader)));
        }
        if (record.program == 0) {
          table->usable = unusable(*this, "a pass's program cannot be built");
        } else {
          const GLuint program = static_cast<GLuint>(record.program);
          for (std::int32_t a = 0; a < PassParameters_::attributeCount; ++a) {
            GLint at = glGetAttribLocation(program, PassParameters_::kAttributeNames[a]);
            // A program without the standard colour attribute may name it vcolor.
            if (a == PassParameters_::attributeColor && at < 0) at = glGetAttribLocation(program, "vcolor");
            record.attributes[a] = static_cast<std::int16_t>(at);
          }
          for (std::int32_t u = 0; u < PassParameters_::uniformCount; ++u) {
            record.uniforms[u] =
                static_cast<std::int16_t>(glGetUniformLocation(program, PassParameters_::kUniformNames[u]));
          }
          // Any use of a standard uniform that setPass never sends makes the material unusable.
          for (const PassParameters_::Uniform u : kUnsupportedUniforms) {
            if (record.uniforms[u] >= 0) table->usable = unusable(*this, PassParameters_::kUniformNames[u]);
          }
          std::int32_t units = 0;
          for (std::int32_t k = 0; k < parameters.count; ++k) {
            const PureString parameterName = parameters[k].name.view();
            // GL wants NUL-terminated names, so each name is copied; a null name becomes an empty
            // one.
            nameZ.assign(parameterName.data != nullptr ? parameterName.data : "",
                         static_cast<std::size_t>(parameterName.length));
            const GLint at = glGetUniformLocation(program, nameZ.c_str());
            record.parameterLocations[k] = static_cast<std::int16_t>(at);
            if (at < 0) continue;
            if (!isSupportedType(parameters[k].type))
              table->usable = unusable(*this, "a parameter type GL cannot take");
            if (parameters[k].type == typeTexture) ++units;
          }
          // Every located texture takes its own unit, so a pass may use at most
          // kCachedTextureUnits of them.
          if (units > GraphicsContext::kCachedTextureUnits)
            table->usable = unusable(*this, "more than 8 textures");
        }
      }
      // Ids 1 to 4 take the value's low byte as a signed byte, so 0x101 gives 1 and 0xFF gives -1.
      // Id 6 keeps the whole word as the blend function, and other ids are ignored.
      for (const StateEntry& state : pass.compiledStates) {
        const auto low = static_cast<std::int8_t>(state.value & 0xFF);
        switch (state.id) {
          case 1:
            record.cullMode = low;
            break;
          case 2:
            record.depthTestEnable = low;
            break;
          case 3:
            record.depthWriteEnable = low;
            break;
          case 4:
            record.blendEnable = low;
            break;
          case 6:
            record.blendFunction = static_cast<std::uint32_t>(state.value);
            break;
          default:
            break;
        }
      }
    }
  }
  return table;
}

// Uploads are counted per slot, and only the first one builds the table. A material without a slot
// is never uploaded.
void EffectMaterial::upload(GraphicsContext& context, bool) {
  if (slotIndex < 0) return;
  MaterialContextEntry& entry = context.materialManager().entry(slotIndex);
  if (entry.uploadCount++ == 0) entry.contextData = buildTable(context);
}

// Each call undoes one upload; when the count reaches zero, every pass's program and shaders are
// deleted, then the table. A count already at zero does nothing.
void EffectMaterial::removeFrom(GraphicsContext& context) {
  if (slotIndex < 0 || slotIndex >= context.materialManager().count()) return;
  MaterialContextEntry& entry = context.materialManager().entry(slotIndex);
  if (entry.uploadCount <= 0 || --entry.uploadCount > 0) return;
  auto* table = static_cast<ContextTable*>(entry.contextData);
  entry.contextData = nullptr;
  if (table == nullptr) return;
  GlslManager& glsl = context.glslManager();
  for (std::int32_t t = 0; t < table->techniques.count; ++t) {
    const PassParameters* records = table->techniques[t];
    if (records == nullptr) continue;
    // The table was built with this material's technique and pass counts, so its records line up
    // with these passes.
    for (std::int32_t p = 0; p < techniques[t].passes.count; ++p) {
      const PassParameters& record = records[p];
      if (record.program != 0) glsl.deleteProgram(static_cast<std::uint32_t>(record.program));
      if (record.fragmentShader != 0)
        glsl.deleteFragmentShader(static_cast<std::uint32_t>(record.fragmentShader));
      if (record.vertexShader != 0) glsl.deleteVertexShader(static_cast<std::uint32_t>(record.vertexShader));
    }
  }
  delete table;
}

bool EffectMaterial::hasTechnique() const { return techniqueIndex >= 0 && techniqueIndex < techniques.count; }

// Without a technique the second argument is 0; otherwise it is bit 1 of the technique's flags.
std::int32_t EffectMaterial::sceneRenderPriority() const {
  if (!hasTechnique()) return sceneKeyOfPriority(renderPriority, 0);
  return sceneKeyOfPriority(renderPriority,
                            static_cast<std::int32_t>((techniques[techniqueIndex].flags >> 1) & 1u));
}

// Bits 4 to 7 of the draw code pick one of the 16 levels, so 0x23 gives level 2 and pass 3.
// Callers must first check hasTechnique; load_ has already checked every level.
std::int32_t EffectMaterial::techniqueIndexOf(std::int32_t drawCode) const {
  return techniques[techniqueIndex].lod[(drawCode >> 4) & 15];
}

// The optional hook may replace the technique; a choice out of range, or one with no pass records,
// falls back to the level's technique.
std::int32_t EffectMaterial::drawnTechniqueIndex(const ContextTable& table, std::int32_t drawCode) const {
  const std::int32_t t = techniqueIndexOf(drawCode);
  if (techniqueChoice == nullptr) return t;
  const std::int32_t chosen = techniqueChoice(*this, t);
  if (chosen < 0 || chosen >= table.techniques.count || table.techniques[chosen] == nullptr) return t;
  return chosen;
}

// The low 4 bits of the draw code pick the pass. The result is null when the material cannot draw
// on this context or lacks that pass.
PassParameters* EffectMaterial::passRecord(GraphicsContext& context, std::int32_t drawCode) const {
  ContextTable* table = tableOn(context);
  if (table == nullptr || !table->usable || !hasTechnique()) return nullptr;
  const std::int32_t t = drawnTechniqueIndex(*table, drawCode);
  const std::int32_t p = drawCode & 15;
  if (table->techniques[t] == nullptr || p >= techniques[t].passes.count) return nullptr;
  return &table->techniques[t][p];
}

// The pass's program name serves as the sort key; 0 means the pass is not drawable.
std::uint32_t EffectMaterial::sortHint(GraphicsContext& context, std::uint32_t drawCode) const {
  // The draw code's technique, whatever a draw then chooses: the scene's
  // order of draws does not follow the materials' values.
  const ContextTable* table = tableOn(context);
  if (table == nullptr || !table->usable || !hasTechnique()) return 0;
  const std::int32_t t = techniqueIndexOf(static_cast<std::int32_t>(drawCode));
  const std::int32_t p = static_cast<std::int32_t>(drawCode & 15u);
  if (table->techniques[t] == nullptr || p >= techniques[t].passes.count) return 0;
  return static_cast<std::uint32_t>(table->techniques[t][p].program);
}

// Always fatal: begin gives the pass count instead.
std::int32_t EffectMaterial::nPasses(GraphicsContext&) const {
  JY_FATAL("effect materials count their passes in begin");
}

// Returns the number of passes to draw, or 0 to draw nothing. An alpha parameter below 0.001 in
// size, or a NaN one, skips the draw. With flag bit 0 the last pass is not counted, so 3 passes
// give 2.
std::int32_t EffectMaterial::begin(GraphicsContext& context, std::int32_t drawCode) const {
  if (alphaParameterIndex >= 0) {
    const float alpha = floatOf(parameters[alphaParameterIndex].value[0]);
    if (!(std::fabs(alpha) >= 0.001f)) return 0;
  }
  const ContextTable* table = tableOn(context);
  if (table == nullptr || !table->usable || !hasTechnique()) return 0;
  const Technique& technique = techniques[drawnTechniqueIndex(*table, drawCode)];
  if (technique.name.isNull()) return 0;
  const std::int32_t passes = technique.passes.count;
  return (technique.flags & 1u) != 0 ? (passes > 0 ? passes - 1 : 0) : passes;
}

// Fatal when the pass has no record, so it must only be called for passes that begin counted. It
// sets the pass state and program, then sends each located parameter in parameter order.
PassParameters_* EffectMaterial::beginPass(GraphicsContext& context, std::int32_t drawCode) const {
  PassParameters* record = passRecord(context, drawCode);
  if (record == nullptr) JY_FATAL("a pass is begun that the material cannot draw");
  setPassState(context, *record);
  // A source-alpha-over pass that the hook calls opaque is drawn with blending off; endPass turns
  // it back on.
  if (record->blendEnable == 1 && record->blendFunction == kSourceAlphaOver && opaqueDrawTest != nullptr &&
      opaqueDrawTest(*this))
    context.setBlending(false);
  context.useProgram(static_cast<std::uint32_t>(record->program));
  std::int32_t unit = 0;
  for (std::int32_t k = 0; k < parameters.count; ++k) {
    const GLint at = record->parameterLocations[k];
    if (at == -1) continue;
    const Parameter& parameter = parameters[k];
    const float* words = reinterpret_cast<const float*>(parameter.value);
    switch (parameter.type) {
      case typeFloat:
        glUniform1f(at, words[0]);
        break;
      case typeFloat4:
        glUniform4fv(at, 1, words);
        break;
      case typeFloat2:
        glUniform2fv(at, 1, words);
        break;
      case typeFloat3:
        glUniform3fv(at, 1, words);
        break;
      case typeTexture:
        if (parameter.texture) {
          // Texture units are handed out from 0 in parameter order, and a parameter with no
          // texture takes no unit.
          context.bindTexture(unit, parameter.texture->target,
                              context.bitmapManager().glName(parameter.texture->index));
          glUniform1i(at, unit);
          ++unit;
        }
        break;
      case typeNodeDirection:
        // Direction comes from elements 8 to 10 of the node's world matrix, and position from
        // elements 12 to 14, where its translation is stored.
        if (parameter.node != nullptr) glUniform3fv(at, 1, parameter.node->worldMatrix().m + 8);
        break;
      case typeNodePosition:
        if (parameter.node != nullptr) glUniform3fv(at, 1, parameter.node->worldMatrix().m + 12);
        break;
      case typeLightColour:
      case typeLightTimesColour:
        if (parameter.node != nullptr) {
          const auto* light = static_cast<const Fp::DirectionalLight*>(parameter.node);
          float c[3] = {light->colour[0] * light->multiplier, light->colour[1] * light->multiplier,
                        light->colour[2] * light->multiplier};
          if (parameter.type == typeLightTimesColour) {
            // value[1] was checked in load_ to name a parameter; its first three words scale the
            // light's colour.
            const Parameter& colour = parameters[static_cast<std::int32_t>(parameter.value[1])];
            for (int i = 0; i < 3; ++i) c[i] *= floatOf(colour.value[i]);
          }
          glUniform3f(at, c[0], c[1], c[2]);
        }
        break;
      default:
        // Upload found these and left the material unusable.
        JY_FATAL("an effect parameter type GL cannot take");
    }
  }
  return record;
}

// cullMode 0 leaves culling unchanged, 1 culls back faces and any other value culls front faces.
// Flag bit 0x40000 swaps back and front. Matrices are sent transposed; world is at offset 0,
// world-view-projection at float 32, and the camera position comes from elements 12 to 14 of the
// camera matrix.
void EffectMaterial::setPass(Graphics& graphics, PassParameters_* parameters_, const float* matrices,
                             std::uint32_t flags) const {
  GraphicsContext& context = graphics.context();
  const auto* record = static_cast<const PassParameters*>(parameters_);
  if (record->cullMode != 0) {
    bool back = record->cullMode == 1;
    if ((flags & 0x40000u) != 0) back = !back;
    context.setFaceCulling_(back ? FaceCulling::back : FaceCulling::front);
  }
  const auto sendTransposed = [](GLint at, const float* m) {
    float t[16];
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) t[c * 4 + r] = m[r * 4 + c];
    }
    glUniformMatrix4fv(at, 1, GL_FALSE, t);
  };
  if (record->uniforms[PassParameters_::uniformWorld] >= 0) {
    sendTransposed(record->uniforms[PassParameters_::uniformWorld], matrices);
  }
  if (record->uniforms[PassParameters_::uniformWorldViewProjection] >= 0) {
    sendTransposed(record->uniforms[PassParameters_::uniformWorldViewProjection], matrices + 32);
  }
  if (record->uniforms[PassParameters_::uniformWorldCameraPosition] >= 0) {
    glUniform3fv(record->uniforms[PassParameters_::uniformWorldCameraPosition], 1,
                 graphics.cameraMatrix().m + 12);
  }
}

void EffectMaterial::endPass(GraphicsContext& context, std::int32_t drawCode) const {
  // Only a pass drawn opaque leaves blending off where it asked for it: the
  // next draw finds the state the pass set.
  if (context.blendingEnabled) return;
  const PassParameters* record = passRecord(context, drawCode);
  // A pass that asked for blending gets it back after beginPass turned it off.
  if (record != nullptr && record->blendEnable == 1) context.setBlending(true);
}

// Only a technique with flag bit 0 acts here: the state of its last, unbuilt pass is applied after
// the drawn passes.
void EffectMaterial::end(GraphicsContext& context, std::int32_t drawCode) const {
  if (!hasTechnique()) return;
  const ContextTable* table = tableOn(context);
  if (table == nullptr || !table->usable) return;
  const std::int32_t t = drawnTechniqueIndex(*table, drawCode);
  const Technique& technique = techniques[t];
  if ((technique.flags & 1u) == 0 || technique.passes.count == 0) return;
  const PassParameters* records = table->techniques[t];
  if (records != nullptr) setPassState(context, records[technique.passes.count - 1]);
}

// Both hooks are optional; while null, every draw keeps its blending and its level's technique.
EffectMaterial::OpaqueDrawTest EffectMaterial::opaqueDrawTest = nullptr;
EffectMaterial::TechniqueChoice EffectMaterial::techniqueChoice = nullptr;

namespace {

// Calls staticTypeInfo while static objects are initialised, before any record of this type is
// read.
[[maybe_unused]] const TypeInfo* const registered[] = {&EffectMaterial::staticTypeInfo()};

}  // namespace

}  // namespace Jy
