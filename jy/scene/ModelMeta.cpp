/*
 * Looks up, registers and loads a model's index tables. Identity lookups go through find and
 * addOnce, with one PositionIndex per table, and the index functions that return a position turn
 * an absent object into a fatal stop. Components are found by exact type id with a linear scan,
 * made on demand through ModelComponent::create, and deleted with the meta. Both loaders read a
 * u32 count bounded by the data left, then one record per entry; the materials loader also hands
 * each material to the material repository.
 */
#include "jy/scene/ModelMeta.h"

#include "jy/base/Fatal.h"
#include "jy/io/InputStream.h"
#include "jy/render/MaterialRepository.h"
#include "jy/scene/ModelComponent.h"
#include "jy/scene/StoredRecord.h"

namespace Jy {

template <class C>
tModelMeta<C>::~tModelMeta() {
  for (Fp::ModelComponent* component : components) delete component;
}

template <class C>
std::int32_t tModelMeta<C>::indexOfSpace(const Fp::Space& space) const {
  const std::int32_t at = find(spaces, spacesIndex_, &space);
  if (at < 0) JY_FATAL("node not in the model's tables");
  return at;
}

template <class C>
std::int32_t tModelMeta<C>::indexOfTransformable(const Fp::Transformable& transformable) const {
  const std::int32_t at = find(transformables, transformablesIndex_, &transformable);
  if (at < 0) JY_FATAL("transform node not in the model's tables");
  return at;
}

template <class C>
Fp::ModelComponent* tModelMeta<C>::findModelComponentByTypeId(unsigned int typeId) const {
  // Linear scan in table order; the first component of exactly that id is returned.
  for (Fp::ModelComponent* component : components) {
    if (component->typeInfo().id() == typeId) return component;
  }
  return nullptr;
}

template <class C>
Fp::ModelComponent& tModelMeta<C>::getModelComponentByTypeId(unsigned int typeId) const {
  Fp::ModelComponent* component = findModelComponentByTypeId(typeId);
  if (component == nullptr) JY_FATAL("model has no component of that type id");
  return *component;
}

template <class C>
Fp::ModelComponent& tModelMeta<C>::addModelComponent(unsigned int typeId) {
  // An existing component is returned, so repeated registration (for example, from each mesh's
  // addTo) keeps a single component of that kind.
  if (Fp::ModelComponent* present = findModelComponentByTypeId(typeId)) return *present;
  Fp::ModelComponent* component = Fp::ModelComponent::create(typeId);
  components.add(component);
  return *component;
}

template <class C>
bool tModelMeta<C>::load(InputStream& stream) {
  if (!stream.mayHold_(4)) return false;
  const std::uint32_t n = stream.fread_u32();
  // Every entry is at least its u32 type id.
  if (n > 0x7FFFFFFFu / 4 || !stream.mayHold_(std::int64_t{n} * 4)) return false;
  // Appends to any components already present rather than replacing them.
  components.reserve(components.count + static_cast<std::int32_t>(n));
  for (std::uint32_t i = 0; i < n; ++i) {
    Fp::ModelComponent* component = nullptr;
    // An entry of id 0 would leave a hole that every later step expects
    // filled.
    if (!Fp::ModelComponent::ecreateStored(stream, static_cast<ModelMeta&>(*this), component) ||
        component == nullptr)
      return false;
    // When a later entry fails, the components appended before it stay in the table.
    components.add(component);
  }
  return true;
}

template <class C>
void tModelMeta<C>::reserveFor(const tModelMeta& other) {
  reserveBeside(spaces, other.spaces);
  reserveBeside(transformables, other.transformables);
  reserveBeside(processables, other.processables);
  reserveBeside(components, other.components);
  reserveBeside(renderableSurfaces, other.renderableSurfaces);
}

template class tModelMeta<Fp::Tc>;

// Linear search by registry index; for example, adding 7, 3, 7 gives positions 0, 1, 0.
std::int32_t ModelMeta::addTexture(std::int32_t texture) {
  for (std::int32_t i = 0; i < textures.count; ++i) {
    if (textures.items[i] == texture) return i;
  }
  textures.add(texture);
  return textures.count - 1;
}

std::int32_t ModelMeta::add(Material& material) { return addOnce(materials, materialsIndex_, &material); }

std::int32_t ModelMeta::index(const Material& material) const {
  const std::int32_t at = find(materials, materialsIndex_, &material);
  if (at < 0) JY_FATAL("material not in the model's tables");
  return at;
}

Material& ModelMeta::mapped(const ModelMeta& source, const Material& material) const {
  // A broken model pairing: stop rather than read past a table.
  const std::int32_t position = source.index(material);
  // The position is never negative, because index stops on absence; a material at source position
  // 2 maps to this meta's materials[2].
  if (position >= materials.count || !materials.items[position]) JY_FATAL("copied material has no place");
  return *materials.items[position];
}

bool ModelMeta::load_(InputStream& stream) {
  if (!stream.mayHold_(4)) return false;
  const std::uint32_t n = stream.fread_u32();
  // Every entry is at least its u32 type id.
  if (n > 0x7FFFFFFFu / 4 || !stream.mayHold_(std::int64_t{n} * 4)) return false;
  // Replaces any earlier table; resize_tight gives exactly n slots, which the loop fills in order.
  materials.destroy();
  materials.resize_tight(static_cast<std::int32_t>(n));
  for (std::int32_t i = 0; i < materials.count; ++i) {
    Material* material = nullptr;
    // An entry of id 0 would leave a slot that later steps expect filled.
    if (!ecreateStoredRecord<Material_creator>(Material::staticTypeInfo(), stream, material, *this) ||
        material == nullptr)
      return false;
    materials.items[i] = material;
    // Each material reaches the repository as soon as its record is read, before the next entry.
    materialRepository.add(*material, false);
  }
  return true;
}

String ModelMeta::fullPath(const PureString& name) const {
  String path;
  // An empty name counts as relative. For example, basePath "models/" and name "a.png" give
  // "models/a.png", while "/a.png" and "p|a.png" are kept as they are.
  const bool relative = name.length == 0 || name.data[0] != '/';
  if (basePath.length > 0 && relative && name.firstIndexOf("|") < 0) {
    path.format("%n%n", static_cast<const PureString&>(basePath), name);
  } else {
    path.set(name.data, name.length);
  }
  return path;
}

void ModelMeta::reserveFor(const ModelMeta& other) {
  // The base tables first, then the two tables only ModelMeta has.
  tModelMeta::reserveFor(other);
  reserveBeside(materials, other.materials);
  reserveBeside(animatables, other.animatables);
}

}  // namespace Jy
