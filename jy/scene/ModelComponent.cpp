/*
 * Creates model-wide components by type id or from stored records. It also adds blobs to the raw
 * byte-blob collection without duplicates and loads that collection from a bounded stream. Both
 * ways of creating a component go through the root class's static type registry: create asks the
 * registered creator for an empty instance, and ecreateStored hands reading the id and record to
 * ecreateStoredRecord. Only the raw collection with id 0xB0FF is instantiated here.
 */
#include "jy/scene/ModelComponent.h"

#include <cstring>

#include "jy/base/Fatal.h"
#include "jy/io/InputStream.h"
#include "jy/scene/ForceLink.h"
#include "jy/scene/StoredRecord.h"

// Named by the link aggregators (ForceLink.h).
namespace Jy::ForceLink::Fp {
const std::uint8_t modelComponents = 1;
}  // namespace Jy::ForceLink::Fp

namespace Jy {

namespace Fp {

// Null marks a kind that cannot be made; create(typeId) turns that null into a fatal stop.
ModelComponent* ModelComponent_creator::create() const { return nullptr; }

ModelComponent* ModelComponent_creator::create(InputStream&, ModelMeta&) const { return nullptr; }

ModelComponent* ModelComponent::create(unsigned int typeId) {
  const TypeInfo* entry = staticTypeInfo().find(typeId);
  // An unknown id and a registered kind whose creator yields null end the same way.
  ModelComponent* component = entry != nullptr ? entry->creator<ModelComponent_creator>()->create() : nullptr;
  if (component == nullptr) JY_FATAL("no model component class of that type id can be made");
  return component;
}

bool ModelComponent::ecreateStored(InputStream& stream, ModelMeta& meta, ModelComponent*& component) {
  // A volatile read that the compiler cannot drop, so the object defining ForceLink::all is linked
  // before the registry is consulted.
  static_cast<void>(*static_cast<const volatile std::uint8_t*>(&ForceLink::all));
  return ecreateStoredRecord<ModelComponent_creator>(staticTypeInfo(), stream, component, meta);
}

}  // namespace Fp

template <class C, unsigned int Id>
std::int32_t tModelComponentRawCollection<C, Id>::add(const std::uint8_t* data, std::int32_t size) {
  // Linear scan: the first stored blob with the same length and bytes gives the position. For
  // example, adding {1,2} twice returns 0 both times. Empty blobs match on length alone, so memcmp
  // is never called for them.
  for (std::int32_t i = 0; i < blobs.count; ++i) {
    const Array<std::uint8_t>& blob = blobs.items[i];
    if (blob.count == size &&
        (size == 0 || std::memcmp(blob.items, data, static_cast<std::size_t>(size)) == 0))
      return i;
  }
  Array<std::uint8_t>& blob = blobs.add();
  blob.allocate(size);
  if (size > 0) std::memcpy(blob.items, data, static_cast<std::size_t>(size));
  return blobs.count - 1;
}

template <class C, unsigned int Id>
bool tModelComponentRawCollection<C, Id>::load(InputStream& stream, ModelMeta&) {
  blobs.destroy();
  if (!stream.mayHold_(4)) return false;
  const std::uint32_t n = stream.fread_u32();
  // Every blob is at least its u32 length.
  if (n > 0x7FFFFFFFu / 4 || !stream.mayHold_(std::int64_t{n} * 4)) return false;
  blobs.reserve(static_cast<std::int32_t>(n));
  for (std::uint32_t i = 0; i < n; ++i) {
    const std::uint32_t length = stream.fread_u32();
    // Each remaining blob still needs its u32 length, so after reading blob i of n, length +
    // 4·(n-1-i) bytes must remain. For example, n = 3 and i = 0 needs length + 8.
    if (length > 0x7FFFFFFFu || !stream.mayHold_(std::int64_t{length} + 4 * (n - 1 - i))) {
      // A failed load leaves the collection empty, not partly filled.
      blobs.destroy();
      return false;
    }
    // Stored as read: equal blobs in a file keep their own positions.
    Array<std::uint8_t>& blob = blobs.add();
    blob.allocate(static_cast<std::int32_t>(length));
    if (length != 0) stream.fread_(blob.items, static_cast<std::int32_t>(length));
  }
  return true;
}

template class tModelComponentRawCollection<Fp::Tc, 0xB0FF>;

namespace {

[[maybe_unused]] const TypeInfo* const registered[] = {&ModelComponentRawCollection::staticTypeInfo()};

}  // namespace

}  // namespace Jy
