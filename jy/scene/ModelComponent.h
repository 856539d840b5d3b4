#pragma once

// Model-wide components: collections that the objects of one model share by
// position (meshes, skeletons, shader programs, raw byte blobs). A model's
// components table lists at most one component of each kind while the model
// is loaded, copied or inspected (Jy::ModelMeta).

#include <cstdint>
#include <memory>

#include "jy/containers/Array.h"
#include "jy/containers/DynamicArray.h"
#include "jy/core/TypeInfo.h"
#include "jy/scene/PositionIndex.h"

namespace Jy {

class InputStream;
class ModelMeta;

namespace Fp {

class ModelComponent;
struct Tc;

// Each component class's creator: an empty component, or one read from its
// record (null when the record cannot be used). The base serves the kinds
// that cannot be made (the root and the id-0 classes).
class ModelComponent_creator {
 public:
  ModelComponent_creator() = default;
  virtual ~ModelComponent_creator() = default;
  virtual ModelComponent* create() const;
  virtual ModelComponent* create(InputStream& stream, ModelMeta& meta) const;

 protected:
  ModelComponent_creator(const ModelComponent_creator&) = default;
  ModelComponent_creator& operator=(const ModelComponent_creator&) = default;
};

class ModelComponent : public TypeInfoableRoot<0xB000, ModelComponent, ModelComponent_creator> {
 public:
  static constexpr const char* typeInfoName = "Fp::ModelComponent";

  ModelComponent() = default;
  virtual ~ModelComponent() = default;
  ModelComponent(const ModelComponent&) = delete;
  ModelComponent& operator=(const ModelComponent&) = delete;

  // Registers what the component holds in the meta.
  virtual void addTo(ModelMeta&) {}
  // Turns stored positions into references; false when one names nothing.
  virtual bool resolveReferences(ModelMeta&) { return true; }

  // An empty component of the class registered with exactly this id; an id
  // no component class can be made under stops the program.
  static ModelComponent* create(unsigned int typeId);
  // Reads a u32 type id and that kind's record. True with a new component,
  // or with null for id 0; false for an unknown kind or an unusable record.
  static bool ecreateStored(InputStream& stream, ModelMeta& meta, ModelComponent*& component);
};

// The creator of component class T: new T, filled by T::load(stream, meta)
// when read from a record.
template <class T>
class ModelComponent_creatorOf : public ModelComponent_creator {
 public:
  ModelComponent* create() const override { return new T; }
  ModelComponent* create(InputStream& stream, ModelMeta& meta) const override {
    std::unique_ptr<T> component(new T);
    return component->load(stream, meta) ? component.release() : nullptr;
  }
};

template <class T, bool Counted>
struct ModelComponentCollectionName;

// A list of objects that model records name by position. Counted
// collections hold one reference on each entry; others own their entries.
// Entries are never null once a collection is loaded or built.
template <class T, bool Counted>
class ModelComponentCollection
    : public TypeInfoableDerived<0, ModelComponent, ModelComponentCollection<T, Counted>> {
 public:
  static constexpr const char* typeInfoName = ModelComponentCollectionName<T, Counted>::value;

  DynamicArray<T*> entries;

  ModelComponentCollection() = default;
  ~ModelComponentCollection() override { destroy(); }

  std::int32_t indexOf(const T* entry) const {
    return index_.find(entries.items, entries.count, entry, [](const T* e) -> const void* { return e; });
  }
  // The entry's position, appending (and counting) it first when absent.
  std::int32_t add(T& entry) {
    const std::int32_t at = indexOf(&entry);
    if (at >= 0) return at;
    if constexpr (Counted) ++entry.referenceCount;
    entries.add(&entry);
    return entries.count - 1;
  }
  // The entry at a stored position, or null when the position is outside.
  T* at(std::uint32_t position) const {
    return position < static_cast<std::uint32_t>(entries.count) ? entries.items[position] : nullptr;
  }
  void destroy() {
    for (T* entry : entries) release(entry);
    entries.destroy();
  }

 protected:
  static void release(T* entry) {
    if (entry == nullptr) return;
    if constexpr (Counted) {
      if (--entry->referenceCount <= 0) delete entry;
    } else {
      delete entry;
    }
  }

 private:
  mutable PositionIndex index_;
};

}  // namespace Fp

// Byte blobs that effect materials keep their program and state data and
// effect source texts in, named by position; equal blobs are stored once.
template <class C, unsigned int Id>
class tModelComponentRawCollection
    : public TypeInfoableDerived<Id, Fp::ModelComponent, tModelComponentRawCollection<C, Id>,
                                 Fp::ModelComponent_creatorOf<tModelComponentRawCollection<C, Id>>> {
 public:
  static constexpr const char* typeInfoName = "tModelComponentRawCollection<Fp::Tc, 0xb0ff>";

  DynamicArray<Array<std::uint8_t>> blobs;

  tModelComponentRawCollection() = default;

  // The position of an equal blob, appending a copy first when none is
  // stored.
  std::int32_t add(const std::uint8_t* data, std::int32_t size);
  // A u32 count, then per blob a u32 length and its bytes. False when a
  // count or length cannot fit the data left; the collection is then empty.
  bool load(InputStream& stream, ModelMeta& meta);
};

using ModelComponentRawCollection = tModelComponentRawCollection<Fp::Tc, 0xB0FF>;
extern template class tModelComponentRawCollection<Fp::Tc, 0xB0FF>;

}  // namespace Jy
